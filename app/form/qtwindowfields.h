#pragma once

#include "features/form/windowfields.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QPlainTextEdit;
class QWidget;

// WindowFields on the Qt widgets of the main window, found by their objectName
// ("txtValue(2)"). Message boxes go through one replaceable function, so tests can see and
// answer them; by default it shows a modal QMessageBox.
class QtWindowFields : public WindowFields {
public:
    using Message = ::Message;
    // Returns when the box is closed.
    using MessageShower = std::function<void(const Message &)>;

    // controls: every control of the window by objectName; window: the parent of the boxes.
    QtWindowFields(QWidget *window, QHash<QString, QWidget *> controls);

    QString text(const Control &c) const override;
    void setText(const Control &c, const QString &text) override;
    void setTextColour(const Control &c, Rgb colour) override;
    Rgb textColour(const Control &c) const override;
    void showIndicator(Indicator state) override;
    Indicator indicator() const override;
    void showPictureShow() override;
    void showMessage(const Message &message) override;
    int listIndex(const Control &c) const override;
    int listCount(const Control &c) const override;
    QString listEntry(const Control &c, int i) const override;
    void selectEntry(const Control &c, int i) override;
    void setToolTip(const Control &c, const QString &tip) override;
    QString toolTip(const Control &c) const override;
    void setEntryToolTip(const Control &c, int i, const QString &tip) override;

    void setMessageShower(MessageShower shower) { m_shower = std::move(shower); }
    // The box the default shower runs: the text, the title (also its accessible name), a
    // warning icon only when asked, one OK button, modal.
    static std::unique_ptr<QMessageBox> makeMessageBox(const Message &message, QWidget *parent);
    // Where the box opens: over the window of the program the operator works in (a port saved
    // from the assistant's page is told over the assistant, which stays in front), else over
    // the main window.
    static QWidget *boxParent(QWidget *window);

    QWidget *widget(const Control &c) const { return m_controls.value(c.objectName()); }

private:
    static void replacePlainText(QPlainTextEdit *edit, const QString &text);

    QWidget *m_window;
    QHash<QString, QWidget *> m_controls;
    MessageShower m_shower;
};
