#!/usr/bin/env bash
# Writes docs/r08-window.png and docs/r08-lookup.png, the pictures of the R08 window
# and of its destination lookup that the README shows: the real window on the demo
# plant database (company 1, its day 05/03/2024), drawn offscreen, with two
# destinations typed in; the lookup with two rows ticked.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${R08_BUILD_DIR:-$here/build}"
cmake --build "$build" -j2 --target r08 r08windowshot >/dev/null
export QT_QPA_PLATFORM=offscreen
export R08_ROLE_PASSWORD="${R08_ROLE_PASSWORD:-DEMO0R080PAPEL0VORAN0USER0000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/apps/r08/r08" demo-db "$work/planta.db" --date 05/03/2024 >/dev/null
mkdir -p "$here/docs"
"$build/tests/reports/r08windowshot" "$work/planta.db" "$here/docs/r08-window.png" 05/03/2024 \
  "$here/docs/r08-lookup.png"
echo "$here/docs/r08-window.png $here/docs/r08-lookup.png"
