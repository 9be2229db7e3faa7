#pragma once

class QSettings;
class RequestCycle;
class Transport;

// How the window judges replies on its line, kept in its settings (QSettings, line/):
//   timing       auto, on or off: no reply is believed sooner than it can cross the line
//   adapterEcho  auto, on or off: a two-wire adapter's echo of each request is skipped
//   allowanceMs  the sensor's time to answer a request of the window's buttons, beyond its
//                time on the line (default 1000)
// A value that is missing or not understood keeps the default.
void applyLineSettings(const QSettings &settings, Transport &transport, RequestCycle &cycle);
