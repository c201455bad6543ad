# Sourced by the scripts that draw the README's pictures of the demo plant: builds the
# r08 program and the targets named as arguments, draws offscreen with the demo
# database's role password and a vendor caption (unless the environment has its own),
# writes the demo plant's day 05/03/2024 into $work/planta.db (a folder removed on
# exit) and makes docs/. Leaves $here (the checkout), $build and $work set.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${R08_BUILD_DIR:-$here/build}"
cmake --build "$build" -j2 --target r08 "$@" >/dev/null
export QT_QPA_PLATFORM=offscreen
export R08_ROLE_PASSWORD="${R08_ROLE_PASSWORD:-DEMO0R080PAPEL0VORAN0USER0000}"
export R08_VENDOR_CAPTION="${R08_VENDOR_CAPTION:-Mapeamento R08}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/apps/r08/r08" demo-db "$work/planta.db" --date 05/03/2024 >/dev/null
mkdir -p "$here/docs"
