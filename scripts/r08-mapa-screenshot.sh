#!/usr/bin/env bash
# Writes docs/r08-mapa.png, the picture of the chamber map that the README shows: the
# demo plant's day (400 animals) through "r08 report --mapa" to PDF, the map page
# drawn at 110 dpi, offscreen. R08_MAPA_DPI draws it at another resolution (300 to
# look at the details).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/picture-setup.sh"
"$build/apps/r08/r08" report --db "$work/planta.db" --company 1 --date 05/03/2024 --include-quarantine \
  --mapa --pdf "$work/r08.pdf"
pdftoppm -r "${R08_MAPA_DPI:-110}" -png -singlefile -f 1 -l 1 "$work/r08.pdf" "$here/docs/r08-mapa"
echo "$here/docs/r08-mapa.png"
