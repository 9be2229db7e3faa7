#include "serial/wakecount.h"

#include <termios.h>

void WakeCount::set(int fd, int wanted)
{
    if (wanted == m_count)
        return;
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return;
    t.c_cc[VMIN] = cc_t(wanted);
    t.c_cc[VTIME] = 0;
    m_count = ::tcsetattr(fd, TCSANOW, &t) == 0 ? wanted : -1;
}
