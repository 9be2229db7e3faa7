/*
 * Builds the page for taking a reading in a buffer, the same for the alkaline, acid and check
 * steps, with m_step telling them apart. refresh writes the instruction and goes on to showLive,
 * which rewrites the readings, the trend, the verdicts and the button; liveChanged calls showLive
 * directly. The page stores no measurement: it reads the assistant's state each time and passes a
 * press of its button on through takeClicked.
 */
#include "app/calibration/pointpage.h"

#include "app/calibration/calibrationtexts.h"
#include "app/calibration/rawtrend.h"
#include "app/named.h"
#include "features/calibration/stabilitytext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using Step = CalibrationAssistant::Step;

PointPage::PointPage(CalibrationAssistant &assistant, Step step, QWidget *parent)
    : AssistantPage(assistant, parent), m_step(step)
{
    // The suffix keeps object names distinct when several of these pages share a window: the raw
    // reading is lblRawAcid on one and lblRawCheck on another. Any step other than acid and check
    // is named as alkaline.
    const QString suffix = step == Step::Acid    ? QStringLiteral("Acid")
                           : step == Step::Check ? QStringLiteral("Check")
                                                 : QStringLiteral("Alkaline");
    m_instruction = label(QStringLiteral("lblInstruction") + suffix);
    m_raw = label(QStringLiteral("lblRaw") + suffix, QStringLiteral("—"));
    m_raw->setFont(enlarged(m_raw->font(), 2.6));
    m_trend = named(new RawTrend(this), QStringLiteral("chtRaw") + suffix);
    m_temperature = label(QStringLiteral("lblTemperature") + suffix);
    m_buffer = label(QStringLiteral("lblBuffer") + suffix);
    m_stability = label(QStringLiteral("lblStability") + suffix);
    m_shown = label(QStringLiteral("lblShownPh") + suffix);
    m_settle = label(QStringLiteral("lblSettle") + suffix);
    m_taken = label(QStringLiteral("lblTaken") + suffix);
    m_take = button(QStringLiteral("cmdTake") + suffix);
    QLabel *caption = label(QStringLiteral("lblRawCaption") + suffix);
    translated([caption] { caption->setText(tr("原始读数")); });
    auto *rawRow = new QHBoxLayout;
    rawRow->addWidget(caption);
    rawRow->addWidget(m_raw, 1);
    rawRow->addWidget(m_take);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_instruction);
    layout->addLayout(rawRow);
    layout->addWidget(m_trend, 1);
    layout->addWidget(m_temperature);
    layout->addWidget(m_buffer);
    layout->addWidget(m_stability);
    layout->addWidget(m_shown);
    layout->addWidget(m_settle);
    layout->addWidget(m_taken);
    connect(m_take, &QPushButton::clicked, this, &PointPage::takeClicked);
    connect(&assistant, &CalibrationAssistant::liveChanged, this, &PointPage::showLive);
}

void PointPage::refresh()
{
    if (m_assistant.step() != m_step)
        return;
    const BufferTable::Buffer buffer = m_assistant.pointBuffer(m_step);
    m_instruction->setText((m_step == Step::Check
                                ? tr("系数已写入。将探头冲洗后放入核查用的 %1 缓冲液（%2），"
                                     "读数稳定后取点：这是校准后（as left）的状态。")
                                : tr("将探头冲洗后放入 %1 缓冲液（%2），读数稳定后取点。"))
                               .arg(BufferTable::shown(BufferTable::nominal(buffer)),
                                    CalibrationTexts::bufferName(buffer)));
    showLive();
}

