// Whole processes, timed from just before they are started. Commands run in turn, so that
// a busy moment of the machine falls on all of them alike.
//   bench_spawn --runs 20 -- CMD1 ARGS... :: CMD2 ARGS...
// A run lasts until the process exits or, when it prints "painted NS" (CLOCK_MONOTONIC in
// nanoseconds at its first paint), until then; "rss_kb N" lines are collected as well.
#include "benchstats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {
double monotonicMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

struct Run {
    double micros = 0;
    double rssKb = 0;
    bool ok = false;
};

// The child's stdout is a pipe read to its end before the exit status is collected. A run whose
// pipe or spawn fails comes back with ok still false and no timing.
Run runOnce(const std::vector<char *> &args)
{
    Run run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in this order: the write end must become stdout before both
    // original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    pid_t pid = 0;
    const double start = monotonicMicros();
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own copy of the write end, or the read loop below would never see
    // end of file.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return run;
    }
    std::string output;
    char buf[4096];
    ssize_t n;
    // Draining comes before waitpid because a child that fills the pipe blocks until someone
    // reads, and waiting first would then hang both.
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        output.append(buf, std::size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const double end = monotonicMicros();
    // Success depends on the exit status alone, so a process that painted and then exited with an
    // error still counts as failed.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.micros = end - start;
    std::size_t at;
    // The child's stamp and start share one clock, so they can be subtracted once nanoseconds
    // become microseconds: "painted 5000000000" with start at 4800000 gives 200000, or 200 ms. The
    // 8 skips the length of the marker.
    if ((at = output.find("painted ")) != std::string::npos)
        run.micros = std::strtod(output.c_str() + at + 8, nullptr) / 1e3 - start;
    if ((at = output.find("rss_kb ")) != std::string::npos)
        run.rssKb = std::strtod(output.c_str() + at + 7, nullptr);
    return run;
}
} // namespace

int main(int argc, char **argv)
{
    int runs = 20;
    std::vector<std::vector<char *>> commands;
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
    }
    commands.emplace_back();
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "::") == 0)
            commands.emplace_back();
        else
            commands.back().push_back(argv[i]);
    }
    // posix_spawnp needs a null pointer after the last argument. It makes an empty command one
    // entry long, which is why the check below asks for two.
    for (auto &c : commands)
        c.push_back(nullptr);
    if (commands.front().size() < 2) {
        std::fprintf(stderr, "usage: bench_spawn --runs N -- CMD ARGS... [:: CMD ARGS...]\n");
        return 2;
    }

    std::vector<std::vector<double>> millis(commands.size()), rss(commands.size());
    std::vector<int> failed(commands.size());
    for (int r = 0; r < runs; ++r) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            const Run run = runOnce(commands[c]);
            // Failed runs leave no sample, so the medians cover successful runs only; a command
            // that never succeeds prints 0 beside its failure count.
            if (!run.ok) {
                ++failed[c];
                continue;
            }
            millis[c].push_back(run.micros / 1000.0);
            rss[c].push_back(run.rssKb);
        }
    }
    for (std::size_t c = 0; c < commands.size(); ++c) {
        const auto key = [c](const char *name) {
            char k[64];
            // Keys count commands from 1, so the first command's median is c1_median_ms.
            std::snprintf(k, sizeof k, "c%zu_%s", c + 1, name);
            return std::string(k);
        };
        bench::figure(key("median_ms").c_str(), bench::median(millis[c]));
        bench::figure(key("p90_ms").c_str(), bench::percentile(millis[c], 0.9));
        bench::figure(key("rss_kb").c_str(), bench::median(rss[c]));
        bench::figure(key("failed").c_str(), failed[c]);
    }
    return 0;
}
