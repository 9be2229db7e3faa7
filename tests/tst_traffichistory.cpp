// The traffic history's rows and its CSV: one row per frame, bounded, verdicts in words on
// screen and as machine words in the file.
#include "features/stream/traffichistory.h"
#include "files/exchangecsv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

namespace {

// Builds one exchange for the tests below. The verdict is whatever the caller passes and is never
// worked out from the bytes, so a test can pair any bytes with any verdict.
Exchange frame(bool tx, const char *hex, std::optional<Verdict> verdict = {}, qint64 wallMs = 0)
{
    Exchange e;
    e.direction = tx ? Exchange::Direction::Tx : Exchange::Direction::Rx;
    e.bytes = QByteArray::fromHex(hex);
    e.verdict = verdict;
    e.wallMs = wallMs;
    e.utcOffsetS = 3600;
    // Only a received frame gets a latency, so a sent frame's latency cell stays empty. As a
    // double, 10.85 lies slightly below its decimal value, which is why one decimal place gives
    // 10.8 on screen and in the file.
    if (!tx)
        e.latencyMs = 10.85;
    return e;
}

} // namespace

class TstTrafficHistory : public QObject {
    Q_OBJECT
private slots:
    void rowsShowEachFrame();
    void keepsTheNewestRows_data();
    void keepsTheNewestRows();
    void csv();
    void isoTime_data();
    void isoTime();
};

void TstTrafficHistory::rowsShowEachFrame()
{
    TrafficHistory h;
    h.add(frame(true, "010300000002C40B"));
    // The fourth byte is 28 where the sound reply in csv() has 02, but the row says CRC only
    // because that verdict is handed in.
    h.add(frame(false, "01030428BC00003A6F", Verdict{VerdictKind::Crc}));
    h.add(frame(false, "018302C0F1", Verdict{VerdictKind::Exception, 0x02}));
    QCOMPARE(h.rowCount(), 3);
    const auto cell = [&h](int row, int column) { return h.data(h.index(row, column)).toString(); };
    QCOMPARE(cell(0, TrafficHistory::Direction), QStringLiteral("TX"));
    QCOMPARE(cell(0, TrafficHistory::Bytes), QStringLiteral("01 03 00 00 00 02 C4 0B"));
    QCOMPARE(cell(0, TrafficHistory::VerdictColumn), QString());
    QCOMPARE(cell(0, TrafficHistory::Latency), QString());
    QCOMPARE(cell(1, TrafficHistory::VerdictColumn), QStringLiteral("CRC 错误"));
    QCOMPARE(cell(1, TrafficHistory::Latency), QStringLiteral("10.8"));
    QCOMPARE(cell(2, TrafficHistory::VerdictColumn), QStringLiteral("异常响应 02 非法数据地址"));
    // This role gives the verdict's kind as a number, even from column 0, so a reader need not
    // parse the translated words.
    QCOMPARE(h.data(h.index(2, 0), TrafficHistory::kVerdictRole).toInt(),
             int(VerdictKind::Exception));
    // toInt() on an invalid value yields 0, so a frame without a verdict has to be recognised by
    // isValid().
    QVERIFY(!h.data(h.index(0, 0), TrafficHistory::kVerdictRole).isValid());

    // A paused history drops new frames, so the count stays at 3. Clearing still works during the
    // pause.
    h.setPaused(true);
    h.add(frame(true, "01"));
    QCOMPARE(h.rowCount(), 3);
    h.clear();
    QCOMPARE(h.rowCount(), 0);
}

void TstTrafficHistory::keepsTheNewestRows_data()
{
    QTest::addColumn<int>("capacity"); // 0: the history's own
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("frames");
    QTest::newRow("three rows, five frames") << 3 << 3 << 5;
    // One frame beyond the limit is enough to show the bound: frame 0 goes, row 0 holds "1" and
    // row 99999 holds "100000".
    QTest::newRow("by default 100,000 rows, one frame more") << 0 << 100000 << 100001;
}

void TstTrafficHistory::keepsTheNewestRows()
{
    QFETCH(int, capacity);
    QFETCH(int, kept);
    QFETCH(int, frames);
    // Capacity 0 calls the constructor without an argument, so the default limit itself is tested.
    std::unique_ptr<TrafficHistory> h =
        capacity ? std::make_unique<TrafficHistory>(capacity) : std::make_unique<TrafficHistory>();
    // Each frame's bytes are its number, so the rows kept say which frames they are.
    const auto numbered = [](int i) {
        Exchange e = frame(true, "");
        e.bytes = QByteArray::number(i);
        return e;
    };
    for (int i = 0; i < frames; ++i)
        h->add(numbered(i));
    QCOMPARE(h->rowCount(), kept);
    // With 5 frames and 3 rows kept, the first row is frame 2 and the last is frame 4: the oldest
    // go first and the order stays.
    QCOMPARE(h->at(0).bytes, QByteArray::number(frames - kept));
    QCOMPARE(h->at(kept - 1).bytes, QByteArray::number(frames - 1));
}

void TstTrafficHistory::csv()
{
    TrafficHistory h;
    // The zone is the same 3600 seconds that frame() stores as its offset, so the file must show
    // 10:04:05.123 again, with +01:00.
    const qint64 t =
        QDateTime(QDate(2026, 12, 31), QTime(10, 4, 5, 123), QTimeZone(3600)).toMSecsSinceEpoch();
    h.add(frame(true, "010300000002C40B", {}, t));
    h.add(frame(false, "01030402BC00003A6F", Verdict{VerdictKind::Sound}, t + 11));
    h.add(frame(false, "018302C0F1", Verdict{VerdictKind::Exception, 0x02}, t + 20));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.csv"));
    const WriteError saved = h.saveCsv(path);
    QVERIFY2(saved.ok(), qPrintable(saved.describe()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so a carriage return before a line feed would stay in
    // the line and fail the comparison. The final line feed yields the empty last entry.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines, (QStringList{
                        "time,direction,latency_ms,bytes,verdict",
                        "2026-12-31T10:04:05.123+01:00,TX,,01 03 00 00 00 02 C4 0B,",
                        "2026-12-31T10:04:05.134+01:00,RX,10.8,01 03 04 02 BC 00 00 3A 6F,ok",
                        "2026-12-31T10:04:05.143+01:00,RX,10.8,01 83 02 C0 F1,exception:02",
                        "",
                    }));
    // Saving does not create missing folders: the failure comes at opening and must carry a
    // reason.
    const WriteError refused = h.saveCsv(dir.filePath(QStringLiteral("no/such/folder.csv")));
    QCOMPARE(refused.kind, WriteError::Kind::Open);
    QVERIFY(!refused.reason.isEmpty());
}

void TstTrafficHistory::isoTime_data()
{
    // The offset is in seconds east of UTC: 19800 is 5 h 30 min, which turns 09:04 into 14:34.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTC") << 0 << "2026-12-31T09:04:05.007+00:00";
    QTest::newRow("east") << 19800 << "2026-12-31T14:34:05.007+05:30";
    QTest::newRow("west") << -18000 << "2026-12-31T04:04:05.007-05:00";
}

void TstTrafficHistory::isoTime()
{
    QFETCH(int, offset);
    QFETCH(QString, text);
    const qint64 t =
        QDateTime(QDate(2026, 12, 31), QTime(9, 4, 5, 7), QTimeZone::utc()).toMSecsSinceEpoch();
    QCOMPARE(ExchangeCsv::isoTime(t, offset), text);
}

QTEST_GUILESS_MAIN(TstTrafficHistory)
#include "tst_traffichistory.moc"
