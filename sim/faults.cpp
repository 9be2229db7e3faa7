/*
 * Decides for one reply at a time which fault it suffers, if any, and builds the bytes and delays
 * to send in its place. apply first serves a silence in progress, then walks the kinds in enum
 * order and stops at the first that suits the carrier and fires. Counts, the remaining silence and
 * the random generator carry over from call to call, so an outcome depends on the calls before it.
 */
#include "sim/faults.h"

#include "sim/sensormodel.h"

namespace {
// The order must match Kind: a name's position is cast to the kind and back.
const char *const kNames[Faults::kKinds] = {
    "drop",      "truncate",  "garble",        "extra",       "delay",      "silent",
    "close",     "half-open", "mbap-protocol", "mbap-length", "gateway-0a", "gateway-0b",
    "lead-byte", "crc-late",  "busy",          "acknowledge"};
}

Faults::Faults(quint32 seed) : m_rng(seed) {}

std::optional<Faults::Kind> Faults::kindFromName(const QString &name)
{
    for (int i = 0; i < kKinds; ++i)
        if (name == QLatin1String(kNames[i]))
            return Kind(i);
    return std::nullopt;
}

QString Faults::name(Kind kind)
{
    return QString::fromLatin1(kNames[index(kind)]);
}

// The delay, the lengths, the manual silence and the injected totals are kept.
void Faults::off()
{
    m_settings = {};
    m_silentLeft = 0;
}

bool Faults::fires(Kind kind)
{
    Setting &s = m_settings[index(kind)];
    if (s.count > 0) {
        --s.count;
        return true;
    }
    // Returns before drawing, so a kind that is switched off does not shift the random sequence of
    // a given seed.
    if (s.probability <= 0)
        return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng) < s.probability;
}

bool Faults::appliesTo(Kind kind, Carrier carrier)
{
    switch (kind) {
    case Kind::Close:
    case Kind::HalfOpen:
        return carrier != Carrier::Line;
    case Kind::MbapProtocol:
    case Kind::MbapLength:
    case Kind::Gateway0A:
    case Kind::Gateway0B:
        return carrier == Carrier::ModbusTcp;
    case Kind::LeadByte: // faults of a line's timing
    case Kind::CrcLate:
        return carrier == Carrier::Line;
    default:
        return true;
    }
}

Faults::Outcome Faults::apply(const QByteArray &reply, Carrier carrier)
{
    Outcome out;
    if (m_manualSilent || m_silentLeft > 0) {
        if (m_silentLeft > 0)
            --m_silentLeft;
        out.kind = Kind::Silent;
        ++m_injected[index(Kind::Silent)];
        return out;
    }
    for (int i = 0; i < kKinds; ++i) {
        const Kind kind = Kind(i);
        // The carrier is tested first, so a count set for a kind that does not suit it is not used
        // up. Kinds after the one that fires are not asked, and their counts wait for a later
        // reply.
        if (!appliesTo(kind, carrier) || !fires(kind))
            continue;
        out.kind = kind;
        ++m_injected[i];
        switch (kind) {
        case Kind::Drop:
            break;
        case Kind::Truncate: {
            // A set length is capped one byte short of the reply: 20 on a 7-byte reply keeps 6.
            const int keep =
                m_truncateLength > 0 ? qMin(m_truncateLength, int(reply.size()) - 1)
                : reply.size() > 1
                    ? std::uniform_int_distribution<int>(1, int(reply.size()) - 1)(m_rng)
                    : 0;
            out.bytes = reply.left(keep);
            break;
        }
        case Kind::Garble: {
            out.bytes = reply;
            // Past the header (address, function, count): the frame keeps its length and
            // only its CRC tells the damage.
            const int first = out.bytes.size() > 3 ? 3 : 0;
            if (!out.bytes.isEmpty()) {
                const int at =
                    std::uniform_int_distribution<int>(first, int(out.bytes.size()) - 1)(m_rng);
                // Never 0, since XOR with 0 would leave the byte unchanged.
                const int flip = std::uniform_int_distribution<int>(1, 255)(m_rng);
                out.bytes[at] = char(quint8(out.bytes[at]) ^ quint8(flip));
            }
            break;
        }
        case Kind::Extra: {
            out.bytes = reply;
            const int n = std::uniform_int_distribution<int>(1, 4)(m_rng);
            for (int k = 0; k < n; ++k)
                out.bytes.append(char(std::uniform_int_distribution<int>(0, 255)(m_rng)));
            break;
        }
        case Kind::Delay:
            out.bytes = reply;
            out.extraDelayMs = m_delayMs;
            break;
        case Kind::Silent:
            // This reply is the first of the silence: a length of 10 leaves 9 more.
            m_silentLeft = m_silentLength - 1;
            break;
        case Kind::LeadByte:
            out.bytes = reply;
            out.lead =
                QByteArray(1, std::uniform_int_distribution<int>(0, 1)(m_rng) ? '\xFF' : '\0');
            break;
        case Kind::CrcLate:
            out.bytes = reply;
            out.tailDelayMs = 1;
            // Inverting both CRC bytes makes sure that they are wrong; qMax keeps the index from
            // going negative on a shorter reply.
            for (qsizetype i = qMax<qsizetype>(0, out.bytes.size() - 2); i < out.bytes.size(); ++i)
                out.bytes[i] = char(~quint8(out.bytes[i]));
            break;
        case Kind::Busy:
        case Kind::Acknowledge:
            // The sensor's word that it cannot answer now: its address, the function with the
            // exception bit, the code.
            if (reply.size() >= 2) {
                QByteArray exception;
                exception.append(reply[0]);
                // Function 03 becomes 83, for example. A reply too short to hold a function leaves
                // the bytes empty, which means no answer.
                exception.append(char(quint8(reply[1]) | 0x80));
                exception.append(char(kind == Kind::Busy ? 0x06 : 0x05));
                out.bytes = SensorModel::withCrc(exception);
            }
            break;
        default: // the connection's: the listener plays them
            out.bytes = reply;
            break;
        }
        return out;
    }
    out.bytes = reply;
    return out;
}
