#!/usr/bin/env bash
# The board in headless chromium: a demo plant's day, "r08 serve" on a loopback port,
# the page read at 1920x1080 and 390x844 against the API; the pictures it took go to
# OUTPUT_FOLDER (board-televisao.png, board-telefone.png).
#   run-board-browser-test.sh R08_PROGRAM OUTPUT_FOLDER
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
r08="$1"
out="$2"
mkdir -p "$out"

# The browser driver, exactly as the lock file pins it.
if ! (cd "$here" && npm ls --silent >/dev/null 2>&1); then
  (cd "$here" && npm ci --no-audit --no-fund --ignore-scripts >/dev/null)
fi

tmp="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT

export QT_QPA_PLATFORM=offscreen
export R08_ROLE_PASSWORD="TESTE0SENHA0DO0QUADRO0R08"
export R08_SETTINGS_FILE="$tmp/nenhum.conf"
"$r08" demo-db "$tmp/planta.db" --date 05/03/2024 --force >/dev/null
"$r08" serve --db "$tmp/planta.db" --company 1 --port 0 >"$tmp/out" 2>"$tmp/err" &
pid=$!
port=""
for _ in $(seq 1 300); do
  port="$(sed -n 's|^Quadro em http://127.0.0.1:\([0-9]*\)/$|\1|p' "$tmp/out")"
  [ -n "$port" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$tmp/err" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "r08 serve did not start" >&2; cat "$tmp/err" >&2; exit 1; }

node "$here/board.mjs" "http://127.0.0.1:$port/" 2024-03-05 "$out"
