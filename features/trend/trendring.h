#pragma once

#include <QtGlobal>

#include <array>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

// What a stretch of rows holds in one column: the extremes and sums of its readings, and how
// many of its rows are gaps.
struct TrendSummary {
    float min = std::numeric_limits<float>::infinity();
    float max = -std::numeric_limits<float>::infinity();
    quint32 count = 0; // readings; a row without a value in the column is none
    quint32 gaps = 0;  // rows of queries that got no sound reply
    double sum = 0;
    double sumSquares = 0;

    void add(float v)
    {
        min = qMin(min, v);
        max = qMax(max, v);
        ++count;
        sum += v;
        sumSquares += double(v) * double(v);
    }
    void merge(const TrendSummary &other)
    {
        min = qMin(min, other.min);
        max = qMax(max, other.max);
        count += other.count;
        gaps += other.gaps;
        sum += other.sum;
        sumSquares += other.sumSquares;
    }
    double mean() const { return count ? sum / count : 0.0; }
    // The population standard deviation.
    double standardDeviation() const;
};

// The extremes of a stretch of rows in one column, and how many readings and gaps it holds:
// what drawing it needs.
struct TrendExtremes {
    float min = std::numeric_limits<float>::infinity();
    float max = -std::numeric_limits<float>::infinity();
    quint32 count = 0;
    quint32 gaps = 0;
};

// The readings of one sensor, compact and bounded: rows of a time (ms since the epoch) and one
// float per column (pH, temperature), NaN where the reply did not reach the column, and gap
// rows, which break the line. Rows are kept in blocks; the newest capacity rows at least are
// kept, and when a new block is needed past them the oldest goes whole. Each block keeps the
// extremes of every 16 and 256 rows and of itself, so the extremes of a million rows, or their
// first reading, are found in a few dozen steps. Rows are numbered from the first one ever
// appended: begin() grows as blocks go.
class TrendRing {
public:
    static constexpr int kBlockRows = 4096;
    // 24 hours of polling at 50 ms.
    static constexpr qint64 kDefaultCapacity = 24LL * 3600 * 1000 / 50;

    explicit TrendRing(int columns, qint64 capacity = kDefaultCapacity);
    ~TrendRing();
    TrendRing(const TrendRing &) = delete;
    TrendRing &operator=(const TrendRing &) = delete;

    int columns() const { return m_columns; }
    // values holds columns() floats. Times never go back: an earlier time (the clock was set
    // back) is taken as the last one.
    void append(qint64 timeMs, const float *values);
    void appendGap(qint64 timeMs);

    qint64 begin() const { return m_begin; }
    qint64 end() const { return m_end; }
    bool empty() const { return m_begin == m_end; }
    qint64 time(qint64 row) const { return block(row).times[index(row)]; }
    // NaN for a gap row and where the row has no reading.
    float value(qint64 row, int column) const
    {
        return block(row).values[std::size_t(column) * kBlockRows + index(row)];
    }
    bool isGap(qint64 row) const { return block(row).isGap(index(row)); }
    // The readings the ring holds in column.
    qint64 readings(int column) const { return m_readings[std::size_t(column)]; }

    // The first row whose time is at or after timeMs; end() when none is.
    qint64 lowerBound(qint64 timeMs) const;
    // The same, searched forward from row from, for a bound expected close by.
    qint64 lowerBoundFrom(qint64 from, qint64 timeMs) const;

    // The rows [from, to) in column: their extremes, in a few dozen steps; and with their sums
    // too, in a few hundred.
    TrendExtremes extremes(qint64 from, qint64 to, int column) const;
    TrendSummary summary(qint64 from, qint64 to, int column) const;
    // The first or last row of [from, to) with a reading in column, or that is a gap; -1 when
    // there is none.
    qint64 firstReading(qint64 from, qint64 to, int column) const;
    qint64 lastReading(qint64 from, qint64 to, int column) const;
    qint64 firstGap(qint64 from, qint64 to) const;
    qint64 lastGap(qint64 from, qint64 to) const;

    // The memory the rows and their summaries take.
    std::size_t bytes() const;

private:
    // Summary levels: 1 sums up 16 rows, 2 sums up 256, 3 the whole block. Every level keeps
    // the extremes, levels 2 and 3 the sums as well: small chunks, read for every pixel column,
    // stay small.
    static constexpr int kLevels = 3;
    static constexpr int kLevelBits = 4;
    static constexpr int kChunksPerColumn = 256 + 16 + 1;
    static constexpr int kSumsPerColumn = 16 + 1;
    static constexpr std::array<int, kLevels + 1> kLevelOffset{0, 0, 256, 272};
    static constexpr qint64 rowsAt(int level) { return qint64(1) << (kLevelBits * level); }

    struct Chunk {
        float min = std::numeric_limits<float>::infinity();
        float max = -std::numeric_limits<float>::infinity();
        quint16 count = 0;
        quint16 gaps = 0;
    };
    struct Sums {
        double sum = 0;
        double sumSquares = 0;
    };
    struct Block {
        explicit Block(int columns);
        void reset();
        std::array<qint64, kBlockRows> times{};
        std::vector<float> values;                   // column after column
        std::vector<Chunk> chunks;                   // kChunksPerColumn a column
        std::vector<Sums> sums;                      // kSumsPerColumn a column: levels 2 and 3
        std::array<quint64, kBlockRows / 64> gaps{}; // a bit a row, searched a word at a time
        bool isGap(int i) const { return (gaps[std::size_t(i >> 6)] >> (i & 63)) & 1; }
    };

    static int index(qint64 row) { return int(row & (kBlockRows - 1)); }
    const Block &block(qint64 row) const
    {
        return *m_blocks[std::size_t((row - m_begin) / kBlockRows)];
    }
    Block &nextRow(qint64 timeMs);
    // The chunk of 16^level rows that starts at row (level 0: the row itself).
    Chunk chunk(int level, qint64 row, int column) const;
    template <typename Match> qint64 first(qint64 from, qint64 to, int column, Match m) const;
    template <typename Match> qint64 last(qint64 from, qint64 to, int column, Match m) const;

    int m_columns;
    std::size_t m_capacityBlocks;
    std::deque<std::unique_ptr<Block>> m_blocks;
    std::vector<qint64> m_readings; // a count a column
    qint64 m_begin = 0;
    qint64 m_end = 0;
    qint64 m_lastTime = std::numeric_limits<qint64>::min();
};
