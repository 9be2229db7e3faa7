// The field's reference master: libmodbus reading the same two holding registers back to
// back, each read timed from the call to its return. A device tcp://HOST:PORT is a Modbus TCP
// server, read with libmodbus's TCP master.
//   bench_libmodbus --device PATH --baud 19200 [--count 500] [--warmup 10]
//   bench_libmodbus --device tcp://127.0.0.1:PORT [--count 500]
#include "benchstats.h"
#include "peeroptions.h"

#include <modbus.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    const auto [device, baud, count, warmup] = PeerOptions::parse(argc, argv);
    if (device.empty()) {
        std::fprintf(stderr, "usage: bench_libmodbus --device PATH [--baud B] [--count N]\n");
        return 2;
    }
    const std::string tcp = "tcp://";
    modbus_t *ctx = nullptr;
    if (device.rfind(tcp, 0) == 0) {
        const std::size_t colon = device.rfind(':');
        const std::string host = device.substr(tcp.size(), colon - tcp.size());
        // libmodbus sets TCP_NODELAY on its connection, as ours is set.
        ctx = modbus_new_tcp(host.c_str(), std::atoi(device.c_str() + colon + 1));
    } else {
        ctx = modbus_new_rtu(device.c_str(), baud, 'N', 8, 1);
    }
    if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "bench_libmodbus: %s: %s\n", device.c_str(), modbus_strerror(errno));
        return 1;
    }
    modbus_set_response_timeout(ctx, 2, 0);

    std::vector<double> micros;
    micros.reserve(std::size_t(count));
    int lost = 0;
    for (int i = 0; i < warmup + count; ++i) {
        uint16_t regs[2] = {};
        const auto start = bench::Clock::now();
        const int rc = modbus_read_registers(ctx, 0, 2, regs);
        const auto end = bench::Clock::now();
        if (rc != 2)
            ++lost;
        else if (i >= warmup)
            micros.push_back(bench::microsSince(start, end));
    }
    modbus_close(ctx);
    modbus_free(ctx);

    bench::figure("count", double(micros.size()));
    bench::figure("lost", lost);
    bench::figure("median_us", bench::median(micros));
    bench::figure("p99_us", bench::percentile(micros, 0.99));
    bench::figure("max_us", bench::percentile(micros, 1.0));
    return micros.empty() ? 1 : 0;
}
