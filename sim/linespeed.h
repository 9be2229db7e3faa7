#pragma once

#include <termios.h>

// The termios constant of a line rate; B0 for a rate termios does not name (14400 among them).
inline speed_t termiosSpeed(int baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

// The rates the simulator serves: those termios names, and 14400, a rate of the sensor that
// termios does not name, which it sets as a custom rate (sim/linebaud.h).
inline bool servedRate(int baud)
{
    return termiosSpeed(baud) != B0 || baud == 14400;
}
