// The listener's frame split: frames found by the line's silences and by the lengths each
// function's frames must have, the same whether bytes come on time or in an adapter's chunks.
#include "fixtures/hexbytes.h"
#include "modbus/framesplitter.h"

#include <QtTest>

#include <random>

namespace {

constexpr qint64 kByteUs = 10'000'000 / 19200;

// Frames on a line at 19200 baud, "GAP_MS:HEX" each (the silence before it), played to the
// splitter as a listener's port reads them: every byte when it has crossed (chunkMs 0) or
// what has crossed at each tick of an adapter's latency timer.
QStringList split(const QStringList &line, int chunkMs,
                  QList<BusTransaction> *transactions = nullptr)
{
    struct Timed {
        qint64 endUs;
        char byte;
    };
    QList<Timed> bytes;
    qint64 t = 1'000'000;
    for (const QString &frame : line) {
        t += qint64(frame.section(':', 0, 0).toDouble() * 1000);
        for (char c : hex(frame.section(':', 1))) {
            t += kByteUs;
            bytes.append({t, c});
        }
    }
    FrameSplitter splitter({19200, std::chrono::microseconds(0)});
    QList<BusFrame> frames;
    if (chunkMs == 0) {
        for (const Timed &b : bytes)
            frames += splitter.feed(QByteArray(1, b.byte), b.endUs);
    } else {
        const qint64 tick = chunkMs * 1000;
        qsizetype i = 0;
        for (qint64 at = tick; i < bytes.size(); at += tick) {
            QByteArray read;
            while (i < bytes.size() && bytes[i].endUs <= at)
                read.append(bytes[i++].byte);
            frames += splitter.feed(read, at);
        }
    }
    frames += splitter.idle(t + 10'000'000);
    frames += splitter.finish();
    if (transactions)
        *transactions = splitter.takeTransactions();
    QStringList out;
    for (const BusFrame &f : frames) {
        QString s = roleWord(f.role) + ' ' + f.verdict.word() + ' ' + spaced(f.bytes);
        if (f.answers)
            s += QString(" answers %1").arg(*f.answers);
        out << s;
    }
    return out;
}

} // namespace

class TestFrameSplitter : public QObject {
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void everyByteToldOnce_data();
    void everyByteToldOnce();
    void transactionsForTheLinesHealth();
    void heldBackReadsAreNoSilence();
    void garbageCostsLinearWork();
};

