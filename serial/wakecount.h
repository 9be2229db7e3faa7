#pragma once

// The line discipline's wake count (VMIN, with VTIME 0) of a serial descriptor: its poll
// readiness honours it, so a reply paced byte by byte wakes the reader once, when the count is
// in, instead of once per byte. The count is written only when it changes, and then with one
// system call: the rest of the line settings are read once and kept (tcsetattr reads them
// before and after it writes, four calls for one count).
class WakeCount {
public:
    // QSerialPort wrote its own termios (an open, new line settings): the count and the kept
    // settings are unknown.
    void forget() { m_count = -1; }
    // wanted from 1 to 255.
    void set(int fd, int wanted);

private:
    int m_count = -1; // the count the descriptor is known to have; -1 when unknown
    // The descriptor's settings while m_count >= 0, in the kernel's own form (its struct
    // termios, which <termios.h> names otherwise: kept out of this header).
    alignas(8) unsigned char m_settings[64] = {};
};
