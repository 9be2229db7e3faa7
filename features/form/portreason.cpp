/*
 * Picks one text for a closed port, the most specific cause first: a lost connection, then the
 * last open error, then a plain hint on how to open it.
 */
#include "features/form/portreason.h"

#include "features/form/controlnames.h"
#include "features/form/formlayout.h"
#include "port/commport.h"

namespace {

// 保存设置 as the window shows it now.
QString saveButton()
{
    // Taken from the layout so that the hint names the button by its shown caption.
    const ControlSpec *spec = FormLayout::find(QString::fromLatin1(Controls::cmdCom));
    return spec ? FormLayout::shownText(*spec) : QString();
}

} // namespace

QString PortReason::text() const
{
    if (m_port.portOpen())
        return {};
    const QString device = m_port.deviceName();
    if (m_lost)
        return m_port.mapsToNetwork()
                   ? tr("%1 断开了连接：请检查设备服务器和网络，然后在串口号中重新选择该端口。")
                         .arg(device)
                   : tr("%1 已断开（转换器被拔出，或线路的另一端已关闭）：请检查连线，然后在串口号"
                        "中重新选择该端口。")
                         .arg(device);
    if (m_port.lastOpenError() != CommError::None)
        return commErrorText(m_port.lastOpenError(), device);
    return tr("COM%1 未打开：请在串口号中选择端口，或按“%2”。")
        .arg(m_port.commPort())
        .arg(saveButton());
}
