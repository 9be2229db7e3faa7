#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <optional>

class LinePort;
class RequestCycle;
struct TransactionResult;

// Whether the readings the window shows (txtValue) are current. They are the last sound
// measurement reply's; after a measurement query of the window that got none, or once the port
// went away, they are stale: still shown, as the window always showed them, but marked, with the
// time of that last sound reply.
class ReadingFreshness : public QObject {
    Q_OBJECT
public:
    enum class Stale { No, NoReply, PortGone };

    ReadingFreshness(RequestCycle &cycle, LinePort &port, QObject *parent = nullptr);

    Stale stale() const { return m_stale; }
    // The wall time of the last sound measurement reply (ms since the epoch); none before one.
    std::optional<qint64> lastSoundMs() const { return m_lastSoundMs; }
    // The words for a tooltip: why the readings are stale and since when; empty while current.
    QString describe() const;

signals:
    void changed();

private:
    void onEnded(const TransactionResult &result);
    void set(Stale stale);

    Stale m_stale = Stale::No;
    QString m_reason; // the port's words when it went away
    std::optional<qint64> m_lastSoundMs;
};
