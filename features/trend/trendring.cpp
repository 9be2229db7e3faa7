/*
 * Keeps rows in blocks of 4096 and updates summaries of them while appending, so that queries over
 * long ranges touch few single rows. append and appendGap get their block from nextRow, which
 * opens or recycles one, then fill the row and its summary chunks and only then advance m_end. Row
 * numbers are absolute and m_begin moves by whole blocks, so a row's place in its block is just
 * its low 12 bits. The range queries clamp to the rows held and use whole chunks where they can.
 */
#include "features/trend/trendring.h"

#include <algorithm>
#include <bit>
#include <cmath>

double TrendSummary::standardDeviation() const
{
    if (count == 0)
        return 0.0;
    // The mean of the squares less the square of the mean: for 1 and 3 that is 10 / 2 - 2 * 2 = 1,
    // whose root is 1.
    const double m = mean();
    // Rounding may leave a constant series a hair below zero.
    return std::sqrt(qMax(0.0, sumSquares / count - m * m));
}

TrendRing::Block::Block(int columns)
    : values(std::size_t(columns) * kBlockRows), chunks(std::size_t(columns) * kChunksPerColumn),
      sums(std::size_t(columns) * kSumsPerColumn)
{
    reset();
}

// times is left as it is: nextRow writes a row's time before m_end passes it, so an old one is
// never read.
void TrendRing::Block::reset()
{
    std::fill(values.begin(), values.end(), std::numeric_limits<float>::quiet_NaN());
    std::fill(chunks.begin(), chunks.end(), Chunk{});
    std::fill(sums.begin(), sums.end(), Sums{});
    gaps.fill(0);
}

// The default capacity of 1728000 rows rounds up to 422 blocks, and one more makes 423. With the
// extra block, dropping the oldest still leaves capacity rows behind the block being filled.
TrendRing::TrendRing(int columns, qint64 capacity)
    : m_columns(qMax(1, columns)),
      // The capacity in whole blocks and the one being filled.
      m_capacityBlocks(std::size_t(qMax<qint64>(1, (capacity + kBlockRows - 1) / kBlockRows) + 1)),
      m_readings(std::size_t(m_columns))
{
}

TrendRing::~TrendRing() = default;

// Gives the block for row m_end with its time set, but leaves m_end alone; the caller fills the
// row and advances it.
TrendRing::Block &TrendRing::nextRow(qint64 timeMs)
{
    if (index(m_end) == 0) {
        // A full ring reuses its oldest block for the newest rows.
        std::unique_ptr<Block> b;
        if (m_blocks.size() >= m_capacityBlocks) {
            b = std::move(m_blocks.front());
            m_blocks.pop_front();
            // A whole block goes, so m_begin stays a multiple of kBlockRows, which block() and the
            // aligned walks rely on.
            m_begin += kBlockRows;
            // The level 3 chunk counts the block's readings, so it has to be read before reset()
            // clears it.
            for (int c = 0; c < m_columns; ++c)
                m_readings[std::size_t(c)] -=
                    b->chunks[std::size_t(c) * kChunksPerColumn + kLevelOffset[3]].count;
            b->reset();
        } else {
            b = std::make_unique<Block>(m_columns);
        }
        m_blocks.push_back(std::move(b));
    }
    // The searches by time need times that never go down: 5000 followed by 4000 is stored as 5000
    // twice.
    m_lastTime = qMax(m_lastTime, timeMs);
    Block &b = *m_blocks.back();
    b.times[std::size_t(index(m_end))] = m_lastTime;
    return b;
}

void TrendRing::append(qint64 timeMs, const float *values)
{
    Block &b = nextRow(timeMs);
    const int i = index(m_end);
    for (int c = 0; c < m_columns; ++c) {
        const float v = values[c];
        if (std::isnan(v))
            continue;
        b.values[std::size_t(c) * kBlockRows + std::size_t(i)] = v;
        ++m_readings[std::size_t(c)];
        Chunk *chunks = &b.chunks[std::size_t(c) * kChunksPerColumn];
        for (int level = 1; level <= kLevels; ++level) {
            // Row 300 of a block falls in chunk 300 >> 4 = 18 of level 1, chunk 256 + 1 of level 2
            // and chunk 272 of level 3.
            Chunk &k = chunks[kLevelOffset[level] + (i >> (kLevelBits * level))];
            k.min = qMin(k.min, v);
            k.max = qMax(k.max, v);
            ++k.count;
        }
        Sums *sums = &b.sums[std::size_t(c) * kSumsPerColumn];
        for (Sums *k : {&sums[i >> 8], &sums[16]}) {
            k->sum += v;
            k->sumSquares += double(v) * double(v);
        }
    }
    ++m_end;
}

