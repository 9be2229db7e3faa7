#pragma once

// Line rates through termios2, which holds any rate in baud (c_ospeed), a custom one included:
// 14400, a rate of this sensor, has no termios constant, and QSerialPort sets it as a custom
// rate. Kept apart from <termios.h>, whose struct the kernel's termios2 header redefines.

// The rate the line's output is set to, in baud; 0 when it cannot be read.
int lineBaud(int fd);
// Sets input and output of the line to baud, a custom rate when termios names none for it;
// false when the driver refuses.
bool setLineBaud(int fd, int baud);
