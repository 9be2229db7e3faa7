/*
 * Turns a live point's stability verdict into one translated text. Each failed test adds a phrase
 * with its measured value and limit, and the phrases are joined in the order tested; with none
 * failed the text is empty.
 */
#include "features/calibration/stabilitytext.h"

QString StabilityText::notStable(const CalibrationAssistant::Live &live,
                                 const AssistantSettings &settings)
{
    const StabilityVerdict &v = live.stability;
    QStringList unmet;
    if (live.lastRead != WindowRequest::Result::Sound)
        unmet << tr("最近一次读数失败（%1）").arg(describe(live.lastRead));
    // Both times are milliseconds shown as seconds: a 30000 window and 12340 observed give 30 and
    // 12.3.
    if (!v.covered)
        unmet << tr("观察时间不足（需 %1 s，已 %2 s）")
                     .arg(double(settings.stability.window.count()) / 1000.0)
                     .arg(double(v.observedMs) / 1000.0, 0, 'f', 1);
    if (!v.spreadWithin)
        unmet << tr("波动 %1 超过允许的 %2").arg(v.spread).arg(settings.stability.maxSpread);
    if (!v.slopeWithin)
        unmet << tr("斜率 %1/分 超过允许的 %2/分")
                     .arg(v.slopePerMinute, 0, 'f', 2)
                     .arg(settings.stability.maxSlopePerMinute);
    return unmet.join(tr("；"));
}
