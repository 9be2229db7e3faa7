// The field's command-line master polling for a while: runs mbpoll (its output line-buffered
// through stdbuf), times the start of every poll from its output, and takes its CPU time.
//   bench_mbpoll --seconds 60 -- mbpoll -m rtu -b 19200 ... -l 50 PATH
#include "benchstats.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Time the task has run on a CPU (user and system), in microseconds.
double schedMicros(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1000.0;
}

// Times the task went to sleep and was woken (its context switches, voluntary or not).
double wakeups(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    double n = 0;
    std::string key;
    double value = 0;
    while (in >> key) {
        if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
            in >> value;
            n += value;
        }
    }
    return n;
}
} // namespace

int main(int argc, char **argv)
{
    int seconds = 60;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string opt = argv[first];
        if (opt == "--seconds" && first + 1 < argc)
            seconds = std::atoi(argv[++first]);
        else if (opt == "--") {
            ++first;
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: bench_mbpoll --seconds S -- mbpoll ARGS...\n");
        return 2;
    }
    int out[2];
    if (pipe(out) != 0)
        return 1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char *> args{const_cast<char *>("stdbuf"), const_cast<char *>("-oL")};
        for (int i = first; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("stdbuf", args.data());
        _exit(127);
    }
    close(out[1]);

    struct Poll {
        bench::Clock::time_point at;
        bool replied = false;
    };
    std::vector<Poll> polls;
    std::string pending;
    double cpuStart = 0;
    double wakeStart = 0;
    // Polls for `seconds` from its first poll; gives up when it never starts polling.
    const auto giveUp = bench::Clock::now() + std::chrono::seconds(seconds + 5);
    for (;;) {
        const auto now = bench::Clock::now();
        if (!polls.empty() && now >= polls.front().at + std::chrono::seconds(seconds))
            break;
        if (now >= giveUp)
            break;
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        const auto at = bench::Clock::now();
        pending.append(buf, std::size_t(n));
        std::size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            // "-- Polling slave 1..." opens every poll (the first also ends the banner).
            if (line.rfind("-- Polling", 0) == 0) {
                if (polls.empty()) {
                    cpuStart = schedMicros(pid);
                    wakeStart = wakeups(pid);
                }
                polls.push_back({at});
            } else if (line.rfind("[1]:", 0) == 0 && !polls.empty()) {
                polls.back().replied = true;
            }
        }
    }
    const double cpu = schedMicros(pid) - cpuStart;
    const double woken = wakeups(pid) - wakeStart;
    kill(pid, SIGINT);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    close(out[0]);

    if (!polls.empty() && !polls.back().replied)
        polls.pop_back(); // still in flight when it was stopped
    std::vector<double> intervals;
    std::size_t replies = 0;
    for (std::size_t i = 0; i < polls.size(); ++i) {
        replies += polls[i].replied ? 1 : 0;
        if (i > 0)
            intervals.push_back(bench::microsSince(polls[i - 1].at, polls[i].at) / 1000.0);
    }
    const double span =
        polls.size() > 1 ? bench::microsSince(polls.front().at, polls.back().at) / 1e6 : 0;
    const auto q = double(polls.size());
    const auto us = [](const timeval &t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
    bench::figure("queries", q);
    bench::figure("replies", double(replies));
    bench::figure("per_second", span > 0 ? (q - 1) / span : 0);
    bench::figure("replies_per_query", q > 0 ? double(replies) / q : 0);
    bench::figure("tick_p50_ms", bench::median(intervals));
    bench::figure("tick_p99_ms", bench::percentile(intervals, 0.99));
    bench::figure("tick_max_ms", bench::percentile(intervals, 1.0));
    bench::figure("cpu_us_per_query", q > 0 ? cpu / q : 0);
    bench::figure("wakeups_per_query", q > 0 ? woken / q : 0);
    bench::figure("process_cpu_us_per_query",
                  q > 0 ? (us(usage.ru_utime) + us(usage.ru_stime)) / q : 0);
    return polls.size() > 1 ? 0 : 1;
}
