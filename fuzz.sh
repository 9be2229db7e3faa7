#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (core instrumented with ASan and UBSan) and runs
# each for its share of the time, starting from the seed corpus in fuzz/corpus/ and the kept
# findings in fuzz/findings/ (the tests replay both: ctest -R fuzz_replay).
#   ./fuzz.sh [seconds]   seconds in all, split between the targets (default 60)
# Prints the executions of each target; exits non-zero when any target found something
# (the input that did it is kept in build-fuzz/findings/<target>/).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh

total=${1:-60}
if ! [[ "$total" =~ ^[0-9]+$ ]] || [ "$total" -lt 1 ]; then
    echo "usage: $0 [seconds]" >&2
    exit 2
fi
phcal_install_deps clang libclang-rt-14-dev

dir=build-fuzz
targets=(fuzz_receive fuzz_transaction fuzz_numbers fuzz_settings fuzz_arguments fuzz_mbap fuzz_splitter)
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPHCAL_FUZZ=ON -DBUILD_TESTING=OFF
fi
cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"

each=$(( total / ${#targets[@]} ))
[ "$each" -lt 1 ] && each=1
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

found=0
printf '%-16s %8s %14s  %s\n' target seconds executions result
for t in "${targets[@]}"; do
    seeds=fuzz/corpus/${t#fuzz_}
    kept=fuzz/findings/${t#fuzz_}
    work=$dir/corpus/$t
    findings=$dir/findings/$t
    log=$dir/$t.log
    mkdir -p "$work" "$findings"
    rc=0
    # The work corpus grows from run to run; the seeds and kept findings are only read.
    "$dir/fuzz/$t" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$seeds" "$kept" \
        >"$log" 2>&1 || rc=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$rc" -eq 0 ]; then
        result="no finding"
    else
        found=1
        result="FINDING (exit $rc): $(grep -m1 -E 'ERROR|violated|runtime error' "$log" || echo "see $log")"
    fi
    printf '%-16s %8s %14s  %s\n' "$t" "$each" "${execs:-?}" "$result"
done
if [ "$found" -ne 0 ]; then
    echo "findings: inputs in $dir/findings/, logs in $dir/<target>.log;" \
         "reproduce with $dir/fuzz/<target> <input>; once fixed, keep the input in" \
         "fuzz/findings/<name>/ so every test run replays it"
    exit 1
fi
