#!/usr/bin/env bash
# Writes docs/r08-window.png and docs/r08-lookup.png, the pictures of the R08 window
# and of its destination lookup that the README shows: the real window on the demo
# plant database (company 1, its day 05/03/2024), drawn offscreen, with two
# destinations typed in; the lookup with two rows ticked.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/picture-setup.sh" r08windowshot
"$build/tools/r08windowshot/r08windowshot" "$work/planta.db" "$here/docs/r08-window.png" 05/03/2024 \
  "$here/docs/r08-lookup.png"
echo "$here/docs/r08-window.png $here/docs/r08-lookup.png"
