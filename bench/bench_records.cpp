// A records store at scale for bench/run.sh: --records calibrations over --tags tags stored
// one by one as calibrate stores them (chained, each in its transaction), then what the rows
// measure ours against: the canonical content of every record in the order stored, the bytes
// records --verify hashes (for sha256sum), and one more record as a JSON line (for records
// --import, and for the same row inserted by hand).
//   bench_records --store PATH|URL [--records 100000] [--tags 1000] --canonical FILE
//                 --next FILE
#include "benchstats.h"
#include "features/calibration/calibrationstore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

#include <cstdio>

namespace {

constexpr qint64 kFirstUtcMs = 1735689600000; // 2025-01-01T00:00:00Z
constexpr qint64 kMsPerDay = 86'400'000;

// The i-th calibration: its tag's turn comes every `tags` records, a few minutes apart, so a
// tag's records span its days and the newest are due around now.
CalibrationRecord recordAt(qint64 i, int tags)
{
    CalibrationRecord r;
    r.utcMs = kFirstUtcMs + i * 300'000;
    r.programVersion = QStringLiteral("0.1.0");
    r.port = QStringLiteral("COM4");
    r.device = QStringLiteral("/dev/ttyUSB0");
    r.baud = 19200;
    r.address = int(1 + i % 247);
    r.tag = QStringLiteral("PH-%1").arg(i % tags, 4, 10, QLatin1Char('0'));
    r.operatorName = QStringLiteral("Li");
    r.bufferPair = QStringLiteral("9.18/4.01");
    r.alkaline.nominal = 9.18;
    r.alkaline.valueAtTemperature = 9.18;
    r.alkaline.temperature = 25.0;
    r.alkaline.raw = int(2000 + i % 17);
    r.alkaline.shownPh = 9.2;
    r.acid.nominal = 4.01;
    r.acid.valueAtTemperature = 4.01;
    r.acid.temperature = 25.0;
    r.acid.raw = int(1000 + i % 13);
    r.acid.shownPh = 4.0;
    r.coefficient = QStringLiteral("2.004008");
    r.foundWord = 199;
    r.wordWritten = 200;
    r.wordReadBack = 200;
    r.verified = true;
    r.check.nominal = 6.86;
    r.check.shownPh = 6.87;
    r.intervalDays = int(30 + (i % tags) % 150);
    r.verdict = r.judge();
    return r;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

int fail(const QString &text)
{
    std::fprintf(stderr, "bench_records: %s\n", qPrintable(text));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"store", "the records store: a file or a postgresql:// URL", "store"},
                       {"records", "calibrations to store", "n", "100000"},
                       {"tags", "sensors they are spread over", "n", "1000"},
                       {"canonical", "where every record's canonical content goes", "file"},
                       {"next", "where one more record goes, as a JSON line", "file"}});
    parser.process(app);
    const qint64 count = parser.value("records").toLongLong();
    const int tags = qMax(1, parser.value("tags").toInt());

    CalibrationStore store(parser.value("store"));
    store.setMigrateAllowed(true);
    if (const CalibrationStore::Status s = store.open(); !s.ok())
        return fail(describe(s));
    const auto start = bench::Clock::now();
    for (qint64 i = 0; i < count; ++i)
        if (const CalibrationStore::Status s = store.add(recordAt(i, tags)); !s.ok())
            return fail(QStringLiteral("record %1: %2").arg(i + 1).arg(describe(s)));
    const double addUs = bench::microsSince(start, bench::Clock::now());

    QList<CalibrationRecord> chain;
    if (const CalibrationStore::Status s = store.chain(&chain); !s.ok())
        return fail(describe(s));
    QByteArray canonical;
    for (const CalibrationRecord &r : std::as_const(chain))
        canonical += CalibrationRecordFile::canonical(r);
    CalibrationRecord next = recordAt(count, tags);
    next.note = QStringLiteral("one more");
    if (!writeFile(parser.value("canonical"), canonical) ||
        !writeFile(parser.value("next"),
                   QJsonDocument(CalibrationRecordFile::json(next)).toJson(QJsonDocument::Compact) +
                       '\n'))
        return fail(QStringLiteral("cannot write the yardsticks' files"));
    bench::figure("records", double(chain.size()));
    bench::figure("add_us_per_record", count > 0 ? addUs / double(count) : 0);
    bench::figure("canonical_bytes", double(canonical.size()));
    return 0;
}
