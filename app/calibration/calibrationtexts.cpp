#include "app/calibration/calibrationtexts.h"

QString CalibrationTexts::bufferName(BufferTable::Buffer b)
{
    switch (b) {
    case BufferTable::Buffer::Phthalate:
        return tr("邻苯二甲酸氢钾");
    case BufferTable::Buffer::Phosphate:
        return tr("磷酸盐");
    case BufferTable::Buffer::Borax:
        return tr("硼砂");
    case BufferTable::Buffer::Carbonate:
        return tr("碳酸盐");
    }
    return {};
}

QString CalibrationTexts::result(WindowRequest::Result r)
{
    switch (r) {
    case WindowRequest::Result::Sound:
        return tr("正常");
    case WindowRequest::Result::PortClosed:
        return tr("串口未打开");
    case WindowRequest::Result::NotSent:
        return tr("主窗口的通信参数有误，未发送");
    case WindowRequest::Result::NoReply:
        return tr("传感器无应答");
    case WindowRequest::Result::BadReply:
        return tr("应答有误");
    case WindowRequest::Result::Exception:
        return tr("传感器返回异常应答");
    }
    return {};
}

QString CalibrationTexts::storeProblem(CalibrationStore::Problem p)
{
    switch (p) {
    case CalibrationStore::Problem::None:
        return {};
    case CalibrationStore::Problem::Locked:
        return tr("校准记录库正被其他程序使用。");
    case CalibrationStore::Problem::ReadOnly:
        return tr("校准记录库不可写（文件或文件夹只读）。");
    case CalibrationStore::Problem::Corrupt:
        return tr("校准记录库已损坏或不是数据库文件，已原样保留。");
    case CalibrationStore::Problem::NewerSchema:
        return tr("校准记录库由更新版本的 phcal 写入，已原样保留。");
    case CalibrationStore::Problem::CannotOpen:
        return tr("校准记录库无法打开或创建。");
    case CalibrationStore::Problem::Refused:
        return tr("校准记录库拒绝了该记录（磁盘已满？）。");
    }
    return {};
}

QString CalibrationTexts::refusal(CalibrationAssistant::Refusal r)
{
    using Refusal = CalibrationAssistant::Refusal;
    switch (r) {
    case Refusal::None:
        return {};
    case Refusal::BadAddress:
        return tr("设备地址应为 1 到 247 的整数。");
    case Refusal::NoTag:
        return tr("请填写位号，记录按位号归档。");
    case Refusal::NoReading:
        return tr("还没有可取的读数。");
    case Refusal::NotComputed:
        return tr("由这两个读数算不出系数。");
    case Refusal::Busy:
        return tr("正在写入和读回，请稍候。");
    }
    return {};
}
