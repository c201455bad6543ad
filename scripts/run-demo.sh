#!/usr/bin/env bash
# Sets up the machine, builds the module and runs the main job on the demo plant:
# writes the demo plant database (build/demo/planta-demo.db, or $R08_DEMO_DB) and
# prints its summary.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${R08_BUILD_DIR:-$here/build}"
bash "$here/scripts/build.sh"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# The demo only: without a deployment's role password in the environment, the demo
# database's role gets this one (the README says so).
export R08_ROLE_PASSWORD="${R08_ROLE_PASSWORD:-DEMO0R080PAPEL0VORAN0USER0000}"

demo="${R08_DEMO_DB:-$build/demo/planta-demo.db}"
mkdir -p "$(dirname "$demo")"
"$build/install/bin/r08" demo-db "$demo" --force
