#pragma once

#include "files/writeerror.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// A capture Wireshark opens: the classic pcap format, link type 147 (USER0, the convention of
// serial capture tools), one RTU frame a packet with its time. Each packet reaches the kernel
// in one write as it comes, so a capture streamed to a pipe (| wireshark -k -i -) shows it at
// once and a crash leaves every packet before it whole. Wireshark decodes USER0 as Modbus RTU
// once its user DLT table maps User 0 (DLT=147) to the protocol mbrtu.
class PcapFile {
public:
    static constexpr quint32 kLinkType = 147;

    PcapFile() = default;
    PcapFile(const PcapFile &) = delete;
    PcapFile &operator=(const PcapFile &) = delete;

    // Makes path anew (or writes standard output for "-") with the file's header.
    WriteError open(const QString &path);
    bool isOpen() const { return m_file.isOpen(); }
    // One packet: the frame's bytes at wallUs (microseconds since the epoch, UTC).
    WriteError write(qint64 wallUs, const QByteArray &frame);
    WriteError close();
    QString path() const { return m_path; }

    // The whole capture of these frames in memory, as a file would hold it (the window's
    // export).
    static QByteArray header();
    static QByteArray packet(qint64 wallUs, const QByteArray &frame);

private:
    WriteError put(const QByteArray &bytes);

    QFile m_file;
    QString m_path;
};
