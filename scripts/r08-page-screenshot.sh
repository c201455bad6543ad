#!/usr/bin/env bash
# Writes docs/r08-page1.png, the picture of the report's first page that the README
# shows: the demo plant's day (400 animals) through "r08 report" to PDF, page 1 drawn
# at 72 dpi, offscreen.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/picture-setup.sh"
"$build/apps/r08/r08" report --db "$work/planta.db" --company 1 --date 05/03/2024 --pdf "$work/r08.pdf"
pdftoppm -r 72 -png -singlefile -f 1 -l 1 "$work/r08.pdf" "$here/docs/r08-page1"
echo "$here/docs/r08-page1.png"
