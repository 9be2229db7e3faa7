#include "serial/portnames.h"

#include <QRegularExpression>
#include <QtGlobal>

PortNames PortNames::fromEnvironment()
{
    PortNames names;
    for (int n = 1; n <= 255; ++n) {
        const QByteArray var = "PHCAL_COM" + QByteArray::number(n);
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
    if (n > 255)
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

QString PortNames::takeFromArguments(QStringList &args)
{
    for (int i = 0; i < args.size();) {
        QString value;
        int take = 0;
        if (args[i] == QLatin1String("--port") && i + 1 < args.size()) {
            value = args[i + 1];
            take = 2;
        } else if (args[i].startsWith(QLatin1String("--port="))) {
            value = args[i].mid(7);
            take = 1;
        }
        if (take == 0 || !value.contains(QLatin1Char('='))) {
            ++i; // not a mapping: leave it to the caller
            continue;
        }
        if (!addMapping(value))
            return QStringLiteral("invalid port mapping \"%1\" (expected COMn=/dev/DEVICE)").arg(value);
        args.remove(i, take);
    }
    return {};
}
