#!/usr/bin/env bash
# Installs what is missing, builds, runs the whole test suite headless.
#   ./test.sh             release build in build/
#   ./test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh

dir=build
opts=()
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-sanitize
    opts=(-DPHCAL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo)
    shift
fi
phcal_install_deps
phcal_build "$dir" "${opts[@]}"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$dir"
ctest --output-on-failure --parallel "$(nproc)" "$@"
