#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// Where a file was just written, and a button that opens its folder in the desktop's file
// manager: hidden until a file is written.
class SavedNotice : public QWidget {
    Q_OBJECT
public:
    explicit SavedNotice(QWidget *parent);

    void show(const QString &path);
    QString path() const { return m_path; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QString m_path;
    QLabel *m_text;
    QPushButton *m_open;
};
