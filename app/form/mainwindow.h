#pragma once

#include "app/form/qtwindowfields.h"
#include "app/windowmenu.h"
#include "features/form/controller.h"
#include "serial/portnames.h"
#include "serial/settingsfile.h"

#include <QHash>
#include <QWidget>

#include <memory>

class FormScroll;
class QLabel;
class ReadingFreshness;
struct ControlSpec;

// frmMain: every control of the form layout as a Qt widget named as the form names it
// ("txtValue(0)", "cmdSet(1)"), placed at twips / 15 pixels in its parent. The window owns no
// I/O: button clicks and the port selection go to the controller, which reaches the widgets
// only through the window fields.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(SettingsFile settings, const PortNames &names, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The window's load event: start-up (reads comm.set, opens the saved port).
    void load();
    // Puts the window in the middle of its screen, wholly inside its available area; the form
    // scrolls inside a smaller window only when the screen is too small for it. From then on
    // the window is fitted again to a screen it moves to.
    void centre();
    FormScroll &formScroll() { return *m_scroll; }

    QtWindowFields &fields() { return *m_fields; }
    Controller &controller() { return *m_controller; }
    QWidget *control(const QString &objectName) const { return m_controls.value(objectName); }
    WindowMenu &menu() { return *m_menu; }
    // The height of the menu bar above the form; the form's controls sit below it.
    int menuHeight() const;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Captions, tooltips, the caption and the menu in the interface's language; what the boxes
    // hold stays.
    void retranslate();
    QWidget *makeControl(const ControlSpec &spec, QWidget *parent);
    void nameInputsAfterLabels();
    // The window's size for its screen: the form's, or smaller with the form scrolling.
    void fitToScreen();
    // Tab goes frame by frame.
    void orderTabs();
    void connectEvents();
    // Combo2's tooltip and the mark beside it: the rate on the line, and whether the box shows
    // another.
    void showLineRate();
    // The display slots' tooltips and the mark beside the pH: whether the readings are stale.
    void showFreshness();

    WindowMenu *m_menu = nullptr;
    FormScroll *m_scroll = nullptr;
    bool m_keepOnScreen = false;
    bool m_screenWatched = false;
    QLabel *m_rateMark = nullptr;  // lblRateMark, beside Combo2 while it shows another rate
    QLabel *m_staleMark = nullptr; // lblStaleMark, beside the pH while the readings are stale
    ReadingFreshness *m_freshness = nullptr;
    QString m_indicatorTip; // as last shown
    QHash<QString, QWidget *> m_controls;
    std::unique_ptr<QtWindowFields> m_fields;
    std::unique_ptr<Controller> m_controller;
};
