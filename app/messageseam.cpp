#include "app/messageseam.h"

#include <QDateTime>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

Seam::Handler &handler()
{
    static Seam::Handler h;
    return h;
}

QMessageBox::StandardButton box(QWidget *parent, const Message &m, QMessageBox::StandardButtons b)
{
    QMessageBox dialog(m.warning ? QMessageBox::Warning : QMessageBox::NoIcon, m.title, m.text, b,
                       parent);
    dialog.setAccessibleName(m.title.isEmpty() ? m.text : m.title);
    return QMessageBox::StandardButton(dialog.exec());
}

} // namespace

void Seam::setHandler(Handler h)
{
    handler() = std::move(h);
}

void showMessage(QWidget *parent, const Message &message)
{
    if (handler()) {
        handler()(parent, Seam::Asked{Seam::Asked::Kind::Message, message, {}, {}});
        return;
    }
    box(parent, message, QMessageBox::Ok);
}

bool askYesNo(QWidget *parent, const Message &message)
{
    if (handler())
        return handler()(parent, Seam::Asked{Seam::Asked::Kind::Question, message, {}, {}}).yes;
    return box(parent, message, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString inDocuments(const QString &fileName)
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/') +
           fileName;
}

QString suggestedPath(const QString &what, const QString &suffix)
{
    return inDocuments(
        QStringLiteral("phcal-%1-%2.%3")
            .arg(what, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                 suffix));
}

QString askSaveFile(QWidget *parent, const QString &title, const QString &suggested,
                    const QString &filter, bool appends)
{
    if (handler())
        return handler()(parent, Seam::Asked{Seam::Asked::Kind::SaveFile, Message{QString(), title},
                                             suggested, filter})
            .path;
    return QFileDialog::getSaveFileName(parent, title, suggested, filter, nullptr,
                                        appends ? QFileDialog::DontConfirmOverwrite
                                                : QFileDialog::Options());
}
