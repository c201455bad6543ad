#!/usr/bin/env bash
# Sets up the machine, builds the module and runs the main job on the demo plant.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${R08_BUILD_DIR:-$here/build}"
bash "$here/scripts/build.sh"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
echo "Build finished: $build/install"
