/*
 * Stores rows of readings in fixed-size blocks and answers range queries without reading every
 * row. Row numbers only grow: m_end is the next row to write, and m_begin moves up a whole block
 * when the oldest one is recycled. Each append also updates running summaries of the chunks that
 * hold the row, at several sizes. Range summaries and searches for readings or gaps then take the
 * largest chunks that fit and go down to single rows only at the edges. Time lookups are binary
 * searches, which depend on the stored times never decreasing.
 */
#include "features/trendring.h"

#include <algorithm>
#include <cmath>

// Takes the mean of the squares less the square of the mean, dividing by count and not count - 1.
// With count 2, sumSquares 10 and mean 2 it gives sqrt(5 - 4) = 1.
double TrendSummary::standardDeviation() const
{
    if (count == 0)
        return 0.0;
    const double m = mean();
    // Rounding may leave a constant series a hair below zero.
    return std::sqrt(qMax(0.0, sumSquares / count - m * m));
}

// Values and summaries each lie column after column, so one column's rows are contiguous.
TrendRing::Block::Block(int columns)
    : values(std::size_t(columns) * kBlockRows),
      summaries(std::size_t(columns) * kSummariesPerColumn)
{
    reset();
}

// NaN means no reading. append() skips NaN inputs and relies on the slot holding NaN already, so a
// recycled block must pass through here or old readings would show through. The times stay, as
// nextRow() overwrites each one before its row becomes visible.
void TrendRing::Block::reset()
{
    std::fill(values.begin(), values.end(), std::numeric_limits<float>::quiet_NaN());
    std::fill(summaries.begin(), summaries.end(), TrendSummary{});
    gaps.reset();
}

// The extra block keeps at least capacity rows available just after a recycle. With blocks of 4096
// rows, a capacity of 10000 gives 3 + 1 = 4 blocks.
TrendRing::TrendRing(int columns, qint64 capacity)
    : m_columns(qMax(1, columns)),
      // The capacity in whole blocks and the one being filled.
      m_capacityBlocks(std::size_t(qMax<qint64>(1, (capacity + kBlockRows - 1) / kBlockRows) + 1))
{
}

TrendRing::~TrendRing() = default;

// Prepares the block and time for row m_end but leaves m_end alone: the caller fills the row first
// and then advances it.
TrendRing::Block &TrendRing::nextRow(qint64 timeMs)
{
    if (index(m_end) == 0) {
        // A full ring reuses its oldest block for the newest rows.
        std::unique_ptr<Block> b;
        if (m_blocks.size() >= m_capacityBlocks) {
            b = std::move(m_blocks.front());
            m_blocks.pop_front();
            // The recycled rows' numbers are not used again; a caller still holding one must
            // compare it with begin().
            m_begin += kBlockRows;
            b->reset();
        } else {
            b = std::make_unique<Block>(m_columns);
        }
        m_blocks.push_back(std::move(b));
    }
    // A clock set back must not break the order the binary searches need: after a row at 5000, one
    // given 4000 is stored as 5000.
    m_lastTime = qMax(m_lastTime, timeMs);
    Block &b = *m_blocks.back();
    b.times[std::size_t(index(m_end))] = m_lastTime;
    return b;
}

// values must hold at least m_columns floats. A row of nothing but NaN still takes a row number
// and is not a gap.
void TrendRing::append(qint64 timeMs, const float *values)
{
    Block &b = nextRow(timeMs);
    const int i = index(m_end);
    for (int c = 0; c < m_columns; ++c) {
        const float v = values[c];
        if (std::isnan(v))
            continue;
        b.values[std::size_t(c) * kBlockRows + std::size_t(i)] = v;
        TrendSummary *s = &b.summaries[std::size_t(c) * kSummariesPerColumn];
        // Row index 300 counts in level 1 chunk 18 (300 >> 4), level 2 chunk 1 (300 >> 8) and
        // level 3 chunk 0.
        for (int level = 1; level <= kLevels; ++level)
            s[kLevelOffset[level] + (i >> (kLevelBits * level))].add(v);
    }
    ++m_end;
}

