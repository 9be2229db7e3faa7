/*
 * Brings the serial line up from the saved port and rate, and again whenever the operator picks or
 * saves a port. load() reads the file, sets up the port, selects the matching list entries and
 * then goes through portSelected(), as a pick by hand would. Both port actions take the chosen
 * entry first, then apply the line settings, then open the port, since the settings text is built
 * from CommRate. Whether the port really opened ends up in the shared CommReady.
 */
#include "features/form/startup.h"

#include "features/form/devicetip.h"
#include "features/form/formlayout.h"
#include "features/form/windowtexts.h"
#include "port/commport.h"
#include "text/fieldnumber.h"

#include <QFileInfo>

namespace {
// The default file's line, and the entries the port and rate lists show first.
constexpr CommSettings kDefaultLine{4, 19200};
} // namespace

qint16 lineRate(qint16 savedRate)
{
    return savedRate == 0 ? qint16(9600) : savedRate;
}

CommSettings portDefaults(const CommSettingsRead &saved)
{
    // Port and rate are judged apart: a saved COM20 at rate 0 gives COM4 at 9600, because the port
    // is off the list while 0 counts as a given rate.
    CommSettings line = kDefaultLine;
    if (!saved.ok())
        return line;
    if (saved.values.CommNum >= 1 && saved.values.CommNum <= PortNames::kListedPorts)
        line.CommNum = saved.values.CommNum;
    if (saved.values.CommRate >= 0)
        line.CommRate = lineRate(saved.values.CommRate);
    return line;
}

Startup::Startup(WindowFields &fields, CommPort &port, TransactionState &state,
                 SettingsFile settings)
    : m_fields(fields), m_port(port), m_state(state), m_settings(std::move(settings))
{
}

// Built from the current CommRate, so that must be set first: 19200 gives "19200,N,8,1", which is
// no parity, eight data bits and one stop bit.
QString Startup::lineSettings() const
{
    return QString::number(CommRate) + QStringLiteral(",N,8,1");
}

void Startup::OpenOnComm()
{
    m_port.setRThreshold(1);
    m_port.setInputMode(1);
}

// The box names CommNum, so load() copies it from the read before anything can fail.
void Startup::startupFailed(const QString &why)
{
    m_fields.messageBox(WindowTexts::kStartupFailed, {QString::number(CommNum)},
                        &WindowTexts::kStartupFailedTitle, false, why);
    m_state.CommReady = false;
}

QString Startup::unreadable(const CommSettingsRead &read) const
{
    const QString path = read.error.path.isEmpty() ? m_settings.path() : read.error.path;
    const ControlSpec *save = FormLayout::find(QString::fromLatin1(Controls::cmdCom));
    const QString button = save ? FormLayout::shownText(*save) : QString();
    // The "no file yet" wording needs both the main and the fallback file to be absent; a file
    // that exists but cannot be read gets its own error below.
    if (read.error.kind == SettingsError::Kind::CannotRead && !QFileInfo::exists(path) &&
        (m_settings.fallbackReadPath().isEmpty() ||
         !QFileInfo::exists(m_settings.fallbackReadPath())))
        return tr("还没有串口设置文件 %1：请选择串口号和波特率，然后按“%2”。").arg(path, button);
    return tr("%1：%2\n请改正该文件，或选择串口号和波特率后按“%3”重新保存。")
        .arg(path, read.error.describe(), button);
}

void Startup::load()
{
    m_fields.showPictureShow();
    const CommSettingsRead read = m_settings.read();
    // Taken even from a failed read, because startupFailed() shows the number.
    CommNum = read.values.CommNum;
    CommRate = read.values.CommRate;
    if (!read.ok())
        return startupFailed(unreadable(read));
    m_fields.setText(Controls::txtStationID, QStringLiteral("1"));
    if (const CommError e = m_port.setCommPort(CommNum); e != CommError::None)
        return startupFailed(commErrorText(e));
    m_port.setInputMode(1);
    m_port.setInputLen(0);
    m_port.setInBufferCount(0);
    m_port.setOutBufferCount(0);
    m_port.setSThreshold(0);
    m_port.setRThreshold(1);
    m_port.setInputMode(1);
    // Must come before lineSettings(), or a saved 0 would be sent to the port as "0,N,8,1".
    CommRate = lineRate(CommRate);
    if (const CommError e = m_port.setSettings(lineSettings()); e != CommError::None)
        return startupFailed(commErrorText(e));
    for (int i = 0; i < 4; ++i) {
        const auto entry = fieldNumber(m_fields.listEntry(Controls::Combo2, i));
        // Entries that are not numbers are passed over; with no match the selection stays as it
        // was.
        if (entry && *entry == CommRate)
            m_fields.selectEntry(Controls::Combo2, i);
    }
    const QString wanted = QStringLiteral("COM") + QString::number(CommNum);
    // Indexes past the end of the list read as empty text and cannot match. If no entry matches,
    // the port is not opened here.
    for (int i = 0; i <= 24; ++i) {
        if (m_fields.listEntry(Controls::Combo1, i) == wanted) {
            m_fields.selectEntry(Controls::Combo1, i);
            // selectEntry() does not run the selection handler, so it is called here to open the
            // port.
            portSelected();
            break;
        }
    }
}

