#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <random>

// The one pair of wires every station shares, played in time: each byte takes its place after
// the one before it (10 bits at the line's rate) and is heard by the others when it has
// crossed. What reaches the master's side and the listener's tap may be held back and handed
// on in chunks, as a USB adapter's latency timer does.
class Wire {
public:
    enum class Source { Master, Sensor, Noise };

    // One frame as it went on the line: who sent it, when its first byte started (monotonic
    // ns), its bytes as they crossed (a flipped byte flipped) and which byte was flipped (-1).
    struct Frame {
        qint64 startNs = 0;
        Source source = Source::Master;
        int sensor = 0; // for a sensor's frame: its index, from 0
        QByteArray bytes;
        int flipped = -1;
    };

    struct Options {
        int baud = 19200;
        qint64 chunkNs = 0;       // 0: every byte handed on as it has crossed
        bool adapterEcho = false; // the master hears its own bytes back
        double flipProbability = 0;
        int flipCount = 0; // the next N frames get a byte flipped
        quint32 seed = 1;
    };

    // master/tap: where the master's side and the listener's tap are written; sensors: the
    // sensors' descriptors, which hear every master byte.
    Wire(const Options &options, int masterFd, int tapFd, QList<int> sensorFds, qint64 startNs);

    // Bytes a station sent, read at nowNs. A master's read is one frame (a request leaves
    // whole); a sensor's bytes since the last request are one (its reply).
    void sendFromMaster(const QByteArray &bytes, qint64 nowNs);
    void sendFromSensor(int sensor, const QByteArray &bytes, qint64 nowNs);
    void sendNoise(const QByteArray &bytes, qint64 nowNs);

    // Writes what is due by nowNs to the master and the tap; the time of the next delivery,
    // or -1 when nothing waits.
    qint64 deliver(qint64 nowNs);

    // When the last byte put on the line has crossed it.
    qint64 freeAtNs() const { return m_freeNs; }
    // A sensor is amid a frame: the bytes it sent since the last request end in no sound CRC.
    // A loaded machine can pause a sensor's reply for longer than the quiet noise waits for.
    bool sensorMidFrame() const;
    qint64 byteNs() const { return m_byteNs; }
    // The frames so far, in the order their first bytes went on the line.
    QList<Frame> frames() const;

    qint64 masterBytes() const { return m_masterBytes; }
    qint64 sensorBytes() const { return m_sensorBytes; }
    qint64 noiseBytes() const { return m_noiseBytes; }
    int flippedFrames() const { return m_flipped; }

private:
    struct Pending {
        qint64 dueNs;
        quint8 byte;
        bool toMaster;
    };

    // Whether the frame that starts now gets a flipped byte, and which.
    int drawFlip();
    // Puts bytes on the line after what is there; the frame they belong to takes them as
    // they crossed.
    void place(Frame &frame, const QByteArray &bytes, qint64 nowNs, bool toMaster);
    void closeSensorFrames();

    Options m_options;
    int m_masterFd;
    int m_tapFd;
    QList<int> m_sensorFds;
    qint64 m_startNs;
    qint64 m_byteNs;
    qint64 m_freeNs = 0;
    std::deque<Pending> m_pending;
    QList<Frame> m_done;
    QList<Frame> m_open; // a frame per sensor, empty when it has sent nothing since the request
    std::mt19937 m_random;
    qint64 m_masterBytes = 0;
    qint64 m_sensorBytes = 0;
    qint64 m_noiseBytes = 0;
    int m_flipped = 0;
};
