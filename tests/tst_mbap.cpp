// Modbus TCP framing: requests as libmodbus's TCP master writes them, and frames taken off the
// stream however TCP cuts them, with unsound headers refused.
#include "fixtures/hexbytes.h"
#include "modbus/mbap.h"

#include <QtTest>

#include <modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What libmodbus's TCP master writes for one request: a listening socket on loopback takes
// the connection (the kernel completes it before any accept) and the bytes it sends.
QByteArray libmodbusWrites(const std::function<void(modbus_t *)> &send)
{
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // addr starts zeroed, so its port is 0 and bind lets the kernel pick a free one. getsockname
    // then writes the chosen port back for modbus_new_tcp to connect to.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(server, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        ::listen(server, 1) != 0 ||
        ::getsockname(server, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(server);
        // An empty array cannot pass the caller's check for 12 bytes, so a failed setup shows as a
        // failed test.
        return {};
    }
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", ntohs(addr.sin_port));
    QByteArray got;
    if (ctx && modbus_connect(ctx) == 0) {
        // The two numbers are seconds and microseconds, so a read or write call gives up waiting
        // after 50 ms.
        modbus_set_response_timeout(ctx, 0, 50'000); // nobody answers: only the request counts
        // Both ends run on this one thread: the request is written in full first and waits in the
        // kernel's buffer until the accept below picks the connection up.
        send(ctx);
        const int conn = ::accept(server, nullptr, nullptr);
        char buf[256];
        // Without MSG_DONTWAIT a request that was never written would hang the test here; with it
        // recv gives -1 and got stays empty.
        const ssize_t n = conn >= 0 ? ::recv(conn, buf, sizeof buf, MSG_DONTWAIT) : -1;
        if (n > 0)
            got = QByteArray(buf, n);
        if (conn >= 0)
            ::close(conn);
        modbus_close(ctx);
    }
    if (ctx)
        modbus_free(ctx);
    ::close(server);
    return got;
}

} // namespace

// Encoding is held against libmodbus as an outside reference. The reader is fed byte chunks
// directly, with no socket, so each row decides exactly where the stream is cut.
class TstMbap : public QObject {
    Q_OBJECT
private slots:
    void requestAsLibmodbusWritesIt_data();
    void requestAsLibmodbusWritesIt();
    void rtuForm();
    void reader_data();
    void reader();
};

void TstMbap::requestAsLibmodbusWritesIt_data()
{
    QTest::addColumn<QByteArray>("frame"); // the RTU request, CRC included
    QTest::addColumn<int>("kind");         // 0 register read, 1 write, 2 raw (the address read)
    QTest::newRow("measurement read") << hex("01 03 00 00 00 02 C4 0B") << 0;
    QTest::newRow("coefficient write") << hex("01 06 0A 04 00 C8 CA 4B") << 1;
    // Function 25 hex is the sensor's own: libmodbus sends it raw, as we do, in PDU form.
    QTest::newRow("address read to FA") << hex("FA 25 02 00 00 01 99 FE") << 2;
}

// The same RTU frame goes two ways: taken apart into libmodbus calls, and whole into Mbap::encode.
// Both must give the same bytes.
void TstMbap::requestAsLibmodbusWritesIt()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, kind);
    // QByteArray holds char, which may be signed: without the cast FA would become -6, and C8
    // would spoil the value put together below.
    const auto b = [&](int i) { return quint8(frame[i]); };
    const QByteArray written = libmodbusWrites([&](modbus_t *ctx) {
        modbus_set_slave(ctx, b(0));
        uint16_t regs[8];
        // Both fields are sent high byte first: in the coefficient write 0A 04 gives register 2564
        // and 00 C8 the value 200. For a read the second field is the register count, which must
        // not exceed the eight that regs holds.
        const int reg = (b(2) << 8) | b(3);
        const int value = (b(4) << 8) | b(5);
        if (kind == 0)
            modbus_read_registers(ctx, reg, value, regs);
        else if (kind == 1)
            modbus_write_register(ctx, reg, uint16_t(value));
        else
            modbus_send_raw_request(ctx, reinterpret_cast<const uint8_t *>(frame.constData()), 6);
    });
    // The 8-byte frame loses its two CRC bytes and gains six header bytes before the unit: 12. The
    // check also guards the two indexes below.
    QVERIFY2(written.size() == 12, qPrintable(spaced(written)));
    // Its transaction id is its own count; the rest must be ours byte for byte.
    const quint16 id = quint16((quint8(written[0]) << 8) | quint8(written[1]));
    QCOMPARE(spaced(Mbap::encode(id, frame)), spaced(written));
}

