/*
 * Collects what the assistant needs to know of a sensor: line, address, tag, buffers, limits and
 * lots. fill() loads the boxes from the main window's port, the assistant and the remembered
 * settings, and sensor() reads them back into one structure. In between, a change of tag reloads
 * the limits and a change of buffer reloads the lots. The serial line belongs to the Controller:
 * openLine() asks for a change, and refresh() shows the port's actual state when the Controller or
 * the port reports something.
 */
#include "app/calibration/sensorpage.h"

#include "app/calibration/calibrationsettings.h"
#include "app/calibration/calibrationtexts.h"
#include "app/named.h"
#include "features/form/controller.h"
#include "features/form/linerate.h"
#include "serial/commerror.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// fill() selects the entry that matches the port's rate. A rate not listed here, such as 38400,
// falls back to the first entry, 4800.
constexpr qint32 kRates[] = {4800, 9600, 14400, 19200}; // Combo2's entries

} // namespace

SensorPage::SensorPage(CalibrationAssistant &assistant, Controller &controller, QWidget *parent)
    : AssistantPage(assistant, parent), m_controller(controller)
{
    auto *form = new QFormLayout(this);
    // A row's caption, and the accessible name of its box, in the interface's language.
    const auto row = [&](QWidget *box, QLayout *boxes, const char *caption) {
        auto *l = new QLabel(this);
        l->setBuddy(box);
        if (boxes)
            form->addRow(l, boxes);
        else
            form->addRow(l, box);
        // This lambda outlives the constructor, so it copies its pointers. The caption must be a
        // string literal, which lives as long as the program, because tr() looks it up again for a
        // new language.
        translated([l, box, caption] {
            l->setText(tr(caption));
            box->setAccessibleName(tr(caption));
        });
    };
    m_port = named(new QComboBox(this), QStringLiteral("lstPort"));
    const PortNames &devices = m_controller.MSComm1().portNames();
    for (int n = 1; n <= PortNames::kListedPorts; ++n) {
        // COMn sits at index n - 1 with n as its data: COM3 is item 2 and holds 3. fill() searches
        // by the data and sensor() returns it, so the text is for display only.
        m_port->addItem(QStringLiteral("COM%1").arg(n), n);
        m_port->setItemData(n - 1, devices.device(n), Qt::ToolTipRole);
    }
    m_baud = named(new QComboBox(this), QStringLiteral("lstBaud"));
    for (qint32 baud : kRates)
        m_baud->addItem(QString::number(baud), baud);
    m_open = button(QStringLiteral("cmdOpenPort"));
    auto *line = new QHBoxLayout;
    line->addWidget(m_port);
    line->addWidget(m_baud);
    line->addWidget(m_open);
    line->addStretch();
    m_line = label(QStringLiteral("lblLine"));
    m_line->setTextFormat(Qt::RichText);
    m_address = named(new QLineEdit(this), QStringLiteral("txtAddress"));
    // The tag box offers the last tags, but starts empty: a new sensor comes at the same
    // address as the last one, and must not inherit its tag.
    m_tag = named(new QComboBox(this), QStringLiteral("lstTag"));
    // A combo box has a line edit only once it is editable, so this comes before the calls of
    // lineEdit(). NoInsert keeps a typed tag from being added to the list on Enter.
    m_tag->setEditable(true);
    m_tag->setInsertPolicy(QComboBox::NoInsert);
    named(m_tag->lineEdit(), QStringLiteral("txtTag"));
    m_operator = named(new QLineEdit(this), QStringLiteral("txtOperator"));
    m_pair = named(new QComboBox(this), QStringLiteral("lstPair"));
    row(m_port, line, QT_TR_NOOP("串口和波特率"));
    form->addRow(QString(), m_line);
    row(m_address, nullptr, QT_TR_NOOP("设备地址"));
    row(m_tag, nullptr, QT_TR_NOOP("位号"));
    row(m_operator, nullptr, QT_TR_NOOP("操作员（可不填）"));
    row(m_pair, nullptr, QT_TR_NOOP("缓冲液组"));
    // The texts stay empty here and are set by index in the translated block below, so both loops
    // must follow the order of pairs(). The data is what fill() matches with the remembered pair
    // and what sensor() turns back into a pair.
    for (const BufferTable::Pair &p : BufferTable::pairs())
        m_pair->addItem(QString(), p.text());
    m_check = named(new QComboBox(this), QStringLiteral("lstCheck"));
    for (const BufferTable::Buffer b : BufferTable::buffers())
        m_check->addItem(QString(), int(b));
    row(m_check, nullptr, QT_TR_NOOP("核查缓冲液（写入后）"));
    m_accept = named(new QLineEdit(this), QStringLiteral("txtAccept"));
    m_interval = named(new QLineEdit(this), QStringLiteral("txtInterval"));
    auto *limits = new QHBoxLayout;
    limits->addWidget(m_accept);
    QLabel *intervalCaption = label(QStringLiteral("lblInterval"));
    intervalCaption->setBuddy(m_interval);
    limits->addWidget(intervalCaption);
    limits->addWidget(m_interval);
    row(m_accept, limits, QT_TR_NOOP("验收限 ±pH"));
    // The order alkaline, acid, check is shared with the arrays in showLotCaptions() and sensor(),
    // and a change must be made in all three. Index 1, for example, gives the names txtLotAcid and
    // txtExpiryAcid.
    static const char *const kLotNames[] = {"Alkaline", "Acid", "Check"};
    for (int i = 0; i < 3; ++i) {
        LotRow &r = m_lots[i];
        r.lot = named(new QLineEdit(this), QStringLiteral("txtLot") + QLatin1String(kLotNames[i]));
        r.expiry =
            named(new QLineEdit(this), QStringLiteral("txtExpiry") + QLatin1String(kLotNames[i]));
        // The dashes are fixed, and a place not yet filled shows as an underscore that text()
        // leaves out.
        r.expiry->setInputMask(QStringLiteral("0000-00-00;_"));
        auto *boxes = new QHBoxLayout;
        boxes->addWidget(r.lot, 2);
        boxes->addWidget(r.expiry, 1);
        r.caption = new QLabel(this);
        r.caption->setBuddy(r.lot);
        form->addRow(r.caption, boxes);
    }
    m_expiredReason = named(new QLineEdit(this), QStringLiteral("txtExpiredReason"));
    row(m_expiredReason, nullptr, QT_TR_NOOP("过期仍用的理由"));
    QLabel *hint = label(QStringLiteral("lblSensorHint"));
    form->addRow(hint);
    // Placed after all the boxes are made, because it writes to them and showLotCaptions() reads
    // them through sensor().
    translated([this, hint, intervalCaption] {
        m_baud->setAccessibleName(tr("波特率"));
        m_open->setText(tr("打开串口"));
        m_open->setToolTip(tr("主窗口改用此串口和波特率，如同按下“保存设置”"));
        m_tag->lineEdit()->setPlaceholderText(tr("例如 PH-101"));
        m_tag->lineEdit()->setAccessibleName(tr("位号"));
        const QList<BufferTable::Pair> pairs = BufferTable::pairs();
        for (int i = 0; i < pairs.size(); ++i) {
            const BufferTable::Pair &p = pairs[i];
            m_pair->setItemText(i, tr("%1 %2 / %3 %4")
                                       .arg(BufferTable::shown(BufferTable::nominal(p.alkaline)),
                                            CalibrationTexts::bufferName(p.alkaline),
                                            BufferTable::shown(BufferTable::nominal(p.acid)),
                                            CalibrationTexts::bufferName(p.acid)));
        }
        hint->setText(tr("pH 较高的一种为碱性点，较低的一种为酸性点，即主窗口“参数”中的两行。"
                         "向导运行期间暂停主窗口的循环读取。"));
        const QList<BufferTable::Buffer> buffers = BufferTable::buffers();
        for (int i = 0; i < buffers.size(); ++i)
            m_check->setItemText(
                i, tr("%1 %2").arg(BufferTable::shown(BufferTable::nominal(buffers[i])),
                                   CalibrationTexts::bufferName(buffers[i])));
        intervalCaption->setText(tr("校准周期（天）"));
        m_interval->setAccessibleName(tr("校准周期（天）"));
        for (LotRow &r : m_lots) {
            r.lot->setPlaceholderText(tr("批号（可不填）"));
            r.expiry->setAccessibleName(tr("有效期"));
        }
        m_expiredReason->setPlaceholderText(tr("只在缓冲液已过有效期时需要"));
        showLotCaptions();
    });
    // Connected after the lists are filled, so adding the items above starts none of these slots;
    // fill() calls them itself.
    connect(m_tag, &QComboBox::currentTextChanged, this, &SensorPage::showTagSettings);
    connect(m_pair, &QComboBox::currentIndexChanged, this, &SensorPage::showLotCaptions);
    connect(m_check, &QComboBox::currentIndexChanged, this, &SensorPage::showLotCaptions);
    connect(m_open, &QPushButton::clicked, this, &SensorPage::openLine);
    connect(&m_controller, &Controller::portActionDone, this, &SensorPage::refresh);
    connect(&m_controller.MSComm1(), &LinePort::lost, this, &SensorPage::refresh);
}

