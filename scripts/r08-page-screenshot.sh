#!/usr/bin/env bash
# Writes docs/r08-page1.png, the picture of the report's first page that the README
# shows: the demo plant's day (400 animals) through "r08 report" to PDF, page 1 drawn
# at 72 dpi, offscreen.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${R08_BUILD_DIR:-$here/build}"
cmake --build "$build" -j2 --target r08 >/dev/null
export QT_QPA_PLATFORM=offscreen
export R08_ROLE_PASSWORD="${R08_ROLE_PASSWORD:-DEMO0R080PAPEL0VORAN0USER0000}"
export R08_VENDOR_CAPTION="${R08_VENDOR_CAPTION:-Mapeamento R08}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/apps/r08/r08" demo-db "$work/planta.db" --date 05/03/2024 >/dev/null
"$build/apps/r08/r08" report --db "$work/planta.db" --company 1 --date 05/03/2024 --pdf "$work/r08.pdf"
mkdir -p "$here/docs"
pdftoppm -r 72 -png -singlefile -f 1 -l 1 "$work/r08.pdf" "$here/docs/r08-page1"
echo "$here/docs/r08-page1.png"
