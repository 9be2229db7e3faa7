/*
 * Keeps the device chosen for each COM number and works out the /dev/ttyS name for a number that
 * has none.
 */
#include "serial/portnames.h"

#include "serial/portdevice.h"

#include <QRegularExpression>
#include <QtGlobal>

PortNames PortNames::fromEnvironment()
{
    PortNames names;
    for (int n = 1; n <= 255; ++n) {
        const QByteArray var = "PHCAL_COM" + QByteArray::number(n);
        // Stored without the parse that addMapping() makes, so a malformed network form is kept as
        // written.
        if (qEnvironmentVariableIsSet(var.constData()))
            names.setDevice(n, qEnvironmentVariable(var.constData()));
    }
    return names;
}

bool PortNames::addMapping(const QString &mapping)
{
    static const QRegularExpression re(QStringLiteral("^COM([1-9][0-9]{0,2})=(.+)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(mapping);
    if (!m.hasMatch())
        return false;
    const int n = m.captured(1).toInt();
    // The pattern lets 256 to 999 through, so the upper limit is tested here; COM0 and leading
    // zeros already failed to match.
    if (n > 255 || !parsePortDevice(m.captured(2)).ok())
        return false;
    setDevice(n, m.captured(2));
    return true;
}

QString PortNames::device(int number) const
{
    const auto it = m_devices.constFind(number);
    if (it != m_devices.cend())
        return *it;
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
}
