// The least any master can take on this machine and simulator: write the request, then one
// blocking read that the line discipline completes only when the whole reply is in (VMIN).
//   bench_bareclient --device PATH --baud 19200 [--count 500] [--warmup 10]
#include "benchstats.h"
#include "peeroptions.h"
#include "sim/linespeed.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    const auto [device, baud, count, warmup] = PeerOptions::parse(argc, argv);
    const int fd = device.empty() ? -1 : ::open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0 || termiosSpeed(baud) == B0) {
        std::fprintf(stderr, "usage: bench_bareclient --device PATH [--baud 4800|9600|19200]\n");
        return 2;
    }
    // The measurement query of the window's start-up fields: address 1, function 3, start 0,
    // two registers; its reply is 9 bytes.
    const unsigned char request[8] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B};
    constexpr int kReply = 9;
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    cfsetspeed(&tio, termiosSpeed(baud));
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = kReply;
    tio.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &tio);
    tcflush(fd, TCIOFLUSH);

    std::vector<double> micros;
    int lost = 0;
    for (int i = 0; i < warmup + count; ++i) {
        unsigned char reply[64];
        const auto start = bench::Clock::now();
        if (::write(fd, request, sizeof request) != ssize_t(sizeof request)) {
            ++lost;
            continue;
        }
        int got = 0;
        while (got < kReply) {
            const ssize_t n = ::read(fd, reply + got, sizeof reply - std::size_t(got));
            if (n <= 0)
                break;
            got += int(n);
        }
        const auto end = bench::Clock::now();
        if (got != kReply)
            ++lost;
        else if (i >= warmup)
            micros.push_back(bench::microsSince(start, end));
    }
    ::close(fd);
    bench::figure("count", double(micros.size()));
    bench::figure("lost", lost);
    bench::figure("median_us", bench::median(micros));
    bench::figure("p99_us", bench::percentile(micros, 0.99));
    bench::figure("max_us", bench::percentile(micros, 1.0));
    return micros.empty() ? 1 : 0;
}
