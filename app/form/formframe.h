#pragma once

#include <QGroupBox>

// A frame drawn as the form's frames are: an etched rectangle whose top edge runs through the
// middle of the caption, so controls placed just below the caption stay inside the frame.
class FormFrame : public QGroupBox {
    Q_OBJECT
public:
    FormFrame(const QString &caption, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
