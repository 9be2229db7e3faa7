#pragma once

#include "modbus/exchange.h"
#include "modbus/sendbuf.h"
#include "modbus/transactionresult.h"

#include <QObject>

#include <chrono>

class Transport;

// What a request is allowed: the sensor's time to answer beyond the line's, and how many times
// more it is written when a try gets no sound reply in time (nothing, or only unsound frames).
// An exception, a lost port, a write the port refused or a wait cut short is not tried again.
struct Allowance {
    std::chrono::milliseconds time{1000};
    int retries = 0;
};

// One request on the line and its one result, as Transport::send() gives it:
//
//     Reply *reply = transport.send(request, Allowance{200ms, 2}, this);
//     connect(reply, &Reply::finished, this, [reply] {
//         if (reply->result().sound()) use(reply->result().reply);
//         reply->deleteLater();
//     });
//
// The reply belongs to the owner given to send() (its QObject parent): delete it when done with
// it. It owns its transaction on the line, its deadline and its retries (each try written once
// the last has ended), and finishes once: finished() comes from the event loop or from the
// transport's handling of the port, never from inside send(). A port that refuses the bytes
// finishes it as NotWritten with the port's reason. abort(), or deleting it before it finished,
// gives it up: it finishes as Aborted, its wait on the line ended.
class Reply : public QObject {
    Q_OBJECT
public:
    ~Reply() override;

    // The request as written, CRC included.
    const SendBuf &request() const { return m_result.request; }
    qint16 cmdType() const { return m_result.cmdType; }
    bool isFinished() const { return m_finished; }
    // Its end; only meaningful once finished.
    const TransactionResult &result() const { return m_result; }
    // Gives it up: taken off the queue, or its wait on the line ended now. Finished as Aborted.
    void abort();

signals:
    // A frame judged as this request's reply that did not end it (corrupt, foreign, early): the
    // wait goes on.
    void framed(const Exchange &frame);
    void finished();

private:
    friend class Transport;
    Reply(Transport &transport, const SendBuf &sealed, qint16 cmdType, Allowance allowance,
          QObject *owner);
    void finish(TransactionResult result);
    // Finished now, finished() from the event loop.
    void finishLater(TransactionResult result);
    void forget();

    Transport *m_transport; // none once the transport is gone
    Allowance m_allowance;
    TransactionResult m_result;
    bool m_finished = false;
};
