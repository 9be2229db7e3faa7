#pragma once

#include <QCoreApplication>
#include <QString>

// Every message the window shows, in one place: the features raise them, the command-line
// tool matches its hints on them, and translations are keyed on the Chinese reference text.
namespace WindowTexts {

struct Text {
    const char *source; // the Chinese reference text, UTF-8

    // The text in the interface's language.
    QString operator()() const { return QCoreApplication::translate("WindowTexts", source); }
    bool operator==(const Text &other) const = default;
};

// Measurement query.
inline constexpr Text kAddressFormat{QT_TRANSLATE_NOOP("WindowTexts", "你输入的设备地址格式有误!")};
inline constexpr Text kFunctionFormat{QT_TRANSLATE_NOOP("WindowTexts", "你输入的功能码格式有误!")};
inline constexpr Text kLengthFormat{QT_TRANSLATE_NOOP("WindowTexts", "你输入的数据长度格式有误!")};
inline constexpr Text kStartFormat{QT_TRANSLATE_NOOP("WindowTexts", "你输入的起始地址格式有误!")};
inline constexpr Text kLengthRange{
    QT_TRANSLATE_NOOP("WindowTexts", "你输入的数据长度格式有误,正确的值应该为1-7!")};

// Polling.
inline constexpr Text kPeriodRange{
    QT_TRANSLATE_NOOP("WindowTexts", "你输入的定时时长格式有误，应该为数字，值范围为50-60000!")};

// Parameters: a value the write or the computation refuses.
inline constexpr Text kBadValue{QT_TRANSLATE_NOOP("WindowTexts", "你输入的值有误!")};

// Device address.
inline constexpr Text kFromFormat{QT_TRANSLATE_NOOP("WindowTexts", "你输入的原设备地址格式有误!")};
inline constexpr Text kToFormat{QT_TRANSLATE_NOOP("WindowTexts", "你输入的目标设备地址格式有误!")};
inline constexpr Text kAddressRange{
    QT_TRANSLATE_NOOP("WindowTexts", "请指定正确的设备地址，正确值范围为1-35")};
inline constexpr Text kTargetRange{
    QT_TRANSLATE_NOOP("WindowTexts", "请指定正确的设备地址，正确值范围为1-35!")};

// The port.
inline constexpr Text kPortClosed{
    QT_TRANSLATE_NOOP("WindowTexts", "打开串口出错，请确定串口是否已被占用")};
inline constexpr Text kSelectPort{QT_TRANSLATE_NOOP("WindowTexts", "请选择端口")};
inline constexpr Text kPortInUse{
    QT_TRANSLATE_NOOP("WindowTexts", "所选的串行端口已被其他设备所使用!")};
// %1: the port's number.
inline constexpr Text kStartupFailed{
    QT_TRANSLATE_NOOP("WindowTexts", "请检查串口端口,串口端口%1无法打开!")};
// %1: why the file could not be written.
inline constexpr Text kSettingsNotSaved{QT_TRANSLATE_NOOP(
    "WindowTexts", "串口设置未能保存：%1\n请检查该文件夹是否可写、磁盘是否已满。")};
inline constexpr Text kSettingsSaved{QT_TRANSLATE_NOOP("WindowTexts", "串口设置保存成功")};

// The data log. %1: the file, %2: why the write failed.
inline constexpr Text kLogStopped{QT_TRANSLATE_NOOP("WindowTexts", "数据记录已停止：%1\n%2")};

// Titles of message boxes.
inline constexpr Text kStartupFailedTitle{QT_TRANSLATE_NOOP("WindowTexts", "VUNO系统出错提示")};
inline constexpr Text kSystemInfoTitle{QT_TRANSLATE_NOOP("WindowTexts", "系统信息")};
inline constexpr Text kSystemNoticeTitle{QT_TRANSLATE_NOOP("WindowTexts", "系统提示")};

// What a reply was, in the traffic history and the tooltips of txtState and the indicator.
inline constexpr Text kVerdictSound{QT_TRANSLATE_NOOP("WindowTexts", "正常")};
inline constexpr Text kVerdictCrc{QT_TRANSLATE_NOOP("WindowTexts", "CRC 错误")};
inline constexpr Text kVerdictAddress{QT_TRANSLATE_NOOP("WindowTexts", "地址不符")};
inline constexpr Text kVerdictFunction{QT_TRANSLATE_NOOP("WindowTexts", "功能码不符")};
inline constexpr Text kVerdictLength{QT_TRANSLATE_NOOP("WindowTexts", "长度不符")};
// %1: the code in hexadecimal, %2: its name.
inline constexpr Text kVerdictException{QT_TRANSLATE_NOOP("WindowTexts", "异常响应 %1 %2")};
inline constexpr Text kVerdictUnexpected{QT_TRANSLATE_NOOP("WindowTexts", "多余数据")};
inline constexpr Text kVerdictEcho{QT_TRANSLATE_NOOP("WindowTexts", "适配器回显")};
inline constexpr Text kVerdictNoise{QT_TRANSLATE_NOOP("WindowTexts", "线路噪声")};
inline constexpr Text kVerdictEarly{QT_TRANSLATE_NOOP("WindowTexts", "早于线路时间")};
inline constexpr Text kVerdictLate{QT_TRANSLATE_NOOP("WindowTexts", "超时后到达")};
inline constexpr Text kVerdictNoReply{QT_TRANSLATE_NOOP("WindowTexts", "无响应")};
inline constexpr Text kVerdictMbapProtocol{QT_TRANSLATE_NOOP("WindowTexts", "MBAP 协议标识不符")};
inline constexpr Text kVerdictMbapLength{QT_TRANSLATE_NOOP("WindowTexts", "MBAP 长度不符")};
inline constexpr Text kVerdictOtherTransaction{QT_TRANSLATE_NOOP("WindowTexts", "事务号不符")};
inline constexpr Text kVerdictLinkUp{QT_TRANSLATE_NOOP("WindowTexts", "网络连接已建立")};
inline constexpr Text kVerdictLinkDown{QT_TRANSLATE_NOOP("WindowTexts", "网络连接已断开")};
inline constexpr Text kVerdictDeviceLost{QT_TRANSLATE_NOOP("WindowTexts", "设备已断开")};
inline constexpr Text kVerdictNotWritten{
    QT_TRANSLATE_NOOP("WindowTexts", "未发出：端口拒绝了数据")};
inline constexpr Text kExceptionIllegalFunction{QT_TRANSLATE_NOOP("WindowTexts", "非法功能")};
inline constexpr Text kExceptionIllegalAddress{QT_TRANSLATE_NOOP("WindowTexts", "非法数据地址")};
inline constexpr Text kExceptionIllegalValue{QT_TRANSLATE_NOOP("WindowTexts", "非法数据值")};
inline constexpr Text kExceptionDeviceFailure{QT_TRANSLATE_NOOP("WindowTexts", "从站设备故障")};
inline constexpr Text kExceptionGatewayPath{QT_TRANSLATE_NOOP("WindowTexts", "网关路径不可用")};
inline constexpr Text kExceptionGatewayTarget{
    QT_TRANSLATE_NOOP("WindowTexts", "网关目标设备无响应")};
// %1: the code in decimal.
inline constexpr Text kExceptionOther{QT_TRANSLATE_NOOP("WindowTexts", "代码 %1")};

// Every text above, for the check that each has its translation.
inline constexpr Text kAll[] = {
    kAddressFormat,
    kFunctionFormat,
    kLengthFormat,
    kStartFormat,
    kLengthRange,
    kPeriodRange,
    kBadValue,
    kFromFormat,
    kToFormat,
    kAddressRange,
    kTargetRange,
    kPortClosed,
    kSelectPort,
    kPortInUse,
    kStartupFailed,
    kSettingsNotSaved,
    kSettingsSaved,
    kLogStopped,
    kStartupFailedTitle,
    kSystemInfoTitle,
    kSystemNoticeTitle,
    kVerdictSound,
    kVerdictCrc,
    kVerdictAddress,
    kVerdictFunction,
    kVerdictLength,
    kVerdictException,
    kVerdictUnexpected,
    kVerdictEcho,
    kVerdictNoise,
    kVerdictEarly,
    kVerdictLate,
    kVerdictNoReply,
    kVerdictMbapProtocol,
    kVerdictMbapLength,
    kVerdictOtherTransaction,
    kVerdictLinkUp,
    kVerdictLinkDown,
    kVerdictDeviceLost,
    kVerdictNotWritten,
    kExceptionIllegalFunction,
    kExceptionIllegalAddress,
    kExceptionIllegalValue,
    kExceptionDeviceFailure,
    kExceptionGatewayPath,
    kExceptionGatewayTarget,
    kExceptionOther,
};

} // namespace WindowTexts
