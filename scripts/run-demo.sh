#!/usr/bin/env bash
# Sets up the machine, builds the module and runs the main job on the demo plant:
# writes the demo plant database (build/demo/planta-demo.db, or $R08_DEMO_DB), prints
# its summary, then writes the R08 report of the plant's day to a PDF
# (build/demo/r08-demo.pdf, or $R08_DEMO_PDF) and prints where it is.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${R08_BUILD_DIR:-$here/build}"
# The module and the two programs only: the tests and benchmarks are built by
# scripts/run-tests.sh.
bash "$here/scripts/build.sh" r08module r08 r08-host
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# Qt wants a private runtime folder; a shell without a login session has none.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# The demo only: without a deployment's role password in the environment, the demo
# database's role gets this one (the README says so).
export R08_ROLE_PASSWORD="${R08_ROLE_PASSWORD:-DEMO0R080PAPEL0VORAN0USER0000}"

demo="${R08_DEMO_DB:-$build/demo/planta-demo.db}"
pdf="${R08_DEMO_PDF:-$build/demo/r08-demo.pdf}"
day="$(date +%d/%m/%Y)"
mkdir -p "$(dirname "$demo")" "$(dirname "$pdf")"
"$build/install/bin/r08" demo-db "$demo" --date "$day" --force
"$build/install/bin/r08" report --db "$demo" --company 1 --date "$day" --pdf "$pdf"
echo "Relatório R08 da planta de demonstração: $pdf"
