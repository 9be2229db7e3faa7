// The window's request buttons clicked on a feature's behalf (the calibration assistant's
// driver): each request ends once, with the reply to its own frame, sound or not, or with none
// in time. The test plays the sensor on the far end of a real pseudo-terminal; reply CRCs are
// computed outside this program.
#include "features/form/windowrequest.h"
#include "fixtures/linkrig.h"

#include <optional>

namespace {

using Result = WindowRequest::Result;

QByteArray hex(const QString &h)
{
    return QByteArray::fromHex(h.toLatin1());
}

} // namespace

class TstWindowRequest : public QObject {
    Q_OBJECT
private slots:
    void endsWithItsOwnReply_data();
    void endsWithItsOwnReply();
    void itsAllowanceIsItsOwn();
    void closedPortIsSaidSo_data();
    void closedPortIsSaidSo();
};

void TstWindowRequest::endsWithItsOwnReply_data()
{
    QTest::addColumn<int>("row");         // the parameter row: -1 the coefficient read,
                                          // 0 the coefficient write
    QTest::addColumn<QString>("request"); // what the button sends
    QTest::addColumn<QString>("window");  // a request the window sends meanwhile
    QTest::addColumn<QString>("stray");   // a frame on the line before the reply
    QTest::addColumn<QString>("reply");   // what the sensor answers last
    QTest::addColumn<int>("result");

    const QString read = QStringLiteral("010300040001C5CB");
    const QString write = QStringLiteral("01060A040064CA38");
    const QString none;
    QTest::newRow("read-back, answered")
        << -1 << read << none << none << "0103020064B9AF" << int(Result::Sound);
    QTest::newRow("read-back, a wrong CRC")
        << -1 << read << none << none << "0103020064B9AE" << int(Result::BadReply);
    QTest::newRow("read-back, exception 02")
        << -1 << read << none << none << "018302C0F1" << int(Result::Exception);
    QTest::newRow("write, its echo") << 0 << write << none << none << write << int(Result::Sound);
    // Shorter than the echo awaited: found by the line's silence.
    QTest::newRow("write, exception 03")
        << 0 << write << none << none << "0186030261" << int(Result::Exception);
    // Sensor 7 answers another master's request on the bus: not the read-back's reply, which
    // still comes.
    QTest::newRow("read-back, a reply to another request first")
        << -1 << read << none << "07030205DC328D"
        << "0103020064B9AF" << int(Result::Sound);
    // The operator reads the alkaline point meanwhile: its reply is not the read-back's.
    QTest::newRow("read-back, the window's own request meanwhile")
        << -1 << read << "010300010001D5CA" << none << "01030205DCBA8D" << int(Result::NoReply);
}

void TstWindowRequest::endsWithItsOwnReply()
{
    QFETCH(int, row);
    QFETCH(QString, request);
    QFETCH(QString, window);
    QFETCH(QString, stray);
    QFETCH(QString, reply);
    QFETCH(int, result);

    // Before the rig: the rig's end still publishes the exchanges of a reply it drops.
    QList<QByteArray> received;
    LinkRig rig;
    QVERIFY(rig.load());
    rig.form.setText(Control("txtsetValue", 0), QStringLiteral("1.00"));
    QObject::connect(&rig.c().transport(), &Transport::exchanged, &rig.c().transport(),
                     [&](const Exchange &e) {
                         if (!e.isTx())
                             received << e.bytes;
                     });
    WindowRequest requests(rig.c(), std::chrono::milliseconds(500));
    int calls = 0;
    std::optional<Result> got;
    Exchange answer;
    requests.send(row < 0 ? Control("cmdREADS") : Control("cmdSet", row),
                  [&](Result r, const Exchange &e) {
                      ++calls;
                      got = r;
                      answer = e;
                  });
    QCOMPARE(rig.sent(8), hex(request));
    if (!window.isEmpty()) {
        QVERIFY(rig.c().click(Control("cmdREAD", 1)));
        QCOMPARE(rig.sent(8), hex(window));
    }
    if (!stray.isEmpty()) {
        // A frame of its own: the line falls silent after it.
        QVERIFY(rig.pty.write(hex(stray)));
        QTRY_VERIFY_WITH_TIMEOUT(received.contains(hex(stray)), 5000);
        QVERIFY(!got);
    }
    QVERIFY(rig.pty.write(hex(reply)));
    QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 5000);
    QCOMPARE(int(*got), result);
    if (result != int(Result::NoReply))
        QCOMPARE(answer.bytes, hex(reply));
    QCOMPARE(calls, 1);
    QVERIFY(requests.idle());
}

void TstWindowRequest::itsAllowanceIsItsOwn()
{
    // A request with an allowance of its own (the assistant's, short) leaves the window's
    // allowance as it was: the window's next query to a silent sensor waits for all of it.
    LinkRig rig;
    QVERIFY(rig.load());
    const std::chrono::milliseconds windowAllowance(1500);
    rig.c().cycle().setAllowance(windowAllowance);
    WindowRequest requests(rig.c(), std::chrono::milliseconds(100));
    std::optional<Result> got;
    requests.send(Control("cmdREADS"), [&](Result r, const Exchange &) { got = r; });
    QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 10000);
    QCOMPARE(int(*got), int(Result::NoReply));

    std::optional<TransactionResult> query;
    QObject::connect(&rig.c().cycle(), &RequestCycle::sent, &rig.c().cycle(), [&](Reply *reply) {
        QObject::connect(reply, &Reply::finished, reply, [&, reply] { query = reply->result(); });
    });
    QVERIFY(rig.c().click("comDoOnce"));
    QTRY_VERIFY_WITH_TIMEOUT(query.has_value(), 20000);
    QVERIFY(!query->answered());
    QVERIFY2(query->waitedMs >= double(windowAllowance.count()),
             qPrintable(QString::number(query->waitedMs)));
}

void TstWindowRequest::closedPortIsSaidSo_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("the coefficient read") << "cmdREADS";
    QTest::newRow("a measurement") << "comDoOnce";
}

void TstWindowRequest::closedPortIsSaidSo()
{
    // A read on a closed port: the port is not open, never a word of the link fields.
    QFETCH(QString, button);
    LinkRig rig;
    QVERIFY(rig.load());
    QCOMPARE(rig.port().setPortOpen(false), CommError::None);
    WindowRequest requests(rig.c(), std::chrono::milliseconds(100));
    std::optional<Result> got;
    requests.send(Control(button), [&](Result r, const Exchange &) { got = r; });
    QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 10000);
    QCOMPARE(int(*got), int(Result::PortClosed));
    QCOMPARE(describe(*got), QStringLiteral("the port is not open"));
}

QTEST_GUILESS_MAIN(TstWindowRequest)
#include "tst_windowrequest.moc"
