#!/usr/bin/env bash
# Refreshes the .ts files from the sources, keeping every translation made so far; texts no
# longer in the sources are dropped. Run it after adding or changing a text, then translate
# the new entries (linguist translations/phcal_en.ts) and commit the .ts files.
#   phcal_en.ts  the Chinese reference texts (window, windows, messages) in English
#   phcal_zh.ts  the English messages (command-line tool, simulator, serial and network layers)
#                in Chinese
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
common=(-I . -extensions cpp,h -locations none -no-obsolete -disable-heuristic similartext -silent)
# The few files of features/ whose texts are English: what the command-line tool says.
english=(features/calibration/calibrationrecord.cpp features/calibration/calibrationstore.cpp
         features/form/windowrequest.cpp features/health/healthtext.cpp
         features/health/healthtable.cpp
         features/calibration/recordtext.cpp files/linefile.cpp
         files/writeerror.cpp features/bus/monitorsummary.cpp)
# Stored files keep the reference language; the certificate is drawn in either (Certificate::tr
# picks its own), its English with the window's.
documents=()
chinese=()
while IFS= read -r f; do
    [[ " ${english[*]} ${documents[*]} " == *" $f "* ]] || chinese+=("$f")
done < <(find app features -name '*.cpp' -o -name '*.h' | sort)
"$lupdate" "${common[@]}" "${chinese[@]}" -source-language zh_CN -target-language en \
    -ts translations/phcal_en.ts
"$lupdate" "${common[@]}" cli sim serial modbus net port text "${english[@]}" -source-language en \
    -target-language zh_CN -ts translations/phcal_zh.ts
