#pragma once

#include "features/form/control.h"
#include "features/form/controlnames.h"
#include "modbus/indicator.h"

#include "features/form/colour.h"
#include "features/form/windowtexts.h"

#include <QString>
#include <QStringList>

// A message box: its text, a title only when given, a warning icon only when asked, one OK
// button.
struct Message {
    QString text;
    QString title;
    bool warning = false;
    // Which of the window's own texts it shows (one of WindowTexts' constants), so that a
    // caller maps the box by value, never by its words; none for any other text.
    const WindowTexts::Text *id = nullptr;
    // What the box adds below its text (the reason a port is closed); none in the seed's boxes.
    QString detail = QString();
};

// The window as the feature code sees it. The Qt window implements it, and so does the
// headless form that the command-line tool and the tests use.
class WindowFields {
public:
    virtual ~WindowFields() = default;

    // Text of a text box, list or label (a label's caption). Unknown controls read as empty.
    virtual QString text(const Control &c) const = 0;
    virtual void setText(const Control &c, const QString &text) = 0;
    virtual void setTextColour(const Control &c, Rgb colour) = 0;
    virtual Rgb textColour(const Control &c) const = 0;

    // Brings one of imgNotConnected, ImgYellow, imgConnected to the front.
    virtual void showIndicator(Indicator state) = 0;
    virtual Indicator indicator() const = 0;
    virtual void showPictureShow() = 0;

    // Modal; returns when the operator has closed it.
    virtual void showMessage(const Message &message) = 0;
    // A box with one of the window's texts, its placeholders %1, %2 ... filled by args.
    // detail: what the box adds below the text, in the interface's language.
    void messageBox(const WindowTexts::Text &text, const QStringList &args = {},
                    const WindowTexts::Text *title = nullptr, bool warning = false,
                    const QString &detail = QString())
    {
        QString shown = text();
        if (args.size() == 1)
            shown = shown.arg(args[0]);
        else if (args.size() == 2)
            shown = shown.arg(args[0], args[1]);
        showMessage(Message{shown, title ? (*title)() : QString(), warning, &text, detail});
    }
    // Only the constants themselves: the identity is their address.
    void messageBox(const WindowTexts::Text &&, const QStringList & = {},
                    const WindowTexts::Text * = nullptr, bool = false,
                    const QString & = QString()) = delete;

    // Lists (Combo1, Combo2). listIndex is -1 when no entry is selected, which includes text
    // typed into the list without choosing an entry.
    virtual int listIndex(const Control &c) const = 0;
    virtual int listCount(const Control &c) const = 0;
    // Empty text for an index beyond the entries.
    virtual QString listEntry(const Control &c, int i) const = 0;
    // Selects an entry. It does not run the selection handler; the caller does.
    virtual void selectEntry(const Control &c, int i) = 0;

    virtual void setToolTip(const Control &c, const QString &tip) = 0;
    virtual QString toolTip(const Control &c) const = 0;
    virtual void setEntryToolTip(const Control &c, int i, const QString &tip) = 0;
};