void SensorPage::fill(const QStringList &recentTags)
{
    const CommPort &port = m_controller.MSComm1();
    m_port->setCurrentIndex(qMax(0, m_port->findData(port.commPort())));
    m_baud->setCurrentIndex(qMax(0, m_baud->findData(port.baudRate())));
    m_address->setText(m_assistant.sensor().address);
    m_tag->clear();
    m_tag->addItems(recentTags);
    // Adding items to an empty combo box selects the first of them, so both the selection and the
    // text are cleared to leave the box empty.
    m_tag->setCurrentIndex(-1);
    m_tag->clearEditText();
    m_operator->setText(CalibrationSettings::rememberedOperator());
    m_pair->setCurrentIndex(qMax(0, m_pair->findData(CalibrationSettings::rememberedPair())));
    // The pair has to be chosen before this point, because the default check buffer depends on it.
    // That default is used only when no check buffer is remembered.
    BufferTable::Pair pair;
    BufferTable::pairFromText(m_pair->currentData().toString(), &pair);
    m_check->setCurrentIndex(
        qMax(0, m_check->findData(int(CalibrationSettings::rememberedCheck().value_or(
                    BufferTable::defaultCheck(pair))))));
    m_expiredReason->clear();
    // Called directly although the signals are connected: a box whose value did not change emits
    // nothing, and a tag box that was already empty would leave the earlier limits standing.
    showTagSettings();
    showLotCaptions();
    refresh();
}