bool Startup::openPort()
{
    const CommError error = m_port.setPortOpen(true);
    OpenOnComm();
    // Say on the indicator and the list entry which device was tried and why it failed.
    const int entry = m_fields.listIndex(Controls::Combo1);
    const QString device = m_port.deviceName();
    QString tip = FormLayout::indicatorTip();
    QString entryTip = DeviceTip::of(device);
    // PortAlreadyOpen is no failure for the tooltips, as the port is usable; the result below
    // likewise comes from the port's state, not from this error.
    if (error != CommError::None && error != CommError::PortAlreadyOpen) {
        const QString why = commErrorText(error, device);
        tip += QLatin1Char('\n') + why;
        entryTip += QStringLiteral(": ") + why;
    }
    // One indicator image is in front at a time, so all three get the tip and it stays whichever
    // is shown.
    for (const char *img : {Controls::imgNotConnected, Controls::ImgYellow, Controls::imgConnected})
        m_fields.setToolTip(img, tip);
    m_fields.setEntryToolTip(Controls::Combo1, entry, entryTip);
    return m_port.portOpen();
}

bool Startup::takeSelectedPort()
{
    if (m_port.portOpen())
        m_port.setPortOpen(false);
    // The index is -1 also when text was typed without choosing an entry.
    const int index = m_fields.listIndex(Controls::Combo1);
    if (index < 0) {
        m_fields.messageBox(WindowTexts::kSelectPort);
        return false;
    }
    // List positions count from 0 and ports from 1, so the first entry is COM1. CommNum is then
    // read back from the port, not from the list.
    m_port.setCommPort(index + 1);
    CommNum = qint16(m_port.commPort());
    return true;
}

void Startup::portSelected()
{
    if (!takeSelectedPort())
        return;
    m_port.setSettings(lineSettings());
    // takeSelectedPort() has already asked for a close; a port still open here is left alone, with
    // CommReady unchanged.
    if (m_port.portOpen())
        return;
    // A port that stayed closed is not ready, and says so on the indicator.
    m_state.CommReady = openPort();
    if (!m_state.CommReady)
        m_fields.showIndicator(Indicator::NotConnected);
}

void Startup::saveSettings()
{
    if (!takeSelectedPort())
        return;
    const int rateIndex = m_fields.listIndex(Controls::Combo2);
    // With no rate selected the first entry counts; an entry that is not a number leaves CommRate
    // as it was.
    const auto rate =
        fieldNumber(m_fields.listEntry(Controls::Combo2, rateIndex >= 0 ? rateIndex : 0));
    if (rate)
        CommRate = qint16(*rate);
    m_port.setSettings(lineSettings());
    if (m_port.portOpen()) {
        m_fields.messageBox(WindowTexts::kPortInUse, {}, &WindowTexts::kSystemInfoTitle, true);
        return;
    }
    // A port that did not open is not ready, and is not reported as a success.
    const bool opened = openPort();
    m_state.CommReady = opened;
    // The operator's choice is kept even when the port is busy now.
    const SettingsError failure = m_settings.write(CommSettings{CommNum, CommRate});
    if (!failure.ok())
        m_fields.messageBox(WindowTexts::kSettingsNotSaved, {failure.describe()},
                            &WindowTexts::kSystemInfoTitle, true);
    // A failed open is reported even after the box about the file; success is announced only when
    // the port opened and the file was written.
    if (!opened)
        m_fields.messageBox(WindowTexts::kPortInUse, {}, &WindowTexts::kSystemInfoTitle, true);
    else if (failure.ok())
        m_fields.messageBox(WindowTexts::kSettingsSaved, {}, &WindowTexts::kSystemNoticeTitle);
}