void PointPage::showLive()
{
    // Each page is connected to liveChanged whichever step is current; without this test a page
    // would show readings that belong to another step.
    if (m_assistant.step() != m_step)
        return;
    const CalibrationAssistant::Live &live = m_assistant.live();
    const AssistantSettings &settings = m_assistant.settings();
    m_raw->setText(live.raw ? QString::number(*live.raw) : QStringLiteral("—"));
    QList<QPair<qint64, int>> samples;
    // The chart takes plain pairs of time and raw value, so it needs to know none of the
    // assistant's types.
    for (const CalibrationAssistant::TrendSample &s : live.trend)
        samples.append({s.timeMs, s.raw});
    m_trend->setSamples(samples, settings.trendSpan.count());

    if (live.temperature)
        m_temperature->setText(tr("温度：%1 °C").arg(*live.temperature, 0, 'f', 2));
    else
        m_temperature->setText(tr("温度：—（%1）").arg(describe(live.lastTemperature)));
    const QString nominal =
        BufferTable::shown(BufferTable::nominal(m_assistant.pointBuffer(m_step)));
    // A temperature outside the table still yields a pH, the table's end value, so the error below
    // is worked out against that value. Only a missing buffer value leaves the error without a
    // figure.
    if (!live.buffer)
        m_buffer->setText(tr("%1 缓冲液在该温度下的 pH：—").arg(nominal));
    else if (live.buffer->outOfTable)
        m_buffer->setText(coloured(tr("温度超出缓冲液表的 0–50 °C：取表端值 %1，记录中注明。")
                                       .arg(BufferTable::shown(live.buffer->pH)),
                                   "#b35c00"));
    else
        m_buffer->setText(
            tr("%1 缓冲液在该温度下的 pH：%2").arg(nominal, BufferTable::shown(live.buffer->pH)));

    // What the sensor shows in the buffer: as found at the points, as left at the check.
    const double limit = m_assistant.sensor().acceptLimit;
    if (live.ph && live.buffer) {
        // Positive when the sensor shows more than the buffer's pH. The 1e-9 below lets an error
        // equal to the limit pass despite binary rounding: 4.2 − 4.0 comes out slightly above 0.2,
        // yet counts as within a limit of 0.2.
        const double error = *live.ph - live.buffer->pH;
        m_shown->setText(coloured(tr("传感器显示 pH %1，误差 %2（验收限 ±%3）")
                                      .arg(*live.ph, 0, 'f', 2)
                                      .arg(error, 0, 'f', 3)
                                      .arg(limit),
                                  std::abs(error) <= limit + 1e-9 ? "#007a2a" : "#b35c00"));
    } else {
        m_shown->setText(tr("传感器显示 pH：—"));
    }

    const StabilityVerdict &v = live.stability;
    const double windowS = double(settings.stability.window.count()) / 1000.0;
    // The order of the tests matters: a failed read is reported ahead of any stability verdict,
    // and the wait for a first reading comes before the figures for spread and slope, which need
    // readings to mean anything.
    if (live.lastRead != WindowRequest::Result::Sound)
        m_stability->setText(coloured(tr("读数失败：%1").arg(describe(live.lastRead)), "#c00000"));
    else if (!live.raw)
        m_stability->setText(tr("等待第一个读数…"));
    else if (live.stable)
        m_stability->setText(coloured(tr("稳定：%1 s 内波动 %2，斜率 %3/分")
                                          .arg(windowS)
                                          .arg(v.spread)
                                          .arg(v.slopePerMinute, 0, 'f', 2),
                                      "#007a2a"));
    else
        m_stability->setText(coloured(tr("尚未稳定：%1。当前 %2 s 内波动 %3，斜率 %4/分。")
                                          .arg(StabilityText::notStable(live, settings))
                                          .arg(windowS)
                                          .arg(v.spread)
                                          .arg(v.slopePerMinute, 0, 'f', 2),
                                      "#b35c00"));
    // The running wait is shown until a settling time exists, which then takes its place.
    m_settle->setText(live.settleSeconds ? tr("稳定用时：%1 s").arg(*live.settleSeconds, 0, 'f', 1)
                                         : tr("已等待：%1 s").arg(live.elapsedSeconds, 0, 'f', 1));
    // The stored point is used only behind live.taken; until then its values are not shown.
    const CalibrationPoint &taken = m_assistant.point(m_step);
    m_taken->setText(live.taken ? tr("已取点：原始读数 %1%2")
                                      .arg(taken.raw)
                                      .arg(taken.beforeStable ? tr("（未稳定即取点）") : QString())
                                : QString());
    m_take->setText(live.taken ? tr("重测") : tr("取点"));
    // A first take needs a raw reading, but not a stable one: a point taken early is marked as
    // such in the text above. Once a point is taken the button stays enabled for a retake, even
    // while no reading is there.
    m_take->setEnabled(live.taken || live.raw.has_value());
}
