#include "app/form/mainwindow.h"

#include "app/aboutbox.h"
#include "app/capabilities.h"
#include "app/form/formframe.h"
#include "app/form/formscroll.h"
#include "app/form/framepacer.h"
#include "app/form/indicatorimages.h"
#include "app/form/linewidget.h"
#include "app/languagechoice.h"
#include "app/named.h"
#include "app/screenfit.h"
#include "features/form/devicetip.h"
#include "features/form/formlayout.h"
#include "features/form/linerate.h"
#include "features/form/linesettings.h"
#include "features/form/readingfreshness.h"
#include "features/form/rs485settings.h"
#include "features/form/vendor.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QWindow>

namespace {

int px(int twips)
{
    return qRound(double(twips) / FormLayout::kTwipsPerPixel);
}

QRect placeOf(const ControlSpec &s)
{
    return QRect(px(s.left), px(s.top), px(s.width), px(s.height));
}

// "cmdSet(1)" -> {"cmdSet", 1}; "cmdCom" -> {"cmdCom"}.
Control controlOf(const QString &objectName)
{
    static const QRegularExpression indexed(QStringLiteral("^(\\w+)\\((\\d+)\\)$"));
    const auto m = indexed.match(objectName);
    if (m.hasMatch())
        return Control(m.captured(1), m.captured(2).toInt());
    return Control(objectName);
}

Indicator indicatorOf(const QString &objectName)
{
    if (objectName == QLatin1String("ImgYellow"))
        return Indicator::Yellow;
    if (objectName == QLatin1String("imgConnected"))
        return Indicator::Connected;
    return Indicator::NotConnected;
}

// A warning mark of 16 pixels at left, top twips in parent, hidden.
QLabel *markAt(QWidget *parent, const QString &name, int left, int top)
{
    auto *mark = named(new QLabel(parent), name);
    mark->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    mark->setScaledContents(true);
    mark->setGeometry(px(left), px(top), px(240), px(240));
    mark->hide();
    return mark;
}

void setColour(QWidget *w, QPalette::ColorRole role, const QColor &colour)
{
    QPalette pal = w->palette();
    pal.setColor(role, colour);
    w->setPalette(pal);
}

// The label whose text names each input, for screen readers and UI automation.
const struct {
    const char *input;
    const char *label;
} kNamedBy[] = {
    {"txtStationID", "Label8(0)"},
    {"txtFunID", "Label8(3)"},
    {"txtStartID", "Label8(1)"},
    {"txtDataLength", "Label8(2)"},
    {"txtValue(0)", "lblDanWei(2)"},
    {"txtValue(1)", "lblDanWei(1)"},
    {"txtValue(2)", "lblDanWei(5)"},
    {"txtValue(3)", "lblDanWei(7)"},
    {"txtsetValue(0)", "lblsetValue(0)"},
    {"txtsetValue(1)", "lblsetValue(1)"},
    {"txtsetValue(2)", "lblsetValue(2)"},
    {"txtVH", "lblsetValue(1)"},
    {"TXTVL", "lblsetValue(2)"},
    {"txtTimerSet", "Label8(4)"},
    {"txtCommand", "Label1"},
    {"txtState", "Label7"},
    {"Combo1", "Label3"},
    {"Combo2", "Label5(2)"},
};

} // namespace

