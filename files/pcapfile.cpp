/*
 * Builds classic pcap bytes and streams them to a file or standard output. The static builders
 * header() and packet() touch no file; open() and write() hand their bytes to put(), where a short
 * write closes the file. After that write() returns an error until open() succeeds again.
 */
#include "files/pcapfile.h"

#include <QtEndian>

#include <unistd.h>

namespace {

constexpr quint32 kMagic = 0xA1B2C3D4; // microsecond times, written in the host's order
constexpr quint32 kSnapLength = 65535;

void append32(QByteArray &out, quint32 v)
{
    const quint32 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&le), 4);
}

void append16(QByteArray &out, quint16 v)
{
    const quint16 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char *>(&le), 2);
}

} // namespace

QByteArray PcapFile::header()
{
    // Written little-endian throughout; the magic number tells readers the order.
    QByteArray h;
    append32(h, kMagic);
    append16(h, 2); // version 2.4
    append16(h, 4);
    append32(h, 0); // times in UTC
    append32(h, 0); // accuracy of the times, unstated
    append32(h, kSnapLength);
    append32(h, kLinkType);
    return h;
}

QByteArray PcapFile::packet(qint64 wallUs, const QByteArray &frame)
{
    QByteArray p;
    // Splits the time into whole seconds and the rest: 5'250'000 gives 5 and 250'000.
    append32(p, quint32(wallUs / 1'000'000));
    append32(p, quint32(wallUs % 1'000'000));
    append32(p, quint32(frame.size())); // as captured
    append32(p, quint32(frame.size())); // as it was on the line
    p.append(frame);
    return p;
}

WriteError PcapFile::open(const QString &path)
{
    // QFile refuses to open while already open, so an earlier capture is ended first.
    close();
    m_path = path;
    const bool ok =
        path == QLatin1String("-")
            ? m_file.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered)
            : (m_file.setFileName(path),
               m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    if (!ok)
        return {WriteError::Kind::Open, path, m_file.errorString()};
    return put(header());
}

WriteError PcapFile::write(qint64 wallUs, const QByteArray &frame)
{
    if (!m_file.isOpen())
        return {WriteError::Kind::Write, m_path, QString()};
    return put(packet(wallUs, frame));
}

WriteError PcapFile::put(const QByteArray &bytes)
{
    if (m_file.write(bytes) != bytes.size()) {
        // Built before close(), which clears the device's error text.
        const WriteError e{WriteError::Kind::Write, m_path, m_file.errorString()};
        m_file.close();
        return e;
    }
    return {};
}

WriteError PcapFile::close()
{
    if (!m_file.isOpen())
        return {};
    const bool regular = m_path != QLatin1String("-");
    // The sync needs the descriptor still open, so it precedes close(). Standard output is exempt
    // because it may be a pipe, which fsync refuses.
    const bool synced = !regular || ::fsync(m_file.handle()) == 0;
    // Standard output's descriptor survives this, as QFile does not own a descriptor it was
    // handed.
    m_file.close();
    if (!synced)
        return WriteError::ofErrno(WriteError::Kind::Close, m_path);
    return {};
}
