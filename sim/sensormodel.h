#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <optional>
#include <random>

// The simulated pH sensor: turns one complete request frame into the bytes a real sensor
// would answer, or into nothing. It does no I/O and keeps no time, so tests drive it directly.
//
// Registers (function 3 or 4, any block inside 0..255, 1 to 125 registers):
//   0  pH x 100
//   1  raw probe reading: 1500 in the alkaline buffer, 1001 in the acid buffer, pH x 100 + 600
//      in a sample; the two buffers give the coefficient (1500 - 1001) / 499 = 1.000
//   2  temperature x 100 (two's complement below zero)
//   3  status word, 0
//   4  range scaling coefficient x 100 (100 = 1.00)
//   5  device type, 1
//   6  air pressure x 100 in kPa, 10132
//   7..255  0
// pH, raw reading and temperature drift by up to +-noise counts on every read.
//
// Function 6 (write single register), answered with the echo of the request:
//   0A04  stores the coefficient word (register 4 follows), unless the coefficient is locked:
//         then it echoes the write and keeps the word it had, as a sensor that refuses it
//   0B00  changes the bus address to 1..35 (exception 03 otherwise); the echo comes from the
//         old address, as the request was addressed to it
//
// Address read: FA 25 02 00 00 01 (+CRC), or function 25 to one of its own addresses, is
// answered with the 6 bytes [address, 25, 01, address, CRC lo, CRC hi]; byte 3 is what the
// tool shows. With several addresses the addressed one answers function 25, and the first one
// the FA read; with collide on, every distinct address answers the FA read at once, as
// sensors on one RS-485 bus do, and the line carries one frame with a wrong CRC.
//
// Silent on a wrong address, a frame shorter than 4 bytes, a bad CRC and on broadcast
// (address 0). Exception replies: 01 unknown function, 02 register outside the map,
// 03 bad count or value.
class SensorModel {
public:
    enum class Point { Alkaline, Acid, Sample };
    static constexpr quint8 kAddressReadTarget = 0xFA;
    static constexpr quint8 kAddressReadFunction = 0x25;
    static constexpr quint16 kCoefficientRegister = 0x0A04;
    static constexpr quint16 kAddressRegister = 0x0B00;
    static constexpr int kRegisterCount = 256;
    static constexpr int kAlkalineRaw = 1500;
    static constexpr int kAcidRaw = 1001;
    static constexpr int kSampleRawOffset = 600;

    explicit SensorModel(quint32 seed = 1);

    // The reply to one request (CRC included), or empty for silence.
    QByteArray reply(const QByteArray &request);

    // How many bytes the request starting with these bytes has in all (8 for every request
    // this sensor knows; longer for the write-multiple functions once their byte count shows).
    static int expectedLength(const QByteArray &prefix);

    // A register as the next read would give it, noise included.
    quint16 readRegister(int reg);

    void setPh(double ph) { m_phCenti = qRound(ph * 100.0); }
    double ph() const { return m_phCenti / 100.0; }
    void setTemperature(double celsius) { m_tempCenti = qRound(celsius * 100.0); }
    double temperature() const { return m_tempCenti / 100.0; }
    // Moves the probe into a buffer (pH 9.18 or 4.01) or back into the sample.
    void setPoint(Point point);
    Point point() const { return m_point; }
    // Overrides the raw reading until the next setPoint; nullopt goes back to the model.
    void setRaw(std::optional<int> raw) { m_rawOverride = raw; }
    void setCoefficientWord(quint16 word) { m_coefficient = word; }
    // A locked coefficient is kept through writes, which are still echoed.
    void setCoefficientLocked(bool locked) { m_coefficientLocked = locked; }
    // The addresses it answers (first one answers the address read); refuses an empty list
    // or an address outside 1..247.
    bool setAddresses(const QList<quint8> &addresses);
    const QList<quint8> &addresses() const { return m_addresses; }
    void setNoise(int counts) { m_noise = qMax(0, counts); }
    int noise() const { return m_noise; }
    void setCollide(bool on) { m_collide = on; }
    // The address change answered with ADDR 25 01 NEW CRC (from the old address, the new in
    // byte 3) instead of the write's echo.
    void setShortAddressAnswer(bool on) { m_shortAddressAnswer = on; }

    static QByteArray withCrc(QByteArray frame);
    static bool crcOk(const QByteArray &frame);

private:
    QByteArray exception(quint8 address, quint8 function, quint8 code) const;
    // From address from, naming address in byte 3.
    static QByteArray addressReply(quint8 from, quint8 address);
    QByteArray collision() const;
    QByteArray readRegisters(const QByteArray &request);
    QByteArray writeRegister(const QByteArray &request);
    int noisy(int value);

    std::mt19937 m_rng;
    QList<quint8> m_addresses{1};
    int m_phCenti = 700;
    int m_tempCenti = 2500;
    Point m_point = Point::Sample;
    std::optional<int> m_rawOverride;
    quint16 m_coefficient = 100;
    bool m_coefficientLocked = false;
    int m_noise = 2;
    bool m_collide = false;
    bool m_shortAddressAnswer = false;
};
