/*
 * Plays a bus master one transaction at a time, with requests and gaps drawn from a seeded
 * generator. next() hands out a request once the gap is over and the line is free, and starts a
 * wait. heard() ends that wait when the replies are whole, wakeAtNs() when the silence has lasted
 * long enough; both do so through finish(), which counts the transaction and sets the earliest
 * time for the next. The caller passes in every time, so no clock is read here.
 */
#include "player.h"

#include "modbus/crc16.h"

#include <algorithm>

namespace {

constexpr qint64 kNsPerMs = 1'000'000;

QByteArray sealed(QByteArray frame)
{
    const quint16 crc =
        crc16Modbus(reinterpret_cast<const quint8 *>(frame.constData()), std::size_t(frame.size()));
    frame.append(char(crc & 0xFF)); // CRC low byte first
    frame.append(char(crc >> 8));
    return frame;
}

QByteArray frameOf(quint8 address, quint8 function, quint16 first, quint16 second)
{
    QByteArray f;
    f.append(char(address));
    f.append(char(function));
    f.append(char(first >> 8));
    f.append(char(first & 0xFF));
    f.append(char(second >> 8));
    f.append(char(second & 0xFF));
    return sealed(f);
}

// The length of a whole reply whose first bytes are these; 0 while they do not tell yet.
int replyLength(const QByteArray &r)
{
    if (r.size() < 2)
        return 0;
    const quint8 function = quint8(r[1]);
    // An exception reply is address, function with its high bit set, code and CRC: 1 + 1 + 1 + 2 =
    // 5 bytes.
    if (function & 0x80)
        return 5;
    switch (function) {
    case 3:
    case 4:
        // Byte 2 counts the data bytes: 7 registers make 14, so the whole reply is 5 + 14 = 19.
        return r.size() < 3 ? 0 : 5 + quint8(r[2]);
    case 0x25:
        return 6;
    default:
        return 8;
    }
}

} // namespace

Player::Player(const Options &options) : m_options(options), m_random(options.seed) {}

QByteArray Player::makeRequest()
{
    auto pick = [this](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(m_random);
    };
    const quint8 address = m_options.addresses.value(pick(0, int(m_options.addresses.size()) - 1));
    const int kind = pick(0, 99);
    if (kind < 50) { // a read of the measurement block
        const int count = pick(1, 7);
        // The start is bounded by the count, so a read stays within registers 0 to 6: a count of 5
        // starts at 0, 1 or 2.
        return frameOf(address, quint8(pick(0, 1) ? 3 : 4), quint16(pick(0, 7 - count)),
                       quint16(count));
    }
    if (kind < 60)
        return frameOf(address, 6, 0x0A04, quint16(pick(90, 110))); // the coefficient
    if (kind < 67)
        return frameOf(address, 6, 0x0001, 5); // a register it does not write: 02
    if (kind < 74)
        return frameOf(address, 3, 250, 10); // past the register map: 02
    if (kind < 81) {                         // write multiple registers, byte count and data
        QByteArray f;
        f.append(char(address));
        f.append(char(16));
        f.append(QByteArray::fromHex("0000000204"));
        f.append(QByteArray::fromHex("00640065"));
        return sealed(f);
    }
    if (kind < 86)
        return frameOf(address, 1, 0, 8); // read coils
    if (kind < 91)
        return frameOf(address, 0x41, 0, 1);       // a function no table names
    return frameOf(address, 0x25, 0x0200, 0x0001); // the address read
}

QByteArray Player::next(qint64 nowNs, qint64 lineFreeNs)
{
    if (m_waiting || m_left <= 0 || nowNs < std::max(m_sendAtNs, lineFreeNs))
        return {};
    --m_left;
    m_waiting = true;
    m_replies.clear();
    m_lastNs = nowNs;
    return makeRequest();
}

bool Player::answered() const
{
    bool any = false;
    for (const QByteArray &r : m_replies) {
        // Silent sensors are passed over, but one unfinished reply keeps the wait open even when
        // another sensor's is whole.
        if (r.isEmpty())
            continue;
        const int want = replyLength(r);
        if (want == 0 || r.size() < want)
            return false;
        any = true;
    }
    return any;
}

void Player::heard(int sensor, const QByteArray &bytes, qint64 nowNs)
{
    if (!m_waiting)
        return;
    while (m_replies.size() <= sensor)
        m_replies.append(QByteArray());
    m_replies[sensor].append(bytes);
    m_lastNs = nowNs;
    if (answered())
        finish(nowNs);
}

void Player::finish(qint64 atNs)
{
    m_waiting = false;
    ++m_played;
    m_sendAtNs = atNs + qint64(std::uniform_int_distribution<int>(m_options.gapMinMs,
                                                                  m_options.gapMaxMs)(m_random)) *
                            kNsPerMs;
}

qint64 Player::wakeAtNs(qint64 nowNs, qint64 lineFreeNs)
{
    if (m_waiting) {
        // Silence counts from the later of the last byte and the line falling free: 100 ms and 120
        // ms with quietMs 50 give 170 ms.
        const qint64 quietEnd = std::max(m_lastNs, lineFreeNs) + m_options.quietMs * kNsPerMs;
        if (nowNs < quietEnd)
            return quietEnd;
        // The gap is dated from the start of the silence, so the quiet time already waited counts
        // towards it.
        finish(std::max(m_lastNs, lineFreeNs));
    }
    if (m_left <= 0)
        return -1;
    return std::max(m_sendAtNs, lineFreeNs);
}