MainWindow::MainWindow(SettingsFile settings, const PortNames &names, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("宋体"), 9));
    setColour(this, QPalette::Window, QColor::fromRgba(FormLayout::kBackColour));
    setAutoFillBackground(true);
    // The menu bar sits above the form: the window grows by its height, and every control
    // keeps its place relative to its frame.
    m_menu = new WindowMenu(this);
    const int width = px(FormLayout::kWindowWidthTwips);
    m_menu->menuBar()->setGeometry(0, 0, width, menuHeight());
    setFixedSize(width, px(FormLayout::kWindowHeightTwips) + menuHeight());
    m_scroll = new FormScroll(this, QSize(width, px(FormLayout::kWindowHeightTwips)), menuHeight());

    // Parents come before their children in the table.
    for (const ControlSpec &spec : FormLayout::controls()) {
        QWidget *parentWidget = spec.parent.isEmpty() ? this : m_controls.value(spec.parent);
        if (!parentWidget)
            continue;
        QWidget *w = makeControl(spec, parentWidget);
        if (parentWidget == this) {
            w->move(w->pos() + QPoint(0, menuHeight()));
            m_scroll->addControl(w);
        }
        w->setObjectName(spec.objectName);
        w->setAccessibleDescription(spec.objectName);
        m_controls.insert(spec.objectName, w);
    }
    // The marks, hidden until they tell something: the rate's in the gap between Combo2 and
    // cmdCom, the readings' right of the pH's unit.
    m_rateMark =
        markAt(control(QStringLiteral("Frame5")), QStringLiteral("lblRateMark"), 3765, 270);
    m_staleMark =
        markAt(control(QStringLiteral("PictureShow")), QStringLiteral("lblStaleMark"), 5460, 1800);
    // An input sits in the gaps of a label's text (Label2(7)); it must be drawn over it.
    for (QWidget *w : std::as_const(m_controls))
        if (qobject_cast<QLineEdit *>(w))
            w->raise();
    retranslate();
    orderTabs();

    m_fields = std::make_unique<QtWindowFields>(this, m_controls);
    m_fields->showIndicator(Indicator::NotConnected);
    m_controller = std::make_unique<Controller>(*m_fields, std::move(settings), names);
    applyLineSettings(QSettings(), m_controller->transport(), m_controller->cycle());
    followRs485Settings(m_controller->MSComm1());

    // Each port entry tells which device of this machine it opens.
    const PortNames &devices = m_controller->MSComm1().portNames();
    for (int i = 0; i < m_fields->listCount("Combo1"); ++i)
        m_fields->setEntryToolTip("Combo1", i, DeviceTip::of(devices.device(i + 1)));

    m_freshness = new ReadingFreshness(m_controller->cycle(), m_controller->MSComm1(), this);
    m_freshness->followPolling(m_controller->polling(), m_controller->lineUse(),
                               m_controller->cycle());
    connectEvents();
    showLineRate();
    new FramePacer(this);
    addCapabilities(*m_menu, *m_controller);
    connectLanguageChoice(*m_menu);
    AboutBox::addTo(*m_menu, this);
}

MainWindow::~MainWindow()
{
    // The capability windows and the readings' freshness use the controller, which goes with
    // this window's members, before QWidget's destructor would delete them.
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isWindow())
            delete w;
    delete m_freshness;
}

int MainWindow::menuHeight() const
{
    return m_menu->menuBar()->sizeHint().height();
}

