// The calibration certificate as a file: every text of the record whole on the page, however
// long, and a disk that fills up while it is written leaves the file as it was.
#include "features/calibration/certificate.h"
#include "fixtures/filesizelimit.h"
#include "fixtures/samplerecord.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// Fixes the id and the device on top of the sample record, so the device text that
// longTextsWrapWhole looks for is set here; the other fields keep what sampleRecord gives them.
CalibrationRecord record(const QString &tag, const QString &operatorName)
{
    CalibrationRecord r = sampleRecord(tag, operatorName);
    r.id = 7;
    r.device = QStringLiteral("rtu+tcp://10.0.0.5:4001");
    return r;
}

// The text of a PDF as pdftotext reads it, without any white space: what a reader finds.
QString textOf(const QString &pdf)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // A missing tool's message is returned in place of the page's text: the caller's search then
    // fails and prints this remedy with it.
    if (pdftotext.isEmpty())
        return QStringLiteral("pdftotext (poppler-utils) is missing: run scripts/deps.sh");
    QProcess p;
    // -layout: as placed, a line break at a hyphen kept as it is.
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    // With all white space gone, a text wrapped over several lines is one run again, so a search
    // finds it wherever the lines broke. Expected strings have to be written without blanks.
    return QString::fromUtf8(p.readAllStandardOutput())
        .remove(QRegularExpression(QStringLiteral("\\s")));
}

// A file that cannot be opened gives an empty array, like an empty file. That is why
// fullDiskLeavesTheOldFile checks for the PDF header before it compares two reads.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstCertificate : public QObject {
    Q_OBJECT
private slots:
    void longTextsWrapWhole_data();
    void longTextsWrapWhole();
    void fullDiskLeavesTheOldFile();
    void asFoundAsLeftAndTheVerdict();
    void inItsOwnLanguage_data();
    void inItsOwnLanguage();
};

void TstCertificate::longTextsWrapWhole_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("operatorName");
    QTest::newRow("short") << "PH-101"
                           << "Li";
    // Seventy-six characters: once cut after "TANK-12/N", "PH-101" invisible.
    QTest::newRow("a plant's long tag")
        << "SITE-NORTH/BUILDING-7/LINE-3/NEUTRALISATION-STAGE-2/DOSING-TANK-12/NE/PH-101"
        << "Li";
    // A hundred characters whose first ninety offer no place to break, so the wrap has to split a
    // word; the distinct last ten show whether the tail was cut.
    QTest::newRow("a word wider than its column")
        << QString(100, QLatin1Char('X')).replace(90, 10, QStringLiteral("PH-101-END")) << "Li";
    QTest::newRow("a long operator")
        << "PH-101"
        << "Zhang Wei, shift supervisor, for Li Na (trainee), line 3 north";
}

void TstCertificate::longTextsWrapWhole()
{
    QFETCH(QString, tag);
    QFETCH(QString, operatorName);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.pdf"));
    const WriteError e = Certificate::write(record(tag, operatorName), path);
    QVERIFY2(e.ok(), qPrintable(e.describe()));
    const QString text = textOf(path);
    for (const QString &whole : {tag, operatorName})
        QVERIFY2(text.contains(QString(whole).remove(QLatin1Char(' '))),
                 qPrintable(whole + QStringLiteral(" not whole in ") + text));
    // The rows after them still in place, the device beside its COM label.
    QVERIFY(text.contains(QStringLiteral("COM4(rtu+tcp://10.0.0.5:4001)/19200")));
    QVERIFY(text.contains(QStringLiteral("9.18/4.01")));
    QVERIFY(text.contains(QStringLiteral("2.004008")));
}

void TstCertificate::fullDiskLeavesTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.pdf"));
    QVERIFY(Certificate::write(record(QStringLiteral("PH-101"), QStringLiteral("Li")), path).ok());
    const QByteArray before = bytesOf(path);
    QVERIFY(before.startsWith("%PDF"));

    WriteError e;
    {
        // The disk takes no more than a few kilobytes of a new file.
        const FileSizeLimit full(4096);
        QVERIFY(full.set());
        e = Certificate::write(record(QStringLiteral("PH-102"), QStringLiteral("Li")), path);
    }

    QCOMPARE(e.kind, WriteError::Kind::Write);
    QCOMPARE(e.path, path);
    // EFBIG is the system's error for a write past a process's file size limit. Its text comes
    // from strerror here as well, so no wording is fixed in the test.
    QCOMPARE(e.reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("c.pdf")});
}

