#!/usr/bin/env bash
# Makes the screenshots of the user guide again: the window and each window of its menu bar,
# under a virtual X server, polling the built-in simulated sensor.
#   docs/screenshots.sh [OUTDIR]    (default docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
phcal_install_deps xvfb xdotool imagemagick
phcal_build build
out=${1:-docs/screenshots}
mkdir -p "$out"

work=$(mktemp -d)
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

display=:$((100 + RANDOM % 400))
Xvfb "$display" -screen 0 1800x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display QT_QPA_PLATFORM=xcb
# Settings of its own, so the shots do not depend on (or change) the user's.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
sleep 0.5

build/sim/phcal-sim --seed 1 >"$work/sim" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/sim" ] && break; sleep 0.05; done
export PHCAL_COM4=$(head -n 1 "$work/sim")
# A line another master drives, for the bus monitor: a second simulated sensor behind the line
# relay, which plays the master; COM1 is the listener's tap.
build/sim/phcal-sim --seed 2 >"$work/linesim" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/linesim" ] && break; sleep 0.05; done
build/tests/relay/linerelay --sensor "$(head -n 1 "$work/linesim")" --chunk-ms 16 \
    --play 1000000 --play-addresses 1,9 --noise 0.05 </dev/null >"$work/relay" &
pids+=($!)
for _ in $(seq 100); do [ "$(wc -l <"$work/relay")" -ge 2 ] && break; sleep 0.05; done
export PHCAL_COM1=$(sed -n 2p "$work/relay")

# shot NAME TITLE LANG [WINDOW] [SECONDS] [CLICKS]: starts the window (opening WINDOW beside it),
# polls for a while, clicks the opened window at each "X,Y" of CLICKS, and captures the window
# whose title is TITLE.
shot() {
    local name=$1 title=$2 lang=$3 window=${4:-} seconds=${5:-3} clicks=${6:-}
    local args=(--lang "$lang")
    [ -n "$window" ] && args+=(--open "$window")
    build/app/phcal "${args[@]}" >/dev/null 2>&1 &
    local app=$!
    local main
    main=$(xdotool search --sync --onlyvisible --name "QK4470N|pH Sensor" | head -n 1)
    xdotool windowmove "$main" 0 0
    sleep 1
    # The window opened beside the form goes to its right, clear of the button pressed below.
    local id=$main
    if [ -n "$window" ]; then
        id=$(xdotool search --sync --onlyvisible --name "^$title" | head -n 1)
        xdotool windowmove "$id" 840 0
    fi
    # 循环 (cmdOneM): Frame11 at (120, 6360) twips, the button at (7080, 360), 1920 x 600,
    # below the menu bar.
    local bar
    bar=$(( $(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: [0-9]*x//p') - 653 ))
    xdotool mousemove --window "$main" $(((120 + 7080 + 960) / 15)) $(((6360 + 360 + 300) / 15 + bar)) click 1
    local at
    for at in $clicks; do
        sleep 0.5
        xdotool mousemove --window "$id" "${at%,*}" "${at#*,}" click 1
    done
    sleep "$seconds"
    import -window "$id" "$out/$name.png"
    echo "wrote $out/$name.png"
    kill "$app"
    wait "$app" 2>/dev/null || true
}

# menu NAME LANG KEYS: the keyboard's road, the window started and a menu opened with Alt and
# its key (KEYS for xdotool), the open menu captured with the window beneath it.
menu() {
    local name=$1 lang=$2 keys=$3
    build/app/phcal --lang "$lang" >/dev/null 2>&1 &
    local app=$!
    local main
    main=$(xdotool search --sync --onlyvisible --name "QK4470N|pH Sensor" | head -n 1)
    xdotool windowmove "$main" 0 0
    sleep 1
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
    xdotool key --window "$main" $keys
    sleep 1
    import -window root -crop 840x720+0+0 "$out/$name.png"
    echo "wrote $out/$name.png"
    kill "$app"
    wait "$app" 2>/dev/null || true
}

# small NAME WIDTHxHEIGHT: the window on a screen of its own that size, the whole screen
# captured: the window inside it, the form scrolling.
small() {
    local name=$1 size=$2
    local screen=:$((500 + RANDOM % 400))
    Xvfb "$screen" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    local xvfb=$!
    sleep 0.5
    DISPLAY=$screen build/app/phcal --lang zh >/dev/null 2>&1 &
    local app=$!
    DISPLAY=$screen xdotool search --sync --onlyvisible --name "QK4470N" >/dev/null
    sleep 2
    DISPLAY=$screen import -window root "$out/$name.png"
    echo "wrote $out/$name.png"
    kill "$app" "$xvfb"
    wait "$app" "$xvfb" 2>/dev/null || true
}

exit_after_watch=1
# Alt+T opens 工具 (Tools), whose keys open the scan (S), the assistant (A), the records (R).
menu keyboard-tools zh "alt+t"
menu keyboard-view-en en "alt+v"
small small-screen 1024x600
shot main-zh "QK4470N" zh
shot main-en "QK4470N pH Sensor" en
shot traffic "通信记录" zh frmTraffic
# The windows this guide shows in both languages: Chinese, the reference, and English.
shot trend "趋势图" zh frmTrend 20
shot trend-en "Trend" en frmTrend 20
shot scan "总线扫描" zh frmScan
shot scan-en "Bus Scan" en frmScan
# The watch with the simulated sensor added (添加), watched (开始) and chosen, its line's
# diagnosis in the details pane below.
shot watch "多传感器监视" zh frmWatch 5 "243,316 822,316 300,45"
shot watch-en "Sensor Watch" en frmWatch 5 "243,316 822,316 300,45"
shot calibration "校准向导" zh frmCalibration
shot calibration-en "Calibration Assistant" en frmCalibration
# Records of three sensors, one of them calibrated thrice: its drift, and the due dates.
build/cli/phcal-cli records --import docs/screenshot-records.json >/dev/null
shot records "校准记录" zh frmRecords
shot records-en "Calibration Records" en frmRecords
# The bus monitor listening on COM1 (开始监听).
shot monitor "总线监听" zh frmMonitor 5 "254,23"
shot monitor-en "Bus Monitor" en frmMonitor 5 "254,23"
