#include "app/windowmenu.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QWidget>

namespace {

QString geometryKey(const QString &windowName)
{
    return QStringLiteral("windows/%1/geometry").arg(windowName);
}

void describe(QObject *o, const QString &name)
{
    o->setObjectName(name);
    if (auto *w = qobject_cast<QWidget *>(o))
        w->setAccessibleDescription(name);
}

} // namespace

WindowMenu::WindowMenu(QWidget *mainWindow)
    : QObject(mainWindow), m_main(mainWindow), m_bar(new QMenuBar(mainWindow))
{
    describe(m_bar, QStringLiteral("mnuBar"));
    QMenu *view = addMenu(QStringLiteral("mnuView"), tr("视图"));
    addAction(view, QStringLiteral("actTraffic"), tr("通信记录"));
    addAction(view, QStringLiteral("actTrend"), tr("趋势图"));
    addAction(view, QStringLiteral("actWatch"), tr("多传感器监视"));
    QMenu *data = addMenu(QStringLiteral("mnuData"), tr("数据"));
    addAction(data, QStringLiteral("actLog"), tr("开始记录…"));
    QMenu *tools = addMenu(QStringLiteral("mnuTools"), tr("工具"));
    addAction(tools, QStringLiteral("actScan"), tr("总线扫描"));
    addAction(tools, QStringLiteral("actCalibrate"), tr("校准向导"));
    addAction(tools, QStringLiteral("actRecords"), tr("校准记录"));
    QMenu *help = addMenu(QStringLiteral("mnuHelp"), tr("帮助"));
    QMenu *language = help->addMenu(tr("语言"));
    describe(language, QStringLiteral("mnuLanguage"));
    m_menus.insert(language->objectName(), language);
    addAction(language, QStringLiteral("actLangZh"), tr("中文"));
    addAction(language, QStringLiteral("actLangEn"), QStringLiteral("English"));
    addAction(help, QStringLiteral("actAbout"), tr("关于"));
    // An entry without its capability yet is shown, but cannot be chosen.
    for (QAction *a : std::as_const(m_actions))
        a->setEnabled(false);
}

QMenu *WindowMenu::addMenu(const QString &name, const QString &title)
{
    QMenu *menu = m_bar->addMenu(title);
    describe(menu, name);
    m_menus.insert(name, menu);
    return menu;
}

QAction *WindowMenu::addAction(QMenu *menu, const QString &name, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(name);
    m_actions.insert(name, action);
    return action;
}

QMenu *WindowMenu::menu(const QString &name) const { return m_menus.value(name); }

QAction *WindowMenu::action(const QString &name) const { return m_actions.value(name); }

void WindowMenu::addWindow(const QString &actionName, const QString &windowName, Factory factory)
{
    m_factories.insert(windowName, std::move(factory));
    if (QAction *a = action(actionName)) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [this, windowName] { open(windowName); });
    }
}

QWidget *WindowMenu::open(const QString &windowName)
{
    QWidget *w = m_windows.value(windowName);
    if (!w) {
        const auto factory = m_factories.find(windowName);
        if (factory == m_factories.end())
            return nullptr;
        w = (*factory)(m_main);
        w->setWindowFlag(Qt::Window);
        describe(w, windowName);
        w->restoreGeometry(QSettings().value(geometryKey(windowName)).toByteArray());
        w->installEventFilter(this);
        m_windows.insert(windowName, w);
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

bool WindowMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide) {
        if (auto *w = qobject_cast<QWidget *>(watched))
            QSettings().setValue(geometryKey(w->objectName()), w->saveGeometry());
    }
    return QObject::eventFilter(watched, event);
}
