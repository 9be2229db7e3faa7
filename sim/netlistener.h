#pragma once

#include "modbus/mbap.h"
#include "serial/portdevice.h"
#include "sim/faults.h"
#include "sim/lineserver.h"
#include "sim/sensormodel.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// The sensor on the network, beside its line: a serial device server in raw mode
// (rtu+tcp://: the RTU frames pass through unchanged) or a Modbus TCP gateway (tcp://: MBAP
// header, unit id = the sensor's address, no CRC). Several listeners and connections at once,
// served one request at a time, as the one RS-485 line behind them is.
//
// A reply leaves whole, one turnaround after its request came in (the line behind the device
// is not played). The gateway judges what the sensor gave, as a real one does: a sound frame
// goes on as its PDU, anything else (silence, a cut or garbled frame) becomes its exception
// 0B, target device failed to respond; a broadcast (unit 0) is answered by nothing.
// The faults of the line touch the sensor's reply; those of the connection (close, half-open,
// the MBAP header's, the gateway's exceptions) are played here.
class NetListener : public SideServer {
public:
    NetListener(SensorModel &model, Faults &faults);
    ~NetListener() override;
    NetListener(const NetListener &) = delete;
    NetListener &operator=(const NetListener &) = delete;

    // Listens at a network device's address, an IP address of this machine (port 0: a free
    // one): the address it listens at, port filled in, or why it cannot.
    struct Listening {
        QString address; // empty when it cannot
        QString error;
        bool everyInterface = false; // 0.0.0.0 or [::]: reachable from every network it is on
    };
    Listening listen(const PortDevice &where);

    void addPollFds(std::vector<pollfd> &fds) override;
    void serve(const pollfd *fds, qint64 turnaroundNs) override;
    int pollTimeoutMs() const override;
    QString statsText() const override;

private:
    struct Listener {
        int fd = -1;
        PortDevice::Kind kind;
    };
    struct Connection {
        int fd = -1;
        PortDevice::Kind kind;
        QByteArray rx;       // rtu+tcp: bytes of a frame still coming
        qint64 rxLastNs = 0; // when its last byte came
        MbapReader mbap{MbapReader::Side::Requests};
        bool halfOpen = false; // answers nothing any more
        bool closed = false;
    };

    void accept(const Listener &l);
    void readFrom(Connection &c, qint64 turnaroundNs);
    void serveRtu(Connection &c, bool idle, qint64 turnaroundNs);
    void answerRtu(Connection &c, const QByteArray &request, qint64 receivedNs,
                   qint64 turnaroundNs);
    void answerMbap(Connection &c, const MbapFrame &request, qint64 receivedNs,
                    qint64 turnaroundNs);
    // Sends a reply at its time, or plays the connection's fault on it.
    void send(Connection &c, const QByteArray &bytes, std::optional<Faults::Kind> fault,
              qint64 atNs);

    SensorModel &m_model;
    Faults &m_faults;
    std::vector<Listener> m_listeners;
    std::vector<std::unique_ptr<Connection>> m_connections;
    quint64 m_accepted = 0;
    quint64 m_requests = 0;
    quint64 m_replies = 0;
};