QWidget *MainWindow::makeControl(const ControlSpec &spec, QWidget *parent)
{
    QWidget *w = nullptr;
    switch (spec.kind) {
    case ControlKind::Frame: {
        w = new FormFrame(spec.text, parent);
        break;
    }
    case ControlKind::Label: {
        auto *label = new QLabel(spec.text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment((spec.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        if (!spec.transparent) {
            label->setAutoFillBackground(true);
            setColour(label, QPalette::Window, QColor::fromRgba(FormLayout::kBackColour));
        }
        setColour(label, QPalette::WindowText, QColor::fromRgba(spec.colour));
        w = label;
        break;
    }
    case ControlKind::TextBox: {
        auto *edit = new QLineEdit(spec.text, parent);
        edit->setAlignment((spec.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        // The boxes are one line of the window's font high: no room for inner margins.
        edit->setTextMargins(0, 0, 0, 0);
        setColour(edit, QPalette::Text, QColor::fromRgba(spec.colour));
        w = edit;
        break;
    }
    case ControlKind::MultiLineTextBox: {
        auto *edit = new QPlainTextEdit(spec.text, parent);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // A reply dump holds no tab characters: Tab leaves it, as it leaves every other box.
        edit->setTabChangesFocus(true);
        setColour(edit, QPalette::Text, QColor::fromRgba(spec.colour));
        w = edit;
        break;
    }
    case ControlKind::ComboBox: {
        auto *list = new QComboBox(parent);
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        list->addItems(spec.entries);
        // The list shows its text with no entry chosen until one is selected.
        list->setCurrentIndex(-1);
        list->setEditText(spec.text);
        w = list;
        break;
    }
    case ControlKind::Button:
        w = new QPushButton(spec.text, parent);
        // Enter presses a focused button, as Space does.
        w->installEventFilter(this);
        break;
    case ControlKind::Image: {
        auto *image = new QLabel(parent);
        image->setPixmap(indicatorPixmap(indicatorOf(spec.objectName)));
        image->setScaledContents(true);
        // Opaque on the form's colour, as it looks: the lamp brought to the front is then
        // painted alone, not the two behind it and their frame as well.
        image->setAutoFillBackground(true);
        setColour(image, QPalette::Window, QColor::fromRgba(FormLayout::kBackColour));
        w = image;
        break;
    }
    case ControlKind::Picture: {
        auto *container = new QFrame(parent);
        container->setFrameShape(QFrame::NoFrame);
        container->setAutoFillBackground(true);
        setColour(container, QPalette::Window, QColor::fromRgba(FormLayout::kBackColour));
        w = container;
        break;
    }
    case ControlKind::Line:
        return new LineWidget(QPoint(px(spec.left), px(spec.top)),
                              QPoint(px(spec.width), px(spec.height)), parent);
    }
    w->setGeometry(placeOf(spec));
    // The form places every control itself. A label or button of fixed size asks its parent
    // for no new layout when its text changes (the counters change on every poll).
    if (spec.kind == ControlKind::Label || spec.kind == ControlKind::Button)
        w->setFixedSize(w->size());
    if (!spec.font.family.isEmpty()) {
        QFont f(spec.font.family);
        f.setPointSizeF(spec.font.points);
        f.setBold(spec.font.bold);
        w->setFont(f);
    }
    if (!spec.visible)
        w->setVisible(false);
    return w;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *button = qobject_cast<QPushButton *>(watched);
        if (button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::orderTabs()
{
    // Frame by frame, as the work goes: the request fields, the port, the parameters, the
    // address, the commands; then the readings and the command monitor. Within a frame, the
    // table's order (left to right, row by row).
    static const char *const kFrames[] = {"Frame10", "Frame5", "Frame7", "Frame12",
                                          "Frame11", "Frame2", "Frame1"};
    QWidget *previous = nullptr;
    for (const char *frameName : kFrames) {
        QWidget *frame = control(QString::fromLatin1(frameName));
        for (const ControlSpec &spec : FormLayout::controls()) {
            QWidget *w = control(spec.objectName);
            if (!w || w == frame || !frame->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            // A display slot that lies (nearly) beyond its container's edge is not a stop of
            // Tab: the focus would go where nobody sees it.
            const QRect shown = w->geometry() & w->parentWidget()->rect();
            if (shown.height() * 2 < w->height()) {
                w->setFocusPolicy(Qt::ClickFocus);
                continue;
            }
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void MainWindow::retranslate()
{
    setWindowTitle(Vendor::windowCaption());
    const QString indicatorTip = FormLayout::indicatorTip();
    for (const ControlSpec &spec : FormLayout::controls()) {
        QWidget *w = control(spec.objectName);
        if (!w)
            continue;
        if (spec.caption) {
            const QString text = FormLayout::shownText(spec);
            if (auto *frame = qobject_cast<QGroupBox *>(w))
                frame->setTitle(text);
            else if (auto *label = qobject_cast<QLabel *>(w))
                label->setText(text);
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                button->setText(text);
        }
        w->setWhatsThis(FormLayout::shownWhatsThis(spec));
        if (spec.kind != ControlKind::Image) {
            w->setToolTip(FormLayout::shownToolTip(spec));
            continue;
        }
        // The indicator's tooltip is the link's after start-up: its first line is the table's,
        // the rest says what the port or the last reply did, in the new language from the next.
        const QString tip = w->toolTip();
        if (tip.isEmpty())
            w->setToolTip(indicatorTip);
        else if (tip.startsWith(m_indicatorTip))
            w->setToolTip(indicatorTip + tip.mid(m_indicatorTip.size()));
    }
    m_indicatorTip = indicatorTip;
    nameInputsAfterLabels();
    if (m_controller) {
        showLineRate();
        showFreshness();
    }
    // Last: it tells the capabilities that the window's texts are in the new language.
    m_menu->retranslate();
}

void MainWindow::nameInputsAfterLabels()
{
    // The lamps by what each means, for whoever does not see its colour.
    const struct {
        const char *image, *words;
    } kLamps[] = {{"imgNotConnected", QT_TR_NOOP("红灯：串口未打开")},
                  {"ImgYellow", QT_TR_NOOP("黄灯：请求已发出，等待回复")},
                  {"imgConnected", QT_TR_NOOP("绿灯：收到回复，或命令已写出")}};
    for (const auto &lamp : kLamps)
        if (QWidget *image = control(QString::fromLatin1(lamp.image)))
            image->setAccessibleName(tr(lamp.words));
    for (const auto &entry : kNamedBy) {
        QWidget *input = control(QString::fromLatin1(entry.input));
        auto *label = qobject_cast<QLabel *>(control(QString::fromLatin1(entry.label)));
        if (!input || !label)
            continue;
        input->setAccessibleName(label->text());
        // The relation is how a list is labelled (its accessible name is its text); a label
        // names one control, the first in the table.
        if (!label->buddy())
            label->setBuddy(input);
    }
    // The two address boxes sit in the gaps of "将地址       改为": each is named by the words
    // before it.
    if (auto *label = qobject_cast<QLabel *>(control(QStringLiteral("Label2(7)")))) {
        const QStringList words =
            label->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (int i = 0; i < 2; ++i)
            if (QWidget *input = control(QStringLiteral("txtSetID(%1)").arg(i)))
                input->setAccessibleName(words.value(i));
    }
}

void MainWindow::connectEvents()
{
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        if (auto *button = qobject_cast<QPushButton *>(it.value())) {
            const Control c = controlOf(it.key());
            connect(button, &QPushButton::clicked, this, [this, c] { m_controller->click(c); });
        }
    }
    // A parameter wider than its box (the box keeps its width) is whole in its tooltip.
    for (int row = 0; row < 3; ++row) {
        auto *box = qobject_cast<QLineEdit *>(control(QStringLiteral("txtsetValue(%1)").arg(row)));
        if (!box)
            continue;
        connect(box, &QLineEdit::textChanged, box, [box](const QString &text) {
            const int room = box->contentsRect().width() - 4;
            box->setToolTip(box->fontMetrics().horizontalAdvance(text) > room ? text : QString());
        });
    }
    // The operator's choice only; start-up's selection runs the action itself.
    if (auto *ports = qobject_cast<QComboBox *>(control(QStringLiteral("Combo1"))))
        connect(ports, &QComboBox::activated, this,
                [this] { m_controller->listSelected("Combo1"); });
    if (auto *rates = qobject_cast<QComboBox *>(control(QStringLiteral("Combo2"))))
        connect(rates, &QComboBox::currentTextChanged, this, &MainWindow::showLineRate);
    connect(m_controller.get(), &Controller::portActionDone, this, &MainWindow::showLineRate);
    connect(&m_controller->MSComm1(), &LinePort::lost, this, &MainWindow::showLineRate);
    connect(m_freshness, &ReadingFreshness::changed, this, &MainWindow::showFreshness);
}

void MainWindow::showFreshness()
{
    // The boxes keep their texts and colours; the mark and the tooltips say how old they are.
    const QString tip = m_freshness->describe();
    for (int slot = 0; slot < 4; ++slot)
        m_fields->setToolTip(Control("txtValue", slot), tip);
    m_staleMark->setToolTip(tip);
    m_staleMark->setAccessibleName(tip);
    m_staleMark->setVisible(m_freshness->stale() != ReadingFreshness::Stale::No);
}

void MainWindow::showLineRate()
{
    const LineRate::Mark mark = LineRate::mark(*m_fields, m_controller->MSComm1());
    m_fields->setToolTip("Combo2", mark.toolTip);
    m_rateMark->setToolTip(mark.toolTip);
    m_rateMark->setAccessibleName(mark.toolTip);
    m_rateMark->setVisible(mark.differs);
}

void MainWindow::load()
{
    m_controller->load();
}

void MainWindow::fitToScreen()
{
    // The form's own size wherever it fits; on a smaller screen the window fits the screen and
    // the form scrolls inside it, never below a size that still shows a part of it.
    const QSize form(px(FormLayout::kWindowWidthTwips),
                     px(FormLayout::kWindowHeightTwips) + menuHeight());
    const QSize size = form.boundedTo(ScreenFit::room(this)).expandedTo(QSize(320, 240));
    if (size != this->size())
        setFixedSize(size);
    m_menu->menuBar()->setGeometry(0, 0, size.width(), menuHeight());
    m_scroll->setWindowSize(size);
    m_menu->menuBar()->raise(); // over the form scrolled beneath it
}

void MainWindow::centre()
{
    fitToScreen();
    ScreenFit::centre(this, ScreenFit::available(this));
    m_keepOnScreen = true;
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_keepOnScreen || m_screenWatched || !windowHandle())
        return;
    m_screenWatched = true;
    // Moved to another screen: fitted to that one.
    connect(windowHandle(), &QWindow::screenChanged, this, [this] {
        fitToScreen();
        ScreenFit::fit(this);
    });
    // The window system's frame is known once it is shown: inside the screen, frame and all.
    QTimer::singleShot(0, this, [this] {
        fitToScreen();
        ScreenFit::fit(this);
    });
}