void TestFrameSplitter::frames_data()
{
    QTest::addColumn<QStringList>("line");
    QTest::addColumn<QStringList>("expected");
    const QString req = "01 03 00 00 00 02 C4 0B";
    const QString rep = "01 03 04 02 BC 00 00 3A 6F";
    const QString req9 = "09 03 00 00 00 01 85 42";
    QTest::newRow("read and its reply")
        << QStringList{"0:" + req, "2:" + rep}
        << QStringList{"request ok " + req, "reply ok " + rep + " answers 1"};
    QTest::newRow("back to back, no gap at all")
        << QStringList{"0:" + req, "0:" + rep, "0:" + req9, "0:" + req}
        << QStringList{"request ok " + req, "reply ok " + rep + " answers 1", "request ok " + req9,
                       "request ok " + req};
    QTest::newRow("exception") << QStringList{"0:" + req, "2:01 83 02 C0 F1"}
                               << QStringList{"request ok " + req,
                                              "exception exception:02 01 83 02 C0 F1 answers 1"};
    QTest::newRow("reply flipped: the shape its request gave, CRC wrong")
        << QStringList{"0:" + req, "2:01 03 04 02 BD 00 00 3A 6F", "3:" + req9}
        << QStringList{"request ok " + req, "reply crc 01 03 04 02 BD 00 00 3A 6F answers 1",
                       "request ok " + req9};
    QTest::newRow("byte count flipped")
        << QStringList{"0:" + req, "2:01 03 05 02 BC 00 00 3A 6F", "0:" + req9}
        << QStringList{"request ok " + req, "reply crc 01 03 05 02 BC 00 00 3A 6F answers 1",
                       "request ok " + req9};
    QTest::newRow("reply with its address flipped")
        << QStringList{"0:" + req, "2:09 03 04 02 BC 00 00 3A 6F", "3:" + req9}
        << QStringList{"request ok " + req, "reply crc 09 03 04 02 BC 00 00 3A 6F answers 1",
                       "request ok " + req9};
    QTest::newRow("reply with its address flipped, a longer one")
        << QStringList{"0:01 03 00 04 00 03 44 0A", "2:03 03 06 00 65 00 01 27 94 26 E2",
                       "7:" + req}
        << QStringList{"request ok 01 03 00 04 00 03 44 0A",
                       "reply crc 03 03 06 00 65 00 01 27 94 26 E2 answers 1", "request ok " + req};
    QTest::newRow("unknown function, its exception flipped")
        << QStringList{"0:01 41 00 00 00 01 FC 05", "2:01 C1 01 A0 50", "30:" + req}
        << QStringList{"unknown ok 01 41 00 00 00 01 FC 05",
                       "exception crc 01 C1 01 A0 50 answers 1", "request ok " + req};
    QTest::newRow("reply cut short, then silence and a request")
        << QStringList{"0:" + req, "2:01 03 04 02 BC", "40:" + req9}
        << QStringList{"request ok " + req, "reply length 01 03 04 02 BC answers 1",
                       "request ok " + req9};
    QTest::newRow("noise between frames")
        << QStringList{"0:" + req, "2:" + rep, "3:5A 00 FF", "0:" + req9}
        << QStringList{"request ok " + req, "reply ok " + rep + " answers 1",
                       "noise noise 5A 00 FF", "request ok " + req9};
    QTest::newRow("noise before a reply")
        << QStringList{"0:" + req, "1:E7", "0:" + rep}
        << QStringList{"request ok " + req, "noise noise E7", "reply ok " + rep + " answers 1"};
    QTest::newRow("unknown function and its exception")
        << QStringList{"0:01 41 00 00 00 01 FC 05", "2:01 C1 01 B0 50"}
        << QStringList{"unknown ok 01 41 00 00 00 01 FC 05",
                       "exception exception:01 01 C1 01 B0 50 answers 1"};
    QTest::newRow("unknown function unanswered, then a read")
        << QStringList{"0:01 41 00 00 00 01 FC 05", "0:" + req, "2:" + rep}
        << QStringList{"unknown ok 01 41 00 00 00 01 FC 05", "request ok " + req,
                       "reply ok " + rep + " answers 2"};
    QTest::newRow("unknown function after a request nobody answered")
        << QStringList{"0:" + req9, "60:09 41 00 00 00 01 FD 4D", "60:" + req9}
        << QStringList{"request ok " + req9, "unknown ok 09 41 00 00 00 01 FD 4D",
                       "request ok " + req9};
    QTest::newRow("unknown function twice, nobody answers")
        << QStringList{"0:09 41 00 00 00 01 FD 4D", "60:09 41 00 00 00 01 FD 4D"}
        << QStringList{"unknown ok 09 41 00 00 00 01 FD 4D", "unknown ok 09 41 00 00 00 01 FD 4D"};
    QTest::newRow("write multiple registers")
        << QStringList{"0:01 10 00 00 00 02 04 00 64 00 65 72 5B", "2:01 10 00 00 00 02 41 C8"}
        << QStringList{"request ok 01 10 00 00 00 02 04 00 64 00 65 72 5B",
                       "reply ok 01 10 00 00 00 02 41 C8 answers 1"};
    QTest::newRow("read/write multiple registers")
        << QStringList{"0:01 17 00 00 00 02 00 01 00 01 02 AB CD AB CF",
                       "2:01 17 04 00 01 00 02 29 26"}
        << QStringList{"request ok 01 17 00 00 00 02 00 01 00 01 02 AB CD AB CF",
                       "reply ok 01 17 04 00 01 00 02 29 26 answers 1"};
    QTest::newRow("read coils") << QStringList{"0:01 01 00 00 00 08 3D CC", "2:01 01 01 A5 91 F3"}
                                << QStringList{"request ok 01 01 00 00 00 08 3D CC",
                                               "reply ok 01 01 01 A5 91 F3 answers 1"};
    QTest::newRow("address read to FA, answered from 1")
        << QStringList{"0:FA 25 02 00 00 01 99 FE", "2:01 25 01 01 D0 43"}
        << QStringList{"request ok FA 25 02 00 00 01 99 FE",
                       "reply ok 01 25 01 01 D0 43 answers 1"};
    QTest::newRow("write echo") << QStringList{"0:01 06 0A 04 00 64 CA 38",
                                               "2:01 06 0A 04 00 64 CA 38"}
                                << QStringList{"request ok 01 06 0A 04 00 64 CA 38",
                                               "reply ok 01 06 0A 04 00 64 CA 38 answers 1"};
    QTest::newRow("a write to nobody, then the same write: no echo")
        << QStringList{"0:" + req, "2:" + rep, "0:09 06 0A 04 00 64 CB 70",
                       "60:09 06 0A 04 00 64 CB 70"}
        << QStringList{"request ok " + req, "reply ok " + rep + " answers 1",
                       "request ok 09 06 0A 04 00 64 CB 70", "request ok 09 06 0A 04 00 64 CB 70"};
    QTest::newRow("write, echo, and the same write again")
        << QStringList{"0:" + req,
                       "2:" + rep,
                       "0:01 06 0A 04 00 64 CA 38",
                       "2:01 06 0A 04 00 64 CA 38",
                       "0:01 06 0A 04 00 64 CA 38",
                       "2:01 06 0A 04 00 64 CA 38"}
        << QStringList{"request ok " + req,
                       "reply ok " + rep + " answers 1",
                       "request ok 01 06 0A 04 00 64 CA 38",
                       "reply ok 01 06 0A 04 00 64 CA 38 answers 3",
                       "request ok 01 06 0A 04 00 64 CA 38",
                       "reply ok 01 06 0A 04 00 64 CA 38 answers 5"};
    QTest::newRow("a write to nobody, then another write")
        << QStringList{"0:09 06 0A 04 00 64 CB 70", "60:09 06 00 01 00 05 19 41"}
        << QStringList{"request ok 09 06 0A 04 00 64 CB 70", "request ok 09 06 00 01 00 05 19 41"};
    QTest::newRow("a reply no request was heard for")
        << QStringList{"0:" + rep} << QStringList{"reply unexpected " + rep};
    QTest::newRow("two sensors answering at once: a second, cut answer")
        << QStringList{"0:" + req, "2:01 03 04 02 BC 00 00 3A 6F 01 03 04 01 90 00", "30:" + req9}
        << QStringList{"request ok " + req, "reply ok " + rep + " answers 1",
                       "reply length 01 03 04 01 90 00", "request ok " + req9};
    QTest::newRow("request flipped: unsound request, nobody answers")
        << QStringList{"0:01 03 00 00 00 03 C4 0B", "50:" + req}
        << QStringList{"request crc 01 03 00 00 00 03 C4 0B", "request ok " + req};
}

