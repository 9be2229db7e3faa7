#pragma once

#include <QString>

// The program's capability windows live in a library beside it, phcal-windows.so, loaded the
// first time one is opened (capabilityMaker, from capabilitywindows.h): installed, in the
// program's library folder; in a build tree, beside the program.
namespace WindowsLibrary {

inline constexpr char kFileName[] = "phcal-windows.so";

// Where it is looked for, in order.
QStringList candidates();
// Loads this file instead (a test's build of it); before the first window is opened.
void setPath(const QString &path);

} // namespace WindowsLibrary
