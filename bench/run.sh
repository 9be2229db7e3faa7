#!/usr/bin/env bash
# Benchmarks: one table of figures, each beside what it is measured against, all taken in
# this one run (the simulator, libmodbus and mbpoll on the same machine at the same time).
#   bench/run.sh           the full run (about 6 minutes after the build)
#   bench/run.sh --quick   10 s polls and fewer round trips, to try it out
# It builds in build-bench-run, or in PHCAL_BENCH_BUILD when set. Every numbered row has a goal
# and says met or NOT MET; figures of peers and of the machine follow unnumbered, as reference.
# Figures, not tests: nothing here fails because the machine is slow.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh

quick=0
[ "${1:-}" = "--quick" ] && quick=1
if [ $quick -eq 1 ]; then
    seconds=10 trips=100 slowtrips=40 spawns=10
else
    seconds=60 trips=500 slowtrips=500 spawns=20
fi

phcal_install_deps mbpoll socat libmodbus-dev
dir=${PHCAL_BENCH_BUILD:-build-bench-run}
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$dir" --parallel "$(nproc)" --target phcal-sim phcal-cli bench_roundtrip \
    bench_libmodbus bench_bareclient bench_poll bench_windowpoll bench_mbpoll bench_spawn \
    bench_window bench_minimalwindow bench_scan bench_trend bench_watch >/dev/null
