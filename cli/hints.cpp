#include "cli/hints.h"

#include "modbus/transport.h"

namespace {

struct Hint {
    const char *message;
    const char *hint;
};

// The window's own texts, verbatim, and what to change on the command line.
constexpr Hint kHints[] = {
    {"你输入的设备地址格式有误!", "--address is not a number"},
    {"你输入的功能码格式有误!", "--function is not a number"},
    {"你输入的数据长度格式有误!", "the register count (--registers) is not a number"},
    {"你输入的起始地址格式有误!", "--start is not a number"},
    {"你输入的数据长度格式有误,正确的值应该为1-7!",
     "the register count (--registers) must be 1 to 7"},
    {"你输入的定时时长格式有误，应该为数字，值范围为50-60000!",
     "--period must be a number of milliseconds from 50 to 60000"},
    {"你输入的原设备地址格式有误!", "FROM is not a number"},
    {"你输入的目标设备地址格式有误!", "TO is not a number"},
    {"请指定正确的设备地址，正确值范围为1-35",
     "FROM and TO must be 1 or more (TO at most 35, FROM at most 255)"},
    {"请指定正确的设备地址，正确值范围为1-35!", "TO must be from 1 to 35"},
    {"打开串口出错，请确定串口是否已被占用",
     "the port is not open; check the device and that no other program holds it"},
};

} // namespace

QString scriptHint(Command command, const QString &message)
{
    // One text, two commands: what is wrong depends on which one showed it.
    if (message == QStringLiteral("你输入的值有误!")) {
        if (command == Command::ComputeCoef)
            return QStringLiteral("A, B, --vh and --vl must be numbers, and floor(VH)*100 - "
                                  "floor(VL*100) must not be 0");
        return QStringLiteral("VALUE must be a number from -655.36 to 655.35 (it is sent as "
                              "VALUE x 100), and --address a whole number from 0 to 255");
    }
    for (const Hint &h : kHints)
        if (message == QString::fromUtf8(h.message))
            return QString::fromUtf8(h.hint);
    return QStringLiteral("the command was refused; see the message above");
}

int exitCodeForMessage(const QString &message)
{
    return message == Transport::kPortClosedMessage ? ExitCode::PortFailed : ExitCode::Usage;
}