void TstMbap::rtuForm()
{
    // A reply as a gateway gives it, and the RTU frame a serial line carries for it.
    MbapReader reader(MbapReader::Side::Replies);
    // Length 7 counts the unit and the six PDU bytes from 03 on, not the six header bytes before
    // the unit.
    reader.append(hex("12 34 00 00 00 07 01 03 04 02 BC 00 00"));
    const auto f = reader.take();
    QVERIFY(f);
    QCOMPARE(f->fault, MbapFrame::Fault::None);
    QCOMPARE(f->transactionId, quint16(0x1234));
    // The stream carried no CRC: 3A 6F is worked out when the RTU frame is built.
    QCOMPARE(spaced(f->rtuFrame()), QStringLiteral("01 03 04 02 BC 00 00 3A 6F"));
    // And back: the frame is its own encoding.
    QCOMPARE(spaced(Mbap::encode(0x1234, f->rtuFrame())), spaced(f->bytes));
}

// Each row gives the chunks in order of arrival, the frames expected from them and how many bytes
// must stay behind. A frame in the stream takes 6 bytes plus its length field.
void TstMbap::reader_data()
{
    QTest::addColumn<int>("side"); // MbapReader::Side
    QTest::addColumn<QList<QByteArray>>("chunks");
    // One line a frame: "ok TID UNIT PDU" or "protocol BYTES" / "length BYTES"
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("left"); // bytes still buffered at the end

    const int replies = int(MbapReader::Side::Replies);
    const int requests = int(MbapReader::Side::Requests);
    const QByteArray read = hex("00 05 00 00 00 07 01 03 04 02 BC 05 14");
    QList<QByteArray> bytewise;
    for (char c : read)
        bytewise << QByteArray(1, c);

    QTest::newRow("a read reply whole")
        << replies << QList<QByteArray>{read} << QStringList{"ok 5 1 03 04 02 BC 05 14"} << 0;
    QTest::newRow("cut into single bytes")
        << replies << bytewise << QStringList{"ok 5 1 03 04 02 BC 05 14"} << 0;
    // The first frame takes 13 bytes and the second 12, so 00 07 00 stays buffered as the start of
    // the third.
    QTest::newRow("two in one segment, a third begun")
        << replies << QList<QByteArray>{read + hex("00 06 00 00 00 06 01 06 0A 04 00 C8 00 07 00")}
        << QStringList{"ok 5 1 03 04 02 BC 05 14", "ok 6 1 06 0A 04 00 C8"} << 3;
    // 83 is function 03 with its high bit set. Such a PDU is two bytes with no byte count, hence
    // length 3.
    QTest::newRow("exception of the sensor")
        << replies << QList<QByteArray>{hex("00 01 00 00 00 03 01 83 02")}
        << QStringList{"ok 1 1 83 02"} << 0;
    QTest::newRow("gateway: target failed to respond")
        << replies << QList<QByteArray>{hex("00 01 00 00 00 03 07 83 0B")}
        << QStringList{"ok 1 7 83 0B"} << 0;
    // reader() prints the unit in decimal, so FA reads 250.
    QTest::newRow("address read reply")
        << replies << QList<QByteArray>{hex("00 02 00 00 00 04 FA 25 01 07")}
        << QStringList{"ok 2 250 25 01 07"} << 0;
    QTest::newRow("a function that does not tell its length: the header is believed")
        << replies << QList<QByteArray>{hex("00 03 00 00 00 04 01 2B 0E 01")}
        << QStringList{"ok 3 1 2B 0E 01"} << 0;
    // A wrong protocol id still takes off just the 13 bytes its length gives, so the sound frame
    // behind it is found at its first byte.
    QTest::newRow("not Modbus, then a sound frame")
        << replies << QList<QByteArray>{hex("00 05 00 01 00 07 01 03 04 02 BC 05 14"), read}
        << QStringList{"protocol 00 05 00 01 00 07 01 03 04 02 BC 05 14",
                       "ok 5 1 03 04 02 BC 05 14"}
        << 0;
    // Length 7 calls for 13 bytes and 9 came: the wrong protocol id is not reported until the rest
    // is there.
    QTest::newRow("not Modbus, waits for the length it gives")
        << replies << QList<QByteArray>{hex("00 05 12 34 00 07 01 03 04")} << QStringList{} << 9;
    // Byte count 4 makes the length 7, not 9. The contradiction is reported at once, without
    // waiting for the two bytes that length 9 still lacks.
    QTest::newRow("length longer than the PDU")
        << replies << QList<QByteArray>{hex("00 05 00 00 00 09 01 03 04 02 BC 05 14")}
        << QStringList{"length 00 05 00 00 00 09 01 03 04 02 BC 05 14"} << 0;
    // Length 5 would end the frame after 11 bytes, yet all 13 come out with the fault. A wrong
    // length cannot tell where the next frame starts, so nothing is kept.
    QTest::newRow("length shorter than the PDU")
        << replies << QList<QByteArray>{hex("00 05 00 00 00 05 01 03 04 02 BC 05 14")}
        << QStringList{"length 00 05 00 00 00 05 01 03 04 02 BC 05 14"} << 0;
    QTest::newRow("length too short to hold the byte count")
        << replies << QList<QByteArray>{hex("00 05 00 00 00 02 01 03")}
        << QStringList{"length 00 05 00 00 00 02 01 03"} << 0;
    // Length 1 covers the unit alone and leaves no room for a function code.
    QTest::newRow("length 1") << replies << QList<QByteArray>{hex("00 05 00 00 00 01 01 03")}
                              << QStringList{"length 00 05 00 00 00 01 01 03"} << 0;
    // 01 00 is 256, above the limit of 254, so the frame is refused with 9 bytes there instead of
    // waiting for 262.
    QTest::newRow("length above any frame")
        << replies << QList<QByteArray>{hex("00 05 00 00 01 00 01 03 04")}
        << QStringList{"length 00 05 00 00 01 00 01 03 04"} << 0;
    // At the limits: the longest PDU (253 bytes, length 254) is one frame; one more is none.
    const QByteArray longest = hex("2B") + QByteArray(252, '\x11');
    // Function 2B is used because the reader takes its length from the header alone, so only the
    // upper limit is tested.
    QTest::newRow("length 254, the longest PDU")
        << replies << QList<QByteArray>{hex("00 09 00 00 00 FE 01") + longest}
        << QStringList{"ok 9 1 " + spaced(longest)} << 0;
    // All 261 bytes are there, so it is the limit that refuses this frame and not a missing byte.
    QTest::newRow("length 255, longer than any PDU")
        << replies << QList<QByteArray>{hex("00 09 00 00 00 FF 01") + longest + hex("11")}
        << QStringList{"length " + spaced(hex("00 09 00 00 00 FF 01") + longest + hex("11"))} << 0;
    QTest::newRow("a header in pieces")
        << replies << QList<QByteArray>{hex("00 05 00"), hex("00 00 07 01")} << QStringList{} << 7;

    // On the request side function 03 has a fixed PDU of five bytes, so its length is 6; no byte
    // count is looked for as in a reply.
    QTest::newRow("read request") << requests
                                  << QList<QByteArray>{hex("00 01 00 00 00 06 01 03 00 00 00 02")}
                                  << QStringList{"ok 1 1 03 00 00 00 02"} << 0;
    // Byte count 04 gives a PDU of 6 + 4 = 10 bytes, and 11 with the unit: 0B.
    QTest::newRow("write of several registers")
        << requests << QList<QByteArray>{hex("00 02 00 00 00 0B 01 10 00 00 00 02 04 00 01 00 02")}
        << QStringList{"ok 2 1 10 00 00 00 02 04 00 01 00 02"} << 0;
    QTest::newRow("request with a length its function does not have")
        << requests << QList<QByteArray>{hex("00 01 00 00 00 07 01 03 00 00 00 02 00")}
        << QStringList{"length 00 01 00 00 00 07 01 03 00 00 00 02 00"} << 0;
}

void TstMbap::reader()
{
    QFETCH(int, side);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, frames);
    QFETCH(int, left);
    MbapReader reader{MbapReader::Side(side)};
    QStringList got;
    for (const QByteArray &chunk : std::as_const(chunks)) {
        reader.append(chunk);
        // Drained after each chunk, since one chunk may complete no frame, one or several.
        while (const auto f = reader.take()) {
            switch (f->fault) {
            case MbapFrame::Fault::None:
                // The length field counts the unit too: 7 for a PDU of six bytes.
                QCOMPARE(f->length, quint16(f->pdu.size() + 1));
                got << QStringLiteral("ok %1 %2 %3")
                           .arg(f->transactionId)
                           .arg(f->unitId)
                           .arg(spaced(f->pdu));
                break;
            case MbapFrame::Fault::ProtocolId:
                got << "protocol " + spaced(f->bytes);
                break;
            case MbapFrame::Fault::Length:
                got << "length " + spaced(f->bytes);
                break;
            }
        }
    }
    QCOMPARE(got, frames);
    // Shows that an unfinished frame is kept and that nothing is left over after a finished one.
    QCOMPARE(int(reader.buffered()), left);
}

QTEST_GUILESS_MAIN(TstMbap)
#include "tst_mbap.moc"
