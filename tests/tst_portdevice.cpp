// The devices a COM port can stand for: paths, and the two network forms, read in one place.
#include "serial/portdevice.h"
#include "serial/portnames.h"

#include <QtTest>

// The data table keeps both enums in QVariant columns, so the macros make them known to Qt's
// metatype system. They stand outside the class, at namespace scope, where Qt requires them.
Q_DECLARE_METATYPE(PortDevice::Kind)
Q_DECLARE_METATYPE(PortDeviceError)

class TstPortDevice : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void listenerTakesPortZero();
    void mapping_data();
    void mapping();
};

// A row that expects an error still has to fill every column. Its Serial, empty host, port 0 and
// empty canonical text are fillers, since parse() returns before it fetches them.
void TstPortDevice::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PortDeviceError>("error");
    QTest::addColumn<PortDevice::Kind>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("canonical");

    using K = PortDevice::Kind;
    using E = PortDeviceError;
    QTest::newRow("serial path") << "/dev/ttyUSB0" << E::None << K::Serial << "" << 0
                                 << "/dev/ttyUSB0";
    // A by-path link has colons, and is still a path.
    QTest::newRow("path with colons")
        << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0" << E::None << K::Serial << ""
        << 0 << "/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0";
    QTest::newRow("device server") << "rtu+tcp://192.168.1.20:4001" << E::None << K::RtuOverTcp
                                   << "192.168.1.20" << 4001 << "rtu+tcp://192.168.1.20:4001";
    QTest::newRow("gateway, default port") << "tcp://gw.plant.local" << E::None << K::ModbusTcp
                                           << "gw.plant.local" << 502 << "tcp://gw.plant.local:502";
    QTest::newRow("gateway, own port") << "tcp://127.0.0.1:1502" << E::None << K::ModbusTcp
                                       << "127.0.0.1" << 1502 << "tcp://127.0.0.1:1502";
    // The scheme is matched whatever its case and written back in lower case. 65535 is the highest
    // port taken; a row below has 65536 refused.
    QTest::newRow("scheme in capitals") << "TCP://10.0.0.5:65535" << E::None << K::ModbusTcp
                                        << "10.0.0.5" << 65535 << "tcp://10.0.0.5:65535";
    // The host is kept without its brackets and text() puts them back, because the address has
    // colons of its own that would run into the one before the port.
    QTest::newRow("IPv6 in brackets") << "rtu+tcp://[::1]:4001" << E::None << K::RtuOverTcp << "::1"
                                      << 4001 << "rtu+tcp://[::1]:4001";
    QTest::newRow("IPv6 gateway, default port") << "tcp://[fe80::1]" << E::None << K::ModbusTcp
                                                << "fe80::1" << 502 << "tcp://[fe80::1]:502";

    // Refused texts from here on. A scheme that is not one of the two is an error and does not
    // fall back to being a serial path.
    QTest::newRow("other scheme") << "udp://10.0.0.5:502" << E::UnknownScheme << K::Serial << ""
                                  << 0 << "";
    QTest::newRow("empty scheme") << "://10.0.0.5:502" << E::UnknownScheme << K::Serial << "" << 0
                                  << "";
    QTest::newRow("no host") << "tcp://" << E::NoHost << K::Serial << "" << 0 << "";
    QTest::newRow("no host, a port")
        << "rtu+tcp://:4001" << E::NoHost << K::Serial << "" << 0 << "";
    QTest::newRow("device server without port")
        << "rtu+tcp://10.0.0.5" << E::NoPort << K::Serial << "" << 0 << "";
    QTest::newRow("port 0") << "tcp://10.0.0.5:0" << E::BadPort << K::Serial << "" << 0 << "";
    QTest::newRow("port above 65535")
        << "tcp://10.0.0.5:65536" << E::BadPort << K::Serial << "" << 0 << "";
    QTest::newRow("port not a number")
        << "rtu+tcp://10.0.0.5:http" << E::BadPort << K::Serial << "" << 0 << "";
    QTest::newRow("empty port") << "tcp://10.0.0.5:" << E::BadPort << K::Serial << "" << 0 << "";
    QTest::newRow("negative port")
        << "tcp://10.0.0.5:-1" << E::BadPort << K::Serial << "" << 0 << "";
    QTest::newRow("a path after the port")
        << "tcp://10.0.0.5:502/x" << E::BadPort << K::Serial << "" << 0 << "";
    // An IPv6 address has to be bracketed. Without brackets the complaint is about the port, while
    // an opened and unclosed bracket is a complaint about the host.
    QTest::newRow("IPv6 without brackets")
        << "tcp://fe80::1:502" << E::BadPort << K::Serial << "" << 0 << "";
    QTest::newRow("unclosed bracket")
        << "tcp://[::1:502" << E::BadHost << K::Serial << "" << 0 << "";
    QTest::newRow("user part") << "tcp://admin@10.0.0.5:502" << E::BadHost << K::Serial << "" << 0
                               << "";
    QTest::newRow("blank in host") << "tcp://10.0.0 .5" << E::BadHost << K::Serial << "" << 0 << "";
}

