#pragma once

#include <QObject>

#include <bitset>

// Who may use the window's line now, besides its own buttons: the one place the window's
// polling, the watch of several sensors, the bus scan and the calibration assistant ask. On a
// half-duplex line two of them at once would talk over each other and cut each other's requests
// short.
//
// A user that drives the line takes it, and lets go when done. The scan and the assistant
// hold it for themselves: the watch waits while either holds it. The window's polling waits
// while anyone holds it. Holders are counted by kind, not by calls, so one letting go never
// frees the line while another still holds it.
//
// The window's own clicks never ask: a click writes at once and cuts the line's transaction
// short, as the window always did.
class LineUse : public QObject {
    Q_OBJECT
public:
    enum class User { Watch, Scan, Assistant };

    using QObject::QObject;

    void take(User user);
    void letGo(User user);
    bool holds(User user) const { return m_holders.test(bit(user)); }

    // Whether the window's polling may send a query now.
    bool mayPoll() const { return m_holders.none(); }
    // Whether the watch may read now.
    bool mayWatch() const { return !holds(User::Scan) && !holds(User::Assistant); }

signals:
    void changed();

private:
    static std::size_t bit(User user) { return std::size_t(user); }

    std::bitset<3> m_holders;
};
