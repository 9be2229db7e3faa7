// The yardstick for the window's start-up: the smallest Qt Widgets window worth the name,
// a label and a button, timed and measured exactly as the real window is.
//   bench_minimalwindow [--window-fonts]
// --window-fonts draws them in the faces the window's first paint loads (its CJK faces: the
// 宋体 substitute, regular and bold, and the headings' serif), a heading beside them: what
// those fonts alone cost a window.
#include "app/fonts.h"
#include "firstpaint.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool windowFonts = argc > 1 && std::strcmp(argv[1], "--window-fonts") == 0;
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(QStringLiteral("pH 7.00"));
    auto *button = new QPushButton(QStringLiteral("OK"));
    layout->addWidget(label);
    layout->addWidget(button);
    if (windowFonts) {
        installFontSubstitutions();
        QApplication::setFont(QFont(QStringLiteral("宋体"), 9));
        label->setText(QStringLiteral("设备地址 pH 7.00"));
        QFont bold(QStringLiteral("宋体"), 14);
        bold.setBold(true);
        button->setText(QStringLiteral("单次"));
        button->setFont(bold);
        auto *heading = new QLabel(QStringLiteral("在线酸度计"));
        heading->setFont(QFont(QStringLiteral("Perpetua Titling MT"), 18));
        layout->addWidget(heading);
    }
    FirstPaint firstPaint;
    window.installEventFilter(&firstPaint);
    window.show();
    return app.exec();
}
