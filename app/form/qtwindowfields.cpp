#include "app/form/qtwindowfields.h"

#include "app/messageseam.h"

#include <QApplication>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const char *indicatorName(Indicator state)
{
    switch (state) {
    case Indicator::NotConnected:
        return "imgNotConnected";
    case Indicator::Yellow:
        return "ImgYellow";
    case Indicator::Connected:
        return "imgConnected";
    }
    return "imgNotConnected";
}

// The palette role a control draws its text with.
QPalette::ColorRole textRole(const QWidget *w)
{
    if (qobject_cast<const QLabel *>(w) || qobject_cast<const QGroupBox *>(w))
        return QPalette::WindowText;
    if (qobject_cast<const QPushButton *>(w))
        return QPalette::ButtonText;
    return QPalette::Text;
}

// Whether the text fits its box; one that does not is shown from its start.
bool fits(const QLineEdit *e, const QString &text)
{
    const QMargins m = e->textMargins();
    return e->fontMetrics().horizontalAdvance(text) <=
           e->contentsRect().width() - m.left() - m.right() - 4;
}

// True when setting text would leave the box as it is: the program's own text, untouched
// since (setText clears the undo history and the modified flag, puts the cursor at the end, or
// at the start of a text wider than the box).
bool showsAsSet(const QLineEdit *e, const QString &text)
{
    return e->text() == text && !e->isModified() && !e->isUndoAvailable() &&
           !e->hasSelectedText() && e->cursorPosition() == (fits(e, text) ? text.size() : 0);
}

// The same for a multi-line box, whose setPlainText puts the cursor at the start.
bool showsAsSet(const QPlainTextEdit *t, const QString &text)
{
    const QTextDocument *doc = t->document();
    const QTextCursor cursor = t->textCursor();
    return !doc->isModified() && !doc->isUndoAvailable() && !doc->isRedoAvailable() &&
           cursor.position() == 0 && !cursor.hasSelection() && t->toPlainText() == text;
}

} // namespace

QtWindowFields::QtWindowFields(QWidget *window, QHash<QString, QWidget *> controls)
    : m_window(window), m_controls(std::move(controls))
{
    // Over the window the operator works in: a port saved from the assistant's page is told
    // over the assistant, which stays in front.
    m_shower = [this](const Message &m) { makeMessageBox(m, boxParent(m_window))->exec(); };
}

QString QtWindowFields::text(const Control &c) const
{
    QWidget *w = widget(c);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<QComboBox *>(w))
        return b->currentText();
    if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        return t->toPlainText();
    if (auto *p = qobject_cast<QPushButton *>(w))
        return p->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    return {};
}

void QtWindowFields::setText(const Control &c, const QString &text)
{
    // Polling writes most fields with the text they already show; a text box relays out and
    // repaints on every setText, equal or not.
    QWidget *w = widget(c);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        // A value wider than its box shows its start ("-0.0020…", not "…02004008"), as the
        // operator reads a number.
        if (!showsAsSet(e, text)) {
            e->setText(text);
            if (!fits(e, text))
                e->setCursorPosition(0);
        }
    } else if (auto *l = qobject_cast<QLabel *>(w)) {
        l->setText(text);
    } else if (auto *b = qobject_cast<QComboBox *>(w)) {
        if (!b->lineEdit() || !showsAsSet(b->lineEdit(), text))
            b->setEditText(text);
    } else if (auto *t = qobject_cast<QPlainTextEdit *>(w)) {
        if (!showsAsSet(t, text))
            replacePlainText(t, text);
    } else if (auto *p = qobject_cast<QPushButton *>(w)) {
        p->setText(text);
    } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
        g->setTitle(text);
    }
}

void QtWindowFields::replacePlainText(QPlainTextEdit *edit, const QString &text)
{
    // As setPlainText leaves it (no undo history of the program's texts, unmodified, the
    // cursor at the start), but edited in place: setPlainText rebuilds the whole document and
    // its layout, which is most of the reply's cost when polling.
    QTextDocument *doc = edit->document();
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    // One edit block: the cursor moves do not lay the line out on their way, only the end does.
    QTextCursor all(doc);
    all.beginEditBlock();
    all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    all.insertText(text);
    all.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    const QTextCursor shown = edit->textCursor();
    if (shown.position() != 0 || shown.hasSelection())
        edit->setTextCursor(QTextCursor(doc));
}

