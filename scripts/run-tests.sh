#!/usr/bin/env bash
# Sets up the machine, builds everything, starts a throwaway PostgreSQL server and
# a throwaway print server with a PDF printer, and runs the whole test suite with
# ctest on both database engines. Both servers are stopped on every path. Where the
# print server cannot start (CUPS not installed), the print queue test skips.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${R08_BUILD_DIR:-$here/build}"
export R08_CMAKE_ARGS="${R08_CMAKE_ARGS:-} -DR08_TEST_SERVER=ON"
bash "$here/scripts/install-deps.sh" --tests
bash "$here/scripts/build.sh"

trap 'bash "$here/scripts/pg-cluster.sh" stop; bash "$here/scripts/cups-queue.sh" stop' EXIT
eval "$(bash "$here/scripts/pg-cluster.sh" start)"
if queue="$(bash "$here/scripts/cups-queue.sh" start)"; then
  eval "$queue"
else
  echo "No test print queue: the print queue test skips." >&2
fi

export QT_QPA_PLATFORM=offscreen
# Qt wants a private runtime folder; a shell without a login session has none.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
