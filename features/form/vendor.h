#pragma once

#include <QCoreApplication>
#include <QString>

// The vendor strings of the caption and the footer, in one place. The name and the wording
// around them are translated (context "Vendor"); the telephone and the web address are not.
namespace Vendor {
inline constexpr const char *kName = QT_TRANSLATE_NOOP("Vendor", "示例仪器");
inline const QString kTelephone = QStringLiteral("000-00000000");
inline const QString kWebAddress = QStringLiteral("www.example.com");
// %1: the vendor's name, %2: its web address.
inline constexpr const char *kCaption =
    QT_TRANSLATE_NOOP("Vendor", "QK4470N酸碱度传感器校正工具软件-%1 %2");
// %1: the vendor's name, %2: its telephone, %3: its web address.
inline constexpr const char *kFooter =
    QT_TRANSLATE_NOOP("Vendor", "本产品由%1开发 联系电话： %2 网址：%3");

// A text in the interface's language, or as written (Chinese, the reference).
enum class In { Interface, Reference };

inline QString text(const char *source, In in = In::Interface)
{
    return in == In::Interface ? QCoreApplication::translate("Vendor", source)
                               : QString::fromUtf8(source);
}

inline QString name(In in = In::Interface)
{
    return text(kName, in);
}

inline QString windowCaption(In in = In::Interface)
{
    return text(kCaption, in).arg(name(in), kWebAddress);
}

inline QString footerNotice(In in = In::Interface)
{
    return text(kFooter, in).arg(name(in), kTelephone, kWebAddress);
}
} // namespace Vendor
