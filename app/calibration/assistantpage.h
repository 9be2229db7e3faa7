#pragma once

#include "features/calibration/calibrationassistant.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// One page of the calibration assistant: shows its step of the assistant, and sets its texts in
// the interface's language now and again whenever the language changes.
class AssistantPage : public QWidget {
    Q_OBJECT
public:
    AssistantPage(CalibrationAssistant &assistant, QWidget *parent);

    // Shows what the assistant holds for this page's step; nothing while another step is on.
    virtual void refresh() = 0;
    // The button Enter presses while 下一步 cannot go on yet (a point's 取点); none by default.
    virtual QPushButton *enterButton() const { return nullptr; }

protected:
    void changeEvent(QEvent *event) override;
    // Runs apply now and after each change of language.
    void translated(std::function<void()> apply);

    // A word-wrapped label and a button, named as UI automation finds them.
    QLabel *label(const QString &name, const QString &text = QString());
    QPushButton *button(const QString &name);
    // text in the colour rgb ("#c00000"), for a rich-text label.
    static QString coloured(const QString &text, const char *rgb);
    static QFont enlarged(QFont font, double factor);

    CalibrationAssistant &m_assistant;

private:
    QList<std::function<void()>> m_texts;
};