bin=$dir/bench
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
sims=()
cleanup() {
    local pid
    for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# start_sim NAME BAUD [OPTIONS]: a simulator of its own on a pseudo-terminal; its standard input
# stays open on a fifo so that `stats` can be asked at the end. Sets sim_dev.
start_sim() {
    local name=$1 baud=$2
    mkfifo "$work/$name.in"
    "$dir/sim/phcal-sim" --baud "$baud" --turnaround 2 --noise 0 --seed 1 "${@:3}" \
        <"$work/$name.in" >"$work/$name.out" 2>"$work/$name.err" &
    sims+=($!)
    exec {fd}>"$work/$name.in"
    eval "sim_fd_$name=$fd"
    local i
    for i in $(seq 100); do
        [ -s "$work/$name.out" ] && break
        sleep 0.05
    done
    sim_dev=$(head -n 1 "$work/$name.out")
    [ -n "$sim_dev" ] || { echo "simulator $name did not start: $(cat "$work/$name.err")" >&2; exit 1; }
}

# start_netsim NAME [OPTIONS]: a simulator as a Modbus TCP gateway on a free loopback port, and
# as a serial device server (RTU over TCP) on another. Sets sim_tcp and sim_rtutcp.
start_netsim() {
    local name=$1
    start_sim "$name" 19200 --listen tcp://127.0.0.1:0 --listen rtu+tcp://127.0.0.1:0 "${@:2}"
    local i
    for i in $(seq 100); do
        [ "$(wc -l <"$work/$name.out")" -ge 3 ] && break
        sleep 0.05
    done
    sim_tcp=$(sed -n 2p "$work/$name.out")
    sim_rtutcp=$(sed -n 3p "$work/$name.out")
    [ -n "$sim_rtutcp" ] || { echo "simulator $name did not listen: $(cat "$work/$name.err")" >&2; exit 1; }
}

# sim_stats NAME: the simulator's answer to `stats` (its counters and pacing error).
sim_stats() {
    local name=$1 fdvar="sim_fd_$1" before
    before=$(wc -l <"$work/$name.out")
    echo stats >&"${!fdvar}"
    local i
    for i in $(seq 100); do
        [ "$(wc -l <"$work/$name.out")" -gt "$before" ] && break
        sleep 0.05
    done
    tail -n 1 "$work/$name.out"
}

# get FILE KEY: the figure printed as "KEY value".
get() { awk -v k="$2" '$1 == k { print $2; exit }' "$1"; }
# count FILE KEY: a figure that counts things, as a whole number.
count() { awk -v k="$2" '$1 == k { printf "%d", $2; exit }' "$1"; }
# word TEXT KEY: the number after KEY in a line of "key value" pairs.
word() { awk -v k="$2" '{ for (i = 1; i < NF; i++) if ($i == k) { print $(i + 1); exit } }' <<<"$1"; }

rows=()
# row N FIGURE OURS UNIT AGAINST-TEXT AGAINST-VALUE GOAL-OP GOAL [ALSO]
# The ratio is ours / against; GOAL-OP is le, ge, eq, within (ours within GOAL of against, in the
# figure's unit), atmost (ours <= GOAL, in the figure's unit) or "-": a figure given for
# reference, without a goal, printed unnumbered under the rows. ALSO follows the verdict.
row() {
    local n=$1 figure=$2 ours=$3 unit=$4 against=$5 ref=$6 op=$7 goal=$8 also=${9:-}
    rows+=("$(awk -v n="$n" -v f="$figure" -v o="$ours" -v u="$unit" -v a="$against" \
        -v r="$ref" -v op="$op" -v g="$goal" -v also="$also" 'BEGIN {
        ratio = (r + 0 != 0) ? o / r : 0
        if (op == "le") met = (ratio <= g + 1e-9) ? "met" : "NOT MET"
        if (op == "ge") met = (ratio >= g - 1e-9) ? "met" : "NOT MET"
        if (op == "eq") met = (sprintf("%.3f", ratio) == sprintf("%.3f", g)) ? "met" : "NOT MET"
        if (op == "within") met = (o - r <= g && r - o <= g) ? "met" : "NOT MET"
        if (op == "atmost") met = (o <= g + 1e-9) ? "met" : "NOT MET"
        goal = (op == "le") ? "<= " g : (op == "ge") ? ">= " g : (op == "eq") ? "= " g : \
               (op == "within") ? "+-" g " " u : (op == "atmost") ? "<= " g " " u : ""
        if (op == "-") { n = ""; goal = "reference"; met = "" }
        line = sprintf("%-3s %-46s %12.3f %-3s %-30s %8.4f  %-11s %-7s", n, f, o, u, a, ratio, goal, met)
        if (also != "") line = line "  " also
        sub(/ +$/, "", line)
        print line
    }')")
}
note() { rows+=("    $1"); }

# us_ms FILE KEY: a figure printed in microseconds, in milliseconds.
us_ms() { awk -v x="$(get "$1" "$2")" 'BEGIN { print x / 1000 }'; }
line_limit_ms() { awk -v b="$1" 'BEGIN { printf "%.3f", 17 * 10 * 1000 / b + 2 }'; }

# Round trips at one rate: ours, libmodbus and a bare client take turns on one simulator.
round_trips() {
    local baud=$1 n=$2 many=$3 limit
    limit=$(line_limit_ms "$baud")
    start_sim "rt$baud" "$baud"
    local dev=$sim_dev
    "$bin/bench_roundtrip" --device "$dev" --baud "$baud" --count "$many" >"$work/ours$baud" 2>>"$work/log"
    "$bin/bench_libmodbus" --device "$dev" --baud "$baud" --count "$many" >"$work/lmb$baud" 2>>"$work/log"
    "$bin/bench_bareclient" --device "$dev" --baud "$baud" --count "$many" >"$work/bare$baud" 2>>"$work/log"
    local stats
    stats=$(sim_stats "rt$baud")
    local ms="ms" l="line limit $limit ms"
    # Against the bare blocking client, the floor of this machine and simulator; the line limit
    # beside it.
    local om op bm bp lm lp
    om=$(us_ms "$work/ours$baud" median_us) op=$(us_ms "$work/ours$baud" p99_us)
    bm=$(us_ms "$work/bare$baud" median_us) bp=$(us_ms "$work/bare$baud" p99_us)
    lm=$(us_ms "$work/lmb$baud" median_us) lp=$(us_ms "$work/lmb$baud" p99_us)
    row "$n" "round trip $baud baud, median" "$om" $ms "bare client $bm ms" "$bm" le 1.002 \
        "$(awk -v o="$om" -v l="$limit" 'BEGIN { printf "%.4f x line limit %s ms", o / l, l }')"
    row "$n" "round trip $baud baud, p99" "$op" $ms "bare client p99 $bp ms" "$bp" le 1.002 \
        "$(awk -v o="$op" -v l="$limit" 'BEGIN { printf "%.4f x line limit %s ms", o / l, l }')"
    row "$n" "  libmodbus master, median" "$lm" $ms "$l" "$limit" - -
    row "$n" "  libmodbus master, p99" "$lp" $ms "$l" "$limit" - -
    row "$n" "  bare blocking client (floor here), median" "$bm" $ms "$l" "$limit" - -
    row "$n" "  bare blocking client, p99" "$bp" $ms "$l" "$limit" - -
    row "$n" "  ours against libmodbus, median" "$om" $ms "libmodbus" "$lm" - -
    note "ours from the click to the written request: median $(get "$work/ours$baud" before_write_median_us) us; from the reply's record to the end: median $(get "$work/ours$baud" after_event_median_us) us"
    note "simulator pacing error (last reply byte after its deadline): median $(word "$stats" late-median-us) us, p99 $(word "$stats" late-p99-us) us, max $(word "$stats" late-max-us) us over $(word "$stats" replies) replies; lost: ours $(count "$work/ours$baud" lost), libmodbus $(count "$work/lmb$baud" lost), bare $(count "$work/bare$baud" lost)"
}

echo "phcal benchmarks: $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start" >&2

# 1 and 6 are timed alone: nothing else of ours runs meanwhile.
echo "round trips at 19200 baud ..." >&2
round_trips 19200 1 "$trips"

# 2 and 3: the three polls at once, each on a simulator of its own.
echo "polling for $seconds s (headless, window and mbpoll at once) ..." >&2
start_sim pollh 19200 --stamps "$work/pollh.stamps"
"$bin/bench_poll" --device "$sim_dev" --period 50 --seconds "$seconds" \
    --line-stamps "$work/pollh.stamps" >"$work/pollh" 2>>"$work/log" &
ph=$!
start_sim pollw 19200
"$bin/bench_windowpoll" --device "$sim_dev" --period 50 --seconds "$seconds" >"$work/pollw" 2>>"$work/log" &
pw=$!
start_sim pollt 19200
"$bin/bench_windowpoll" --device "$sim_dev" --period 50 --seconds "$seconds" --open frmTraffic \
    >"$work/pollt" 2>>"$work/log" &
pt=$!
start_sim pollg 19200
"$bin/bench_windowpoll" --device "$sim_dev" --period 50 --seconds "$seconds" --open frmTrend --log \
    >"$work/pollg" 2>>"$work/log" &
pg=$!
start_sim pollm 19200
"$bin/bench_mbpoll" --seconds "$seconds" -- mbpoll -m rtu -b 19200 -P none -a 1 -r 1 -c 2 -l 50 \
    -o 1 "$sim_dev" >"$work/pollm" 2>>"$work/log" &
pm=$!
wait $ph $pw $pt $pg $pm || echo "a poll failed: see below" >&2
for form in h:headless w:window "t:window, history open" "g:window, trend + log" m:mbpoll; do
    f=$work/poll${form%%:*} name=${form#*:}
    if [ "$name" = mbpoll ]; then
        row 2 "mbpoll -l 50: queries per second" "$(get "$f" per_second)" /s "20 per second" 20 - -
        row 2 "mbpoll -l 50: replies / queries" "$(get "$f" replies_per_query)" "" "1" 1 - -
        row 2 "mbpoll -l 50: tick interval p50" "$(get "$f" tick_p50_ms)" ms "50 ms" 50 - -
    else
        row 2 "poll $name 50 ms: queries per second" "$(get "$f" per_second)" /s "20 per second" 20 eq 1.000
        row 2 "poll $name: replies / queries" "$(get "$f" replies_per_query)" "" "1" 1 eq 1.000
        row 2 "poll $name: tick interval p50" "$(get "$f" tick_p50_ms)" ms "50 ms" 50 within 2
        row 2 "poll $name: tick interval p99" "$(get "$f" tick_p99_ms)" ms "50 ms" 50 within 2
    fi
done
note "queries: headless $(count "$work/pollh" queries), window $(count "$work/pollw" queries), mbpoll $(count "$work/pollm" queries) in $seconds s"
mb=$(get "$work/pollm" cpu_us_per_query) mb_rtu=$mb
row 3 "CPU per polled query, headless" "$(get "$work/pollh" cpu_us_per_query)" us "mbpoll $mb us" "$mb" le 0.5
# The receive event against the simulator's stamp of the reply's last byte, on one clock. The
# goal keeps the p99 within half a millisecond of the full run that first measured it.
ev_p50=0.154 ev_p99=0.431
row 3 "receive event after the reply's last byte, p50" "$(us_ms "$work/pollh" reply_event_p50_us)" \
    ms "first measured $ev_p50 ms" "$ev_p50" - -
row 3 "receive event after the reply's last byte, p99" "$(us_ms "$work/pollh" reply_event_p99_us)" \
    ms "first measured $ev_p99 ms" "$ev_p99" atmost "$(awk -v b=$ev_p99 'BEGIN { print b + 0.5 }')"
note "receive events: $(count "$work/pollh" reply_events) of headless polling, max $(us_ms "$work/pollh" reply_event_max_us) ms"
row 3 "CPU per polled query, window" "$(get "$work/pollw" cpu_us_per_query)" us "mbpoll $mb us" "$mb" le 2.0
row 3 "CPU per polled query, window + history" "$(get "$work/pollt" cpu_us_per_query)" us "mbpoll $mb us" "$mb" le 3.0
# The trend draws a few times a second whatever the rate, the log writes a row a query.
wcpu=$(get "$work/pollw" cpu_us_per_query)
row 3 "CPU per polled query, window + trend + log" "$(get "$work/pollg" cpu_us_per_query)" us \
    "window $wcpu us" "$wcpu" le 1.3
row 3 "data log rows / polled queries" "$(get "$work/pollg" log_rows)" "" \
    "$(count "$work/pollg" queries) queries" "$(get "$work/pollg" queries)" eq 1.000
note "paint events per query (pixels): window $(get "$work/pollw" paints_per_query) ($(count "$work/pollw" painted_px_per_query) px), history open $(get "$work/pollt" paints_per_query) ($(count "$work/pollt" painted_px_per_query) px), trend + log $(get "$work/pollg" paints_per_query) ($(count "$work/pollg" painted_px_per_query) px)"
note "wake-ups (context switches) per query while polling: headless $(get "$work/pollh" wakeups_per_query), window $(get "$work/pollw" wakeups_per_query), mbpoll $(get "$work/pollm" wakeups_per_query)"
note "user + system time while polling, divided by queries; with start-up: headless $(get "$work/pollh" process_cpu_us_per_query), window $(get "$work/pollw" process_cpu_us_per_query), mbpoll $(get "$work/pollm" process_cpu_us_per_query) us"

echo "one-shot reads and start-up ..." >&2
start_sim once 19200
"$bin/bench_spawn" --runs "$spawns" -- \
    "$dir/cli/phcal-cli" measure --device "$sim_dev" --baud 19200 --address 1 :: \
    mbpoll -m rtu -b 19200 -P none -a 1 -r 1 -c 2 -1 "$sim_dev" >"$work/once" 2>>"$work/log"
mo=$(get "$work/once" c2_median_ms)
row 4 "phcal-cli measure, whole process, median" "$(get "$work/once" c1_median_ms)" ms "mbpoll -1 $mo ms" "$mo" le 0.6
note "failed runs: phcal-cli $(count "$work/once" c1_failed), mbpoll $(count "$work/once" c2_failed) of $spawns"

"$bin/bench_spawn" --runs "$spawns" -- "$bin/bench_window" --device "$sim_dev" --baud 19200 :: \
    "$bin/bench_minimalwindow" :: "$bin/bench_minimalwindow" --window-fonts \
    >"$work/start" 2>>"$work/log"
mt=$(get "$work/start" c2_median_ms) mr=$(get "$work/start" c2_rss_kb)
ft=$(get "$work/start" c3_median_ms) fr=$(get "$work/start" c3_rss_kb)
row 5 "window start-up to first paint, median" "$(get "$work/start" c1_median_ms)" ms "minimal window $mt ms" "$mt" le 1.5
row 5 "window RSS at first paint" "$(get "$work/start" c1_rss_kb)" KB "minimal window $mr KB" "$mr" le 1.5
# What the window's CJK faces alone cost: the minimal window drawn in them.
row 5 "  minimal window in the window's fonts" "$ft" ms "minimal window $mt ms" "$mt" - -
row 5 "  the same, RSS" "$fr" KB "minimal window $mr KB" "$mr" - -
row 5 "  ours against it, start-up" "$(get "$work/start" c1_median_ms)" ms "in the window's fonts" "$ft" - -
row 5 "  ours against it, RSS" "$(get "$work/start" c1_rss_kb)" KB "in the window's fonts" "$fr" - -

echo "round trips at 4800 baud ..." >&2
round_trips 4800 6 "$slowtrips"

# 7: the trend's bounds. A day of replies at 50 ms in its ring (1.73 million rows of pH and
# temperature), drawn whole while polling goes on, against a chart that holds and shows 10
# minutes; once more with one query in a thousand lost; and the first drawing of the day.
echo "trend ..." >&2
"$bin/bench_trend" >"$work/trend" 2>>"$work/log"
trend_ms() { awk -v x="$(get "$work/trend" "$1")" 'BEGIN { print x / 1000 }'; }
t10=$(trend_ms redraw_10min_us) f10=$(trend_ms fresh_decimation_10min_us)
row 7 "trend redraw, 24 h at 50 ms shown whole" "$(trend_ms redraw_24h_all_us)" ms \
    "10 min chart $t10 ms" "$t10" le 1.5
row 7 "  the same, 1 query in 1000 lost" "$(trend_ms redraw_24h_lossy_us)" ms \
    "10 min chart $t10 ms" "$t10" - -
row 7 "trend first decimation of 24 h" "$(trend_ms fresh_decimation_24h_all_us)" ms \
    "10 min $f10 ms" "$f10" - -
row 7 "trend ring, 24 h of pH + temperature" "$(get "$work/trend" ring_mb)" MB "64 MB" 64 le 1.0
note "points handed to the chart: $(count "$work/trend" points_10min) (10 min), $(count "$work/trend" points_24h_all) (24 h), $(count "$work/trend" points_24h_lossy) (24 h lossy); painting $(trend_ms paint_10min_us) / $(trend_ms paint_24h_all_us) ms; recording $(get "$work/trend" record_us_per_reply) us a reply"

# 8: the bus scan. A thorough sweep of the four rates, addresses 1 to 35, on a line where
# nobody answers at them (the simulator runs at 115200), against the line's floor; the default
# scan of a line with one sensor at each rate in turn; the sweep as mbpoll does it, one process
# per probe, on a line with one sensor at 9600 (the time hardly depends on it; who hears it does).
echo "bus scan ..." >&2
start_sim scanempty 115200
"$bin/bench_scan" --device "$sim_dev" --mode sweep >"$work/sweep" 2>>"$work/log"
fl=$(get "$work/sweep" floor_ms)
row 8 "scan: thorough sweep, 4 rates x 35, empty line" "$(get "$work/sweep" scan_ms)" ms \
    "line floor $fl ms" "$fl" le 1.2
note "$(count "$work/sweep" probes) probes; the floor is their request + longest reply at each rate, 10 bits a byte, + 20 ms allowance"
found=""
for b in 4800 9600 14400 19200; do
    start_sim "scan$b" "$b" --address 17
    "$bin/bench_scan" --device "$sim_dev" --mode find >"$work/find$b" 2>>"$work/log"
    row 8 "scan: a sensor at $b, unknown rate" "$(get "$work/find$b" scan_ms)" ms "1 s" 1000 le 1
    found+=" $(count "$work/find$b" found_baud)/$(count "$work/find$b" found_address) after $(get "$work/find$b" found_ms) ms;"
done
note "whole scans of the four rates by the address read; found (baud/address):$found"
start_sim scanmb 9600 --address 17
"$bin/bench_scan" --device "$sim_dev" --mode mbpoll >"$work/mbmin" 2>>"$work/log"
"$bin/bench_scan" --device "$sim_dev" --mode mbpoll --timeout line >"$work/mbline" 2>>"$work/log"
row 8 "  mbpoll sweep, a process a probe, -o 0.01" "$(get "$work/mbmin" mbpoll_ms)" ms \
    "line floor $fl ms" "$fl" - -
row 8 "  mbpoll sweep, -o long enough for the line" "$(get "$work/mbline" mbpoll_ms)" ms \
    "line floor $fl ms" "$fl" - -
note "mbpoll heard the sensor at 9600 in $(count "$work/mbmin" mbpoll_answered) of $(count "$work/mbmin" mbpoll_runs) probes with -o 0.01 (its reply takes longer), in $(count "$work/mbline" mbpoll_answered) with the longer timeouts (libmodbus has no 14400: it runs that rate at 9600)"

# 9: on the network, Modbus TCP on loopback: round trips back to back against libmodbus's TCP
# master on the same simulator (its turnaround 0, so that the masters' own time shows), one-shot
# reads as whole processes against mbpoll -m tcp -1, and the CPU of a 50 ms poll against mbpoll
# -m tcp -l 50, the two polling at once, each on a simulator of its own.
echo "Modbus TCP on loopback ..." >&2
start_netsim nettrip --turnaround 0
"$bin/bench_roundtrip" --device "$sim_tcp" --count "$trips" >"$work/tcpours" 2>>"$work/log"
"$bin/bench_libmodbus" --device "$sim_tcp" --count "$trips" >"$work/tcplmb" 2>>"$work/log"
"$bin/bench_roundtrip" --device "$sim_rtutcp" --count "$trips" >"$work/rtutcpours" 2>>"$work/log"
tm=$(us_ms "$work/tcplmb" median_us) tp=$(us_ms "$work/tcplmb" p99_us)
row 9 "round trip Modbus TCP, median" "$(us_ms "$work/tcpours" median_us)" ms \
    "libmodbus TCP $tm ms" "$tm" le 1.0
row 9 "round trip Modbus TCP, p99" "$(us_ms "$work/tcpours" p99_us)" ms \
    "libmodbus TCP p99 $tp ms" "$tp" le 1.0
row 9 "  round trip RTU over TCP, median" "$(us_ms "$work/rtutcpours" median_us)" ms \
    "libmodbus TCP $tm ms" "$tm" - -
note "lost: ours $(count "$work/tcpours" lost), libmodbus $(count "$work/tcplmb" lost), ours over RTU over TCP $(count "$work/rtutcpours" lost); ours from the click to the written request: median $(get "$work/tcpours" before_write_median_us) us, from the reply's record to the end: median $(get "$work/tcpours" after_event_median_us) us"
start_netsim netonce
tcpport=${sim_tcp##*:}
"$bin/bench_spawn" --runs "$spawns" -- \
    "$dir/cli/phcal-cli" measure --device "$sim_tcp" --address 1 :: \
    mbpoll -m tcp -p "$tcpport" -a 1 -r 1 -c 2 -1 127.0.0.1 >"$work/tcponce" 2>>"$work/log"
mo=$(get "$work/tcponce" c2_median_ms)
row 9 "phcal-cli measure over Modbus TCP, whole process" "$(get "$work/tcponce" c1_median_ms)" ms \
    "mbpoll -m tcp -1 $mo ms" "$mo" le 1.0
note "failed runs: phcal-cli $(count "$work/tcponce" c1_failed), mbpoll $(count "$work/tcponce" c2_failed) of $spawns"
start_netsim netpollh
"$bin/bench_poll" --device "$sim_tcp" --period 50 --seconds "$seconds" >"$work/tcppollh" 2>>"$work/log" &
ph=$!
start_netsim netpollm
"$bin/bench_mbpoll" --seconds "$seconds" -- mbpoll -m tcp -p "${sim_tcp##*:}" -a 1 -r 1 -c 2 -l 50 \
    -o 1 127.0.0.1 >"$work/tcppollm" 2>>"$work/log" &
pm=$!
wait $ph $pm || echo "a poll over TCP failed: see below" >&2
mb=$(get "$work/tcppollm" cpu_us_per_query)
row 9 "CPU per polled query over Modbus TCP" "$(get "$work/tcppollh" cpu_us_per_query)" us \
    "mbpoll -m tcp $mb us" "$mb" le 1.0
row 9 "  poll over Modbus TCP 50 ms: replies / queries" "$(get "$work/tcppollh" replies_per_query)" \
    "" "1" 1 eq 1.000
note "queries over TCP: ours $(count "$work/tcppollh" queries), mbpoll $(count "$work/tcppollm" queries) in $seconds s; wake-ups per query: ours $(get "$work/tcppollh" wakeups_per_query), mbpoll $(get "$work/tcppollm" wakeups_per_query)"

# 10: a line full of sensors. The watch of 16 sensors on one simulator, as fast as the line
# allows, against the line's transaction limit: request (8 bytes) + reply (13) at 10 bits a byte
# + the simulator's 2 ms turnaround; its CPU a read against goal 3's headless figure, 0.5 x
# mbpoll's. Then over Modbus TCP on loopback, against the gateway's transaction limit as
# libmodbus's TCP master finds it, back to back on the same simulator.
echo "a line full of sensors ..." >&2
watch_s=$((seconds / 2))
start_netsim watch16 --address "$(seq -s, 1 16)"
"$bin/bench_watch" --device "$sim_dev" --baud 19200 --sensors 16 --seconds "$watch_s" \
    >"$work/watch" 2>>"$work/log"
"$bin/bench_watch" --device "$sim_tcp" --sensors 16 --seconds "$watch_s" >"$work/watchtcp" 2>>"$work/log"
"$bin/bench_libmodbus" --device "$sim_tcp" --count "$trips" >"$work/watchlmb" 2>>"$work/log"
wl=$(awk 'BEGIN { printf "%.2f", 1000 / (21 * 10 * 1000 / 19200 + 2) }')
tl=$(awk -v m="$(get "$work/watchlmb" median_us)" 'BEGIN { printf "%.2f", (m > 0) ? 1e6 / m : 0 }')
row 10 "watch of 16 sensors, 19200: reads per second" "$(get "$work/watch" per_second)" /s \
    "line limit $wl per second" "$wl" ge 0.97
row 10 "  reads that failed" "$(count "$work/watch" failures)" "" "none" 0 atmost 0
row 10 "  CPU a read" "$(get "$work/watch" cpu_us_per_read)" us "mbpoll $mb_rtu us" "$mb_rtu" le 0.5
row 10 "watch of 16 sensors, Modbus TCP: reads per second" "$(get "$work/watchtcp" per_second)" /s \
    "libmodbus TCP limit $tl per second" "$tl" ge 0.97
row 10 "  reads that failed" "$(count "$work/watchtcp" failures)" "" "none" 0 atmost 0
mb=$(get "$work/tcppollm" cpu_us_per_query)
row 10 "  CPU a read" "$(get "$work/watchtcp" cpu_us_per_read)" us "mbpoll -m tcp $mb us" "$mb" le 0.5
note "reads in $watch_s s: $(count "$work/watch" reads) at 19200, $(count "$work/watchtcp" reads) over TCP; wake-ups a read: $(get "$work/watch" wakeups_per_read) at 19200, $(get "$work/watchtcp" wakeups_per_read) over TCP"

printf '\n%-3s %-46s %16s %-30s %8s  %-11s %s\n' "#" "figure" "ours" "against" "ratio" "goal" ""
printf '%s\n' "${rows[@]}"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; $( [ $quick -eq 1 ] && echo "quick run: $seconds s polls, $trips round trips" || echo "full run")"
if [ -s "$work/log" ]; then
    grep -v -e 'XDG_RUNTIME_DIR' -e 'propagateSizeHints' "$work/log" | sed 's/^/  log: /' | head -20 || true
fi
