#!/usr/bin/env bash
# The layer check refuses a plant's name or an engine's name put where it does not
# belong, the data layer and the report engine including each other, a layer included
# from src/base/, the demo plant generator in the module, a module source under
# schema/, a second error type and a catch of the error types base::Error replaced;
# it lets the dialects and the session's engine pieces name their engine. Each case writes one line into a
# copy of the sources and runs the check on the copy.
#
# Usage: check-layers-refuses.sh SOURCE_ROOT [QTWIDGETS_HEADER_FOLDER]
set -euo pipefail
root="$1"
widgets="${2:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# file | line written at its end | expected exit status of the check
cases=(
  "src/data/Connection.cpp|// opened through QSQLITE|1"
  "src/data/Query.cpp|#include <libpq-fe.h>|1"
  "src/data/Connection.h|// a PostgreSQL server|1"
  "src/session/RotinasBanco.cpp|// read back with sqlite3_column_text|1"
  "src/locale/StrToDate.cpp|// parsed as QSQLITE does|1"
  "src/reporting/PageModel.h|// pg_backend_pid()|1"
  "src/data/SqliteDialect.cpp|// SELECT set_role('X', :senha)|1"
  "src/data/Connection.cpp|// the host's \"SERVER NAME\"|1"
  "src/reporting/PageModel.h|// voran_pec.registro_abate|1"
  "src/reporting/Layout.h|#include \"data/DataSet.h\"|1"
  "src/data/DataSet.h|#include \"reporting/DataSource.h\"|1"
  "src/base/VariantTypes.h|#include \"data/FieldType.h\"|1"
  "src/session/TGlobal_Library.cpp|#include \"schema/demo/DemoDatabase.h\"|1"
  "src/session/CMakeLists.txt|target_link_libraries(r08session PRIVATE r08demo)|1"
  "schema/Functions.cpp|// a function the module registers|1"
  "src/forms/Messages.h|class Failure : public std::runtime_error {};|1"
  "apps/r08/BoardServer.cpp|struct Refused final : std::exception {};|1"
  "src/lookup/SearchSql.cpp|} catch (const data::Error &e) {|1"
  "tests/reports/tst_r08mapa.cpp|} catch (const reporting::Error &e) {|1"
  "src/session/SqliteFunctions.cpp|// sqlite3_create_function_v2 for each function|0"
  "schema/demo/DemoPlant.cpp|// the plant day the demo writes|0"
  "src/data/SqliteDialect.cpp|// sqlite3_interrupt stops the statement|0"
  "src/data/PostgresDialect.cpp|// PQcancel on the server's postmaster|0"
  "src/data/PostgresDialectText.cpp|// numbered as libpq's PQsendQueryParams reads them|0"
  "src/data/StatementText.cpp|// sqlite has no schemas|1"
)

failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r file line expected <<<"$entry"
  copy="$work/copy"
  rm -rf "$copy"
  mkdir -p "$copy/scripts"
  for dir in src schema apps tools tests bench; do
    cp -r "$root/$dir" "$copy/$dir"
  done
  cp "$root/scripts/check-layers.sh" "$copy/scripts/"
  printf '%s\n' "$line" >>"$copy/$file"
  set +e
  output="$(bash "$copy/scripts/check-layers.sh" $widgets 2>&1)"
  status=$?
  set -e
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: '$line' in $file: check exited $status, expected $expected"
    echo "$output" | sed 's/^/  /'
    failed=1
  elif [ "$expected" -eq 1 ] && ! grep -qF "$file:" <<<"$output"; then
    echo "FAIL: '$line' in $file: the check did not name the file"
    echo "$output" | sed 's/^/  /'
    failed=1
  fi
done
exit $failed
