/*
 * Sets VMIN through the kernel's termios ioctls, reading the settings only while the count is
 * unknown.
 */
#include "serial/wakecount.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

void WakeCount::set(int fd, int wanted)
{
    static_assert(sizeof(termios) <= sizeof(m_settings));
    if (wanted == m_count)
        return;
    auto *settings = reinterpret_cast<termios *>(m_settings);
    if (m_count < 0 && ::ioctl(fd, TCGETS, settings) != 0)
        return;
    settings->c_cc[VMIN] = cc_t(wanted);
    settings->c_cc[VTIME] = 0;
    // After a failed write the next call reads the settings again.
    m_count = ::ioctl(fd, TCSETS, settings) == 0 ? wanted : -1;
}