void TestFrameSplitter::frames()
{
    QFETCH(QStringList, line);
    QFETCH(QStringList, expected);
    QCOMPARE(split(line, 0).join(" | "), expected.join(" | "));
    QCOMPARE(split(line, 16).join(" | "), expected.join(" | "));
}

void TestFrameSplitter::everyByteToldOnce_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("chunkMs");
    for (quint32 seed : {1u, 2u, 3u})
        for (int chunk : {0, 1, 16})
            QTest::addRow("seed %u, %d ms", seed, chunk) << seed << chunk;
}

// Whatever the bytes, each is in exactly one frame, in order, and a frame called sound has
// its CRC.
void TestFrameSplitter::everyByteToldOnce()
{
    QFETCH(quint32, seed);
    QFETCH(int, chunkMs);
    std::mt19937 random(seed);
    FrameSplitter splitter({19200, std::chrono::microseconds(0)});
    QByteArray in;
    QByteArray out;
    QList<BusFrame> frames;
    qint64 t = 1'000'000;
    const QByteArray sound = hex("01 03 00 00 00 02 C4 0B 01 03 04 02 BC 00 00 3A 6F");
    for (int k = 0; k < 3000; ++k) {
        QByteArray read;
        const int kind = int(random() % 4);
        if (kind == 0)
            read = sound.mid(int(random() % sound.size()), int(random() % 12));
        else
            for (int n = int(random() % 9); n > 0; --n)
                read.append(char(random() % 4 == 0 ? random() % 8 : random()));
        t += chunkMs > 0 ? chunkMs * 1000 : qint64(read.size() + int(random() % 6)) * kByteUs;
        in.append(read);
        frames += splitter.feed(read, t);
        if (random() % 16 == 0)
            frames += splitter.idle(t + qint64(random() % 200'000));
    }
    frames += splitter.finish();
    qint64 seq = 0;
    for (const BusFrame &f : frames) {
        QCOMPARE(f.seq, ++seq);
        QVERIFY(!f.bytes.isEmpty());
        QVERIFY(f.bytes.size() <= 256 || f.role == FrameRole::Noise);
        if (f.verdict.sound() || f.verdict.kind == VerdictKind::Exception)
            QVERIFY(frameCrcSound(f.bytes));
        out.append(f.bytes);
    }
    QCOMPARE(out.toHex(), in.toHex());
}

// The pairs the line's health counts: the answered one with its turnaround, the unanswered one
// when the next request came.
void TestFrameSplitter::transactionsForTheLinesHealth()
{
    QList<BusTransaction> t;
    split({"0:01 03 00 00 00 02 C4 0B", "5:01 03 04 02 BC 00 00 3A 6F",
           "20:09 03 00 00 00 01 85 42", "100:01 03 00 00 00 02 C4 0B", "2:01 83 02 C0 F1"},
          0, &t);
    QCOMPARE(t.size(), 3);
    QCOMPARE(spaced(t[0].request.bytes), QString("01 03 00 00 00 02 C4 0B"));
    QVERIFY(t[0].reply && t[0].verdict.sound());
    // 5 ms of silence between the request's last byte and the reply's first.
    QVERIFY(t[0].latencyMs && qAbs(*t[0].latencyMs - 5.0) < 0.6);
    QCOMPARE(t[1].request.address(), quint8(9));
    QVERIFY(!t[1].reply);
    QCOMPARE(t[1].verdict.word(), QString("none"));
    QCOMPARE(t[2].verdict.word(), QString("exception:02"));
}

// An adapter that holds a frame's first bytes back past 3.5 characters: the frame is found
// whole, and such gaps are not taken for the line's silences after that.
void TestFrameSplitter::heldBackReadsAreNoSilence()
{
    FrameSplitter splitter({19200, std::chrono::microseconds(0)});
    QList<BusFrame> frames;
    frames += splitter.feed(hex("01 03 00 00"), 1'000'000);
    frames += splitter.feed(hex("00 02 C4 0B 01 03 04"), 1'016'000);
    frames += splitter.feed(hex("02 BC 00 00 3A 6F"), 1'032'000);
    QCOMPARE(frames.size(), 2);
    QCOMPARE(roleWord(frames[1].role), QString("reply"));
    QVERIFY(splitter.holdBackUs() >= 10'000);
    // Noise cut by a read 16 ms later is one piece: that gap is the adapter's.
    frames = splitter.feed(hex("55 AA"), 1'048'000);
    frames += splitter.feed(hex("55"), 1'064'000);
    frames += splitter.finish();
    QCOMPARE(frames.size(), 1);
    QCOMPARE(spaced(frames[0].bytes), QString("55 AA 55"));
}

// A line of garbage: each start of a frame is tried a bounded number of times.
void TestFrameSplitter::garbageCostsLinearWork()
{
    std::mt19937 random(9);
    FrameSplitter splitter({19200, std::chrono::microseconds(0)});
    qint64 told = 0;
    qint64 t = 0;
    const int total = 200'000;
    for (int k = 0; k < total / 64; ++k) {
        QByteArray read;
        for (int n = 0; n < 64; ++n)
            read.append(char(random()));
        t += 16'000;
        for (const BusFrame &f : splitter.feed(read, t))
            told += f.bytes.size();
    }
    for (const BusFrame &f : splitter.finish())
        told += f.bytes.size();
    QCOMPARE(told, qint64(total));
    QVERIFY2(splitter.startsTried() < qint64(total) * 8,
             qPrintable(QString::number(splitter.startsTried())));
}

QTEST_GUILESS_MAIN(TestFrameSplitter)
#include "tst_framesplitter.moc"
