#include "features/form/controller.h"

#include "modbus/reply.h"
#include "modbus/transactionresult.h"
#include "text/fieldnumber.h"

Controller::Controller(WindowFields &fields, SettingsFile settings, const PortNames &names,
                       QObject *parent)
    : QObject(parent), m_fields(fields), m_view(fields), m_transport(m_port),
      m_cycle(m_transport, m_port, m_view),
      m_startup(fields, m_port, m_cycle.state(), std::move(settings)),
      m_measurement(fields, m_cycle), m_polling(fields, m_measurement, m_cycle.state(), m_lineUse),
      m_calibration(fields, m_cycle), m_address(fields, m_cycle)
{
    m_port.setObjectName(QStringLiteral("MSComm1"));
    m_port.setPortNames(names);
    m_view.setClosedReason([this] { return m_reason.text(); });
    // The lamp names the last minute's sound replies of the address the window asks.
    m_view.setHealthLine([this] {
        // The address byte as the measurement query takes it.
        const std::optional<quint8> address = fieldByteFloor(m_fields.text(Controls::txtStationID));
        return address ? m_health.lastMinuteLine(m_health.sensorAt(*address)) : QString();
    });
    // After the health counted it (its listener came first).
    connect(&m_transport, &Transport::exchanged, &m_health, [this](const Exchange &e) {
        if (e.endsTransaction())
            m_view.refreshHealthLine();
    });
    connect(&m_cycle, &RequestCycle::sent, this, [this](Reply *reply) {
        connect(reply, &Reply::finished, this, [this, reply] { onEnded(reply->result()); });
    });
    // After the transport's own handling of the loss (connected first).
    connect(&m_port, &LinePort::lost, this, &Controller::onLost);
}

void Controller::load()
{
    m_startup.load();
    // Before any request: green when the saved port opened (it is ready), red when not.
    m_fields.showIndicator(m_port.portOpen() ? Indicator::Connected : Indicator::NotConnected);
    portActionRan();
}

void Controller::portActionRan()
{
    m_reason.setLost(false);
    m_view.forgetShown();
    if (!m_port.portOpen())
        m_view.showLinkState(m_reason.text());
    emit portActionDone();
}

void Controller::onEnded(const TransactionResult &result)
{
    // A gateway's exception that said the sensor gave nothing is shown as its verdict.
    if (result.lost || result.outcome != TransactionResult::Outcome::NoReply ||
        !result.reply.bytes.isEmpty())
        return;
    m_view.showLinkState(WindowTexts::kVerdictNoReply());
}

void Controller::onLost()
{
    // The lamp says at once that the port is gone, polling or not.
    m_reason.setLost(true);
    m_fields.showIndicator(Indicator::NotConnected);
    m_view.showLinkState(m_reason.text());
}

bool Controller::click(const Control &button, std::optional<Allowance> allowance)
{
    // Each button's handler, by control name; an indexed group's handler takes the index.
    using Handler = void (*)(Controller &, int index, const std::optional<Allowance> &a);
    struct Entry {
        const char *name;
        int firstIndex, lastIndex; // -1, -1 for a single button
        Handler handler;
    };
    static constexpr Entry kButtons[] = {
        {Controls::cmdCom, -1, -1,
         [](Controller &c, int, const auto &) { c.m_startup.saveSettings(); }},
        {Controls::comDoOnce, -1, -1,
         [](Controller &c, int, const auto &a) { c.m_measurement.query(a); }},
        {Controls::cmdOneM, -1, -1, [](Controller &c, int, const auto &) { c.m_polling.start(); }},
        {Controls::cmdStopOnce, -1, -1,
         [](Controller &c, int, const auto &) { c.m_polling.stop(); }},
        {Controls::cmdREADS, -1, -1,
         [](Controller &c, int, const auto &a) { c.m_calibration.readCoefficient(a); }},
        {Controls::cmdREAD.name, 1, 2,
         [](Controller &c, int i, const auto &a) { c.m_calibration.readPoint(i, a); }},
        {Controls::cmdSet.name, 0, 2,
         [](Controller &c, int i, const auto &a) { c.m_calibration.writeParameter(i, a); }},
        {Controls::cmdCuaF, -1, -1,
         [](Controller &c, int, const auto &) { c.m_calibration.computeCoefficient(); }},
        {Controls::cmdReadAdd, -1, -1,
         [](Controller &c, int, const auto &a) { c.m_address.readAddress(a); }},
        {Controls::cmdChangeID, -1, -1,
         [](Controller &c, int, const auto &a) { c.m_address.changeAddress(a); }},
    };
    for (const Entry &e : kButtons) {
        if (button.name == QLatin1String(e.name) && button.index >= e.firstIndex &&
            button.index <= e.lastIndex) {
            e.handler(*this, button.index, allowance);
            if (button.name == QLatin1String(Controls::cmdCom))
                portActionRan();
            return true;
        }
    }
    return false;
}

void Controller::listSelected(const Control &list)
{
    if (list.name == QLatin1String(Controls::Combo1)) {
        m_startup.portSelected();
        portActionRan();
    }
}
