#!/usr/bin/env bash
# Benchmarks: one table of figures, each beside what it is measured against, all taken in
# this one run (the simulator, libmodbus and mbpoll on the same machine at the same time).
#   bench/run.sh           the full run (about 9 minutes after the build)
#   bench/run.sh --quick   10 s polls and fewer round trips, to try it out
# It builds in build-bench-run, or in PHCAL_BENCH_BUILD when set. Every numbered row has a goal
# and says met or NOT MET; figures of peers and of the machine follow unnumbered, as reference.
# Figures, not tests: nothing here fails because the machine is slow.
# A single round decides nothing on a shared machine: every figure measured against a peer is
# taken in PHCAL_BENCH_ROUNDS rounds (at least 3), ours and the peer in turn within each, and a
# row gives the median of the rounds' ratios with their spread (min-max); it says met only when
# that median meets the goal.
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
rounds=${PHCAL_BENCH_ROUNDS:-3}
[ "$rounds" -ge 3 ] 2>/dev/null || rounds=3
# What one round takes of the run's budget: the polls share its seconds; round trips and
# process starts keep their counts per round (their medians and p99 need the samples).
round_s=$(( seconds / rounds > 5 ? seconds / rounds : 5 ))
round_spawns=$(( spawns / rounds > 5 ? spawns / rounds : 5 ))

phcal_install_deps mbpoll socat libmodbus-dev
dir=${PHCAL_BENCH_BUILD:-build-bench-run}
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$dir" --parallel "$(nproc)" --target phcal-sim phcal-cli bench_roundtrip \
    bench_libmodbus bench_bareclient bench_poll bench_windowpoll bench_mbpoll bench_spawn \
    bench_window bench_minimalwindow bench_scan bench_trend bench_watch bench_monitor linerelay \
    bench_records >/dev/null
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
# row N FIGURE OURS UNIT AGAINST-TEXT AGAINST-VALUE GOAL-OP GOAL [ALSO [RATIO SPREAD]]
# The ratio is ours / against, or RATIO when given (the median of the rounds' ratios, SPREAD
# their min-max); GOAL-OP is le, ge, eq, within (ours within GOAL of against, in the
# figure's unit), atmost (ours <= GOAL, in the figure's unit) or "-": a figure given for
# reference, without a goal, printed unnumbered under the rows. ALSO follows the verdict.
row() {
    local n=$1 figure=$2 ours=$3 unit=$4 against=$5 ref=$6 op=$7 goal=$8 also=${9:-}
    local given=${10:-} spread=${11:-}
    rows+=("$(awk -v n="$n" -v f="$figure" -v o="$ours" -v u="$unit" -v a="$against" \
        -v r="$ref" -v op="$op" -v g="$goal" -v also="$also" -v given="$given" \
        -v spread="$spread" 'BEGIN {
        ratio = (given != "") ? given + 0 : (r + 0 != 0) ? o / r : 0
        if (op == "le") met = (ratio <= g + 1e-9) ? "met" : "NOT MET"
        if (op == "ge") met = (ratio >= g - 1e-9) ? "met" : "NOT MET"
        if (op == "eq") met = (sprintf("%.3f", ratio) == sprintf("%.3f", g)) ? "met" : "NOT MET"
        if (op == "within") met = (o - r <= g && r - o <= g) ? "met" : "NOT MET"
        if (op == "atmost") met = (o <= g + 1e-9) ? "met" : "NOT MET"
        goal = (op == "le") ? "<= " g : (op == "ge") ? ">= " g : (op == "eq") ? "= " g : \
               (op == "within") ? "+-" g " " u : (op == "atmost") ? "<= " g " " u : ""
        if (op == "-") { n = ""; goal = "reference"; met = "" }
        line = sprintf("%-3s %-46s %12.3f %-3s %-30s %8.4f  %-11s %-7s", n, f, o, u, a, ratio, goal, met)
        if (spread != "") line = line "  rounds " spread
        if (also != "") line = line "  " also
        sub(/ +$/, "", line)
        print line
    }')")
}

