#pragma once

// The codes of the port's event (CommEvent) that the receive handler counts.
namespace CommEvent {
inline constexpr int kReceive = 2;       // bytes received
inline constexpr int kDeviceLost = 1011; // the device or connection went away
} // namespace CommEvent