void QtWindowFields::setTextColour(const Control &c, Rgb colour)
{
    QWidget *w = widget(c);
    if (!w)
        return;
    const QColor qc = QColor::fromRgba(colour);
    // Each reply sets the colour the value already has; a new palette propagates and repaints.
    if (w->palette().color(QPalette::Active, textRole(w)) == qc &&
        w->palette().color(QPalette::Inactive, textRole(w)) == qc)
        return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Active, textRole(w), qc);
    pal.setColor(QPalette::Inactive, textRole(w), qc);
    w->setPalette(pal);
}

Rgb QtWindowFields::textColour(const Control &c) const
{
    const QWidget *w = widget(c);
    return w ? w->palette().color(QPalette::Active, textRole(w)).rgba() : rgb(0, 0, 0);
}

void QtWindowFields::showIndicator(Indicator state)
{
    // The image in front stays as it is: a reply raises the one its request already raised.
    if (state == indicator())
        return;
    if (QWidget *w = widget(indicatorName(state)))
        w->raise();
}

Indicator QtWindowFields::indicator() const
{
    // The images share one spot and one parent; the parent's last child is drawn in front.
    const QWidget *any = widget("imgNotConnected");
    if (!any || !any->parentWidget())
        return Indicator::NotConnected;
    const QObjectList &stack = any->parentWidget()->children();
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        for (Indicator s : {Indicator::NotConnected, Indicator::Yellow, Indicator::Connected})
            if (*it == widget(indicatorName(s)))
                return s;
    }
    return Indicator::NotConnected;
}

void QtWindowFields::showPictureShow()
{
    if (QWidget *w = widget("PictureShow"))
        w->setVisible(true);
}

void QtWindowFields::showMessage(const Message &message)
{
    m_shower(message);
}

QWidget *QtWindowFields::boxParent(QWidget *window)
{
    QWidget *active = QApplication::activeWindow();
    const bool ours = active && (active == window || active->parentWidget() == window);
    return ours ? active : window;
}

std::unique_ptr<QMessageBox> QtWindowFields::makeMessageBox(const Message &message, QWidget *parent)
{
    auto box =
        std::make_unique<QMessageBox>(message.warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                                      message.title, message.text, QMessageBox::Ok, parent);
    box->setWindowModality(Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    // Below the seed's words: what the window knows of the cause, in its language.
    if (!message.detail.isEmpty())
        box->setInformativeText(message.detail);
    if (!message.title.isEmpty())
        box->setAccessibleName(message.title);
    keepTitleWhole(*box);
    return box;
}

int QtWindowFields::listIndex(const Control &c) const
{
    const auto *b = qobject_cast<const QComboBox *>(widget(c));
    if (!b)
        return -1;
    // Text typed over the chosen entry means no entry is chosen.
    const int i = b->currentIndex();
    return i >= 0 && b->itemText(i) == b->currentText() ? i : -1;
}

int QtWindowFields::listCount(const Control &c) const
{
    const auto *b = qobject_cast<const QComboBox *>(widget(c));
    return b ? b->count() : 0;
}

QString QtWindowFields::listEntry(const Control &c, int i) const
{
    const auto *b = qobject_cast<const QComboBox *>(widget(c));
    if (!b || i < 0 || i >= b->count())
        return {};
    return b->itemText(i);
}

void QtWindowFields::selectEntry(const Control &c, int i)
{
    auto *b = qobject_cast<QComboBox *>(widget(c));
    if (!b || i < -1 || i >= b->count())
        return;
    if (i >= 0) {
        b->setCurrentIndex(i);
        return;
    }
    // No entry chosen: the list keeps showing its text.
    const QString shown = b->currentText();
    b->setCurrentIndex(-1);
    b->setEditText(shown);
}

void QtWindowFields::setToolTip(const Control &c, const QString &tip)
{
    // Every reply sets the tooltips it already set; Qt tells the widget and its accessible
    // interface anew each time.
    QWidget *w = widget(c);
    if (w && w->toolTip() != tip)
        w->setToolTip(tip);
}

QString QtWindowFields::toolTip(const Control &c) const
{
    const QWidget *w = widget(c);
    return w ? w->toolTip() : QString();
}

void QtWindowFields::setEntryToolTip(const Control &c, int i, const QString &tip)
{
    auto *b = qobject_cast<QComboBox *>(widget(c));
    if (b && i >= 0 && i < b->count())
        b->setItemData(i, tip, Qt::ToolTipRole);
}
