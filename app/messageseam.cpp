#include "app/messageseam.h"

#include <QDateTime>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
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
        handler()(parent, Seam::Asked{Seam::Asked::Kind::Message, message, {}, {}, {}});
        return;
    }
    box(parent, message, QMessageBox::Ok);
}

bool askYesNo(QWidget *parent, const Message &message)
{
    if (handler())
        return handler()(parent, Seam::Asked{Seam::Asked::Kind::Question, message, {}, {}, {}}).yes;
    return box(parent, message, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool askChoice(QWidget *parent, const Message &message, const QString &yes, const QString &no)
{
    if (handler())
        return handler()(parent,
                         Seam::Asked{Seam::Asked::Kind::Question, message, {}, {}, {yes, no}})
            .yes;
    QMessageBox dialog(message.warning ? QMessageBox::Warning : QMessageBox::Question,
                       message.title, message.text, QMessageBox::NoButton, parent);
    dialog.setAccessibleName(message.title.isEmpty() ? message.text : message.title);
    QPushButton *yesButton = dialog.addButton(yes, QMessageBox::DestructiveRole);
    QPushButton *noButton = dialog.addButton(no, QMessageBox::RejectRole);
    dialog.setDefaultButton(noButton);
    dialog.setEscapeButton(noButton);
    dialog.exec();
    return dialog.clickedButton() == yesButton;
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
        return handler()(parent, Seam::Asked{Seam::Asked::Kind::SaveFile,
                                             Message{QString(), title},
                                             suggested,
                                             filter,
                                             {}})
            .path;
    return QFileDialog::getSaveFileName(parent, title, suggested, filter, nullptr,
                                        appends ? QFileDialog::DontConfirmOverwrite
                                                : QFileDialog::Options());
}
