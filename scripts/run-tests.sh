#!/usr/bin/env bash
# Sets up the machine, builds everything, starts a throwaway PostgreSQL server and
# runs the whole test suite with ctest on both database engines. The server is
# stopped on every path.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${R08_BUILD_DIR:-$here/build}"
export R08_CMAKE_ARGS="${R08_CMAKE_ARGS:-} -DR08_TEST_SERVER=ON"
bash "$here/scripts/build.sh"

trap 'bash "$here/scripts/pg-cluster.sh" stop' EXIT
eval "$(bash "$here/scripts/pg-cluster.sh" start)"

export QT_QPA_PLATFORM=offscreen
# Qt wants a private runtime folder; a shell without a login session has none.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
