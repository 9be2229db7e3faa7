#pragma once

// The line discipline's wake count (VMIN, with VTIME 0) of a serial descriptor: its poll
// readiness honours it, so a reply paced byte by byte wakes the reader once, when the count is
// in, instead of once per byte. The count is written only when it changes: a termios write
// per request otherwise.
class WakeCount {
public:
    // QSerialPort wrote its own termios (an open, new line settings): the count is unknown.
    void forget() { m_count = -1; }
    // wanted from 1 to 255.
    void set(int fd, int wanted);

private:
    int m_count = -1; // the count the descriptor is known to have; -1 when unknown
};
