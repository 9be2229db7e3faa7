#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <optional>

struct serial_rs485;

// How the kernel drives an RS-485 transceiver's direction from RTS (its RS-485 mode, set with
// TIOCSRS485), for adapters and boards that switch it no other way:
//   off                         the device as it is (nothing set)
//   rts-on-send[,BEFORE,AFTER]  RTS asserted while sending, BEFORE ms before the first byte
//                               and AFTER ms past the last (0 to 100 each, default 0)
//   rts-after-send[,...]        the other polarity: RTS asserted when not sending
struct Rs485Setting {
    enum class Direction { Off, RtsOnSend, RtsAfterSend };
    static constexpr int kLongestDelayMs = 100; // what the kernel's serial core allows

    Direction direction = Direction::Off;
    int beforeSendMs = 0;
    int afterSendMs = 0;

    bool on() const { return direction != Direction::Off; }
    bool operator==(const Rs485Setting &) const = default;
};

// The setting a text names, as above; none for another text.
std::optional<Rs485Setting> rs485From(const QString &text);
// Its text, as rs485From() takes it ("rts-on-send,2,1"; "off").
QString rs485Name(const Rs485Setting &setting);
// What TIOCSRS485 is given for it: the flags and the two delays.
void fillRs485Request(const Rs485Setting &setting, serial_rs485 &request);

// Why the device refused its RS-485 mode: the system's error number, 0 when it took it.
struct Rs485Refusal {
    Q_DECLARE_TR_FUNCTIONS(Rs485Refusal)
public:
    int error = 0;

    bool refused() const { return error != 0; }
    // "RS-485 direction control refused by COM1 (/dev/pts/3): Inappropriate ioctl for
    // device; the port is open without it ...".
    QString describe(const QString &port) const;
};

// The call that hands the request to the device; the kernel's ioctl unless a test gives
// its own. Gives 0, or the error number.
using Rs485Call = std::function<int(int fd, const serial_rs485 &request)>;
int kernelRs485(int fd, const serial_rs485 &request);
// Sets the setting on the open device fd (off: RS-485 mode cleared).
Rs485Refusal applyRs485(int fd, const Rs485Setting &setting, const Rs485Call &call = kernelRs485);
