/*
 * Asks the operator through modal dialogs, or through one replaceable handler shared by the whole
 * process. Each message, question or password request first gets its title from titled(), then
 * goes to the handler if one is set, and otherwise to a real dialog. The two save questions meet
 * in savePlace(), which makes the same choice. Default file names are built separately, by
 * suggestedPath() on top of inDocuments(), and the caller passes them in.
 */
#include "app/messageseam.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Returned by reference so that setHandler() can replace it. Being a local static, it is
// constructed at the first call, whatever the order in which other statics are initialized.
Seam::Handler &handler()
{
    static Seam::Handler h;
    return h;
}

// The kinds of the dialog's entries in the interface's language (Qt's own translations leave
// them in English: "Folder").
class FileTypeNames : public QFileIconProvider {
public:
    QString type(const QFileInfo &info) const override { return fileTypeName(info); }
};

// Lends tr() to the free function fileTypeName(). The translations are looked up under the context
// FileTypeNames, so changing that word here would lose them.
class FileTypeText {
    Q_DECLARE_TR_FUNCTIONS(FileTypeNames)
};

// A box of a window of ours carries that window's title when it has none of its own.
Message titled(QWidget *parent, Message m)
{
    // The parent may be null; the title then stays empty. window() climbs to the top-level widget,
    // so a button given as parent yields its window's title.
    if (m.title.isEmpty() && parent && parent->window())
        m.title = parent->window()->windowTitle();
    return m;
}

QMessageBox::StandardButton box(QWidget *parent, const Message &m, QMessageBox::StandardButtons b)
{
    QMessageBox dialog(m.warning ? QMessageBox::Warning : QMessageBox::NoIcon, m.title, m.text, b,
                       parent);
    // With no title at all, the text serves as the name screen readers announce.
    dialog.setAccessibleName(m.title.isEmpty() ? m.text : m.title);
    keepTitleWhole(dialog);
    return QMessageBox::StandardButton(dialog.exec());
}

} // namespace

QString fileTypeName(const QFileInfo &info)
{
    // Links come first because isDir() follows them: a link to a folder would otherwise be named
    // as a folder.
    if (info.isSymLink())
        return FileTypeText::tr("快捷方式");
    if (info.isDir())
        return info.isRoot() ? FileTypeText::tr("驱动器") : FileTypeText::tr("文件夹");
    if (info.suffix().isEmpty())
        return FileTypeText::tr("文件");
    // suffix() is what follows the last dot, so "a.tar.gz" is named by "gz" alone.
    return FileTypeText::tr("%1 文件").arg(info.suffix());
}

void keepTitleWhole(QMessageBox &box)
{
    // A short text makes a narrow box, whose title the window manager cuts ("Sys…ce"): the
    // text's label is made wide enough for the title and the title bar's buttons.
    if (box.windowTitle().isEmpty())
        return;
    // The window manager's own title font is not known to Qt, so the font of Qt's title bars
    // stands in for it.
    const int title = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                          .horizontalAdvance(box.windowTitle());
    // The label is found by Qt's internal object name; if there is none, the box keeps its width.
    // A title 300 pixels wide gives a minimum of 420, one of 850 stops at 900.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        label->setMinimumWidth(std::min(title + 120, 900));
}

void Seam::setHandler(Handler h)
{
    handler() = std::move(h);
}

void showMessage(QWidget *parent, const Message &given)
{
    const Message message = titled(parent, given);
    if (handler()) {
        handler()(parent, Seam::Asked{Seam::Asked::Kind::Message, message, {}, {}, {}});
        return;
    }
    box(parent, message, QMessageBox::Ok);
}

bool askYesNo(QWidget *parent, const Message &given)
{
    const Message message = titled(parent, given);
    if (handler())
        return handler()(parent, Seam::Asked{Seam::Asked::Kind::Question, message, {}, {}, {}}).yes;
    // Whatever closes the box other than Yes counts as no.
    return box(parent, message, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> askPassword(QWidget *parent, const Message &given)
{
    const Message message = titled(parent, given);
    if (handler()) {
        const Seam::Answer a =
            handler()(parent, Seam::Asked{Seam::Asked::Kind::Password, message, {}, {}, {}});
        // An empty password that was confirmed stays distinct from a cancelled box: the first is
        // an empty string, the second no value.
        return a.yes ? std::optional<QString>(a.text) : std::nullopt;
    }
    bool ok = false;
    const QString text = QInputDialog::getText(parent, message.title, message.text,
                                               QLineEdit::Password, QString(), &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

bool askChoice(QWidget *parent, const Message &given, const QString &yes, const QString &no)
{
    const Message message = titled(parent, given);
    // The handler sees the same kind as for askYesNo(); only the two button texts tell them apart.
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
    keepTitleWhole(dialog);
    dialog.exec();
    // Compared by button, since the value exec() returns for custom buttons is not a standard
    // button code.
    return dialog.clickedButton() == yesButton;
}

QString inDocuments(const QString &fileName)
{
    // A desktop without a documents folder: the home folder, not wherever the program started.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return folder + QLatin1Char('/') + fileName;
}

QString suggestedPath(const QString &what, const QString &suffix)
{
    // One arg() call fills all three places at once, so a "%2" inside what is left as it is. In
    // the time format MM is the month and mm the minutes.
    return inDocuments(
        QStringLiteral("phcal-%1-%2.%3")
            .arg(what, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")),
                 suffix));
}

namespace {

SavePlace savePlace(QWidget *parent, const QString &title, const QString &suggested,
                    const QString &filters, bool appends)
{
    // The first of the offered types, used when the handler names none.
    const QString first = filters.section(QStringLiteral(";;"), 0, 0);
    if (handler()) {
        const Seam::Answer a = handler()(
            parent,
            Seam::Asked{
                Seam::Asked::Kind::SaveFile, Message{QString(), title}, suggested, filters, {}});
        // The filter is filled in even when the path is empty, so callers must tell a cancelled
        // question by the path.
        return SavePlace{a.path, a.filter.isEmpty() ? first : a.filter};
    }
    QFileDialog dialog(parent, title, suggested, filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, appends);
    // The dialog does not own the provider, which therefore has to live through exec().
    FileTypeNames types;
    dialog.setIconProvider(&types);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return SavePlace{dialog.selectedFiles().first(), dialog.selectedNameFilter()};
}

} // namespace

SavePlace askSavePlace(QWidget *parent, const QString &title, const QString &suggested,
                       const QString &filters)
{
    // Without appending, the dialog asks before an existing file is replaced.
    return savePlace(parent, title, suggested, filters, false);
}

QString askSaveFile(QWidget *parent, const QString &title, const QString &suggested,
                    const QString &filter, bool appends)
{
    return savePlace(parent, title, suggested, filter, appends).path;
}
