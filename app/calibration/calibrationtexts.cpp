/*
 * Turns buffers and the assistant's refusals into words, looked up at each call so that the
 * current language applies. The switches have no default case, so a compiler can warn of an
 * enumerator without a text; the return behind each switch gives an empty string for such a value.
 */
#include "app/calibration/calibrationtexts.h"

#include "features/calibration/recordtext.h"

QString CalibrationTexts::bufferName(BufferTable::Buffer b)
{
    switch (b) {
    case BufferTable::Buffer::Phthalate:
        return tr("邻苯二甲酸氢钾");
    case BufferTable::Buffer::Phosphate:
        return tr("磷酸盐");
    case BufferTable::Buffer::Neutral:
        return tr("中性");
    case BufferTable::Buffer::Borax:
        return tr("硼砂");
    case BufferTable::Buffer::Carbonate:
        return tr("碳酸盐");
    }
    return {};
}

QString CalibrationTexts::refusal(CalibrationAssistant::Refusal r)
{
    using Refusal = CalibrationAssistant::Refusal;
    switch (r) {
    // CalibrationWindow::refuse() shows no message for None, so it needs no words.
    case Refusal::None:
        return {};
    case Refusal::BadAddress:
        return tr("设备地址应为 1 到 247 的整数。");
    case Refusal::NoTag:
        return tr("请填写位号，记录按位号归档。");
    case Refusal::BadText:
        // The number comes from the limit itself, so the message follows when that changes.
        return tr("位号和操作员只能是一行文字，不含控制字符，最多 %1 个字符。")
            .arg(RecordTextError::kMaxLength);
    case Refusal::NoReading:
        return tr("还没有可取的读数。");
    case Refusal::NotComputed:
        return tr("由这两个读数算不出系数。");
    case Refusal::Busy:
        return tr("正在写入和读回，请稍候。");
    case Refusal::PortClosed:
        return tr("串口未能打开：请检查所选的串口和波特率，以及该串口是否被其他程序占用。");
    case Refusal::Expired:
        return tr("有缓冲液已过有效期：请换用新的缓冲液，或填写仍要使用的理由（记入记录）。");
    case Refusal::BadLot:
        return tr("批号只能是一行文字，有效期应为 YYYY-MM-DD 格式的日期。");
    case Refusal::NotHoldable:
        return tr("这个系数不是传感器能保存的正量程系数，不会写入：两个读数可能取自同一缓冲液，"
                  "或两种缓冲液放反了。请重新取点。");
    }
    return {};
}
