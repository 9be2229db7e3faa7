/*
 * Turns one request frame into the bytes of its answer. reply() checks length and CRC first, then
 * the address, and only then hands the frame to a register handler or builds an exception, so the
 * handlers can take the CRC as verified. Writes change the coefficient and the address list, so an
 * answer depends on the requests before it. Noisy reads also advance the random generator: a seed
 * repeats its values only for the same sequence of reads.
 */
#include "sim/sensormodel.h"

#include "modbus/crc16.h"

namespace {

quint16 word(const QByteArray &frame, int at)
{
    return quint16((quint8(frame[at]) << 8) | quint8(frame[at + 1]));
}

void appendWord(QByteArray &out, quint16 w)
{
    out.append(char(w >> 8));
    out.append(char(w & 0xFF));
}

} // namespace

SensorModel::SensorModel(quint32 seed) : m_rng(seed) {}

QByteArray SensorModel::withCrc(QByteArray frame)
{
    const quint16 crc =
        crc16Modbus(reinterpret_cast<const quint8 *>(frame.constData()), std::size_t(frame.size()));
    // CRC low-order byte first.
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

bool SensorModel::crcOk(const QByteArray &frame)
{
    // Address, function and two CRC bytes are the least a frame can have; the check also keeps the
    // indexes below from going negative.
    if (frame.size() < 4)
        return false;
    const quint16 crc = crc16Modbus(reinterpret_cast<const quint8 *>(frame.constData()),
                                    std::size_t(frame.size() - 2));
    return quint8(frame[frame.size() - 2]) == (crc & 0xFF) &&
           quint8(frame[frame.size() - 1]) == (crc >> 8);
}

// For a write-multiple request the byte count sits at index 6, so until seven bytes are in, the
// answer is 7 and the caller has to ask again with more. Then it is seven header bytes, the data
// and two CRC bytes: a byte count of 4 gives 13.
int SensorModel::expectedLength(const QByteArray &prefix)
{
    if (prefix.size() < 2)
        return 8;
    const quint8 function = quint8(prefix[1]);
    // Write multiple coils / registers: address, function, start, count, byte count, data, CRC.
    if (function == 15 || function == 16)
        return prefix.size() < 7 ? 7 : 9 + quint8(prefix[6]);
    return 8;
}

// Drops a raw override, so setRaw has to come after setPoint to take effect.
void SensorModel::setPoint(Point point)
{
    m_point = point;
    m_rawOverride.reset();
    if (point == Point::Alkaline)
        m_phCenti = 918;
    else if (point == Point::Acid)
        m_phCenti = 401;
}

// The whole list is checked before it is taken, so a refused one leaves the old addresses in
// place. The list is never empty, which the calls of first() in reply() and collision() rely on.
bool SensorModel::setAddresses(const QList<quint8> &addresses)
{
    if (addresses.isEmpty())
        return false;
    for (quint8 a : addresses)
        if (a < 1 || a > 247)
            return false;
    m_addresses = addresses;
    return true;
}

int SensorModel::noisy(int value)
{
    if (m_noise == 0)
        return value;
    std::uniform_int_distribution<int> d(-m_noise, m_noise);
    return value + d(m_rng);
}

quint16 SensorModel::readRegister(int reg)
{
    switch (reg) {
    case 0:
        return quint16(qBound(0, noisy(m_phCenti), 65535));
    case 1: {
        // In the sample, pH 7.00 gives 700 + 600 = 1300, read as 1298 to 1302 with noise 2. An
        // override comes back without noise, though still clamped to 16 bits.
        int raw = m_phCenti + kSampleRawOffset;
        if (m_rawOverride)
            raw = *m_rawOverride;
        else if (m_point == Point::Alkaline)
            raw = kAlkalineRaw;
        else if (m_point == Point::Acid)
            raw = kAcidRaw;
        return quint16(qBound(0, m_rawOverride ? raw : noisy(raw), 65535));
    }
    case 2:
        // Clamped as a signed value before the cast: -5.00 degrees is -500 and goes out as 65036
        // (0xFE0C).
        return quint16(qint16(qBound(-32768, noisy(m_tempCenti), 32767)));
    case 4:
        return m_coefficient;
    case 5:
        return 1;
    case 6:
        return 10132;
    default:
        return 0;
    }
}

QByteArray SensorModel::exception(quint8 address, quint8 function, quint8 code) const
{
    QByteArray out;
    out.append(char(address));
    out.append(char(function | 0x80));
    out.append(char(code));
    return withCrc(out);
}

QByteArray SensorModel::addressReply(quint8 from, quint8 address)
{
    QByteArray out;
    out.append(char(from));
    out.append(char(kAddressReadFunction));
    out.append(char(0x01));
    out.append(char(address));
    return withCrc(out);
}

QByteArray SensorModel::collision() const
{
    // An address listed twice counts as one sender, so a list of 5 and 5 still gives a sound
    // reply.
    QList<quint8> senders;
    for (quint8 a : m_addresses)
        if (!senders.contains(a))
            senders.append(a);
    // Where drivers fight over the line a failsafe RS-485 receiver reads mark, so a bit is 1
    // when any reply has it 1: the replies OR-ed byte by byte.
    QByteArray out = addressReply(senders.first(), senders.first());
    for (qsizetype i = 1; i < senders.size(); ++i) {
        const QByteArray other = addressReply(senders[i], senders[i]);
        for (qsizetype k = 0; k < out.size(); ++k)
            out[k] = char(quint8(out[k]) | quint8(other[k]));
    }
    // Replies that nest bit for bit (those of 1 and 17) would OR into the sound reply of one
    // of them. Real drivers never start within the same bit, so such a line is torn as well:
    // its last byte is taken inverted, and the frame never passes for a single sensor's.
    if (senders.size() > 1 && crcOk(out))
        out[out.size() - 1] = char(~quint8(out[out.size() - 1]));
    return out;
}

QByteArray SensorModel::readRegisters(const QByteArray &request)
{
    const quint8 address = quint8(request[0]);
    const quint8 function = quint8(request[1]);
    if (request.size() != 8)
        return exception(address, function, 0x03);
    const int start = word(request, 2);
    const int count = word(request, 4);
    if (count < 1 || count > 125)
        return exception(address, function, 0x03);
    // The last register is 255: start 255 with count 1 passes, start 250 with count 7 does not.
    // The count was limited to 125 before, so the byte count below is at most 250 and fits its
    // byte.
    if (start + count > kRegisterCount)
        return exception(address, function, 0x02);
    QByteArray out;
    out.append(char(address));
    out.append(char(function));
    out.append(char(2 * count));
    for (int r = start; r < start + count; ++r)
        appendWord(out, readRegister(r));
    return withCrc(out);
}

QByteArray SensorModel::writeRegister(const QByteArray &request)
{
    const quint8 address = quint8(request[0]);
    if (request.size() != 8)
        return exception(address, 6, 0x03);
    const quint16 reg = word(request, 2);
    const quint16 value = word(request, 4);
    if (reg == kCoefficientRegister) {
        if (!m_coefficientLocked)
            m_coefficient = value;
        // The request goes back as it came, and its CRC is still right.
        return request;
    }
    if (reg == kAddressRegister) {
        if (value < 1 || value > 35)
            return exception(address, 6, 0x03);
        // Replaced in place, so a sensor that was first in the list stays the one that answers the
        // address read.
        const qsizetype i = m_addresses.indexOf(address);
        if (i >= 0)
            m_addresses[i] = quint8(value);
        // Either answer still carries the old address.
        if (m_shortAddressAnswer)
            return addressReply(address, quint8(value));
        return request;
    }
    return exception(address, 6, 0x02);
}

QByteArray SensorModel::reply(const QByteArray &request)
{
    if (request.size() < 4 || !crcOk(request))
        return {};
    const quint8 address = quint8(request[0]);
    const quint8 function = quint8(request[1]);
    const bool mine = m_addresses.contains(address);
    if (function == kAddressReadFunction && mine)
        return addressReply(address, address);
    // Has to come before the test for its own address: 0xFA is above 247 and so is never in the
    // list.
    if (function == kAddressReadFunction && address == kAddressReadTarget)
        return m_collide ? collision() : addressReply(m_addresses.first(), m_addresses.first());
    if (!mine)
        return {};
    switch (function) {
    case 3:
    case 4:
        return readRegisters(request);
    case 6:
        return writeRegister(request);
    default:
        return exception(address, function, 0x01);
    }
}
