#pragma once

#include "features/form/windowfields.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileInfo;
class QMessageBox;
class QWidget;

// Every message box and file question of the program's own windows goes through here, so
// tests can see and answer them; by default they are the real modal dialogs.
namespace Seam {

struct Asked {
    enum class Kind { Message, Question, SaveFile, Password } kind = Kind::Message;
    Message message;     // Message and Question: the text, title, warning
    QString suggested;   // SaveFile: the suggested path
    QString filter;      // SaveFile: the file types offered
    QStringList buttons; // Question: its yes and no buttons' words, when not Yes and No
};
// The answer: a Question's yes (true) or no, a SaveFile's chosen path (empty: cancelled), a
// Password's text (yes: given, not cancelled).
struct Answer {
    bool yes = false;
    QString path;
    QString filter = QString(); // SaveFile: the file type chosen; empty for the first offered
    QString text = QString();
};
using Handler = std::function<Answer(QWidget *parent, const Asked &asked)>;

// An empty handler restores the real dialogs.
void setHandler(Handler handler);

} // namespace Seam

// The kind of a file dialog's entry in the interface's language ("文件夹", "csv 文件").
QString fileTypeName(const QFileInfo &info);
// The box's title shown whole: the box made wide enough for it.
void keepTitleWhole(QMessageBox &box);
// A modal box with one OK button. Without a title of its own it carries its window's.
void showMessage(QWidget *parent, const Message &message);
// A modal box with Yes and No; true for yes.
bool askYesNo(QWidget *parent, const Message &message);
// A modal box whose two buttons say what they do; true for yes. No is the default (Enter) and
// Escape's: the choice that loses nothing.
bool askChoice(QWidget *parent, const Message &message, const QString &yes, const QString &no);
// A password typed into a box that does not show it; none when cancelled. It is not kept.
std::optional<QString> askPassword(QWidget *parent, const Message &message);
// A file in the documents folder, where the file questions start; the home folder where
// there is none.
QString inDocuments(const QString &fileName);
// inDocuments("phcal-<what>-<YYYYMMDD-HHMMSS>.<suffix>"): the default name of a file saved now.
QString suggestedPath(const QString &what, const QString &suffix);

// Where to save, and the type of file chosen among those offered (";;" between them).
struct SavePlace {
    QString path; // empty when the operator cancelled
    QString filter;
};
SavePlace askSavePlace(QWidget *parent, const QString &title, const QString &suggested,
                       const QString &filters);

// The path to save to, empty when the operator cancelled. appends: the file is a log that an
// existing one is continued in, so the dialog does not ask whether to replace it.
QString askSaveFile(QWidget *parent, const QString &title, const QString &suggested,
                    const QString &filter, bool appends = false);
