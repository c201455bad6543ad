#!/usr/bin/env bash
# Builds the module, its programs and the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ (or $R08_ASAN_BUILD_DIR) and runs the
# tests on SQLite: any invalid memory access or undefined behaviour stops the program
# that meets it and fails its test. The benchmarks are left out.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${R08_ASAN_BUILD_DIR:-$here/build-asan}"
export CCACHE_BASEDIR="$here"
bash "$here/scripts/install-deps.sh" --tests
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DR08_SANITIZE=ON \
      -DR08_BUILD_BENCH=OFF -DR08_TEST_SERVER=OFF -DR08_DATABASE_ENGINES=sqlite \
      -DCMAKE_INSTALL_PREFIX="$build/install" >/dev/null
cmake --build "$build" -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
# Leaks are memcheck's job in the ordinary build (tst_hostprograms); here the
# uninstrumented system libraries would drown the report.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