void TrendRing::appendGap(qint64 timeMs)
{
    Block &b = nextRow(timeMs);
    const int i = index(m_end);
    b.gaps[std::size_t(i >> 6)] |= quint64(1) << (i & 63);
    // A gap belongs to the row, yet it is counted in every column, so a query of one column sees
    // it and firstGap can ask column 0 alone.
    for (int c = 0; c < m_columns; ++c) {
        Chunk *chunks = &b.chunks[std::size_t(c) * kChunksPerColumn];
        for (int level = 1; level <= kLevels; ++level)
            ++chunks[kLevelOffset[level] + (i >> (kLevelBits * level))].gaps;
    }
    ++m_end;
}

qint64 TrendRing::lowerBound(qint64 timeMs) const
{
    qint64 lo = m_begin, hi = m_end;
    // Rows before lo are earlier than timeMs and rows from hi on are not, so lo is the answer once
    // they meet, m_end if no row is late enough.
    while (lo < hi) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (time(mid) < timeMs)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

qint64 TrendRing::lowerBoundFrom(qint64 from, qint64 timeMs) const
{
    // Galloping: steps of 1, 2, 4 ... until past the bound, then a binary search in the last.
    qint64 lo = qMax(from, m_begin);
    // The answer is never before from, even if an earlier row is late enough too.
    if (lo >= m_end || time(lo) >= timeMs)
        return lo;
    qint64 step = 1;
    qint64 hi = lo + 1;
    // From row 10 with the bound at row 17, hi goes 11, 13, 17, and the binary search then has
    // rows 14 to 16 left.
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

TrendRing::Chunk TrendRing::chunk(int level, qint64 row, int column) const
{
    const Block &b = block(row);
    const int i = index(row);
    // Level 0 is not stored; a chunk is made from the row so that the searches can treat all
    // levels alike.
    if (level == 0) {
        Chunk k;
        k.gaps = b.isGap(i) ? 1 : 0;
        const float v = b.values[std::size_t(column) * kBlockRows + std::size_t(i)];
        if (!std::isnan(v)) {
            k.min = k.max = v;
            k.count = 1;
        }
        return k;
    }
    return b.chunks[std::size_t(column) * kChunksPerColumn +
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
        // Drops to the largest size that starts aligned at row and ends by to; level 0 always
        // fits. Rows [10, 300) go as 6 single rows, 17 chunks of 16 and 12 single rows.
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
            const qint64 size = qint64(1) << (levelBits * level);
            if (level == 0 || ((row & (size - 1)) == 0 && row - size >= from))
                break;
        }
        // Lowered before the visit, as row is one past what is left and visit expects a chunk's
        // first row.
        row -= qint64(1) << (levelBits * level);
        if (!visit(level, row))
            return;
    }
}

} // namespace

TrendExtremes TrendRing::extremes(qint64 from, qint64 to, int column) const
{
    // The walk of forwardChunks, block by block: this one runs for every pixel column.
    TrendExtremes e;
    const auto merge = [&e](const Chunk &k) {
        e.min = qMin(e.min, k.min);
        e.max = qMax(e.max, k.max);
        e.count += k.count;
        e.gaps += k.gaps;
    };
    qint64 row = qMax(from, m_begin);
    to = qMin(to, m_end);
    while (row < to) {
        const Block &b = block(row);
        const Chunk *chunks = &b.chunks[std::size_t(column) * kChunksPerColumn];
        const float *values = &b.values[std::size_t(column) * kBlockRows];
        // The chunk pointers hold for one block only, so the inner loop stops at its end: row 5000
        // gives at most 8192.
        const qint64 blockEnd = qMin(to, (row & ~qint64(kBlockRows - 1)) + kBlockRows);
        while (row < blockEnd) {
            const int i = index(row);
            // Largest first, since a row at the start of a block is aligned for the smaller sizes
            // as well.
            if (i == 0 && row + kBlockRows <= blockEnd) {
                merge(chunks[kLevelOffset[3]]);
                row += kBlockRows;
            } else if ((i & 255) == 0 && row + 256 <= blockEnd) {
                merge(chunks[kLevelOffset[2] + (i >> 8)]);
                row += 256;
            } else if ((i & 15) == 0 && row + 16 <= blockEnd) {
                merge(chunks[kLevelOffset[1] + (i >> 4)]);
                row += 16;
            } else {
                e.gaps += b.isGap(i);
                const float v = values[i];
                if (!std::isnan(v)) {
                    e.min = qMin(e.min, v);
                    e.max = qMax(e.max, v);
                    ++e.count;
                }
                ++row;
            }
        }
    }
    return e;
}

