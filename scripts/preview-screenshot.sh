#!/usr/bin/env bash
# Writes docs/preview.png, the picture of the preview window that the README shows:
# the window on a sample report, page 2 of 5, at page width (offscreen, no display).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${R08_BUILD_DIR:-$here/build}"
cmake --build "$build" -j2 --target tst_TCF_Preview7 >/dev/null
mkdir -p "$here/docs"
QT_QPA_PLATFORM=offscreen R08_PREVIEW_SCREENSHOT="$here/docs/preview.png" \
  "$build/tests/forms/tst_TCF_Preview7" screenshot >/dev/null
echo "$here/docs/preview.png"
