#!/usr/bin/env bash
# Checks that the lower layers stay what they are:
#  - src/data/ and src/reporting/ include nothing of the layers above them (session,
#    locale, forms, lookup, mapping, schema, the R08 report, the host, the bridge
#    between the two) and no widget header, nor anything of each other: the report
#    engine reads rows through its own interface, src/reportdata/ hands it the data sets;
#  - src/base/ includes nothing of any layer;
#  - src/data/ and src/reporting/ name nothing of the plant's database or of the host
#    (voran… schemas, pkg_… packages, the role function, the scratch table, the
#    connection text's keys): src/session/ hands such names to the data layer;
#  - the engine-blind files (src/data/ but its dialects and their statement-text
#    halves, src/session/ but its engine's session pieces, src/locale/,
#    src/reporting/) name no database engine, its driver or its library: what
#    differs between the engines is the dialects';
#  - schema/ holds no module source: only its DDL and the demo plant generator
#    (schema/demo/); what the module runs lives under src/;
#  - one error type tells the user what failed: no class derives from std::exception
#    or its standard errors outside src/base/Error.h, and nothing catches the
#    error types it replaced;
#  - the R08 command core (the sources of the r08core library) includes no widget
#    header, no window or lookup of forms/ and lookup/;
#  - nothing under src/ includes or links the demo plant generator (schema/demo/,
#    r08demo): the module carries only what it runs on the host's database.
# Prints every offending line as file:line: text and exits with 1 when there is one.
#
# Usage: check-layers.sh [QTWIDGETS_HEADER_FOLDER]   (ctest passes Qt's own)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
widgets="${1:-}"
if [ -z "$widgets" ]; then
  widgets="$(ls -d /usr/include/*/qt6/QtWidgets 2>/dev/null | head -n 1)"
fi
if [ ! -d "$widgets" ]; then
  echo "check-layers: no QtWidgets header folder (${widgets:-none found})" >&2
  exit 2
fi
cd "$here"

status=0
# report DESCRIPTION GREP-OUTPUT: prints the lines found under a heading.
report() {
  if [ -n "$2" ]; then
    echo "$1:"
    echo "$2" | sed 's/^/  /'
    status=1
  fi
}

# Every header of Qt's widget module (<QWidget>, <qwidget.h>, <QtWidgets/QWidget>,
# <QtWidgets>), as one alternation.
widget_headers="$(ls "$widgets" | sed 's/\./\\./g' | paste -sd '|')"
widget_include="^[[:space:]]*#[[:space:]]*include[[:space:]]*<(QtWidgets|(QtWidgets/)?($widget_headers))>"
upper_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"(session|locale|forms|lookup|mapping|schema|reports|reportdata|host)/'
layer_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z0-9]+/'

platform=(src/data src/reporting)
# Folders that hold no name of the plant's database: src/session/ hands the schema,
# role and package names to the data layer's dialects.
plant_free=(src/data src/reporting)
plant_names='\bvoran|\bpkg_|\bset_role\b|\bpapel_banco\b|\bclausula_in|SERVER NAME|DEFAULT COMPANY'
# Files that must not know which engine they run on.
engine_blind=(src/locale src/reporting)
while read -r file; do
  engine_blind+=("$file")
done < <(find src/data -name '*.h' -o -name '*.cpp' | grep -vE '/(Dialect\.(h|cpp)|Dialects_p\.h|[A-Za-z]+Dialect(Text)?\.cpp)$' | sort)
# The session's engine pieces: the host's database as each engine holds it, the
# set-up of a new session and SQLite's functions.
while read -r file; do
  engine_blind+=("$file")
done < <(find src/session -name '*.h' -o -name '*.cpp' | grep -vE '/(HostDatabase\.cpp|Session\.(h|cpp)|Sqlite[A-Za-z_]*\.(h|cpp))$' | sort)
engine_names='sqlite|postgres|libpq|\bPG[a-z]|\bpg_|QPSQL|QSQLITE'

report "Layers above included from the platform layers" \
  "$(grep -rnE --include='*.h' --include='*.cpp' "$upper_include" "${platform[@]}" || true)"
report "The data layer and the report engine including each other" \
  "$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"data/' src/reporting || true
     grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"reporting/' src/data || true)"
report "Layers included from src/base" \
  "$(grep -rnE --include='*.h' --include='*.cpp' "$layer_include" src/base || true)"
report "Widget headers in the platform layers" \
  "$(grep -rnE --include='*.h' --include='*.cpp' -e "$widget_include" "${platform[@]}" || true)"
report "Names of the plant's database in the platform layers" \
  "$(grep -rniE --include='*.h' --include='*.cpp' "$plant_names" "${plant_free[@]}" || true)"
report "Names of a database engine in the engine-blind files" \
  "$(grep -rniE --include='*.h' --include='*.cpp' "$engine_names" "${engine_blind[@]}" || true)"

# The core's sources, as its library lists them.
core=()
while read -r file; do
  core+=("src/reports/r08/$file")
done < <(awk '/^add_library\(r08core /{on=1; next} on && /^\)/{on=0} on' src/reports/r08/CMakeLists.txt \
           | tr -s ' \t' '\n' | grep -E '\.(h|cpp)$')
if [ ${#core[@]} -eq 0 ]; then
  echo "check-layers: no source of r08core found in src/reports/r08/CMakeLists.txt" >&2
  exit 2
fi
report "Widget headers or windows in the R08 command core" \
  "$(grep -nHE -e "$widget_include" \
       -e '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(forms|lookup|host)/' "${core[@]}" || true)"

report "The demo plant generator in the module" \
  "$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"schema/demo/' src || true
     grep -rnw --include='CMakeLists.txt' 'r08demo' src || true)"

report "Module sources under schema/ (the module's code belongs under src/)" \
  "$(find schema -name '*.h' -o -name '*.cpp' | grep -v '^schema/demo/' | sort | sed 's/$/: a source file/' || true)"

# The one error type, and the twins it replaced.
error_header=src/base/Error.h
report "Error types beside base::Error" \
  "$(grep -rnE --include='*.h' --include='*.cpp' \
       '^[[:space:]]*(class|struct)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*([[:space:]]+final)?[[:space:]]*:[^;{]*std::(exception|runtime_error|logic_error|invalid_argument|out_of_range|domain_error|range_error|overflow_error)\b' \
       src apps schema tools | grep -v "^$error_header:" || true)"
report "Catches of the error types base::Error replaced" \
  "$(grep -rnE --include='*.h' --include='*.cpp' 'catch[[:space:]]*\(.*\b((data|reporting)::Error|DatabaseError)\b' \
       src apps schema tools tests bench || true)"

exit $status
