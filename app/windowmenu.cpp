#include "app/windowmenu.h"

#include "app/screenfit.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QSettings>
#include <QShortcut>
#include <QWhatsThis>
#include <QWidget>

namespace {

constexpr int kSettleMs = 500;

QString geometryKey(const QString &windowName)
{
    return QStringLiteral("windows/%1/geometry").arg(windowName);
}

// The application's style, but with Alt alone taking the keyboard to the menu bar, whatever
// the style's own habit.
class MenuKeysStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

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
    // Each menu and entry has an access key, written after the name ("视图(&V)") so that the
    // entry still begins with its name; distinct within its menu in each language.
    QMenu *view = addMenu(m_bar, QStringLiteral("mnuView"), QT_TR_NOOP("视图(&V)"));
    addAction(view, QStringLiteral("actTraffic"), QT_TR_NOOP("通信记录(&C)"));
    addAction(view, QStringLiteral("actTrend"), QT_TR_NOOP("趋势图(&T)"));
    addAction(view, QStringLiteral("actWatch"), QT_TR_NOOP("多传感器监视(&W)"));
    addAction(view, QStringLiteral("actMonitor"), QT_TR_NOOP("总线监听(&B)"));
    QMenu *data = addMenu(m_bar, QStringLiteral("mnuData"), QT_TR_NOOP("数据(&D)"));
    addAction(data, QStringLiteral("actLog"), QT_TR_NOOP("开始记录(&L)…"));
    QMenu *tools = addMenu(m_bar, QStringLiteral("mnuTools"), QT_TR_NOOP("工具(&T)"));
    addAction(tools, QStringLiteral("actScan"), QT_TR_NOOP("总线扫描(&S)"));
    addAction(tools, QStringLiteral("actCalibrate"), QT_TR_NOOP("校准向导(&A)"));
    addAction(tools, QStringLiteral("actRecords"), QT_TR_NOOP("校准记录(&R)"));
    addAction(tools, QStringLiteral("actLineSettings"), QT_TR_NOOP("线路设置(&L)"));
    QMenu *help = addMenu(m_bar, QStringLiteral("mnuHelp"), QT_TR_NOOP("帮助(&H)"));
    QMenu *language = addMenu(help, QStringLiteral("mnuLanguage"), QT_TR_NOOP("语言(&L)"));
    // Each language is named in its own, so whoever cannot read the one shown finds theirs.
    addAction(language, QStringLiteral("actLangZh"), nullptr)->setText(QStringLiteral("中文(&Z)"));
    addAction(language, QStringLiteral("actLangEn"), nullptr)->setText(QStringLiteral("&English"));
    QAction *whatsThis =
        addAction(help, QStringLiteral("actWhatsThis"), QT_TR_NOOP("这是什么？(&W)"));
    addAction(help, QStringLiteral("actAbout"), QT_TR_NOOP("关于(&A)"));
    // An entry without its capability yet is shown, but cannot be chosen.
    for (QAction *a : std::as_const(m_actions))
        a->setEnabled(false);
    // Then a click on a control says what it is (the counters what they count).
    whatsThis->setEnabled(true);
    whatsThis->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    whatsThis->setShortcutContext(Qt::ApplicationShortcut);
    connect(whatsThis, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
    retranslate();
    // The keyboard's ways into the menus besides Alt and a key: Alt alone, as the desktop's
    // own menus, and F10.
    m_bar->setStyle(new MenuKeysStyle);
    m_bar->style()->setParent(m_bar);
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), mainWindow);
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, [this] {
        const QList<QAction *> menus = m_bar->actions();
        if (!menus.isEmpty())
            m_bar->setActiveAction(menus.first());
    });
    // A window dragged about is written once it rests a moment, not at every step.
    m_saveMoved.setSingleShot(true);
    m_saveMoved.setInterval(kSettleMs);
    connect(&m_saveMoved, &QTimer::timeout, this, [this] {
        QList<QWidget *> moved;
        for (const QPointer<QWidget> &w : std::as_const(m_moved))
            if (w)
                moved << w;
        m_moved.clear();
        savePlaces(moved);
    });
    // Before the windows go: the program ends with them open.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        QList<QWidget *> open;
        for (const QPointer<QWidget> &w : std::as_const(m_windows))
            if (w && w->isVisible())
                open << w;
        savePlaces(open);
    });
}

WindowMenu::~WindowMenu()
{
    // The main window goes without the program ending (or before it): its windows' places stay.
    QList<QWidget *> open;
    for (const QPointer<QWidget> &w : std::as_const(m_windows))
        if (w && w->isVisible())
            open << w;
    savePlaces(open);
}

void WindowMenu::savePlaces(const QList<QWidget *> &windows)
{
    if (windows.isEmpty())
        return;
    QSettings settings;
    for (QWidget *w : windows)
        if (m_windows.value(w->objectName()) == w)
            settings.setValue(geometryKey(w->objectName()), w->saveGeometry());
    settings.sync();
}

QMenu *WindowMenu::addMenu(QWidget *on, const QString &name, const char *title)
{
    auto *menu = new QMenu(on);
    if (auto *bar = qobject_cast<QMenuBar *>(on))
        bar->addMenu(menu);
    else if (auto *parent = qobject_cast<QMenu *>(on))
        parent->addMenu(menu);
    describe(menu, name);
    m_menus.insert(name, menu);
    m_sources.insert(menu, title);
    return menu;
}

QAction *WindowMenu::addAction(QMenu *menu, const QString &name, const char *text)
{
    QAction *action = menu->addAction(QString());
    action->setObjectName(name);
    m_actions.insert(name, action);
    if (text)
        m_sources.insert(action, text);
    return action;
}

void WindowMenu::retranslate()
{
    for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it) {
        if (auto *menu = qobject_cast<QMenu *>(it.key()))
            menu->setTitle(tr(it.value()));
        else if (auto *action = qobject_cast<QAction *>(it.key()))
            action->setText(tr(it.value()));
    }
    emit retranslated();
}

QMenu *WindowMenu::menu(const QString &name) const
{
    return m_menus.value(name);
}

QAction *WindowMenu::action(const QString &name) const
{
    return m_actions.value(name);
}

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
        if (!w)
            return nullptr; // the factory said why
        w->setWindowFlag(Qt::Window);
        describe(w, windowName);
        // Where it was, or over the main window as a dialog opens over its owner; wholly on
        // the screen either way.
        if (!w->restoreGeometry(QSettings().value(geometryKey(windowName)).toByteArray()))
            ScreenFit::centre(w, m_main->frameGeometry());
        w->installEventFilter(this);
        // Escape closes a window of the menu, as it closes a dialog.
        auto *escape = new QShortcut(QKeySequence::Cancel, w, w, &QWidget::close);
        escape->setContext(Qt::WindowShortcut);
        m_windows.insert(windowName, w);
    }
    ScreenFit::fit(w);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

bool WindowMenu::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::Hide:
        if (w) {
            m_moved.removeAll(w);
            savePlaces({w});
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (w && w->isVisible()) {
            if (!m_moved.contains(w))
                m_moved << w;
            m_saveMoved.start();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
