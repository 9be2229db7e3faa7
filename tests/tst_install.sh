#!/usr/bin/env bash
# Installs the build into a scratch root, as the Debian package lays it out, and runs the
# installed command-line tool from there.
set -euo pipefail
build=${1:?usage: tst_install.sh BUILD_DIR}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/usr" >/dev/null

for f in bin/phcal bin/phcal-cli bin/phcal-sim share/applications/phcal.desktop \
         share/icons/hicolor/scalable/apps/phcal.svg share/icons/hicolor/48x48/apps/phcal.png \
         share/icons/hicolor/256x256/apps/phcal.png share/man/man1/phcal-cli.1 share/phcal/comm.set \
         libexec/phcal/phcal-certificate; do
    [ -e "$root/usr/$f" ] || { echo "FAIL: $f is not installed"; exit 1; }
done
grep -q '^Exec=phcal$' "$root/usr/share/applications/phcal.desktop" || { echo "FAIL: desktop entry does not start phcal"; exit 1; }
# Captured first: grep -q leaves at its match, and a longer help written after it would end
# phcal-cli with SIGPIPE, which pipefail reports as a failure.
help=$("$root/usr/bin/phcal-cli" --help)
grep -q compute-coef <<<"$help" || { echo "FAIL: installed phcal-cli --help"; exit 1; }
# The translations travel inside the programs: the installed tool speaks the locale's language.
said=$(env -u LC_ALL -u LC_MESSAGES LANG=zh_CN.UTF-8 "$root/usr/bin/phcal-cli" measure \
       --device "$root/no-such-tty" 2>&1 || true)
grep -q '无法打开' <<<"$said" || { echo "FAIL: installed phcal-cli in Chinese said: $said"; exit 1; }
# records --certificate finds its helper from the installed tool: an empty records folder
# gives the helper's word that there is no store (exit 6), not a missing program (exit 70).
set +e
said=$(XDG_DATA_HOME="$root/data" "$root/usr/bin/phcal-cli" records --certificate 1 --out "$root/c.pdf" 2>&1)
status=$?
set -e
[ "$status" -eq 6 ] && grep -q 'no records database' <<<"$said" || { echo "FAIL: installed phcal-cli records --certificate gave exit $status: $said"; exit 1; }
coef=$("$root/usr/bin/phcal-cli" compute-coef 2000 1000)
[ "$coef" = "2.004008" ] || { echo "FAIL: installed phcal-cli compute-coef gave '$coef'"; exit 1; }
echo "installed tree is complete; phcal-cli runs from it"