void SensorPage::showTagSettings()
{
    // Runs at each change of the tag text, also while it is being typed, so the two boxes follow
    // the tag and what was typed in them before is replaced.
    const CalibrationSettings::TagSettings t =
        CalibrationSettings::tagSettings(m_tag->currentText());
    m_accept->setText(QString::number(t.acceptLimit));
    m_interval->setText(QString::number(t.intervalDays));
}

void SensorPage::showLotCaptions()
{
    // The buffers are taken from sensor(), so the captions name the same pair and check buffer
    // that the assistant is given.
    const CalibrationAssistant::Sensor s = sensor();
    const BufferTable::Buffer buffers[] = {s.pair.alkaline, s.pair.acid, s.check};
    static const char *const kRoles[] = {QT_TR_NOOP("碱性点"), QT_TR_NOOP("酸性点"),
                                         QT_TR_NOOP("核查")};
    for (int i = 0; i < 3; ++i) {
        const QString shown = BufferTable::shown(BufferTable::nominal(buffers[i]));
        // What is remembered for this buffer, unless the operator typed for it already.
        const QString remembered = m_lots[i].lot->property("buffer").toString();
        // The property holds the buffer a row was last filled for. If only the check buffer
        // changes, rows 0 and 1 match and keep their typed lots, while row 2 is refilled. Before
        // the first run the property is unset, so each row is filled.
        if (remembered != shown) {
            const CalibrationAssistant::Sensor::Lot lot =
                CalibrationSettings::rememberedLot(buffers[i]);
            m_lots[i].lot->setText(lot.lot);
            m_lots[i].expiry->setText(lot.expiry);
            m_lots[i].lot->setProperty("buffer", shown);
        }
        m_lots[i].caption->setText(tr("%1 %2 批号 / 有效期").arg(tr(kRoles[i]), shown));
        m_lots[i].lot->setAccessibleName(m_lots[i].caption->text());
    }
}

CalibrationAssistant::Sensor SensorPage::sensor() const
{
    CalibrationAssistant::Sensor s;
    s.commPort = m_port->currentData().toInt();
    s.baud = m_baud->currentData().toInt();
    s.address = m_address->text().trimmed();
    s.tag = m_tag->currentText();
    s.operatorName = m_operator->text();
    BufferTable::pairFromText(m_pair->currentData().toString(), &s.pair);
    s.check = BufferTable::Buffer(m_check->currentData().toInt());
    bool ok = false;
    // The conversion sets ok before the test reads it. Text that is empty, not a number, zero or
    // negative leaves the structure's own value in place: 0.05 is taken, 0 and -1 are not. The
    // interval below follows the same rule with whole days.
    if (const double limit = m_accept->text().toDouble(&ok); ok && limit > 0)
        s.acceptLimit = limit;
    if (const int days = m_interval->text().toInt(&ok); ok && days > 0)
        s.intervalDays = days;
    const BufferTable::Buffer buffers[] = {s.pair.alkaline, s.pair.acid, s.check};
    for (int i = 0; i < 3; ++i) {
        // An empty date mask reads as its separators alone.
        const QString expiry =
            m_lots[i].expiry->text() == QLatin1String("--") ? QString() : m_lots[i].expiry->text();
        // A row with neither lot nor date is left out, so lots holds from none to three entries.
        // An entry's place therefore does not tell its role; the buffer stored with it does.
        if (!m_lots[i].lot->text().trimmed().isEmpty() || !expiry.isEmpty())
            s.lots.append({buffers[i], {m_lots[i].lot->text().trimmed(), expiry}});
    }
    s.expiredReason = m_expiredReason->text();
    return s;
}

void SensorPage::refresh()
{
    // Reports the port as it is, not as the boxes choose it, so picking another port or rate
    // leaves this text alone until the line itself changes.
    const CommPort &port = m_controller.MSComm1();
    if (port.portOpen())
        m_line->setText(
            coloured(tr("主窗口的线路：%1，已打开").arg(LineRate::line(port)), "#007a2a"));
    else
        m_line->setText(
            coloured(tr("主窗口的线路：%1，未打开").arg(LineRate::line(port)), "#c00000"));
}

void SensorPage::openLine()
{
    // The label is not set here; it follows through refresh() when the Controller signals
    // portActionDone.
    LineRate::apply(m_controller, m_port->currentData().toInt(), m_baud->currentData().toInt());
}
