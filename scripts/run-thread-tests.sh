#!/usr/bin/env bash
# Builds, with ThreadSanitizer, the tests whose code runs on more than one thread (a
# PDF written on a second thread while the report is laid out) into build-tsan/ (or
# $R08_TSAN_BUILD_DIR) and runs them on SQLite: a data race stops the program that
# meets it and fails its test. Only those targets are built, to keep CI short.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${R08_TSAN_BUILD_DIR:-$here/build-tsan}"
export CCACHE_BASEDIR="$here"
bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DR08_SANITIZE_THREAD=ON \
      -DR08_BUILD_BENCH=OFF -DR08_TEST_SERVER=OFF -DR08_DATABASE_ENGINES=sqlite \
      -DCMAKE_INSTALL_PREFIX="$build/install" >/dev/null
tests=(tst_pdfstream tst_r08reportpdf tst_r08progresso tst_r08golden)
cmake --build "$build" -j "$(nproc)" --target r08 "${tests[@]}"

export QT_QPA_PLATFORM=offscreen
# The tests start poppler's tools and the r08 program once threads have run (Qt's
# own included): the child only execs, so forking then is safe.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0"
cd "$build"
pattern="^($(IFS='|'; echo "${tests[*]}"))(_sqlite)?$"
ctest --output-on-failure -j "$(nproc)" -R "$pattern" "$@"
