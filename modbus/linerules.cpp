#include "modbus/linerules.h"

std::optional<LineSetting> lineSettingFrom(const QString &text)
{
    for (LineSetting s : {LineSetting::Auto, LineSetting::On, LineSetting::Off})
        if (text == lineSettingName(s))
            return s;
    return std::nullopt;
}

QString lineSettingName(LineSetting setting)
{
    switch (setting) {
    case LineSetting::On:
        return QStringLiteral("on");
    case LineSetting::Off:
        return QStringLiteral("off");
    case LineSetting::Auto:
        break;
    }
    return QStringLiteral("auto");
}

std::chrono::nanoseconds lineTime(int bytes, std::optional<qint32> rate)
{
    constexpr qint64 kBitsPerByte = 10; // start, 8 data, stop
    if (!rate || *rate <= 0)
        return {};
    return std::chrono::nanoseconds(qint64(bytes) * kBitsPerByte * 1'000'000'000 / *rate);
}
