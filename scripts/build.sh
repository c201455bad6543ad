#!/usr/bin/env bash
# Configures and builds the project into build/ (or $R08_BUILD_DIR) and installs it
# under build/install. Used by the README's commands and by CI. With target names as
# arguments it builds only those (and what they need), everything otherwise; the
# installed files are the module and the two programs either way.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${R08_BUILD_DIR:-$here/build}"
export CCACHE_BASEDIR="$here"
bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_INSTALL_PREFIX="$build/install" ${R08_CMAKE_ARGS:-} >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build" -j "$(nproc)" --target "$@"
else
  cmake --build "$build" -j "$(nproc)"
fi
cmake --install "$build" >/dev/null
