/*
 * Shows one sensor's counters and diagnosis as plain text, rebuilt in full by refresh() from what
 * LineHealth holds at that moment. show() picks the sensor, and a new window length, a reset or a
 * language change leads to refresh() as well. The pane keeps just the chosen key and looks the
 * figures up again each time, so it holds no copy that could go stale.
 */
#include "app/bus/healthpane.h"

#include "app/named.h"
#include "features/health/healthtable.h"
#include "features/health/healthtext.h"
#include "features/health/linehealth.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

HealthPane::HealthPane(LineHealth &health, QWidget *parent) : QWidget(parent), m_health(health)
{
    m_title = new QLabel(this);
    m_text = named(new QPlainTextEdit(this), QStringLiteral("txtHealth"));
    m_text->setReadOnly(true);
    m_windowLabel = new QLabel(this);
    m_window = named(new QSpinBox(this), QStringLiteral("txtHealthWindow"));
    m_window->setRange(1, 24 * 60);
    // The window's count is divided by 60 to give whole minutes, so 600 shows as 10. The signal is
    // connected further down, so filling the box here does not write a rounded or clamped value
    // back to m_health.
    m_window->setValue(int(m_health.window().count() / 60));
    m_reset = named(new QPushButton(this), QStringLiteral("cmdResetHealth"));

    auto *controls = new QHBoxLayout;
    controls->addWidget(m_title, 1);
    controls->addWidget(m_windowLabel);
    controls->addWidget(m_window);
    controls->addWidget(m_reset);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(controls);
    layout->addWidget(m_text);
    retranslate();

    connect(m_window, &QSpinBox::valueChanged, this, [this](int minutes) {
        m_health.setWindow(std::chrono::minutes(minutes));
        refresh();
    });
    // The click does not refresh the pane itself: the text is rebuilt through wasReset, which also
    // covers resets made elsewhere.
    connect(m_reset, &QPushButton::clicked, this, [this] {
        if (m_key)
            m_health.reset(*m_key);
    });
    connect(&m_health, &LineHealth::wasReset, this, &HealthPane::refresh);
}

void HealthPane::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Ends in refresh(), which writes to the title, the text and the reset button, so the constructor
// may call it only once these exist.
void HealthPane::retranslate()
{
    m_windowLabel->setText(tr("判断时段 (分钟)"));
    m_window->setAccessibleName(m_windowLabel->text());
    m_reset->setText(tr("重置计数"));
    m_reset->setToolTip(tr("所选传感器的计数清零：线路修好后从现在起重新判断"));
    m_text->setAccessibleName(tr("线路诊断"));
    refresh();
}

void HealthPane::show(std::optional<SensorKey> key)
{
    m_key = std::move(key);
    refresh();
}

// Three outcomes: no sensor chosen gives a hint, a chosen sensor without a record on the board
// gives one sentence, and otherwise the full report is built. The reset button needs just a key,
// so it is enabled in the second case too.
void HealthPane::refresh()
{
    m_reset->setEnabled(m_key.has_value());
    if (!m_key) {
        m_title->setText(tr("线路诊断"));
        m_text->setPlainText(tr("在上表中选择一个传感器，查看其线路的计数和诊断。"));
        return;
    }
    const SensorKey &key = *m_key;
    m_title->setText(
        tr("线路诊断：%1，%2 波特，地址 %3").arg(key.port).arg(key.baud).arg(key.address));
    const SensorHealth *health = m_health.board().find(key);
    if (!health) {
        m_text->setPlainText(tr("此传感器还没有请求。"));
        return;
    }
    const Diagnosis d = m_health.diagnosis(key);
    const HealthTally &t = health->total();
    QStringList lines;
    lines << HealthText::summary(d);
    for (const Finding &f : d.findings) {
        lines << QString();
        lines << tr("%1：%2").arg(ruleName(f.rule), HealthText::evidence(f, d.window));
        lines << tr("处理：%1").arg(HealthText::remedy(f));
    }
    lines << QString();
    // The two numbers fill %1 and %2, then one arg() call puts both ratios into %3 and %4. Both
    // ratios come from soundRatio(), first over the total and then over the last minute.
    lines << tr("请求 %1，正确 %2，正确率 %3（最近 1 分钟 %4）")
                 .arg(t.requests)
                 .arg(t.count(VerdictKind::Sound))
                 .arg(HealthText::ratio(t.soundRatio()),
                      HealthText::ratio(health->lastMinute(HealthBoard::nowNs()).soundRatio()));
    lines << tr("延迟 p50 %1，p95 %2，p99 %3，最大 %4")
                 .arg(HealthText::latency(t.latency.percentile(0.5)),
                      HealthText::latency(t.latency.percentile(0.95)),
                      HealthText::latency(t.latency.percentile(0.99)),
                      HealthText::latency(t.latency.max()));
    QStringList faults;
    // Sound is missing from this list because it has its own place in the request line. Kinds with
    // a count of zero are skipped, and the list's order is the order shown.
    for (VerdictKind kind :
         {VerdictKind::Crc, VerdictKind::Length, VerdictKind::Address, VerdictKind::Function,
          VerdictKind::Exception, VerdictKind::Echo, VerdictKind::Noise, VerdictKind::Early,
          VerdictKind::Late, VerdictKind::Unexpected, VerdictKind::NoReply})
        if (const qint64 n = t.count(kind))
            faults << QStringLiteral("%1 %2").arg(counterName(kind)).arg(n);
    if (!faults.isEmpty())
        lines << tr("其余判定：%1").arg(faults.join(QStringLiteral("，")));
    const QString text = lines.join(QLatin1Char('\n'));
    // setPlainText() drops the selection and the scroll position, so a refresh that changes
    // nothing must leave the widget alone.
    if (m_text->toPlainText() != text)
        m_text->setPlainText(text);
}
