#pragma once

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

// A property that must hold for every input; a violation is a finding like a crash.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: property violated: %s\n", __FILE__, __LINE__, #cond);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// The piece of data from *pos up to the next '\n' (or the end); *pos moves past it.
inline QByteArray takeLine(const QByteArray &data, qsizetype *pos)
{
    const qsizetype end = data.indexOf('\n', *pos);
    const qsizetype stop = end < 0 ? data.size() : end;
    const QByteArray line = data.mid(*pos, stop - *pos);
    *pos = end < 0 ? data.size() : end + 1;
    return line;
}
