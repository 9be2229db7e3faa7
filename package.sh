#!/usr/bin/env bash
# Builds the Debian package (dist/phcal_<version>_<arch>.deb) and checks that the unpacked
# package runs: phcal-cli --help and a coefficient computation from a scratch root.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
phcal_install_deps dpkg-dev file
dir=build-package
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
(cd "$dir" && cpack -G DEB >/dev/null)
mkdir -p dist
deb=$(ls -t "$dir"/phcal_*.deb | head -n 1)
cp "$deb" dist/
deb=dist/$(basename "$deb")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch"
"$scratch/usr/bin/phcal-cli" --help >/dev/null
coef=$("$scratch/usr/bin/phcal-cli" compute-coef 2000 1000)
[ "$coef" = "2.004008" ] || { echo "unpacked phcal-cli computed '$coef', expected 2.004008" >&2; exit 1; }

echo "built $deb"
dpkg-deb --field "$deb" Depends
dpkg-deb --contents "$deb" | awk '{print $6}'