// An expected error is checked with its message and ends the row; a good text is compared field by
// field, then its canonical form is parsed again to show that text() and parsePortDevice() agree.
void TstPortDevice::parse()
{
    QFETCH(QString, text);
    QFETCH(PortDeviceError, error);
    const PortDeviceParse r = parsePortDevice(text);
    QCOMPARE(r.error, error);
    if (error != PortDeviceError::None) {
        // Named, with the forms to write instead.
        const QString why = describe(error, text);
        QVERIFY2(why.contains(text) && why.contains("rtu+tcp://HOST:PORT") &&
                     why.contains("tcp://HOST[:PORT]"),
                 qPrintable(why));
        return;
    }
    QFETCH(PortDevice::Kind, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, canonical);
    QCOMPARE(r.device.kind, kind);
    QCOMPARE(r.device.host, host);
    // The port is widened to int because the column is int and QCOMPARE wants the same type on
    // both sides.
    QCOMPARE(int(r.device.port), port);
    QCOMPARE(r.device.text(), canonical);
    // The canonical form reads back as the same device.
    const PortDeviceParse again = parsePortDevice(r.device.text());
    QVERIFY(again.ok());
    QCOMPARE(again.device.text(), canonical);
}

void TstPortDevice::listenerTakesPortZero()
{
    // A listener picks a free port; a connection needs a real one.
    const PortDeviceParse listen = parsePortDevice("tcp://127.0.0.1:0", PortDeviceUse::Listen);
    // The same text gives opposite results by use: port 0 is good for Listen and BadPort for the
    // default use. The upper limit holds for both.
    QVERIFY(listen.ok());
    QCOMPARE(int(listen.device.port), 0);
    QCOMPARE(parsePortDevice("tcp://127.0.0.1:0").error, PortDeviceError::BadPort);
    QCOMPARE(parsePortDevice("tcp://127.0.0.1:65536", PortDeviceUse::Listen).error,
             PortDeviceError::BadPort);
}

void TstPortDevice::mapping_data()
{
    QTest::addColumn<QString>("mapping");
    QTest::addColumn<bool>("taken");
    QTest::newRow("path") << "COM3=/dev/ttyUSB0" << true;
    QTest::newRow("device server") << "COM3=rtu+tcp://127.0.0.1:4001" << true;
    // The port name in lower case still sets COM3, which mapping() looks up by its number.
    QTest::newRow("gateway") << "com3=tcp://127.0.0.1" << true;
    QTest::newRow("gateway without host") << "COM3=tcp://" << false;
    QTest::newRow("device server without port") << "COM3=rtu+tcp://127.0.0.1" << false;
    QTest::newRow("other scheme") << "COM3=http://127.0.0.1" << false;
}

void TstPortDevice::mapping()
{
    QFETCH(QString, mapping);
    QFETCH(bool, taken);
    PortNames names;
    QCOMPARE(names.addMapping(mapping), taken);
    const QString device = mapping.mid(mapping.indexOf('=') + 1);
    // A refused mapping must leave nothing behind, so COM3 still stands for its default,
    // /dev/ttyS2.
    QCOMPARE(names.device(3), taken ? device : QStringLiteral("/dev/ttyS2"));
}

QTEST_GUILESS_MAIN(TstPortDevice)
#include "tst_portdevice.moc"
