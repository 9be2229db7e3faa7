#pragma once

#include <cstdlib>
#include <string>

// The options of the plain C masters that stand beside ours in the round-trip rows.
struct PeerOptions {
    std::string device;
    int baud = 19200;
    int count = 500;
    int warmup = 10;

    static PeerOptions parse(int argc, char **argv)
    {
        PeerOptions o;
        for (int i = 1; i + 1 < argc; i += 2) {
            const std::string opt = argv[i];
            if (opt == "--device")
                o.device = argv[i + 1];
            else if (opt == "--baud")
                o.baud = std::atoi(argv[i + 1]);
            else if (opt == "--count")
                o.count = std::atoi(argv[i + 1]);
            else if (opt == "--warmup")
                o.warmup = std::atoi(argv[i + 1]);
        }
        return o;
    }
};
