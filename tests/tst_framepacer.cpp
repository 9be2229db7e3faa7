// The main window paints the changes of one frame together: a query's request and its reply
// (the reply box cleared then filled, the lamp yellow then green, the counters) are one paint
// of each widget that changed, showing where they ended; a change alone is painted too.
#include "app/form/framepacer.h"
#include "app/form/mainwindow.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QLabel>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Paint events of the window's widgets, by widget.
class Paints : public QObject {
public:
    int of(const QObject *w) const { return m_count.value(w); }
    int total() const
    {
        int n = 0;
        for (int c : m_count)
            n += c;
        return n;
    }
    void clear() { m_count.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count[watched];
        return QObject::eventFilter(watched, event);
    }

private:
    QHash<const QObject *, int> m_count;
};

const QString kDump = QStringLiteral(" 01 03 04 02 BC 00 01 FB AF");

} // namespace

class TstFramePacer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aQueryIsPaintedOnce();
    void aChangeAloneIsPainted_data();
    void aChangeAloneIsPainted();

private:
    QWidget *control(const char *name) const
    {
        return m_window->control(QString::fromLatin1(name));
    }
    QWidget *viewportOf(const char *name) const
    {
        return qobject_cast<QAbstractScrollArea *>(control(name))->viewport();
    }
    // Lets every pending paint happen, and a frame more for any that should not.
    void settle() { QTest::qWait(1000); }
    // Until the frame of the changes so far is painted, however late a loaded machine's
    // timer fires.
    void framePainted() const { QTRY_VERIFY_WITH_TIMEOUT(!m_pacer->holding(), 10000); }

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    FramePacer *m_pacer = nullptr;
    Paints m_paints;
};

void TstFramePacer::init()
{
    m_window = std::make_unique<MainWindow>(
        SettingsFile(m_dir.filePath(QStringLiteral("comm.set"))), PortNames());
    m_window->fields().setMessageShower([](const Message &) {});
    // A frame long enough that nothing of this test's own lasts longer.
    m_pacer = m_window->findChild<FramePacer *>();
    QVERIFY(m_pacer);
    m_pacer->setFrame(std::chrono::milliseconds(500));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->fields().setText("txtState", kDump);
    m_window->fields().showIndicator(Indicator::Connected);
    settle();
    framePainted();
    qApp->installEventFilter(&m_paints);
    m_paints.clear();
}

void TstFramePacer::cleanup()
{
    qApp->removeEventFilter(&m_paints);
    m_window.reset();
}

void TstFramePacer::aQueryIsPaintedOnce()
{
    QtWindowFields &f = m_window->fields();
    // The request: the box cleared, the lamp yellow.
    f.setText("txtState", QString());
    f.showIndicator(Indicator::Yellow);
    // What the widgets hold changes at once.
    QCOMPARE(qobject_cast<QPlainTextEdit *>(control("txtState"))->toPlainText(), QString());
    QCOMPARE(f.indicator(), Indicator::Yellow);
    // The event loop comes round between the two, as it does on the line.
    QCoreApplication::processEvents();
    QCOMPARE(m_paints.total(), 0);
    // The reply, before the frame is out.
    const QString next = QStringLiteral(" 01 03 04 02 BD 00 01 3A 6F");
    f.setText("txtState", next);
    f.setText("lblErrCounter", QStringLiteral("8"));
    f.setText("lblCounter", QStringLiteral("9"));
    f.showIndicator(Indicator::Connected);
    QTRY_VERIFY_WITH_TIMEOUT(m_paints.of(viewportOf("txtState")) > 0, 10000);
    settle();
    QCOMPARE(m_paints.of(viewportOf("txtState")), 1);
    QCOMPARE(m_paints.of(control("lblErrCounter")), 1);
    QCOMPARE(m_paints.of(control("lblCounter")), 1);
    // The lamp in front is painted alone, over the two behind it.
    QCOMPARE(m_paints.of(control("imgConnected")), 1);
    QCOMPARE(m_paints.of(control("ImgYellow")), 0);
    QCOMPARE(m_paints.of(control("imgNotConnected")), 0);
    QCOMPARE(m_paints.of(control("Picture2")), 0);
}

void TstFramePacer::aChangeAloneIsPainted_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("painted"); // the widget whose paint shows it
    QTest::newRow("the reply box") << "txtState"
                                   << "txtState";
    QTest::newRow("a counter") << "lblCounter"
                               << "lblCounter";
    QTest::newRow("the lamp") << "indicator"
                              << "ImgYellow";
}

void TstFramePacer::aChangeAloneIsPainted()
{
    QFETCH(QString, control);
    QFETCH(QString, painted);
    QtWindowFields &f = m_window->fields();
    if (control == QLatin1String("indicator"))
        f.showIndicator(Indicator::Yellow);
    else
        f.setText(Control(control), QStringLiteral("1"));
    QWidget *w = m_window->control(painted);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
        w = area->viewport();
    QTRY_COMPARE_WITH_TIMEOUT(m_paints.of(w), 1, 10000);
    settle();
    QCOMPARE(m_paints.of(w), 1);
}

QTEST_MAIN(TstFramePacer)
#include "tst_framepacer.moc"
