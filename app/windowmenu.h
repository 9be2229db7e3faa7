#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The menu bar above the form and the windows it opens: one window per capability, created
// the first time it is opened (start-up does not pay for it), closed and reopened at will, its
// size and place remembered: written to the settings file soon after it moves, so that a crash
// keeps it too, and when it is closed or the program ends.
class WindowMenu : public QObject {
    Q_OBJECT
public:
    // Makes a capability's window; parent is the main window, which the new one stays above.
    // Null when it cannot, having told the operator why.
    using Factory = std::function<QWidget *(QWidget *parent)>;

    explicit WindowMenu(QWidget *mainWindow);
    ~WindowMenu() override;

    QWidget *mainWindow() const { return m_main; }
    QMenuBar *menuBar() const { return m_bar; }
    // Menus and entries by objectName ("mnuView", "actTraffic").
    QMenu *menu(const QString &name) const;
    QAction *action(const QString &name) const;

    // The entry opens the window the factory makes, named windowName ("frmTraffic").
    void addWindow(const QString &actionName, const QString &windowName, Factory factory);
    // Whether a window of that name is behind an entry.
    bool offers(const QString &windowName) const { return m_factories.contains(windowName); }
    // Shows the window behind an entry, making it first if need be; null when it is not
    // offered or could not be made.
    QWidget *open(const QString &windowName);
    // The window if it was made, else null.
    QWidget *window(const QString &windowName) const { return m_windows.value(windowName); }

    // Menu titles and entries in the interface's language; the main window runs it after its
    // own texts. An entry whose text someone else changes (the data log's) is set again by them
    // on retranslated().
    void retranslate();

signals:
    // The menu and the main window speak the interface's new language; what was added to their
    // texts (the caption's logging mark) can be added again.
    void retranslated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // title and text: the reference text, translated when shown; null for one never translated.
    QMenu *addMenu(QWidget *on, const QString &name, const char *title);
    QAction *addAction(QMenu *menu, const QString &name, const char *text);
    // The places of these windows into the settings file, at once.
    void savePlaces(const QList<QWidget *> &windows);

    QWidget *m_main;
    QMenuBar *m_bar;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QAction *> m_actions;
    QHash<QObject *, const char *> m_sources; // menu or entry: its reference text
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_windows;
    QList<QPointer<QWidget>> m_moved; // since their places were last written
    QTimer m_saveMoved;
};
