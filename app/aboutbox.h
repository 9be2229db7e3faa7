#pragma once

#include <QCoreApplication>
#include <QString>

class WindowMenu;
class QWidget;

// 帮助 → 关于: the program's name and version, the revision it was built from when built from a
// checkout, the Qt version it runs on, its licence and the vendor strings of the caption.
class AboutBox {
    Q_DECLARE_TR_FUNCTIONS(AboutBox)
public:
    static QString title();
    static QString text();
    // Shown through the message seam, so tests read it.
    static void show(QWidget *parent);
    // Puts the box behind 帮助 → 关于.
    static void addTo(WindowMenu &menu, QWidget *parent);
};
