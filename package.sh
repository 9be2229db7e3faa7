#!/usr/bin/env bash
# Builds the Debian package (dist/phcal_<version>_<arch>.deb) and checks it: lintian (no error
# allowed), the desktop entry, the AppStream metainfo and the bash completion as installed,
# then every program of the unpacked package: --version, phcal-cli --help and a coefficient
# computation from a scratch root.
# The package's Maintainer: PHCAL_MAINTAINER="Full Name <address>" ./package.sh
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
phcal_install_deps dpkg-dev file lintian desktop-file-utils appstream bash-completion
dir=build-package
# Debian's build flags, all hardening on: fortified calls, stack protector, read-only
# relocations bound at start, source paths mapped out of the binaries.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
      -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
      -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
      -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
      ${PHCAL_MAINTAINER:+"-DPHCAL_MAINTAINER=$PHCAL_MAINTAINER"} >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
(cd "$dir" && cpack -G DEB >/dev/null)
mkdir -p dist
deb=$(ls -t "$dir"/phcal_*.deb | head -n 1)
cp "$deb" dist/
deb=dist/$(basename "$deb")
version=$(dpkg-deb --field "$deb" Version)

echo "lintian:"
lintian --fail-on error --display-info "$deb" || { echo "lintian found errors in $deb" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch"
desktop-file-validate "$scratch/usr/share/applications/phcal.desktop"
appstreamcli validate --no-net --pedantic "$scratch"/usr/share/metainfo/*.metainfo.xml
packaging/check-completion.sh "$scratch/usr/share/bash-completion/completions/phcal-cli"

for prog in phcal phcal-cli phcal-sim; do
    got=$(QT_QPA_PLATFORM=offscreen "$scratch/usr/bin/$prog" --version) ||
        { echo "unpacked $prog --version failed" >&2; exit 1; }
    [ "$got" = "$prog $version" ] ||
        { echo "unpacked $prog --version printed '$got', expected '$prog $version'" >&2; exit 1; }
done
"$scratch/usr/bin/phcal-cli" --help >/dev/null
# The window opens every window of its menu from its library, on the unpacked simulator's line,
# and is still up a few seconds later; its settings go to the scratch folder.
exec {sim}< <(exec "$scratch/usr/bin/phcal-sim")
simpid=$!
read -r -u "$sim" simdev
status=0
XDG_CONFIG_HOME=$scratch/config QT_QPA_PLATFORM=offscreen timeout 5 "$scratch/usr/bin/phcal" \
    --port "COM4=$simdev" --open frmTraffic,frmTrend,frmCalibration,frmRecords,frmScan,frmWatch \
    2>"$scratch/phcal.err" || status=$?
kill "$simpid" 2>/dev/null || true
exec {sim}<&-
if [ $status -ne 124 ] || grep -q phcal-windows "$scratch/phcal.err"; then
    echo "unpacked phcal did not open its windows (exit $status):" >&2
    cat "$scratch/phcal.err" >&2
    exit 1
fi
coef=$("$scratch/usr/bin/phcal-cli" compute-coef 2000 1000)
[ "$coef" = "2.004008" ] || { echo "unpacked phcal-cli computed '$coef', expected 2.004008" >&2; exit 1; }

echo "built $deb"
dpkg-deb --field "$deb" Package Version Section Maintainer Depends
dpkg-deb --contents "$deb" | awk '{print $1, $6}'
