#include "cli/output.h"

#include <QJsonDocument>

namespace {

// The English names of the display slots' headings, for plain output.
const char *const kSlotNames[] = {"pH", "temperature", "humidity", "pressure"};

} // namespace

void writeLine(FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void note(const QString &line)
{
    writeLine(stderr, QStringLiteral("phcal-cli: ") + line);
}

void emitResult(bool json, const QJsonObject &object, const QString &plain)
{
    if (json)
        writeLine(stdout, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    else
        writeLine(stdout, plain);
}

QJsonObject exchangeObject(const WindowFields &form)
{
    return QJsonObject{{QStringLiteral("request"), form.text("txtCommand")},
                       {QStringLiteral("reply"), form.text("txtState")}};
}

QJsonObject valuesObject(const RecordingForm::SlotWrites &values)
{
    QJsonObject object;
    for (const auto &[slot, text] : values)
        object.insert(QString::number(slot), text);
    return object;
}

QString valuesLine(const RecordingForm::SlotWrites &values)
{
    QStringList parts;
    for (const auto &[slot, text] : values) {
        const QString name = slot >= 0 && slot < 4 ? QLatin1String(kSlotNames[slot])
                                                   : QStringLiteral("slot%1").arg(slot);
        parts << name + QLatin1Char('=') + text;
    }
    return parts.isEmpty() ? QStringLiteral("(no display slot written)")
                           : parts.join(QLatin1Char(' '));
}

void reportDeviceLost(const QString &deviceLabel)
{
    note(QStringLiteral("%1 went away (device unplugged or closed)").arg(deviceLabel));
}
