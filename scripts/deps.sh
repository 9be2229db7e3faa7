#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the window need, only when missing,
# so a second run costs nothing. Sourced by run.sh and test.sh.
phcal_install_deps() {
    local pkgs=(cmake ninja-build g++ pkg-config
                qt6-base-dev qt6-serialport-dev libqt6serialport6 qt6-qpa-plugins libgl-dev
                libqt6sql6-sqlite qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools
                # Qt's own words in Chinese (message box buttons, file dialogs): qtbase_zh_CN.
                qt6-translations-l10n
                # Qt Charts draws the trend; its CMake package needs Qt OpenGL's.
                qt6-charts-dev libqt6charts6 libqt6opengl6-dev
                # The tests read a calibration certificate's text back (pdftotext).
                poppler-utils
                # The locale sources a test builds a GB18030 locale from (localedef).
                locales
                # The format check of the test suite.
                clang-format
                fonts-noto-cjk fonts-liberation libmodbus-dev
                # Independent peers of the tests and benchmarks: Modbus masters and a slave,
                # a TCP bridge (pymodbus imports its serial support even for TCP).
                mbpoll socat python3-pymodbus python3-serial-asyncio
                # The shared records store: Qt's PostgreSQL driver; the tests start a server
                # of their own and change records behind the tool's back with both clients.
                libqt6sql6-psql postgresql sqlite3 "$@")
    local need=()
    local p
    for p in "${pkgs[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
    done
    [ ${#need[@]} -eq 0 ] && return 0
    echo "installing: ${need[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq || return 1
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null || return 1
}

# Configures (once) and builds the tree in $1 with the given extra CMake options.
phcal_build() {
    local dir=$1; shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" || return 1
    fi
    cmake --build "$dir" --parallel "$(nproc)" || return 1
}
