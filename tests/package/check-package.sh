#!/usr/bin/env bash
# The Debian package as a plant's machine gets it: cpack builds it from the build
# folder, lintian finds no error in it, and the programs unpacked from it run on their
# own: r08 --version, the demo plant's report, and r08-host loading the module from
# the library folder beside its own.
#   check-package.sh BUILD_DIR VERSION
set -euo pipefail
build="$1" version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

arch="$(dpkg --print-architecture)"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
(cd "$build" && cpack -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb="$work/cpack/r08_${version}-1_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$work/cpack")"

# The files a plant installs, under /usr.
root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/r08 usr/bin/r08-host "usr/lib/$multiarch/libr08.so" \
         usr/share/doc/r08/copyright usr/share/doc/r08/changelog.Debian.gz usr/share/doc/r08/README.md \
         usr/share/r08/schema/postgresql/01_voran.sql usr/share/r08/schema/sqlite/01_voran.sql; do
  [ -f "$root/$f" ] || fail "$f is not in the package"
done
outside="$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/\|^\./$' || true)"
[ -z "$outside" ] || fail "files outside /usr: $outside"

# The libraries the programs link are declared (dpkg-shlibdeps), and the plugins they load.
depends="$(dpkg-deb -f "$deb" Depends)"
for d in libqt6core6 libqt6widgets6 libqt6printsupport6 libc6 libsqlite3-0 libpq5 qt6-qpa-plugins; do
  grep -q "\b$d\b" <<<"$depends" || fail "Depends lacks $d: $depends"
done

lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 \
  || { cat "$work/lintian.log"; fail "lintian reports errors"; }

# The unpacked programs, with nothing of the build folder in reach.
export R08_ROLE_PASSWORD=TESTE0SENHA0DO0PAPEL R08_SETTINGS_FILE="$work/nenhum.conf"
bin="$root/usr/bin"
[ "$("$bin/r08" --version)" = "r08 $version" ] || fail "r08 --version: $("$bin/r08" --version)"
"$bin/r08" demo-db "$work/planta.db" --animals 40 --date 05/03/2024 >/dev/null
"$bin/r08" report --db "$work/planta.db" --company 1 --date 05/03/2024 --pdf "$work/r08.pdf"
# Through a file: grep -q on a pipe stops at the first match, and pdftotext writing
# on into the closed pipe would fail the script under pipefail.
pdftotext "$work/r08.pdf" "$work/r08.txt"
grep -q "Câmara" "$work/r08.txt" || fail "the demo report has no chamber"

# r08-host loads the unpacked module: a wrong role password is the module's own error
# about the role (a module it could not load would be dlopen's).
set +e
err="$(R08_ROLE_PASSWORD=SENHA0ERRADA timeout 60 "$bin/r08-host" --db "$work/planta.db" 2>&1 >/dev/null)"
code=$?
set -e
[ $code -eq 1 ] && grep -q "VORAN_USER" <<<"$err" || fail "r08-host with a wrong role password exited $code: $err"
echo "package $(basename "$deb") checked; lintian:"
cat "$work/lintian.log"
