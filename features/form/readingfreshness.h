#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class LinePort;
class LineUse;
class Polling;
class RequestCycle;
struct TransactionResult;

// Whether the readings the window shows (txtValue) are current. They are the last sound
// measurement reply's; after a measurement query of the window that got none, or once the port
// went away, they are stale: still shown, as the window always showed them, but marked, with the
// time of that last sound reply. While the window's polling runs they are also stale once older
// than its period and the sensor's allowance, and while it waits for another user of the line
// (the watch, a scan, the assistant) they say whose turn it is.
class ReadingFreshness : public QObject {
    Q_OBJECT
public:
    enum class Stale { No, NoReply, PortGone, Paused, Old };

    ReadingFreshness(RequestCycle &cycle, LinePort &port, QObject *parent = nullptr);
    // The polling whose readings these are, and who may hold the line instead of it.
    void followPolling(Polling &polling, const LineUse &use, const RequestCycle &cycle);

    Stale stale() const;
    // The wall time of the last sound measurement reply (ms since the epoch); none before one.
    std::optional<qint64> lastSoundMs() const { return m_lastSoundMs; }
    // The words for a tooltip: why the readings are stale and since when; empty while current.
    QString describe() const;

signals:
    void changed();

private:
    void onEnded(const TransactionResult &result);
    void set(Stale stale);
    // Who holds the line, in words.
    QString holder() const;
    // The age past which a polled reading is old, or none while the polling does not run.
    void armAge();

    Stale m_stale = Stale::No; // what the last query or the port said
    bool m_paused = false;     // the polling waits for another user of the line
    bool m_old = false;        // the polling runs, and the reading is past its age
    QTimer m_age;
    Polling *m_polling = nullptr;
    const LineUse *m_use = nullptr;
    const RequestCycle *m_cycle = nullptr;
    QString m_reason; // the port's words when it went away
    std::optional<qint64> m_lastSoundMs;
};
