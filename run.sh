#!/usr/bin/env bash
# Installs what is missing, builds, and starts the window.
#   ./run.sh                      against the built-in simulated sensor (COM4)
#   ./run.sh --device /dev/ttyUSB0   COM4 on real hardware, no simulator
#   ./run.sh --device tcp://HOST[:PORT]  COM4 on a Modbus TCP gateway (rtu+tcp://HOST:PORT: a
#                                        serial device server)
#   ./run.sh --port COM3=/dev/ttyUSB0  any port mapping, no simulator
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
phcal_install_deps
phcal_build build

app=(build/app/phcal)
if [ "${1:-}" = "--device" ]; then
    [ -n "${2:-}" ] || { echo "usage: ./run.sh --device /dev/ttyUSB0 (or tcp://HOST[:PORT], rtu+tcp://HOST:PORT)" >&2; exit 2; }
    exec env PHCAL_COM4="$2" "${app[@]}"
fi
if [ "${1:-}" = "--port" ]; then
    exec "${app[@]}" "$@"
fi

# The simulator makes a pseudo-terminal and prints its path first; COM4 points at it.
simout=$(mktemp)
build/sim/phcal-sim --seed 1 >"$simout" &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null; rm -f "$simout"' EXIT
for _ in $(seq 100); do
    [ -s "$simout" ] && break
    sleep 0.05
done
dev=$(head -n 1 "$simout")
[ -n "$dev" ] || { echo "the simulator did not start" >&2; exit 1; }
echo "simulated sensor on $dev (COM4)"
PHCAL_COM4="$dev" "${app[@]}" "$@"