# Figures by round. fig KEY VALUE keeps one round's figure; "mid KEY" is the median of KEY's
# rounds. rrow is row with ours and against as keys (against "=VALUE": a constant, such as a
# line's limit); AGAINST-TEXT may hold %s for the against median. The ratio is the median of the
# rounds' ratios, each round's ours against the same round's peer.
fig() { echo "${2:-0}" >>"$work/fig.$1"; }
mid() { sort -g "$work/fig.$1" | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
rrow() {
    local n=$1 figure=$2 ourkey=$3 unit=$4 against=$5 refkey=$6 op=$7 goal=$8 also=${9:-}
    local reffile=$work/fig.$refkey
    if [ "${refkey#=}" != "$refkey" ]; then
        reffile=$work/const.$$
        awk -v c="${refkey#=}" '{ print c }' "$work/fig.$ourkey" >"$reffile"
    fi
    local stats
    stats=$(paste "$work/fig.$ourkey" "$reffile" | awk '{
            o[NR] = $1; r[NR] = $2; q[NR] = ($2 + 0 != 0) ? $1 / $2 : 0 }
        function median(a, n,   i, j, t, b) {
            for (i = 1; i <= n; i++) b[i] = a[i]
            for (i = 2; i <= n; i++) for (j = i; j > 1 && b[j - 1] > b[j]; j--) {
                t = b[j]; b[j] = b[j - 1]; b[j - 1] = t }
            return (n % 2) ? b[(n + 1) / 2] : (b[n / 2] + b[n / 2 + 1]) / 2 }
        END {
            lo = q[1]; hi = q[1]
            for (i = 2; i <= NR; i++) { if (q[i] < lo) lo = q[i]; if (q[i] > hi) hi = q[i] }
            printf "%s %s %.4f %.4f-%.4f\n", median(o, NR), median(r, NR), median(q, NR), lo, hi
        }')
    local ours ref ratio spread
    read -r ours ref ratio spread <<<"$stats"
    # shellcheck disable=SC2059
    row "$n" "$figure" "$ours" "$unit" "$(printf "$against" "$ref")" "$ref" "$op" "$goal" \
        "$also" "$ratio" "$spread"
}
note() { rows+=("    $1"); }

# us_ms FILE KEY: a figure printed in microseconds, in milliseconds.
us_ms() { awk -v x="$(get "$1" "$2")" 'BEGIN { print x / 1000 }'; }
line_limit_ms() { awk -v b="$1" 'BEGIN { printf "%.3f", 17 * 10 * 1000 / b + 2 }'; }

# Round trips at one rate: ours, libmodbus and a bare client take turns on one simulator, a
# turn each a round.
round_trips() {
    local baud=$1 n=$2 many=$3 limit r k=rt$1
    limit=$(line_limit_ms "$baud")
    start_sim "rt$baud" "$baud"
    local dev=$sim_dev lost_o=0 lost_l=0 lost_b=0
    for r in $(seq "$rounds"); do
        "$bin/bench_roundtrip" --device "$dev" --baud "$baud" --count "$many" >"$work/ours$baud" 2>>"$work/log"
        "$bin/bench_libmodbus" --device "$dev" --baud "$baud" --count "$many" >"$work/lmb$baud" 2>>"$work/log"
        "$bin/bench_bareclient" --device "$dev" --baud "$baud" --count "$many" >"$work/bare$baud" 2>>"$work/log"
        fig $k.om "$(us_ms "$work/ours$baud" median_us)"
        fig $k.op "$(us_ms "$work/ours$baud" p99_us)"
        fig $k.bm "$(us_ms "$work/bare$baud" median_us)"
        fig $k.bp "$(us_ms "$work/bare$baud" p99_us)"
        fig $k.lm "$(us_ms "$work/lmb$baud" median_us)"
        fig $k.lp "$(us_ms "$work/lmb$baud" p99_us)"
        lost_o=$((lost_o + $(count "$work/ours$baud" lost)))
        lost_l=$((lost_l + $(count "$work/lmb$baud" lost)))
        lost_b=$((lost_b + $(count "$work/bare$baud" lost)))
    done
    local stats
    stats=$(sim_stats "rt$baud")
    local ms="ms" l="line limit $limit ms"
    # Against the bare blocking client, the floor of this machine and simulator; the line limit
    # beside it.
    rrow "$n" "round trip $baud baud, median" $k.om $ms "bare client %s ms" $k.bm le 1.002 \
        "$(awk -v o="$(mid $k.om)" -v l="$limit" 'BEGIN { printf "%.4f x line limit %s ms", o / l, l }')"
    rrow "$n" "round trip $baud baud, p99" $k.op $ms "bare client p99 %s ms" $k.bp le 1.002 \
        "$(awk -v o="$(mid $k.op)" -v l="$limit" 'BEGIN { printf "%.4f x line limit %s ms", o / l, l }')"
    rrow "$n" "  libmodbus master, median" $k.lm $ms "$l" "=$limit" - -
    rrow "$n" "  libmodbus master, p99" $k.lp $ms "$l" "=$limit" - -
    rrow "$n" "  bare blocking client (floor here), median" $k.bm $ms "$l" "=$limit" - -
    rrow "$n" "  bare blocking client, p99" $k.bp $ms "$l" "=$limit" - -
    rrow "$n" "  ours against libmodbus, median" $k.om $ms "libmodbus %s ms" $k.lm - -
    note "ours from the click to the written request (last round): median $(get "$work/ours$baud" before_write_median_us) us; from the reply's record to the end: median $(get "$work/ours$baud" after_event_median_us) us"
    note "simulator pacing error (last reply byte after its deadline): median $(word "$stats" late-median-us) us, p99 $(word "$stats" late-p99-us) us, max $(word "$stats" late-max-us) us over $(word "$stats" replies) replies; lost in $rounds rounds: ours $lost_o, libmodbus $lost_l, bare $lost_b"
}

echo "phcal benchmarks: $(nproc) CPUs, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start; $rounds rounds a figure" >&2

# 1 and 6 are timed alone: nothing else of ours runs meanwhile.
echo "round trips at 19200 baud ..." >&2
round_trips 19200 1 "$trips"

# 2 and 3: the three polls at once, each on a simulator of its own, round_s seconds a round.
echo "polling for $seconds s in $rounds rounds (headless, window and mbpoll at once) ..." >&2
start_sim pollh 19200 --stamps "$work/pollh.stamps"
dev_h=$sim_dev
start_sim pollw 19200
dev_w=$sim_dev
start_sim pollt 19200
dev_t=$sim_dev
start_sim pollg 19200
dev_g=$sim_dev
start_sim pollm 19200
dev_m=$sim_dev
start_sim pollk 19200
dev_k=$sim_dev
queries_h=0 queries_w=0 queries_m=0
for r in $(seq "$rounds"); do
    "$bin/bench_poll" --device "$dev_h" --period 50 --seconds "$round_s" \
        --line-stamps "$work/pollh.stamps" >"$work/pollh" 2>>"$work/log" &
    ph=$!
    "$bin/bench_poll" --device "$dev_k" --period 50 --seconds "$round_s" --health \
        >"$work/pollk" 2>>"$work/log" &
    pk=$!
    "$bin/bench_windowpoll" --device "$dev_w" --period 50 --seconds "$round_s" >"$work/pollw" 2>>"$work/log" &
    pw=$!
    "$bin/bench_windowpoll" --device "$dev_t" --period 50 --seconds "$round_s" --open frmTraffic \
        >"$work/pollt" 2>>"$work/log" &
    pt=$!
    "$bin/bench_windowpoll" --device "$dev_g" --period 50 --seconds "$round_s" --open frmTrend --log \
        >"$work/pollg" 2>>"$work/log" &
    pg=$!
    "$bin/bench_mbpoll" --seconds "$round_s" -- mbpoll -m rtu -b 19200 -P none -a 1 -r 1 -c 2 -l 50 \
        -o 1 "$dev_m" >"$work/pollm" 2>>"$work/log" &
    pm=$!
    wait $ph $pk $pw $pt $pg $pm || echo "a poll failed: see below" >&2
    for f in h k w t g m; do
        for key in per_second replies_per_query tick_p50_ms tick_p99_ms cpu_us_per_query \
            wakeups_per_query paints_per_query painted_px_per_query process_cpu_us_per_query; do
            fig "poll$f.$key" "$(get "$work/poll$f" $key)"
        done
    done
    fig pollg.log_rows "$(get "$work/pollg" log_rows)"
    fig pollg.queries "$(get "$work/pollg" queries)"
    for key in reply_event_p50_us reply_event_p99_us; do
        fig "pollh.$key" "$(us_ms "$work/pollh" $key)"
    done
    queries_h=$((queries_h + $(count "$work/pollh" queries)))
    queries_w=$((queries_w + $(count "$work/pollw" queries)))
    queries_m=$((queries_m + $(count "$work/pollm" queries)))
done
for form in h:headless w:window "t:window, history open" "g:window, trend + log" m:mbpoll; do
    f=poll${form%%:*} name=${form#*:}
    if [ "$name" = mbpoll ]; then
        rrow 2 "mbpoll -l 50: queries per second" $f.per_second /s "20 per second" =20 - -
        rrow 2 "mbpoll -l 50: replies / queries" $f.replies_per_query "" "1" =1 - -
        rrow 2 "mbpoll -l 50: tick interval p50" $f.tick_p50_ms ms "50 ms" =50 - -
    else
        rrow 2 "poll $name 50 ms: queries per second" $f.per_second /s "20 per second" =20 eq 1.000
        rrow 2 "poll $name: replies / queries" $f.replies_per_query "" "1" =1 eq 1.000
        rrow 2 "poll $name: tick interval p50" $f.tick_p50_ms ms "50 ms" =50 within 2
        rrow 2 "poll $name: tick interval p99" $f.tick_p99_ms ms "50 ms" =50 within 2
    fi
done
note "queries: headless $queries_h, window $queries_w, mbpoll $queries_m in $rounds rounds of $round_s s"
rrow 3 "CPU per polled query, headless" pollh.cpu_us_per_query us "mbpoll %s us" pollm.cpu_us_per_query le 0.5
# The same poll keeping the line's health counters (poll --health), beside it at the same time.
rrow 3 "CPU per polled query, health counters on" pollk.cpu_us_per_query us \
    "counters off %s us" pollh.cpu_us_per_query le 1.05
rrow 3 "  health counters on: replies / queries" pollk.replies_per_query "" "1" =1 eq 1.000
# The receive event against the simulator's stamp of the reply's last byte, on one clock. The
# goal keeps the p99 within half a millisecond of the full run that first measured it.
ev_p50=0.154 ev_p99=0.431
rrow 3 "receive event after the reply's last byte, p50" pollh.reply_event_p50_us \
    ms "first measured $ev_p50 ms" "=$ev_p50" - -
rrow 3 "receive event after the reply's last byte, p99" pollh.reply_event_p99_us \
    ms "first measured $ev_p99 ms" "=$ev_p99" atmost "$(awk -v b=$ev_p99 'BEGIN { print b + 0.5 }')"
note "receive events: $(count "$work/pollh" reply_events) of headless polling in the last round, max $(us_ms "$work/pollh" reply_event_max_us) ms"
rrow 3 "CPU per polled query, window" pollw.cpu_us_per_query us "mbpoll %s us" pollm.cpu_us_per_query le 2.0
rrow 3 "CPU per polled query, window + history" pollt.cpu_us_per_query us "mbpoll %s us" pollm.cpu_us_per_query le 3.0
# The trend draws a few times a second whatever the rate, the log writes a row a query.
rrow 3 "CPU per polled query, window + trend + log" pollg.cpu_us_per_query us \
    "window %s us" pollw.cpu_us_per_query le 1.3
rrow 3 "data log rows / polled queries" pollg.log_rows "" "%s queries" pollg.queries eq 1.000
note "paint events per query (pixels), medians: window $(mid pollw.paints_per_query) ($(mid pollw.painted_px_per_query) px), history open $(mid pollt.paints_per_query) ($(mid pollt.painted_px_per_query) px), trend + log $(mid pollg.paints_per_query) ($(mid pollg.painted_px_per_query) px)"
note "wake-ups (context switches) per query while polling, medians: headless $(mid pollh.wakeups_per_query), health counters on $(mid pollk.wakeups_per_query), window $(mid pollw.wakeups_per_query), mbpoll $(mid pollm.wakeups_per_query)"
note "user + system time while polling, divided by queries; with start-up, medians: headless $(mid pollh.process_cpu_us_per_query), window $(mid pollw.process_cpu_us_per_query), mbpoll $(mid pollm.process_cpu_us_per_query) us"

echo "one-shot reads and start-up ..." >&2
start_sim once 19200
failed_o=0 failed_m=0
for r in $(seq "$rounds"); do
    "$bin/bench_spawn" --runs "$round_spawns" -- \
        "$dir/cli/phcal-cli" measure --device "$sim_dev" --baud 19200 --address 1 :: \
        mbpoll -m rtu -b 19200 -P none -a 1 -r 1 -c 2 -1 "$sim_dev" >"$work/once" 2>>"$work/log"
    fig once.c1 "$(get "$work/once" c1_median_ms)"
    fig once.c2 "$(get "$work/once" c2_median_ms)"
    failed_o=$((failed_o + $(count "$work/once" c1_failed)))
    failed_m=$((failed_m + $(count "$work/once" c2_failed)))
done
rrow 4 "phcal-cli measure, whole process, median" once.c1 ms "mbpoll -1 %s ms" once.c2 le 0.6
note "failed runs: phcal-cli $failed_o, mbpoll $failed_m of $((rounds * round_spawns))"

for r in $(seq "$rounds"); do
    "$bin/bench_spawn" --runs "$round_spawns" -- "$bin/bench_window" --device "$sim_dev" --baud 19200 :: \
        "$bin/bench_minimalwindow" :: "$bin/bench_minimalwindow" --window-fonts \
        >"$work/start" 2>>"$work/log"
    for c in 1 2 3; do
        fig start.t$c "$(get "$work/start" c${c}_median_ms)"
        fig start.m$c "$(get "$work/start" c${c}_rss_kb)"
    done
done
# Against the minimal window drawn in the window's CJK faces, the honest floor of a window
# that shows this one's texts; the plain minimal window beside it, as reference.
rrow 5 "window start-up to first paint, median" start.t1 ms "in the window's fonts %s ms" start.t3 le 1.2
rrow 5 "window RSS at first paint" start.m1 KB "in the window's fonts %s KB" start.m3 le 1.2
rrow 5 "  minimal window in the window's fonts" start.t3 ms "minimal window %s ms" start.t2 - -
rrow 5 "  the same, RSS" start.m3 KB "minimal window %s KB" start.m2 - -
rrow 5 "  ours against the plain minimal window" start.t1 ms "minimal window %s ms" start.t2 - -
rrow 5 "  ours against it, RSS" start.m1 KB "minimal window %s KB" start.m2 - -

echo "round trips at 4800 baud ..." >&2
round_trips 4800 6 "$slowtrips"

# 7: the trend's bounds. A day of replies at 50 ms in its ring (1.73 million rows of pH and
# temperature), drawn whole while polling goes on, against a chart that holds and shows 10
# minutes; once more with one query in a thousand lost; and the first drawing of the day.
echo "trend ..." >&2
trend_ms() { awk -v x="$(get "$work/trend" "$1")" 'BEGIN { print x / 1000 }'; }
for r in $(seq "$rounds"); do
    "$bin/bench_trend" >"$work/trend" 2>>"$work/log"
    for key in redraw_10min_us fresh_decimation_10min_us redraw_24h_all_us redraw_24h_lossy_us \
        fresh_decimation_24h_all_us; do
        fig "trend.$key" "$(trend_ms $key)"
    done
    fig trend.ring_mb "$(get "$work/trend" ring_mb)"
done
rrow 7 "trend redraw, 24 h at 50 ms shown whole" trend.redraw_24h_all_us ms \
    "10 min chart %s ms" trend.redraw_10min_us le 1.5
rrow 7 "  the same, 1 query in 1000 lost" trend.redraw_24h_lossy_us ms \
    "10 min chart %s ms" trend.redraw_10min_us - -
rrow 7 "trend first decimation of 24 h" trend.fresh_decimation_24h_all_us ms \
    "10 min %s ms" trend.fresh_decimation_10min_us - -
rrow 7 "trend ring, 24 h of pH + temperature" trend.ring_mb MB "64 MB" =64 le 1.0
note "points handed to the chart (last round): $(count "$work/trend" points_10min) (10 min), $(count "$work/trend" points_24h_all) (24 h), $(count "$work/trend" points_24h_lossy) (24 h lossy); painting $(trend_ms paint_10min_us) / $(trend_ms paint_24h_all_us) ms; recording $(get "$work/trend" record_us_per_reply) us a reply"

# 8: the bus scan. A thorough sweep of the four rates, addresses 1 to 35, on a line where
# nobody answers at them (the simulator runs at 115200), against the line's floor; the default
# scan of a line with one sensor at each rate in turn; the sweep as mbpoll does it, one process
# per probe, on a line with one sensor at 9600 (the time hardly depends on it; who hears it does).
echo "bus scan ..." >&2
start_sim scanempty 115200
for r in $(seq "$rounds"); do
    "$bin/bench_scan" --device "$sim_dev" --mode sweep >"$work/sweep" 2>>"$work/log"
    fig sweep.scan_ms "$(get "$work/sweep" scan_ms)"
done
fl=$(get "$work/sweep" floor_ms)
rrow 8 "scan: thorough sweep, 4 rates x 35, empty line" sweep.scan_ms ms \
    "line floor $fl ms" "=$fl" le 1.2
note "$(count "$work/sweep" probes) probes; the floor is their request + longest reply at each rate, 10 bits a byte, + 20 ms allowance"
found=""
for b in 4800 9600 14400 19200; do
    start_sim "scan$b" "$b" --address 17
    for r in $(seq "$rounds"); do
        "$bin/bench_scan" --device "$sim_dev" --mode find >"$work/find$b" 2>>"$work/log"
        fig "find$b.scan_ms" "$(get "$work/find$b" scan_ms)"
    done
    rrow 8 "scan: a sensor at $b, unknown rate" "find$b.scan_ms" ms "1 s" =1000 le 1
    found+=" $(count "$work/find$b" found_baud)/$(count "$work/find$b" found_address) after $(get "$work/find$b" found_ms) ms;"
done
note "whole scans of the four rates by the address read; found (baud/address) in the last round:$found"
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
lost_o=0 lost_l=0 lost_r=0
for r in $(seq "$rounds"); do
    "$bin/bench_roundtrip" --device "$sim_tcp" --count "$trips" >"$work/tcpours" 2>>"$work/log"
    "$bin/bench_libmodbus" --device "$sim_tcp" --count "$trips" >"$work/tcplmb" 2>>"$work/log"
    "$bin/bench_roundtrip" --device "$sim_rtutcp" --count "$trips" >"$work/rtutcpours" 2>>"$work/log"
    fig tcp.om "$(us_ms "$work/tcpours" median_us)"
    fig tcp.op "$(us_ms "$work/tcpours" p99_us)"
    fig tcp.lm "$(us_ms "$work/tcplmb" median_us)"
    fig tcp.lp "$(us_ms "$work/tcplmb" p99_us)"
    fig tcp.rm "$(us_ms "$work/rtutcpours" median_us)"
    lost_o=$((lost_o + $(count "$work/tcpours" lost)))
    lost_l=$((lost_l + $(count "$work/tcplmb" lost)))
    lost_r=$((lost_r + $(count "$work/rtutcpours" lost)))
done
rrow 9 "round trip Modbus TCP, median" tcp.om ms "libmodbus TCP %s ms" tcp.lm le 1.0
rrow 9 "round trip Modbus TCP, p99" tcp.op ms "libmodbus TCP p99 %s ms" tcp.lp le 1.0
rrow 9 "  round trip RTU over TCP, median" tcp.rm ms "libmodbus TCP %s ms" tcp.lm - -
note "lost in $rounds rounds: ours $lost_o, libmodbus $lost_l, ours over RTU over TCP $lost_r; ours from the click to the written request (last round): median $(get "$work/tcpours" before_write_median_us) us, from the reply's record to the end: median $(get "$work/tcpours" after_event_median_us) us"
start_netsim netonce
tcpport=${sim_tcp##*:}
failed_o=0 failed_m=0
for r in $(seq "$rounds"); do
    "$bin/bench_spawn" --runs "$round_spawns" -- \
        "$dir/cli/phcal-cli" measure --device "$sim_tcp" --address 1 :: \
        mbpoll -m tcp -p "$tcpport" -a 1 -r 1 -c 2 -1 127.0.0.1 >"$work/tcponce" 2>>"$work/log"
    fig tcponce.c1 "$(get "$work/tcponce" c1_median_ms)"
    fig tcponce.c2 "$(get "$work/tcponce" c2_median_ms)"
    failed_o=$((failed_o + $(count "$work/tcponce" c1_failed)))
    failed_m=$((failed_m + $(count "$work/tcponce" c2_failed)))
done
rrow 9 "phcal-cli measure over Modbus TCP, whole process" tcponce.c1 ms \
    "mbpoll -m tcp -1 %s ms" tcponce.c2 le 1.0
note "failed runs: phcal-cli $failed_o, mbpoll $failed_m of $((rounds * round_spawns))"
start_netsim netpollh
tcp_h=$sim_tcp
start_netsim netpollm
tcp_m=$sim_tcp
queries_h=0 queries_m=0
for r in $(seq "$rounds"); do
    "$bin/bench_poll" --device "$tcp_h" --period 50 --seconds "$round_s" >"$work/tcppollh" 2>>"$work/log" &
    ph=$!
    "$bin/bench_mbpoll" --seconds "$round_s" -- mbpoll -m tcp -p "${tcp_m##*:}" -a 1 -r 1 -c 2 -l 50 \
        -o 1 127.0.0.1 >"$work/tcppollm" 2>>"$work/log" &
    pm=$!
    wait $ph $pm || echo "a poll over TCP failed: see below" >&2
    for f in h m; do
        for key in cpu_us_per_query replies_per_query wakeups_per_query; do
            fig "tcppoll$f.$key" "$(get "$work/tcppoll$f" $key)"
        done
    done
    queries_h=$((queries_h + $(count "$work/tcppollh" queries)))
    queries_m=$((queries_m + $(count "$work/tcppollm" queries)))
done
rrow 9 "CPU per polled query over Modbus TCP" tcppollh.cpu_us_per_query us \
    "mbpoll -m tcp %s us" tcppollm.cpu_us_per_query le 1.0
rrow 9 "  poll over Modbus TCP 50 ms: replies / queries" tcppollh.replies_per_query \
    "" "1" =1 eq 1.000
note "queries over TCP: ours $queries_h, mbpoll $queries_m in $rounds rounds of $round_s s; wake-ups per query, medians: ours $(mid tcppollh.wakeups_per_query), mbpoll $(mid tcppollm.wakeups_per_query)"

# 10: a line full of sensors. The watch of 16 sensors on one simulator, as fast as the line
# allows, against the line's transaction limit: request (8 bytes) + reply (13) at 10 bits a byte
# + the simulator's 2 ms turnaround; its CPU a read against goal 3's headless figure, 0.5 x
# mbpoll's. Then over Modbus TCP on loopback, against the gateway's transaction limit as
# libmodbus's TCP master finds it, back to back on the same simulator.
echo "a line full of sensors ..." >&2
watch_s=$(( round_s / 2 > 5 ? round_s / 2 : 5 ))
start_netsim watch16 --address "$(seq -s, 1 16)"
wl=$(awk 'BEGIN { printf "%.2f", 1000 / (21 * 10 * 1000 / 19200 + 2) }')
failures=0 failures_tcp=0 reads=0 reads_tcp=0
for r in $(seq "$rounds"); do
    "$bin/bench_watch" --device "$sim_dev" --baud 19200 --sensors 16 --seconds "$watch_s" \
        >"$work/watch" 2>>"$work/log"
    "$bin/bench_watch" --device "$sim_tcp" --sensors 16 --seconds "$watch_s" >"$work/watchtcp" 2>>"$work/log"
    "$bin/bench_libmodbus" --device "$sim_tcp" --count "$trips" >"$work/watchlmb" 2>>"$work/log"
    fig watch.per_second "$(get "$work/watch" per_second)"
    fig watch.cpu "$(get "$work/watch" cpu_us_per_read)"
    fig watchtcp.per_second "$(get "$work/watchtcp" per_second)"
    fig watchtcp.cpu "$(get "$work/watchtcp" cpu_us_per_read)"
    fig watchtcp.limit "$(awk -v m="$(get "$work/watchlmb" median_us)" 'BEGIN { printf "%.2f", (m > 0) ? 1e6 / m : 0 }')"
    failures=$((failures + $(count "$work/watch" failures)))
    failures_tcp=$((failures_tcp + $(count "$work/watchtcp" failures)))
    reads=$((reads + $(count "$work/watch" reads)))
    reads_tcp=$((reads_tcp + $(count "$work/watchtcp" reads)))
done
rrow 10 "watch of 16 sensors, 19200: reads per second" watch.per_second /s \
    "line limit $wl per second" "=$wl" ge 0.97
row 10 "  reads that failed" "$failures" "" "none" 0 atmost 0
rrow 10 "  CPU a read" watch.cpu us "mbpoll %s us" pollm.cpu_us_per_query le 0.5
rrow 10 "watch of 16 sensors, Modbus TCP: reads per second" watchtcp.per_second /s \
    "libmodbus TCP limit %s per second" watchtcp.limit ge 0.97
row 10 "  reads that failed" "$failures_tcp" "" "none" 0 atmost 0
rrow 10 "  CPU a read" watchtcp.cpu us "mbpoll -m tcp %s us" tcppollm.cpu_us_per_query le 0.5
note "reads in $rounds rounds of $watch_s s: $reads at 19200, $reads_tcp over TCP; wake-ups a read (last round): $(get "$work/watch" wakeups_per_read) at 19200, $(get "$work/watchtcp" wakeups_per_read) over TCP"

# 11: a line another master drives, heard by the listen-only monitor. The relay plays a foreign
# master of mixed functions (reads of 1 to 7 registers, writes, exceptions, requests nobody
# answers, gaps of 0 to 40 ms) on a simulated sensor; the listener's tap hands bytes on in 16 ms
# chunks as a USB adapter does, or as each crosses. The tap's reads, each with its time, are
# split by ours and at a silence of 3.5 characters and of 10 ms, against the frames on the line.
# Then phcal-cli monitor itself on a line with noise between frames and flipped bytes: what it
# told, and its CPU a frame against mbpoll's a query (row 3's).
echo "a line another master drives ..." >&2
mon_n=$([ $quick -eq 1 ] && echo 300 || echo 2000)
for c in 16 0; do
    "$bin/bench_monitor" --transactions "$mon_n" --chunk-ms "$c" --seed 1 >"$work/mon$c" 2>>"$work/log"
done
"$bin/bench_monitor" --transactions "$mon_n" --chunk-ms 16 --seed 2 --faults \
    --cli "$dir/cli/phcal-cli" >"$work/monf" 2>>"$work/log"
for c in 16 0; do
    f=$work/mon$c
    [ "$c" = 16 ] && how="16 ms chunks" || how="bytes on time"
    row 11 "monitor, $how: whole, right role" "$(get "$f" ours_ratio)" "" \
        "$(count "$f" line_frames) frames on the line" 1 eq 1.000 \
        "invented $(count "$f" ours_invented), replies unpaired $(count "$f" ours_unpaired)"
    row 11 "  split at 3.5 characters, $how" "$(get "$f" silence35_ratio)" "" "frames whole" 1 - -
    row 11 "  split at 10 ms, $how" "$(get "$f" silence10ms_ratio)" "" "frames whole" 1 - -
done
row 11 "phcal-cli monitor, noise + flips: whole, right" "$(get "$work/monf" cli_ratio)" "" \
    "$(count "$work/monf" line_frames) frames on the line" 1 - -
row 11 "  garbled frames called sound" "$(count "$work/monf" cli_garbled_sound)" "" "none" 0 atmost 0
row 11 "  frames invented" "$(count "$work/monf" cli_invented)" "" "none" 0 atmost 0
row 11 "  CPU a frame heard" "$(get "$work/monf" cli_cpu_us_per_frame)" us \
    "mbpoll $(mid pollm.cpu_us_per_query) us a query" "$(mid pollm.cpu_us_per_query)" le 1.0
note "$mon_n transactions a line; the split alone (in-process): $(get "$work/mon16" ours_split_us_per_frame) us a frame in 16 ms chunks, $(get "$work/mon0" ours_split_us_per_frame) us with bytes on time; timeout splitters are given no roles (whole frames count as right)"

# 12: four lines at once, a simulator of 16 sensors on each. The watch reads the window's one
# port, so each line has a watch of its own, all four at the same time; on a machine with
# fewer than six CPUs two lines.
echo "four lines at once ..." >&2
lines=4
[ "$(nproc)" -lt 6 ] && lines=2
for l in $(seq "$lines"); do
    start_sim "line$l" 19200 --address "$(seq -s, 1 16)"
    eval "dev_line$l=\$sim_dev"
done
lines_lost=0
for r in $(seq "$rounds"); do
    pids=()
    for l in $(seq "$lines"); do
        dev_var=dev_line$l
        "$bin/bench_watch" --device "${!dev_var}" --baud 19200 --sensors 16 --seconds "$watch_s" \
            >"$work/line$l" 2>>"$work/log" &
        pids+=($!)
    done
    wait "${pids[@]}" || echo "a watch of the four lines failed: see below" >&2
    for l in $(seq "$lines"); do
        fig "line$l.per_second" "$(get "$work/line$l" per_second)"
        lines_lost=$((lines_lost + $(count "$work/line$l" failures)))
    done
done
for l in $(seq "$lines"); do
    rrow 12 "line $l of $lines at once, 19200: reads per second" "line$l.per_second" /s \
        "line limit $wl per second" "=$wl" ge 0.97
done
row 12 "  reads that failed on the $lines lines" "$lines_lost" "" "none" 0 atmost 0
note "each line's limit: $wl reads a second (request 8 + reply 13 bytes at 10 bits, + 2 ms turnaround); the watch reads one port (the window's), so the $lines lines have a watch each, at the same time$( [ "$lines" -lt 4 ] && echo "; $(nproc) CPUs: two lines, not four")"

# 13: the bus monitor on a line another master drives with transactions back to back (the relay
# plays a foreign master without pauses between its transactions, a simulator answering),
# round_s seconds a round: every frame the relay put on the line found whole by phcal-cli
# monitor --json, in order, and its CPU a frame (from /proc, while it listened) against
# mbpoll's CPU a query of the polls above. 19200 is the fastest rate the monitor takes.
echo "bus monitor ..." >&2
clk_tck=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
start_sim monsim 19200 --turnaround 0
mon_frames=0 mon_whole=0 mon_s=0
for r in $(seq "$rounds"); do
    rm -f "$work/relay.in"
    mkfifo "$work/relay.in"
    "$dir/tests/relay/linerelay" --sensor "$sim_dev" --baud 19200 --play-addresses 1 \
        --play-gap-ms 0-0 --log "$work/relay.log" <"$work/relay.in" >"$work/relay.out" \
        2>>"$work/log" &
    relay=$!
    sims+=($relay)
    exec {relay_fd}>"$work/relay.in"
    for i in $(seq 100); do
        [ "$(wc -l <"$work/relay.out")" -ge 2 ] && break
        sleep 0.05
    done
    "$dir/cli/phcal-cli" monitor --device "$(sed -n 2p "$work/relay.out")" --baud 19200 --json \
        >"$work/heard.json" 2>"$work/monitor.err" &
    mon=$!
    sleep 1
    # played N: plays N transactions and waits until they are over.
    played() {
        local before
        echo "play $1" >&"$relay_fd"
        while :; do
            before=$(wc -l <"$work/relay.out")
            echo stats >&"$relay_fd"
            while [ "$(wc -l <"$work/relay.out")" -le "$before" ]; do sleep 0.01; done
            tail -n 1 "$work/relay.out" | grep -q 'playing 0' && break
            sleep 0.05
        done
    }
    t0=$(date +%s.%N)
    c0=$(cpu_ticks $mon)
    # A first stretch gives the line's rate, the rest fills the round.
    played 100
    more=$(awk -v t0="$t0" -v t1="$(date +%s.%N)" -v s="$round_s" \
        'BEGIN { e = t1 - t0; n = (s - e) * 100 / e; print (n > 0) ? int(n) : 0 }')
    [ "$more" -gt 0 ] && played "$more"
    sleep 0.5
    c1=$(cpu_ticks $mon)
    t1=$(date +%s.%N)
    kill -TERM $mon
    wait $mon || echo "the monitor failed: see below" >&2
    echo quit >&"$relay_fd"
    wait $relay || true
    exec {relay_fd}>&-
    # The relay's frames (hex) against the monitor's, in order.
    read -r frames whole < <(awk '
        FNR == NR { truth[++n] = toupper($3); next }
        match($0, /"hex":"[^"]*"/) {
            h = substr($0, RSTART + 7, RLENGTH - 8); gsub(/ /, "", h)
            if (++m <= n && h == truth[m]) ok++ }
        END { print n, ok + 0 }' "$work/relay.log" "$work/heard.json")
    fig mon.whole "$(awk -v f="$frames" -v w="$whole" 'BEGIN { print (f > 0) ? w / f : 0 }')"
    fig mon.cpu "$(awk -v c="$((c1 - c0))" -v t="$clk_tck" -v f="$frames" \
        'BEGIN { print (f > 0) ? c * 1e6 / t / f : 0 }')"
    mon_frames=$((mon_frames + frames)) mon_whole=$((mon_whole + whole))
    mon_s=$(awk -v a="$mon_s" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.1f", a + t1 - t0 }')
done
rrow 13 "bus monitor, 19200, back to back: frames whole" mon.whole "" "1" =1 eq 1.000
rrow 13 "  CPU a frame heard" mon.cpu us "mbpoll's a query %s us" pollm.cpu_us_per_query le 0.5
note "frames on the line: $mon_frames in $mon_s s over $rounds rounds, $mon_whole found whole in order; the monitor takes 4800 to 19200 baud (115200 is refused), so the line runs at 19200"

# 14: the records at scale. 100,000 calibrations over 1000 tags, stored one by one as
# calibrate stores them, in a SQLite file and in a PostgreSQL database of a server this run
# starts (as the system user postgres when run as root, its socket in a folder of its own, no
# TCP listener, fsync off, stopped by its PID). Each figure against the same work through the
# database's own client, whole processes in turn: the due list and a tag's history against
# the same query through sqlite3 / psql, records --verify against sha256sum over the
# canonical bytes it hashes, one record stored (records --import) against one INSERT of the
# same row through sqlite3 / psql in its own transaction. The SQLite file is kept in memory
# (/dev/shm where there is one): the figures are the programs', not the disk's.
echo "records at scale ..." >&2
rec_n=${PHCAL_BENCH_RECORDS:-100000} rec_tags=1000
rec_dir=$(mktemp -d -p "$( [ -d /dev/shm ] && echo /dev/shm || echo "$work")")
pg_dir="" pg_pid=""
cleanup_records() {
    [ -n "$pg_pid" ] && kill -INT "$pg_pid" 2>/dev/null || true
    local i
    for i in $(seq 200); do
        [ -n "$pg_pid" ] && kill -0 "$pg_pid" 2>/dev/null || break
        sleep 0.05
    done
    rm -rf "$rec_dir" ${pg_dir:+"$pg_dir"}
    cleanup
}
trap cleanup_records EXIT
# ms_since START: milliseconds from $EPOCHREALTIME at START to now.
ms_since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }'; }
median_of() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# one_more I: the extra record with a note of its own (an import stores a record once).
one_more() { sed "s/\"note\":\"one more\"/\"note\":\"one more $1\"/" "$rec_dir/next.json" >"$rec_dir/next$1.json"; }

# records_rows KIND STORE CLIENT...: the rows of one store; CLIENT runs SQL given as its last
# argument. KIND names the figures; the SQL differs by database only where its dialect does.
records_rows() {
    local kind=$1 store=$2 r i
    shift 2
    local client=("$@") due_sql history_sql insert_sql
    if [ "$kind" = sqlite ]; then
        due_sql="SELECT c.tag, c.id, c.address, c.utc, c.acceptance, date(substr(c.utc, 1, 10), '+' || c.interval_days || ' days') AS due FROM calibration c JOIN (SELECT max(id) AS id FROM calibration GROUP BY tag) l ON c.id = l.id ORDER BY due"
    else
        due_sql="SELECT c.tag, c.id, c.address, c.utc, c.acceptance, (substr(c.utc, 1, 10)::date + c.interval_days) AS due FROM calibration c JOIN (SELECT max(id) AS id FROM calibration GROUP BY tag) l ON c.id = l.id ORDER BY due"
    fi
    history_sql="SELECT * FROM calibration c JOIN point p ON p.calibration_id = c.id WHERE c.tag = 'PH-0007' ORDER BY c.utc DESC"
    "$bin/bench_records" --store "$store" --records "$rec_n" --tags "$rec_tags" \
        --canonical "$rec_dir/canonical" --next "$rec_dir/next.json" >"$work/records.$kind" 2>>"$work/log"
    local stored_n
    stored_n=$(count "$work/records.$kind" records)
    for r in $(seq "$rounds"); do
        "$bin/bench_spawn" --runs "$round_spawns" -- "$dir/cli/phcal-cli" records --due --store "$store" :: \
            "${client[@]}" "$due_sql" >"$work/rec" 2>>"$work/log"
        fig "rec$kind.due" "$(get "$work/rec" c1_median_ms)"
        fig "rec$kind.due_sql" "$(get "$work/rec" c2_median_ms)"
        "$bin/bench_spawn" --runs "$round_spawns" -- "$dir/cli/phcal-cli" records --tag PH-0007 --history \
            --store "$store" :: "${client[@]}" "$history_sql" >"$work/rec" 2>>"$work/log"
        fig "rec$kind.history" "$(get "$work/rec" c1_median_ms)"
        fig "rec$kind.history_sql" "$(get "$work/rec" c2_median_ms)"
        "$bin/bench_spawn" --runs "$round_spawns" -- "$dir/cli/phcal-cli" records --verify --store "$store" :: \
            sha256sum "$rec_dir/canonical" >"$work/rec" 2>>"$work/log"
        fig "rec$kind.verify" "$(get "$work/rec" c1_median_ms)"
        fig "rec$kind.verify_sha" "$(get "$work/rec" c2_median_ms)"
    done
    # One record stored, then the same row again through the client: its number and link the
    # last record's, as the store takes them under its lock. Last, as it adds to the chain.
    local n=0 t
    for r in $(seq "$rounds"); do
        : >"$work/rec.ours"
        : >"$work/rec.sql"
        for i in $(seq "$round_spawns"); do
            n=$((n + 1))
            one_more "$n"
            t=$EPOCHREALTIME
            "$dir/cli/phcal-cli" records --import "$rec_dir/next$n.json" --store "$store" >/dev/null 2>>"$work/log"
            ms_since "$t" >>"$work/rec.ours"
            if [ "$kind" = sqlite ]; then
                insert_sql="BEGIN IMMEDIATE; $(sqlite3 "$store" ".mode insert calibration" \
                    "SELECT * FROM calibration ORDER BY id DESC LIMIT 1" | sed \
                    "s/^INSERT INTO calibration VALUES([0-9]*,/INSERT INTO calibration VALUES(NULL,/") $(sqlite3 "$store" ".mode insert point" \
                    "SELECT * FROM point WHERE calibration_id = (SELECT max(id) FROM calibration)" | sed \
                    "s/^INSERT INTO point VALUES([0-9]*,/INSERT INTO point VALUES((SELECT max(id) FROM calibration),/") COMMIT;"
            else
                insert_sql="BEGIN; $("${client[@]}" "SELECT format('INSERT INTO calibration SELECT * FROM jsonb_populate_record(NULL::public.calibration, %L::jsonb || jsonb_build_object(''id'', (SELECT max(id) + 1 FROM calibration), ''previous_hash'', (SELECT hash FROM calibration ORDER BY id DESC LIMIT 1)));', row_to_json(c)) FROM calibration c ORDER BY id DESC LIMIT 1") $("${client[@]}" "SELECT format('INSERT INTO point SELECT * FROM jsonb_populate_record(NULL::public.point, %L::jsonb || jsonb_build_object(''calibration_id'', (SELECT max(id) FROM calibration)));', row_to_json(p)) FROM point p WHERE calibration_id = (SELECT max(id) FROM calibration)") COMMIT;"
            fi
            t=$EPOCHREALTIME
            "${client[@]}" "$insert_sql" >/dev/null 2>>"$work/log"
            ms_since "$t" >>"$work/rec.sql"
        done
        fig "rec$kind.store" "$(median_of <"$work/rec.ours")"
        fig "rec$kind.store_sql" "$(median_of <"$work/rec.sql")"
    done
    local name=$kind db=sqlite3
    [ "$kind" = pg ] && name=PostgreSQL db=psql
    [ "$kind" = sqlite ] && name=SQLite
    rrow 14 "records, $name: the due list" "rec$kind.due" ms "$db, same query %s ms" "rec$kind.due_sql" le 1.5
    rrow 14 "records, $name: a tag's history" "rec$kind.history" ms "$db, same query %s ms" "rec$kind.history_sql" le 1.5
    rrow 14 "records, $name: records --verify" "rec$kind.verify" ms "sha256sum, same bytes %s ms" "rec$kind.verify_sha" le 2
    rrow 14 "records, $name: one record stored" "rec$kind.store" ms "$db, one INSERT %s ms" "rec$kind.store_sql" le 1.5
    note "$name: $stored_n records over $rec_tags tags, stored one by one in $(awk -v u="$(get "$work/records.$kind" add_us_per_record)" 'BEGIN { printf "%.0f", u }') us each; $(count "$work/records.$kind" canonical_bytes) canonical bytes"
}

records_rows sqlite "$rec_dir/records.sqlite" sqlite3 "$rec_dir/records.sqlite"

# The server: as the system user postgres when run as root (root may not run one).
pg_bin=$(dirname "$(command -v initdb 2>/dev/null || ls -d /usr/lib/postgresql/*/bin/initdb 2>/dev/null | sort -V | tail -n 1)")
if [ -x "$pg_bin/initdb" ]; then
    pg_dir=$(mktemp -d)
    as_pg=()
    if [ "$(id -u)" = 0 ]; then
        chown postgres: "$pg_dir"
        chmod 755 "$pg_dir"
        as_pg=(runuser -u postgres --)
    fi
    if "${as_pg[@]}" "$pg_bin/initdb" -D "$pg_dir/data" -U phcal --auth=trust -E UTF8 --no-locale \
            >>"$work/log" 2>&1 &&
        "${as_pg[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" -l "$pg_dir/server.log" -w -t 120 \
            -o "-c listen_addresses='' -k $pg_dir -c fsync=off" start >>"$work/log" 2>&1; then
        pg_pid=$(head -n 1 "$pg_dir/data/postmaster.pid")
        export PGHOST=$pg_dir PGUSER=phcal
        psql -q -d postgres -c "CREATE DATABASE records" >>"$work/log" 2>&1
        records_rows pg "postgresql:///records?host=$(printf %s "$pg_dir" | sed 's,/,%2F,g')&user=phcal" \
            psql -X -q -At -v ON_ERROR_STOP=1 -d records -c
    else
        note "PostgreSQL: the server did not start (see the log below); its rows are not measured"
    fi
else
    note "PostgreSQL: no initdb (scripts/deps.sh installs postgresql); its rows are not measured"
fi

printf '\n%-3s %-46s %16s %-30s %8s  %-11s %s\n' "#" "figure" "ours" "against" "ratio" "goal" ""
printf '%s\n' "${rows[@]}"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; $( [ $quick -eq 1 ] && echo "quick run: $seconds s polls, $trips round trips" || echo "full run"), $rounds rounds a figure: the median of their ratios, their spread after it"
if [ -s "$work/log" ]; then
    grep -v -e 'XDG_RUNTIME_DIR' -e 'propagateSizeHints' "$work/log" | sed 's/^/  log: /' | head -20 || true
fi
