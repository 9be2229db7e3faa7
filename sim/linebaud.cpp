#include "sim/linebaud.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

int lineBaud(int fd)
{
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return 0;
    return int(t.c_ospeed);
}

bool setLineBaud(int fd, int baud)
{
    struct termios2 t {};
    if (baud <= 0 || ::ioctl(fd, TCGETS2, &t) != 0)
        return false;
    // BOTHER: the rate is taken from c_ospeed and c_ispeed as they are, named or not.
    t.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ospeed = speed_t(baud);
    t.c_ispeed = speed_t(baud);
    return ::ioctl(fd, TCSETS2, &t) == 0 && lineBaud(fd) == baud;
}
