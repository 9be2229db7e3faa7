#pragma once

// What the program sets up before its window exists: the font fallbacks, the window's default
// font ("宋体" 9 pt) and the application icon (from phcal.qrc, which the executable links).
void applyApplicationLook();
