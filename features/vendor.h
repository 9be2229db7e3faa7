#pragma once

#include <QString>

// The vendor strings of the caption and the footer, in one place.
namespace Vendor {
inline const QString kName = QStringLiteral("示例仪器");
inline const QString kTelephone = QStringLiteral("000-00000000");
inline const QString kWebAddress = QStringLiteral("www.example.com");

inline QString windowCaption()
{
    return QStringLiteral("QK4470N酸碱度传感器校正工具软件") + QLatin1Char('-') + kName +
           QLatin1Char(' ') + kWebAddress;
}

inline QString footerNotice()
{
    return QStringLiteral("本产品由") + kName + QStringLiteral("开发 联系电话： ") + kTelephone +
           QStringLiteral(" 网址：") + kWebAddress;
}
} // namespace Vendor