void TstCertificate::asFoundAsLeftAndTheVerdict()
{
    CalibrationRecord r = record(QStringLiteral("PH-101"), QStringLiteral("Li"));
    r.foundWord = 100;
    r.alkaline.valueAtTemperature = 9.18;
    r.alkaline.shownPh = 9.31;
    r.alkaline.lot = QStringLiteral("B2207");
    r.alkaline.lotExpiry = QStringLiteral("2027-06-30");
    r.acid.valueAtTemperature = 4.006;
    r.acid.shownPh = 4.02;
    r.check.nominal = 6.86;
    r.check.valueAtTemperature = 6.865;
    r.check.shownPh = 6.87;
    // Judged once the readings are in place, since the verdict is drawn from the record. The hash
    // is put in by hand: the test shows that it is printed whole, not how it is computed.
    r.verdict = r.judge();
    r.hash = QStringLiteral("4b1c0e53a8f1d6e2c7b9a0f3e4d5c6b7a8f9e0d1c2b3a4f5e6d7c8b9a0f1e2d3");
    QCOMPARE(r.verdict, Acceptance::Adjusted);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.pdf"));
    QVERIFY(Certificate::write(r, path).ok());
    // pdftotext gives some CJK characters as their Kangxi radicals: read as what they are.
    const QString text = textOf(path).normalized(QString::NormalizationForm_KC);
    // Both tables, each error against the buffer at its temperature.
    for (const QString &shown :
         {QStringLiteral("校准前（asfound）"), QStringLiteral("传感器原有系数1.00（字100）"),
          QStringLiteral("传感器显示的pH9.314.02"), QStringLiteral("误差(pH)0.1300.014"),
          QStringLiteral("校准后（asleft）"), QStringLiteral("核查缓冲液标称pH6.86"),
          QStringLiteral("误差(pH)0.005"), QStringLiteral("B2207"), QStringLiteral("2027-06-30"),
          QStringLiteral("未记录批号（lotnotrecorded）"),
          QStringLiteral("验收：已调整（校准前超出验收限，校准后在限内），验收限±0.05pH"),
          QStringLiteral("记录哈希(SHA-256)") + r.hash})
        QVERIFY2(text.contains(shown.normalized(QString::NormalizationForm_KC)),
                 qPrintable(shown + QStringLiteral(" not in ") + text));
}

// Crosses two certificate languages with two window languages, four rows in all; the expected
// words follow the certificate's language alone.
void TstCertificate::inItsOwnLanguage_data()
{
    QTest::addColumn<int>("certificate");
    QTest::addColumn<int>("interface");
    QTest::addColumn<QStringList>("words"); // as pdftotext reads them, blanks dropped
    const QStringList chinese{"pH传感器校准证书", "证书编号", "已验证", "结论"};
    const QStringList english{"pHSensorCalibrationCertificate", "Certificatenumber", "Verified",
                              "Verdict"};
    for (const Language ui : {Language::Chinese, Language::English}) {
        const QByteArray in = ui == Language::Chinese ? ", Chinese window" : ", English window";
        QTest::newRow(("Chinese" + in).constData()) << int(Language::Chinese) << int(ui) << chinese;
        QTest::newRow(("English" + in).constData()) << int(Language::English) << int(ui) << english;
    }
}

// The window's language is applied first and the certificate's is handed to write, so a page that
// followed the window would fail in the two mixed rows.
void TstCertificate::inItsOwnLanguage()
{
    QFETCH(int, certificate);
    QFETCH(int, interface);
    QFETCH(QStringList, words);
    QVERIFY(InterfaceLanguage::apply(Language(interface)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.pdf"));
    CalibrationRecord r = record(QStringLiteral("PH-101"), QStringLiteral("Li"));
    r.verified = true;
    QVERIFY(Certificate::write(r, path, Language(certificate)).ok());
    const QString text = textOf(path);
    for (const QString &w : words)
        QVERIFY2(text.contains(w), qPrintable(w + QStringLiteral(" not in ") + text));
    // Nothing of the other language's words.
    QCOMPARE(text.contains(QStringLiteral("证书编号")), Language(certificate) == Language::Chinese);
    // The applied language is not tied to an object of this test and outlasts the row, so Chinese
    // is put back for what runs next.
    InterfaceLanguage::apply(Language::Chinese);
}

QTEST_MAIN(TstCertificate)
#include "tst_certificate.moc"
