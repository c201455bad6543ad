#!/usr/bin/env bash
# Starts or stops a throwaway CUPS server with one PDF printer queue (the cups-pdf
# driver), for the print tests. It listens on a loopback port of its own and keeps
# every job's spooled file and attributes, so a test can read a job back.
#   eval "$(bash scripts/cups-queue.sh start)"; ...; bash scripts/cups-queue.sh stop
# `start` prints shell assignments: R08_CUPS_SERVER (what the print queue test puts
# in CUPS_SERVER for itself, so no other test's print dialog sees the queue), R08_CUPS_QUEUE, R08_CUPS_SPOOL (the spooled jobs) and
# R08_CUPS_LOG (the server's logs, the page log among them). The driver writes its
# PDF files where it always does, in the PDF folder of the job owner's home. The
# system's own CUPS server and settings are never touched. R08_CUPS_DIR and
# R08_CUPS_PORT choose another server.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tag="$(printf '%s' "$here" | cksum | cut -d' ' -f1)"
dir="${R08_CUPS_DIR:-/tmp/r08-cups-$tag}"
port="${R08_CUPS_PORT:-$((56000 + tag % 1000))}"
queue=r08teste

stop_server() {
  if [ -f "$dir/cupsd.pid" ]; then
    local pid
    pid="$(cat "$dir/cupsd.pid")"
    if kill -0 "$pid" 2>/dev/null; then
      kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  rm -rf "$dir"
}

case "${1:-}" in
start)
  [ -x /usr/sbin/cupsd ] && [ -x /usr/lib/cups/backend/cups-pdf ] \
    || { echo "CUPS or its PDF driver is not installed" >&2; exit 1; }
  stop_server
  mkdir -p "$dir"/{etc/ppd,spool/tmp,state,cache,log}
  chmod 0755 "$dir"
  chmod 1777 "$dir/spool/tmp"
  cat > "$dir/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel warn
MaxLogSize 0
WebInterface No
Browsing No
PreserveJobFiles Yes
PreserveJobHistory Yes
DefaultAuthType None
<Location />
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Location /admin>
  Order allow,deny
  Allow 127.0.0.1
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
StateDir $dir/state
CacheDir $dir/cache
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
CONF
  cp "$dir/cupsd.conf" "$dir/etc/cupsd.conf"
  cp "$dir/cups-files.conf" "$dir/etc/cups-files.conf"
  # In the foreground of a session of its own, so that its id is known and the
  # shell that started it does not wait for it.
  setsid /usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
      >"$dir/log/cupsd.out" 2>&1 </dev/null &
  echo $! > "$dir/cupsd.pid"
  export CUPS_SERVER="127.0.0.1:$port"
  running() { lpstat -r 2>/dev/null | grep -q 'is running'; }
  for _ in $(seq 100); do running && break; sleep 0.1; done
  running || { echo "the CUPS server did not start: $(cat "$dir/log/error_log" 2>/dev/null)" >&2; stop_server; exit 1; }
  # (lpadmin warns on stderr that printer drivers are deprecated.)
  lpadmin -p "$queue" -E -v "cups-pdf:/" -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd \
      -o PageSize=A4 -o printer-error-policy=abort-job 2>/dev/null \
    || { echo "the test print queue could not be set up" >&2; stop_server; exit 1; }
  echo "export R08_CUPS_SERVER=127.0.0.1:$port R08_CUPS_QUEUE=$queue R08_CUPS_SPOOL=$dir/spool R08_CUPS_LOG=$dir/log"
  ;;
stop)
  stop_server
  ;;
*)
  echo "usage: $0 start|stop" >&2
  exit 2
  ;;
esac