void TrendRing::appendGap(qint64 timeMs)
{
    Block &b = nextRow(timeMs);
    const int i = index(m_end);
    b.gaps.set(std::size_t(i));
    // The gap is counted in every column's summaries, so a summary of any one column reports it;
    // firstGap() and lastGap() rely on this by looking at column 0 alone.
    for (int c = 0; c < m_columns; ++c) {
        TrendSummary *s = &b.summaries[std::size_t(c) * kSummariesPerColumn];
        for (int level = 1; level <= kLevels; ++level)
            ++s[kLevelOffset[level] + (i >> (kLevelBits * level))].gaps;
    }
    ++m_end;
}

// The first row at or after timeMs, or m_end when all rows are earlier.
qint64 TrendRing::lowerBound(qint64 timeMs) const
{
    qint64 lo = m_begin, hi = m_end;
    while (lo < hi) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (time(mid) < timeMs)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Costs little when the answer lies close to from, and never looks before it: a bound that lies
// earlier gives from itself.
qint64 TrendRing::lowerBoundFrom(qint64 from, qint64 timeMs) const
{
    // Galloping: steps of 1, 2, 4 ... until past the bound, then a binary search in the last.
    qint64 lo = qMax(from, m_begin);
    if (lo >= m_end || time(lo) >= timeMs)
        return lo;
    qint64 step = 1;
    qint64 hi = lo + 1;
    // From row 100 with the answer at 106, hi goes 101, 103, 107; the binary search is then left
    // with rows 104 to 106.
    while (hi < m_end && time(hi) < timeMs) {
        lo = hi;
        step *= 2;
        hi = qMin(m_end, lo + step);
    }
    // time(lo) < timeMs, and hi is m_end or time(hi) >= timeMs.
    ++lo;
    while (lo < hi) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (time(mid) < timeMs)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

TrendSummary TrendRing::chunk(int level, qint64 row, int column) const
{
    const Block &b = block(row);
    const int i = index(row);
    // A single row has no stored summary, so one is built here; the searches can then test rows
    // and chunks with the same predicate.
    if (level == 0) {
        TrendSummary s;
        if (b.gaps[std::size_t(i)])
            s.gaps = 1;
        const float v = b.values[std::size_t(column) * kBlockRows + std::size_t(i)];
        if (!std::isnan(v))
            s.add(v);
        return s;
    }
    return b.summaries[std::size_t(column) * kSummariesPerColumn +
                       std::size_t(kLevelOffset[level] + (i >> (kLevelBits * level)))];
}

namespace {

// Walks [from, to) in the fewest aligned chunks of 1, 16, 256 or 4096 rows, forward or
// backward; visit(level, firstRow) returns false to stop.
template <typename Visit>
void forwardChunks(qint64 from, qint64 to, int levels, int levelBits, Visit visit)
{
    qint64 row = from;
    while (row < to) {
        int level = levels;
        // Tries the largest size first; level 0 always ends the loop. The range [14, 40) is
        // visited as rows 14 and 15, the chunk 16 to 31, then rows 32 to 39 singly.
        for (;; --level) {
            const qint64 size = qint64(1) << (levelBits * level);
            if (level == 0 || ((row & (size - 1)) == 0 && row + size <= to))
                break;
        }
        if (!visit(level, row))
            return;
        row += qint64(1) << (levelBits * level);
    }
}

template <typename Visit>
void backwardChunks(qint64 from, qint64 to, int levels, int levelBits, Visit visit)
{
    qint64 row = to;
    while (row > from) {
        int level = levels;
        for (;; --level) {
            // Here row is the exclusive end of what is left, so the end is tested for alignment;
            // the start, one size lower, is then aligned too.
            const qint64 size = qint64(1) << (levelBits * level);
            if (level == 0 || ((row & (size - 1)) == 0 && row - size >= from))
                break;
        }
        row -= qint64(1) << (levelBits * level);
        if (!visit(level, row))
            return;
    }
}

} // namespace

// The range is clamped to the rows held; an empty one gives a default summary.
TrendSummary TrendRing::summary(qint64 from, qint64 to, int column) const
{
    // The walk of forwardChunks, block by block: this one runs for every pixel column.
    TrendSummary s;
    qint64 row = qMax(from, m_begin);
    to = qMin(to, m_end);
    while (row < to) {
        const Block &b = block(row);
        const TrendSummary *levels = &b.summaries[std::size_t(column) * kSummariesPerColumn];
        const float *values = &b.values[std::size_t(column) * kBlockRows];
        // Row 5000 lies in the block from 4096, so its walk stops at 8192 or at to, whichever is
        // first.
        const qint64 blockEnd = qMin(to, (row & ~qint64(kBlockRows - 1)) + kBlockRows);
        if (index(row) == 0 && row + kBlockRows <= to) {
            s.merge(levels[kLevelOffset[3]]);
            row += kBlockRows;
            continue;
        }
        while (row < blockEnd) {
            const int i = index(row);
            // The literal sizes and shifts here and below assume four bits a level and must change
            // together with kLevelBits.
            if ((i & 255) == 0 && row + 256 <= blockEnd) {
                s.merge(levels[kLevelOffset[2] + (i >> 8)]);
                row += 256;
            } else if ((i & 15) == 0 && row + 16 <= blockEnd) {
                s.merge(levels[kLevelOffset[1] + (i >> 4)]);
                row += 16;
            } else {
                if (b.gaps[std::size_t(i)])
                    ++s.gaps;
                if (!std::isnan(values[i]))
                    s.add(values[i]);
                ++row;
            }
        }
    }
    return s;
}

// Returns -1 when nothing matches. match must hold for a chunk exactly when it holds for one of
// its rows: the descent has no bound of its own and counts on a matching child being there.
template <typename Match>
qint64 TrendRing::first(qint64 from, qint64 to, int column, Match match) const
{
    qint64 found = -1;
    forwardChunks(qMax(from, m_begin), qMin(to, m_end), kLevels, kLevelBits,
                  [&](int level, qint64 row) {
                      if (!match(chunk(level, row, column)))
                          return true;
                      // Down through the first matching child of each level.
                      for (; level > 0; --level) {
                          const qint64 size = rowsAt(level - 1);
                          while (!match(chunk(level - 1, row, column)))
                              row += size;
                      }
                      found = row;
                      return false;
                  });
    return found;
}

template <typename Match>
qint64 TrendRing::last(qint64 from, qint64 to, int column, Match match) const
{
    qint64 found = -1;
    backwardChunks(qMax(from, m_begin), qMin(to, m_end), kLevels, kLevelBits,
                   [&](int level, qint64 row) {
                       if (!match(chunk(level, row, column)))
                           return true;
                       for (; level > 0; --level) {
                           const qint64 size = rowsAt(level - 1);
                           // Starts at the last child: in the level 2 chunk at row 256, the level
                           // 1 search begins at 256 + 256 - 16 = 496 and steps back.
                           row += rowsAt(level) - size;
                           while (!match(chunk(level - 1, row, column)))
                               row -= size;
                       }
                       found = row;
                       return false;
                   });
    return found;
}

namespace {
bool hasReading(const TrendSummary &s)
{
    return s.count > 0;
}
bool hasGap(const TrendSummary &s)
{
    return s.gaps > 0;
}
} // namespace

qint64 TrendRing::firstReading(qint64 from, qint64 to, int column) const
{
    return first(from, to, column, hasReading);
}

qint64 TrendRing::lastReading(qint64 from, qint64 to, int column) const
{
    return last(from, to, column, hasReading);
}

qint64 TrendRing::firstGap(qint64 from, qint64 to) const
{
    return first(from, to, 0, hasGap);
}

qint64 TrendRing::lastGap(qint64 from, qint64 to) const
{
    return last(from, to, 0, hasGap);
}

// Counts the blocks held now, not the full capacity, and leaves out the deque's and allocator's
// own overhead.
std::size_t TrendRing::bytes() const
{
    const std::size_t perBlock =
        sizeof(Block) + std::size_t(m_columns) * (kBlockRows * sizeof(float) +
                                                  kSummariesPerColumn * sizeof(TrendSummary));
    return sizeof(*this) + m_blocks.size() * (perBlock + sizeof(std::unique_ptr<Block>));
}
