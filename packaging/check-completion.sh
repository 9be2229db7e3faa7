#!/usr/bin/env bash
# Checks a phcal-cli bash completion file: completes command lines through bash-completion's
# own loader and compares the candidates offered.
#   packaging/check-completion.sh path/to/phcal-cli
set -uo pipefail
file=${1:?usage: check-completion.sh COMPLETION_FILE}
. /usr/share/bash-completion/bash_completion
. "$file"

failures=0
# expect LINE WANTED [UNWANTED]: completing LINE (the cursor at its end) offers every word
# of WANTED and none of UNWANTED.
expect() {
    local line=$1 wanted=$2 unwanted=${3:-}
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _phcal_cli phcal-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got=" ${COMPREPLY[*]} " w
    for w in $wanted; do
        [[ $got == *" $w "* ]] || { echo "FAIL: '$line' does not offer $w (offers:$got)"; failures=$((failures + 1)); }
    done
    for w in $unwanted; do
        [[ $got == *" $w "* ]] && { echo "FAIL: '$line' offers $w"; failures=$((failures + 1)); }
    done
}

expect "phcal-cli " "measure poll read-coef read-point write-coef compute-coef read-address change-address scan calibrate records"
expect "phcal-cli calibrate --" "--tag --operator --pair --no-wait --yes --sample-ms --stable-window --address" "--csv --vh"
expect "phcal-cli records --" "--tag --csv --certificate --out --json --address" "--no-wait --pair"
expect "phcal-cli calibrate --pair " "9.18/4.01 10.01/4.01 9.18/6.86 6.86/4.01"
expect "phcal-cli re" "read-coef read-point read-address" "measure"
expect "phcal-cli --baud " "4800 9600 14400 19200"
expect "phcal-cli --baud=9" "9600" "4800"
expect "phcal-cli --port " "COM1 COM16" "COM17"
expect "phcal-cli poll --" "--period --count --registers --device --json" "--vh"
expect "phcal-cli measure --" "--registers --start --function --timeout" "--period --vl"
expect "phcal-cli compute-coef --" "--vh --vl" "--start --period"
expect "phcal-cli read-address --" "--address --retries --verbose --help" "--start --registers"
expect "phcal-cli --v" "--version --verbose --vh --vl" "--help"
expect "phcal-cli read-point " "1 2"
expect "phcal-cli measure --line-timing " "auto on off"
expect "phcal-cli scan --" "--adapter-echo --line-timing --allowance"
expect "phcal-cli --device /dev/ttyUSB0 read-point " "1 2" "measure"
expect "phcal-cli --timeout 300 scan --" "--from --to --allowance --thorough" "--registers --period"
expect "phcal-cli read-point 1 " "" "1 2 measure"
expect "phcal-cli write-coef -0" "" "--port --start"
expect "phcal-cli write-coef -0.01 --" "--device" "--start"
exit $((failures > 0))
