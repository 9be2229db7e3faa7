#pragma once

#include "features/form/windowfields.h"

#include <QHash>
#include <QStringList>

#include <functional>

// The window without widgets, for the command-line tool and the tests. It starts with the
// window's initial texts, records every message box and lets the caller answer it. It has the
// window's controls and no others: a name that is not one is refused with a critical message.
class HeadlessForm : public WindowFields {
public:
    using Message = ::Message;
    // Runs while a box is "open"; the box closes when it returns. Tests use it to deliver
    // events during a modal box, as the window's nested event loop does.
    using MessageAnswerer = std::function<void(const Message &)>;

    HeadlessForm();

    QString text(const Control &c) const override;
    void setText(const Control &c, const QString &text) override;
    void setTextColour(const Control &c, Rgb colour) override;
    Rgb textColour(const Control &c) const override;
    void showIndicator(Indicator state) override { m_indicator = state; }
    Indicator indicator() const override { return m_indicator; }
    void showPictureShow() override { m_pictureShowVisible = true; }
    void showMessage(const Message &message) override;
    int listIndex(const Control &c) const override;
    int listCount(const Control &c) const override;
    QString listEntry(const Control &c, int i) const override;
    void selectEntry(const Control &c, int i) override;
    void setToolTip(const Control &c, const QString &tip) override;
    QString toolTip(const Control &c) const override;
    void setEntryToolTip(const Control &c, int i, const QString &tip) override;

    bool pictureShowVisible() const { return m_pictureShowVisible; }
    const QList<Message> &messages() const { return m_messages; }
    // The texts of the boxes shown so far, and forgets them.
    QStringList takeMessages();
    void setMessageAnswerer(MessageAnswerer answerer) { m_answerer = std::move(answerer); }
    // Called for every box, besides recording it (the command-line tool prints it).
    void setMessageObserver(MessageAnswerer observer) { m_observer = std::move(observer); }

private:
    struct Field {
        QString text;
        Rgb colour = rgb(0, 0, 0);
        QString toolTip;
        QStringList entries;
        QStringList entryTips;
        int listIndex = -1;
    };

    // The control of that name; none, and the message, for a name the window does not have.
    const Field *field(const Control &c) const;
    Field *field(const Control &c);

    QHash<QString, Field> m_fields;
    Indicator m_indicator = Indicator::NotConnected;
    bool m_pictureShowVisible = false;
    QList<Message> m_messages;
    MessageAnswerer m_answerer;
    MessageAnswerer m_observer;
};
