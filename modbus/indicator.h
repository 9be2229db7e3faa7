#pragma once

// The three lamps of the window, one of which is in front: red for a closed port, yellow for a
// request on its way, green for a request written or a reply received.
enum class Indicator { NotConnected, Yellow, Connected };