TrendSummary TrendRing::summary(qint64 from, qint64 to, int column) const
{
    // Whole blocks and stretches of 256 rows from their sums, the rest row by row.
    TrendSummary s;
    qint64 row = qMax(from, m_begin);
    to = qMin(to, m_end);
    while (row < to) {
        const Block &b = block(row);
        const Chunk *chunks = &b.chunks[std::size_t(column) * kChunksPerColumn];
        const Sums *sums = &b.sums[std::size_t(column) * kSumsPerColumn];
        const float *values = &b.values[std::size_t(column) * kBlockRows];
        const qint64 blockEnd = qMin(to, (row & ~qint64(kBlockRows - 1)) + kBlockRows);
        while (row < blockEnd) {
            const int i = index(row);
            const Chunk *k = nullptr;
            const Sums *sum = nullptr;
            // Sums are not kept for chunks of 16, so up to 255 rows at either end are added
            // singly.
            if (i == 0 && row + kBlockRows <= blockEnd) {
                k = &chunks[kLevelOffset[3]];
                sum = &sums[16];
            } else if ((i & 255) == 0 && row + 256 <= blockEnd) {
                k = &chunks[kLevelOffset[2] + (i >> 8)];
                sum = &sums[i >> 8];
            }
            if (k) {
                TrendSummary part;
                part.min = k->min;
                part.max = k->max;
                part.count = k->count;
                part.gaps = k->gaps;
                part.sum = sum->sum;
                part.sumSquares = sum->sumSquares;
                s.merge(part);
                row += k == &chunks[kLevelOffset[3]] ? kBlockRows : 256;
                continue;
            }
            s.gaps += b.isGap(i);
            if (!std::isnan(values[i]))
                s.add(values[i]);
            ++row;
        }
    }
    return s;
}

// match has to hold for a chunk exactly when it holds for one of its rows. The descent depends on
// that: a chunk that matched has a matching child, so the inner loop needs no bound.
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
                           // Starts at the last child: a 256-row chunk at row 256 is searched from
                           // its 16-row child at 496 downwards.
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
// A template because Chunk is private to TrendRing and cannot be named out here.
template <typename Chunk> bool hasReading(const Chunk &k)
{
    return k.count > 0;
}
} // namespace

qint64 TrendRing::firstReading(qint64 from, qint64 to, int column) const
{
    return first(from, to, column, hasReading<Chunk>);
}

qint64 TrendRing::lastReading(qint64 from, qint64 to, int column) const
{
    return last(from, to, column, hasReading<Chunk>);
}

qint64 TrendRing::firstGap(qint64 from, qint64 to) const
{
    // The gap bits a word at a time; a block without gaps is passed whole.
    qint64 row = qMax(from, m_begin);
    to = qMin(to, m_end);
    while (row < to) {
        const Block &b = block(row);
        const qint64 blockStart = row & ~qint64(kBlockRows - 1);
        const qint64 blockEnd = qMin(to, blockStart + kBlockRows);
        if (b.chunks[kLevelOffset[3]].gaps > 0) {
            for (int i = index(row); blockStart + i < blockEnd;) {
                // The shift drops the bits of rows before i, so the trailing zeros are the
                // distance to the next gap: from row 70, a gap at 73 leaves 3.
                const quint64 word = b.gaps[std::size_t(i >> 6)] >> (i & 63);
                if (word) {
                    const qint64 found = blockStart + i + std::countr_zero(word);
                    // A gap at or past blockEnd in this block is also past to, so no later row
                    // could count either.
                    return found < blockEnd ? found : -1;
                }
                i = (i | 63) + 1;
            }
        }
        row = blockEnd;
    }
    return -1;
}

qint64 TrendRing::lastGap(qint64 from, qint64 to) const
{
    const qint64 first = qMax(from, m_begin);
    qint64 row = qMin(to, m_end); // one past the rows still to look at
    while (row > first) {
        const Block &b = block(row - 1);
        const qint64 blockStart = (row - 1) & ~qint64(kBlockRows - 1);
        const qint64 start = qMax(first, blockStart);
        if (b.chunks[kLevelOffset[3]].gaps > 0) {
            for (int i = index(row - 1); blockStart + i >= start;) {
                // The bits of rows up to i in its word.
                const quint64 word = b.gaps[std::size_t(i >> 6)] << (63 - (i & 63));
                if (word) {
                    // Row i's bit is now the top one, so the leading zeros are the rows to step
                    // back: from row 70, a gap at 67 gives 3.
                    const qint64 found = blockStart + i - std::countl_zero(word);
                    return found >= start ? found : -1;
                }
                // To the last row of the word before; in word 0 this gives -1, which ends the loop
                // because start is not below blockStart.
                i = (i & ~63) - 1;
            }
        }
        row = start;
    }
    return -1;
}

std::size_t TrendRing::bytes() const
{
    // The vectors keep their elements outside the Block, so those are added to its size; allocator
    // and deque overhead is left out.
    const std::size_t perBlock =
        sizeof(Block) +
        std::size_t(m_columns) * (kBlockRows * sizeof(float) + kChunksPerColumn * sizeof(Chunk) +
                                  kSumsPerColumn * sizeof(Sums));
    return sizeof(*this) + m_blocks.size() * (perBlock + sizeof(std::unique_ptr<Block>));
}
