<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AboutBox</name>
    <message>
        <source>关于 phcal</source>
        <translation>About phcal</translation>
    </message>
    <message>
        <source>（修订 %1）</source>
        <translation> (revision %1)</translation>
    </message>
    <message>
        <source>联系电话：%1</source>
        <translation>Telephone: %1</translation>
    </message>
    <message>
        <source>基于 Qt %1</source>
        <translation>Running on Qt %1</translation>
    </message>
    <message>
        <source>许可证：GNU 通用公共许可证第 3 版或更新版本（GPL-3.0-or-later）</source>
        <translation>Licence: GNU General Public License, version 3 or later (GPL-3.0-or-later)</translation>
    </message>
</context>
<context>
    <name>BadFields</name>
    <message>
        <source>%1原始读数</source>
        <translation>%1 raw reading</translation>
    </message>
    <message>
        <source>%1缓冲液 pH</source>
        <translation>%1 buffer pH</translation>
    </message>
    <message>
        <source>%1“%2”</source>
        <translation>%1 &quot;%2&quot;</translation>
    </message>
    <message>
        <source>你输入的值有误：%1</source>
        <translation>The value entered is wrong: %1</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>CalibrationTexts</name>
    <message>
        <source>邻苯二甲酸氢钾</source>
        <translation>phthalate</translation>
    </message>
    <message>
        <source>磷酸盐</source>
        <translation>phosphate</translation>
    </message>
    <message>
        <source>硼砂</source>
        <translation>borax</translation>
    </message>
    <message>
        <source>碳酸盐</source>
        <translation>carbonate</translation>
    </message>
    <message>
        <source>设备地址应为 1 到 247 的整数。</source>
        <translation>The device address must be a whole number from 1 to 247.</translation>
    </message>
    <message>
        <source>请填写位号，记录按位号归档。</source>
        <translation>Please give the tag: the records are filed by tag.</translation>
    </message>
    <message>
        <source>还没有可取的读数。</source>
        <translation>There is no reading to take yet.</translation>
    </message>
    <message>
        <source>由这两个读数算不出系数。</source>
        <translation>These two readings give no coefficient.</translation>
    </message>
    <message>
        <source>正在写入和读回，请稍候。</source>
        <translation>Writing and reading back, please wait.</translation>
    </message>
    <message>
        <source>串口未能打开：请检查所选的串口和波特率，以及该串口是否被其他程序占用。</source>
        <translation>The port did not open: check the port and the rate chosen, and whether another program holds the port.</translation>
    </message>
    <message>
        <source>位号和操作员只能是一行文字，不含控制字符，最多 %1 个字符。</source>
        <translation>The tag and the operator must each be one line without control characters, at most %1 characters.</translation>
    </message>
    <message>
        <source>中性</source>
        <translation>neutral</translation>
    </message>
    <message>
        <source>有缓冲液已过有效期：请换用新的缓冲液，或填写仍要使用的理由（记入记录）。</source>
        <translation>A buffer is past its expiry date: use a fresh one, or give the reason for using it anyway (kept in the record).</translation>
    </message>
    <message>
        <source>批号只能是一行文字，有效期应为 YYYY-MM-DD 格式的日期。</source>
        <translation>A lot is one line of text; an expiry date is a date as YYYY-MM-DD.</translation>
    </message>
    <message>
        <source>这个系数不是传感器能保存的正量程系数，不会写入：两个读数可能取自同一缓冲液，或两种缓冲液放反了。请重新取点。</source>
        <translation>This coefficient is no positive scaling the sensor can hold and is not written: both readings may come from one buffer, or the two buffers were swapped. Take the points again.</translation>
    </message>
</context>
<context>
    <name>CalibrationWindow</name>
    <message>
        <source>校准向导</source>
        <translation>Calibration Assistant</translation>
    </message>
    <message>
        <source>上一步</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>下一步</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>两个点的原始读数只相差 %1（少于 %2）：探头可能没有换到另一种缓冲液，或两次用了同一种缓冲液。仍要取这个点吗？</source>
        <translation>The two points&apos; raw readings are only %1 apart (less than %2): the probe may not have moved to the other buffer, or the same buffer was used twice. Take this point anyway?</translation>
    </message>
    <message>
        <source>系数 %1 超出提示范围 0.2–5.0：请检查两个点和缓冲液。仍要写入传感器吗？</source>
        <translation>The coefficient %1 lies outside the hint 0.2–5.0: check the two points and the buffers. Write it to the sensor anyway?</translation>
    </message>
    <message>
        <source>传感器没有确认该系数。要把本次校准记为“未验证”吗？</source>
        <translation>The sensor did not confirm the coefficient. Record this calibration as &quot;not verified&quot;?</translation>
    </message>
    <message>
        <source>传感器</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>碱性点</source>
        <translation>Alkaline point</translation>
    </message>
    <message>
        <source>酸性点</source>
        <translation>Acid point</translation>
    </message>
    <message>
        <source>系数</source>
        <translation>Coefficient</translation>
    </message>
    <message>
        <source>写入并验证</source>
        <translation>Write and verify</translation>
    </message>
    <message>
        <source>记录</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>第 %1 步（共 %2 步）：%3</source>
        <translation>Step %1 of %2: %3</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>读数尚未稳定：%1。仍要取这个点吗？</source>
        <translation>The reading is not stable yet: %1. Take this point anyway?</translation>
    </message>
    <message>
        <source>传感器：%1，地址 %2，位号 %3</source>
        <translation>Sensor: %1, address %2, tag %3</translation>
    </message>
    <message>
        <source>已取的校准点尚未记录，关闭向导会丢弃本次校准。要放弃吗？</source>
        <translation>The points taken are not recorded yet; closing the assistant discards this calibration. Discard it?</translation>
    </message>
    <message>
        <source>放弃</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>核查</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>保留</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>PDF 文件，中文证书 (*.pdf)</source>
        <translation>PDF file, certificate in Chinese (*.pdf)</translation>
    </message>
    <message>
        <source>PDF 文件，英文证书 (*.pdf)</source>
        <translation>PDF file, certificate in English (*.pdf)</translation>
    </message>
    <message>
        <source>保存校准证书</source>
        <translation>Save the Calibration Certificate</translation>
    </message>
    <message>
        <source>证书未能保存：%1</source>
        <translation>The certificate could not be saved: %1</translation>
    </message>
</context>
<context>
    <name>Certificate</name>
    <message>
        <source>pH 传感器校准证书 %1</source>
        <translation>pH sensor calibration certificate %1</translation>
    </message>
    <message>
        <source>是</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>no</translation>
    </message>
    <message>
        <source>pH 传感器校准证书</source>
        <translation>pH Sensor Calibration Certificate</translation>
    </message>
    <message>
        <source>两点校准 · 量程缩放系数</source>
        <translation>Two-point calibration · range scaling coefficient</translation>
    </message>
    <message>
        <source>证书编号</source>
        <translation>Certificate number</translation>
    </message>
    <message>
        <source>（未存入记录库）</source>
        <translation>(not in the records store)</translation>
    </message>
    <message>
        <source>校准时间 (UTC)</source>
        <translation>Calibrated (UTC)</translation>
    </message>
    <message>
        <source>校准时间（本地）</source>
        <translation>Calibrated (local time)</translation>
    </message>
    <message>
        <source>传感器</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>位号</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>设备地址</source>
        <translation>Device address</translation>
    </message>
    <message>
        <source>端口 / 波特率</source>
        <translation>Port / baud rate</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>缓冲液组</source>
        <translation>Buffer pair</translation>
    </message>
    <message>
        <source>程序版本</source>
        <translation>Program version</translation>
    </message>
    <message>
        <source>校准点</source>
        <translation>Calibration points</translation>
    </message>
    <message>
        <source>碱性点</source>
        <translation>Alkaline point</translation>
    </message>
    <message>
        <source>酸性点</source>
        <translation>Acid point</translation>
    </message>
    <message>
        <source>缓冲液标称 pH</source>
        <translation>Buffer nominal pH</translation>
    </message>
    <message>
        <source>该温度下的 pH</source>
        <translation>pH at the temperature</translation>
    </message>
    <message>
        <source>（超出温度表，取端值）</source>
        <translation>(outside the temperature table: its nearest end)</translation>
    </message>
    <message>
        <source>温度 (°C)</source>
        <translation>Temperature (°C)</translation>
    </message>
    <message>
        <source>原始读数</source>
        <translation>Raw reading</translation>
    </message>
    <message>
        <source>稳定用时 (s)</source>
        <translation>Time to settle (s)</translation>
    </message>
    <message>
        <source>取点时波动 (计数)</source>
        <translation>Spread when taken (counts)</translation>
    </message>
    <message>
        <source>取点时斜率 (计数/分)</source>
        <translation>Slope when taken (counts/min)</translation>
    </message>
    <message>
        <source>未稳定即取点</source>
        <translation>Taken before stable</translation>
    </message>
    <message>
        <source>系数</source>
        <translation>Coefficient</translation>
    </message>
    <message>
        <source>计算所得系数</source>
        <translation>Coefficient computed</translation>
    </message>
    <message>
        <source>写入的字（寄存器 0A04）</source>
        <translation>Word written (register 0A04)</translation>
    </message>
    <message>
        <source>读回的字</source>
        <translation>Word read back</translation>
    </message>
    <message>
        <source>超出提示范围 0.2–5.0</source>
        <translation>Outside the hint 0.2–5.0</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>已验证：传感器读回的字与写入的字一致。</source>
        <translation>Verified: the word the sensor read back is the word written.</translation>
    </message>
    <message>
        <source>未验证：传感器没有确认写入的系数。</source>
        <translation>Not verified: the sensor did not confirm the coefficient written.</translation>
    </message>
    <message>
        <source>备注：%1</source>
        <translation>Note: %1</translation>
    </message>
    <message>
        <source>校准人签字：____________________</source>
        <translation>Calibrated by: ____________________</translation>
    </message>
    <message>
        <source>日期：______________</source>
        <translation>Date: ______________</translation>
    </message>
    <message>
        <source>审核人签字：____________________</source>
        <translation>Checked by: ____________________</translation>
    </message>
    <message>
        <source>未记录批号（lot not recorded）</source>
        <translation>lot not recorded</translation>
    </message>
    <message>
        <source>%1，有效期至 %2</source>
        <translation>%1, expires %2</translation>
    </message>
    <message>
        <source>缓冲液批号</source>
        <translation>Buffer lot</translation>
    </message>
    <message>
        <source>校准前（as found）</source>
        <translation>As found</translation>
    </message>
    <message>
        <source>传感器原有系数</source>
        <translation>Coefficient the sensor held</translation>
    </message>
    <message>
        <source>（字 %1）</source>
        <translation>(word %1)</translation>
    </message>
    <message>
        <source>传感器显示的 pH</source>
        <translation>pH the sensor showed</translation>
    </message>
    <message>
        <source>误差 (pH)</source>
        <translation>Error (pH)</translation>
    </message>
    <message>
        <source>校准后（as left）</source>
        <translation>As left</translation>
    </message>
    <message>
        <source>核查缓冲液标称 pH</source>
        <translation>Check buffer nominal pH</translation>
    </message>
    <message>
        <source>没有核查读数。</source>
        <translation>No check reading.</translation>
    </message>
    <message>
        <source>合格（校准前、后均在验收限内）</source>
        <translation>Passed (within the acceptance limit before and after)</translation>
    </message>
    <message>
        <source>已调整（校准前超出验收限，校准后在限内）</source>
        <translation>Adjusted (outside the acceptance limit before, within it after)</translation>
    </message>
    <message>
        <source>不合格（校准后超出验收限）</source>
        <translation>Failed (outside the acceptance limit after calibration)</translation>
    </message>
    <message>
        <source>验收：%1，验收限 ±%2 pH</source>
        <translation>Acceptance: %1, limit ±%2 pH</translation>
    </message>
    <message>
        <source>使用过期缓冲液的理由：%1</source>
        <translation>Why an expired buffer was used: %1</translation>
    </message>
    <message>
        <source>下次校准到期</source>
        <translation>Next calibration due</translation>
    </message>
    <message>
        <source>更正</source>
        <translation>Correction</translation>
    </message>
    <message>
        <source>更正记录 %1：%2</source>
        <translation>Corrects record %1: %2</translation>
    </message>
    <message>
        <source>录入者</source>
        <translation>Entered by</translation>
    </message>
    <message>
        <source>记录哈希 (SHA-256)</source>
        <translation>Record hash (SHA-256)</translation>
    </message>
</context>
<context>
    <name>CoefficientPage</name>
    <message>
        <source>量程缩放系数</source>
        <translation>Range scaling coefficient</translation>
    </message>
    <message>
        <source>碱性点 %1：原始读数 %2
酸性点 %3：原始读数 %4</source>
        <translation>Alkaline point %1: raw reading %2
Acid point %3: raw reading %4</translation>
    </message>
    <message>
        <source>主窗口的计算：(%1 − %2) ÷ (%3 × 100 − %4)；碱性点只取整数 pH。</source>
        <translation>As the main window computes it: (%1 − %2) ÷ (%3 × 100 − %4); the alkaline point takes the whole pH only.</translation>
    </message>
    <message>
        <source>超出提示范围 0.2–5.0：两个点可能取错了缓冲液，或探头已老化。继续前需要确认。</source>
        <translation>Outside the hint 0.2–5.0: a point may have been taken in the wrong buffer, or the probe has aged. Going on asks for a confirmation.</translation>
    </message>
    <message>
        <source>在提示范围 0.2–5.0 之内。</source>
        <translation>Within the hint 0.2–5.0.</translation>
    </message>
</context>
<context>
    <name>DataLogAction</name>
    <message>
        <source>开始记录</source>
        <translation>Start Logging</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>数据记录未能开始：%1
%2</source>
        <translation>The data log could not start: %1
%2</translation>
    </message>
    <message>
        <source>正在记录到 %1</source>
        <translation>Logging to %1</translation>
    </message>
    <message>
        <source>把每次测量记录到一个 CSV 文件</source>
        <translation>Log every measurement to a CSV file</translation>
    </message>
    <message>
        <source> ● 记录中</source>
        <translation> ● logging</translation>
    </message>
    <message>
        <source>停止记录(&amp;L)</source>
        <translation>Stop &amp;Logging</translation>
    </message>
    <message>
        <source>开始记录(&amp;L)…</source>
        <translation>Start &amp;Logging…</translation>
    </message>
</context>
<context>
    <name>DeviceTip</name>
    <message>
        <source>%1（网络上的串口服务器，RTU over TCP）</source>
        <translation>%1 (a serial device server on the network, RTU over TCP)</translation>
    </message>
    <message>
        <source>%1（网络上的 Modbus TCP 网关）</source>
        <translation>%1 (a Modbus TCP gateway on the network)</translation>
    </message>
</context>
<context>
    <name>DriftChart</name>
    <message>
        <source>系数与校准前误差的变化</source>
        <translation>Coefficient and as-found error over time</translation>
    </message>
    <message>
        <source>漂移：请在上表中选一个位号</source>
        <translation>Drift: choose a tag in the table above</translation>
    </message>
    <message>
        <source>%1：系数（蓝）与校准前误差（橙，pH）</source>
        <translation>%1: coefficient (blue) and as-found error (orange, pH)</translation>
    </message>
    <message>
        <source>没有校准记录</source>
        <translation>No calibration records</translation>
    </message>
</context>
<context>
    <name>DueTable</name>
    <message>
        <source>合格</source>
        <translation>pass</translation>
    </message>
    <message>
        <source>已调整</source>
        <translation>adjusted</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>fail</translation>
    </message>
    <message>
        <source>逾期 %1 天</source>
        <translation>overdue %1 days</translation>
    </message>
    <message>
        <source>%1 天</source>
        <translation>%1 days</translation>
    </message>
    <message>
        <source>位号</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>上次校准</source>
        <translation>Last calibration</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>下次到期</source>
        <translation>Due</translation>
    </message>
    <message>
        <source>剩余</source>
        <translation>Left</translation>
    </message>
</context>
<context>
    <name>FileTypeNames</name>
    <message>
        <source>快捷方式</source>
        <translation>Shortcut</translation>
    </message>
    <message>
        <source>驱动器</source>
        <translation>Drive</translation>
    </message>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>%1 文件</source>
        <translation>%1 File</translation>
    </message>
</context>
<context>
    <name>FormLayout</name>
    <message>
        <source>设备地址</source>
        <comment>Label8(0)</comment>
        <translation>Device address (1-255)</translation>
    </message>
    <message>
        <source>功 能 码</source>
        <comment>Label8(3)</comment>
        <translation>Modbus function code</translation>
    </message>
    <message>
        <source>超始地址</source>
        <comment>Label8(1)</comment>
        <translation>Start register address</translation>
    </message>
    <message>
        <source>数据长度</source>
        <comment>Label8(2)</comment>
        <translation>Number of registers to read (1-7)</translation>
    </message>
    <message>
        <source>串口号</source>
        <comment>Label3</comment>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>波特率</source>
        <comment>Label5(2)</comment>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>保存设置</source>
        <comment>cmdCom</comment>
        <translation>Save the port and the baud rate</translation>
    </message>
    <message>
        <source>量程缩放系数</source>
        <comment>lblsetValue(0)</comment>
        <translation>Range scaling coefficient</translation>
    </message>
    <message>
        <source>读出</source>
        <comment>cmdREADS</comment>
        <translation>Read the coefficient from the sensor</translation>
    </message>
    <message>
        <source>写入</source>
        <comment>cmdSet(0)</comment>
        <translation>Write the coefficient to the sensor</translation>
    </message>
    <message>
        <source>碱性点</source>
        <comment>lblsetValue(1)</comment>
        <translation>Alkaline point: the buffer&apos;s pH and the raw reading</translation>
    </message>
    <message>
        <source>读出</source>
        <comment>cmdREAD(1)</comment>
        <translation>Read the raw reading in the alkaline buffer</translation>
    </message>
    <message>
        <source>酸性点</source>
        <comment>lblsetValue(2)</comment>
        <translation>Acid point: the buffer&apos;s pH and the raw reading</translation>
    </message>
    <message>
        <source>读出</source>
        <comment>cmdREAD(2)</comment>
        <translation>Read the raw reading in the acid buffer</translation>
    </message>
    <message>
        <source>计算出量程缩放系数</source>
        <comment>cmdCuaF</comment>
        <translation>Compute the range scaling coefficient from the two points</translation>
    </message>
    <message>
        <source>将地址       改为</source>
        <comment>Label2(7)</comment>
        <translation>Change the device address in the first box to the one in the second</translation>
    </message>
    <message>
        <source>读地址</source>
        <comment>cmdReadAdd</comment>
        <translation>Read the device address</translation>
    </message>
    <message>
        <source>定时时长(ms)</source>
        <comment>Label8(4)</comment>
        <translation>Polling period in milliseconds (50-60000)</translation>
    </message>
    <message>
        <source>单次</source>
        <comment>comDoOnce</comment>
        <translation>Query once</translation>
    </message>
    <message>
        <source>循环</source>
        <comment>cmdOneM</comment>
        <translation>Query again and again at the period</translation>
    </message>
    <message>
        <source>停止</source>
        <comment>cmdStopOnce</comment>
        <translation>Stop querying</translation>
    </message>
    <message>
        <source>发送命令:</source>
        <comment>Label1</comment>
        <translation>The last request sent, in hexadecimal</translation>
    </message>
    <message>
        <source>接收命令:</source>
        <comment>Label7</comment>
        <translation>The last reply received, in hexadecimal</translation>
    </message>
    <message>
        <source>MODBUS设置</source>
        <translation>MODBUS Settings</translation>
    </message>
    <message>
        <source>设备地址</source>
        <translation>Addr</translation>
    </message>
    <message>
        <source>功 能 码</source>
        <translation>Func</translation>
    </message>
    <message>
        <source>超始地址</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>数据长度</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>串口设置</source>
        <translation>Serial Port</translation>
    </message>
    <message>
        <source>串口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud</translation>
    </message>
    <message>
        <source>保存设置</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>观察窗</source>
        <translation>Readings</translation>
    </message>
    <message>
        <source>酸碱度</source>
        <translation>Acidity</translation>
    </message>
    <message>
        <source>温     度</source>
        <translation>Temperature</translation>
    </message>
    <message>
        <source>湿     度</source>
        <translation>Humidity</translation>
    </message>
    <message>
        <source>气     压</source>
        <translation>Pressure</translation>
    </message>
    <message>
        <source>运行状态指示</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>误码率</source>
        <translation>Error count</translation>
    </message>
    <message>
        <source>测试统计</source>
        <translation>Queries sent</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>量程缩放系数</source>
        <translation>Scale factor</translation>
    </message>
    <message>
        <source>读出</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>值范围为：0.2000-5.0000</source>
        <translation>Range: 0.2000-5.0000</translation>
    </message>
    <message>
        <source>碱性点</source>
        <translation>Alkali</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>值范围为：0-1400，默认为700</source>
        <translation>Range: 0-1400, default 700</translation>
    </message>
    <message>
        <source>酸性点</source>
        <translation>Acid</translation>
    </message>
    <message>
        <source>计算出量程缩放系数</source>
        <translation>Compute scale factor</translation>
    </message>
    <message>
        <source>设备地址修改操作</source>
        <translation>Change Device Address</translation>
    </message>
    <message>
        <source>将地址       改为</source>
        <translation>Change       to</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>读地址</source>
        <translation>Read addr</translation>
    </message>
    <message>
        <source>地址值范围为：1-35</source>
        <translation>Address range: 1-35</translation>
    </message>
    <message>
        <source>数据查询操作</source>
        <translation>Data Query</translation>
    </message>
    <message>
        <source>定时时长(ms)</source>
        <translation>Period (ms)</translation>
    </message>
    <message>
        <source>单次</source>
        <translation>Once</translation>
    </message>
    <message>
        <source>循环</source>
        <translation>Cycle</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>二次开发命令观察窗口</source>
        <translation>Command Monitor</translation>
    </message>
    <message>
        <source>发送命令:</source>
        <translation>Request:</translation>
    </message>
    <message>
        <source>接收命令:</source>
        <translation>Reply:</translation>
    </message>
    <message>
        <source>数据采集通讯状态指示</source>
        <translation>Data acquisition link status</translation>
    </message>
    <message>
        <source>收到的帧，正常帧也计入</source>
        <translation>Frames received, sound ones included</translation>
    </message>
    <message>
        <source>轮询发出的次数，单次不计入</source>
        <translation>Queries sent by polling (Cycle); a single query (Once) is not counted</translation>
    </message>
</context>
<context>
    <name>HealthPane</name>
    <message>
        <source>判断时段 (分钟)</source>
        <translation>Judged over (min)</translation>
    </message>
    <message>
        <source>重置计数</source>
        <translation>Reset counters</translation>
    </message>
    <message>
        <source>所选传感器的计数清零：线路修好后从现在起重新判断</source>
        <translation>Sets the chosen sensor&apos;s counters to zero: a mended line is judged from now on</translation>
    </message>
    <message>
        <source>线路诊断</source>
        <translation>Line diagnosis</translation>
    </message>
    <message>
        <source>在上表中选择一个传感器，查看其线路的计数和诊断。</source>
        <translation>Choose a sensor in the table above to see its line&apos;s counters and diagnosis.</translation>
    </message>
    <message>
        <source>线路诊断：%1，%2 波特，地址 %3</source>
        <translation>Line diagnosis: %1, %2 baud, address %3</translation>
    </message>
    <message>
        <source>此传感器还没有请求。</source>
        <translation>No request to this sensor yet.</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>处理：%1</source>
        <translation>What to do: %1</translation>
    </message>
    <message>
        <source>请求 %1，正确 %2，正确率 %3（最近 1 分钟 %4）</source>
        <translation>%1 requests, %2 sound, %3 sound (last minute %4)</translation>
    </message>
    <message>
        <source>延迟 p50 %1，p95 %2，p99 %3，最大 %4</source>
        <translation>Latency p50 %1, p95 %2, p99 %3, max %4</translation>
    </message>
    <message>
        <source>其余判定：%1</source>
        <translation>Other verdicts: %1</translation>
    </message>
</context>
<context>
    <name>HeardList</name>
    <message>
        <source>请求</source>
        <translation>Request</translation>
    </message>
    <message>
        <source>应答</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>异常应答</source>
        <translation>Exception</translation>
    </message>
    <message>
        <source>未知功能</source>
        <translation>Unknown function</translation>
    </message>
    <message>
        <source>噪声</source>
        <translation>Noise</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Role</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>功能码</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>判定</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>应答请求</source>
        <translation>Answers</translation>
    </message>
    <message>
        <source>间隔 (ms)</source>
        <translation>Turnaround (ms)</translation>
    </message>
    <message>
        <source>数值</source>
        <translation>Values</translation>
    </message>
</context>
<context>
    <name>LineHealth</name>
    <message>
        <source>最近 1 分钟正确率 %1</source>
        <translation>Sound replies in the last minute: %1</translation>
    </message>
</context>
<context>
    <name>LineRate</name>
    <message>
        <source>线路上的速率：%1 波特（%2 已打开）</source>
        <translation>The line runs at %1 baud (%2 is open)</translation>
    </message>
    <message>
        <source>%1 未打开；打开时的速率：%2 波特</source>
        <translation>%1 is not open; it opens at %2 baud</translation>
    </message>
    <message>
        <source>框中的“%1”尚未用于线路：选定速率后按“保存设置”才改用它。</source>
        <translation>&quot;%1&quot; in the box is not on the line yet: choose the rate and press Save to use it.</translation>
    </message>
    <message>
        <source>COM%1，%2 波特</source>
        <translation>COM%1, %2 baud</translation>
    </message>
    <message>
        <source>COM%1 是网络设备 %2：线路的速率由串口服务器或网关设定，这里的波特率不用于线路。</source>
        <translation>COM%1 is the network device %2: the line&apos;s rate is set at the device server or gateway; the rate chosen here is not used on the line.</translation>
    </message>
    <message>
        <source>COM%1</source>
        <translation>COM%1</translation>
    </message>
</context>
<context>
    <name>LineSettingsWindow</name>
    <message>
        <source>线路设置</source>
        <translation>Line Settings</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>RS-485 方向控制</source>
        <translation>RS-485 direction control</translation>
    </message>
    <message>
        <source>关（设备保持原样）</source>
        <translation>Off (the device as it is)</translation>
    </message>
    <message>
        <source>发送时 RTS 有效</source>
        <translation>RTS on send</translation>
    </message>
    <message>
        <source>发送后 RTS 有效</source>
        <translation>RTS after send</translation>
    </message>
    <message>
        <source>由内核（TIOCSRS485）按 RTS 切换 RS-485 收发器的方向，用于不能自动切换方向的转换器和板卡</source>
        <translation>The kernel (TIOCSRS485) switches the RS-485 transceiver&apos;s direction by RTS, for adapters and boards that do not switch it themselves</translation>
    </message>
    <message>
        <source>发送前延时 (ms)</source>
        <translation>Delay before sending (ms)</translation>
    </message>
    <message>
        <source>发送后延时 (ms)</source>
        <translation>Delay after sending (ms)</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>保存在本程序的设置中（不写入 comm.set），并立即用于当前串口</source>
        <translation>Kept in this program&apos;s settings (not in comm.set), and used on the window&apos;s port at once</translation>
    </message>
    <message>
        <source>此串口下次打开时使用这些设置。</source>
        <translation>This port takes these settings the next time it opens.</translation>
    </message>
    <message>
        <source>串口未打开：打开时使用这些设置。</source>
        <translation>The port is not open: it takes these settings when it opens.</translation>
    </message>
    <message>
        <source>当前串口已使用 RS-485 方向控制。</source>
        <translation>The window&apos;s port uses RS-485 direction control.</translation>
    </message>
    <message>
        <source>当前串口未使用 RS-485 方向控制。</source>
        <translation>The window&apos;s port uses no RS-485 direction control.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>红灯：串口未打开</source>
        <translation>Red lamp: the port is not open</translation>
    </message>
    <message>
        <source>黄灯：请求已发出，等待回复</source>
        <translation>Yellow lamp: a request is on its way, waiting for the reply</translation>
    </message>
    <message>
        <source>绿灯：收到回复，或命令已写出</source>
        <translation>Green lamp: a reply came, or a command was written</translation>
    </message>
</context>
<context>
    <name>MonitorWindow</name>
    <message>
        <source>选择要监听的端口和波特率，然后按“开始监听”。监听时不发送任何数据。</source>
        <translation>Choose the port and rate to listen on, then press Start listening. Listening sends nothing.</translation>
    </message>
    <message>
        <source>监听已停止：%1</source>
        <translation>Listening stopped: %1</translation>
    </message>
    <message>
        <source>COM%1 是主窗口正在使用的端口，不能在此监听。请选择连接在另一条线路上的端口，或先在主窗口中换用其他端口。</source>
        <translation>COM%1 is the port the main window is using; it cannot be listened to here. Choose a port on another line, or move the main window to another port first.</translation>
    </message>
    <message>
        <source>无法监听 COM%1：%2</source>
        <translation>Cannot listen on COM%1: %2</translation>
    </message>
    <message>
        <source>正在监听 COM%1，%2 波特（只听不发）。</source>
        <translation>Listening on COM%1 at %2 baud (listen only, nothing sent).</translation>
    </message>
    <message>
        <source>监听已停止，共听到 %1 帧。</source>
        <translation>Listening stopped; %1 frames heard.</translation>
    </message>
    <message>
        <source>总线监听</source>
        <translation>Bus Monitor</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>停止监听</source>
        <translation>Stop listening</translation>
    </message>
    <message>
        <source>开始监听</source>
        <translation>Start listening</translation>
    </message>
    <message>
        <source>继续显示</source>
        <translation>Resume view</translation>
    </message>
    <message>
        <source>暂停显示</source>
        <translation>Pause view</translation>
    </message>
    <message>
        <source>暂停时表格不再更新，监听和记录照常进行；继续时补上暂停期间听到的帧。</source>
        <translation>While paused the table stands still; listening and recording go on, and the frames heard meanwhile are shown on resuming.</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>导出 CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>导出 pcap…</source>
        <translation>Export pcap…</translation>
    </message>
    <message>
        <source>Wireshark 可打开的抓包文件（链路类型 147，USER0）；在 Wireshark 的 DLT_USER 表中把 User 0 (DLT=147) 设为 mbrtu 即可按 Modbus RTU 解码。</source>
        <translation>A capture Wireshark opens (link type 147, USER0); set User 0 (DLT=147) to mbrtu in Wireshark&apos;s DLT_USER table to decode it as Modbus RTU.</translation>
    </message>
    <message>
        <source>各地址统计</source>
        <translation>By address</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>请求</source>
        <translation>Requests</translation>
    </message>
    <message>
        <source>应答</source>
        <translation>Answered</translation>
    </message>
    <message>
        <source>异常</source>
        <translation>Exceptions</translation>
    </message>
    <message>
        <source>有误</source>
        <translation>Faulty</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>Unanswered</translation>
    </message>
    <message>
        <source>平均间隔 (ms)</source>
        <translation>Mean turnaround (ms)</translation>
    </message>
    <message>
        <source>最大间隔 (ms)</source>
        <translation>Max turnaround (ms)</translation>
    </message>
    <message>
        <source>导出监听记录</source>
        <translation>Export the frames heard</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>监听记录未能保存：%1
%2</source>
        <translation>The frames heard were not saved: %1
%2</translation>
    </message>
    <message>
        <source>导出抓包</source>
        <translation>Export capture</translation>
    </message>
    <message>
        <source>pcap 抓包文件 (*.pcap)</source>
        <translation>pcap captures (*.pcap)</translation>
    </message>
    <message>
        <source>抓包未能保存：%1
%2</source>
        <translation>The capture was not saved: %1
%2</translation>
    </message>
</context>
<context>
    <name>PointPage</name>
    <message>
        <source>原始读数</source>
        <translation>Raw reading</translation>
    </message>
    <message>
        <source>将探头冲洗后放入 %1 缓冲液（%2），读数稳定后取点。</source>
        <translation>Rinse the probe and put it in the %1 buffer (%2); take the point once the reading is stable.</translation>
    </message>
    <message>
        <source>温度：%1 °C</source>
        <translation>Temperature: %1 °C</translation>
    </message>
    <message>
        <source>温度：—（%1）</source>
        <translation>Temperature: — (%1)</translation>
    </message>
    <message>
        <source>%1 缓冲液在该温度下的 pH：—</source>
        <translation>pH of the %1 buffer at this temperature: —</translation>
    </message>
    <message>
        <source>温度超出缓冲液表的 0–50 °C：取表端值 %1，记录中注明。</source>
        <translation>The temperature is outside the buffer table&apos;s 0–50 °C: its end value %1 is taken, and the record says so.</translation>
    </message>
    <message>
        <source>%1 缓冲液在该温度下的 pH：%2</source>
        <translation>pH of the %1 buffer at this temperature: %2</translation>
    </message>
    <message>
        <source>读数失败：%1</source>
        <translation>Reading failed: %1</translation>
    </message>
    <message>
        <source>等待第一个读数…</source>
        <translation>Waiting for the first reading…</translation>
    </message>
    <message>
        <source>稳定：%1 s 内波动 %2，斜率 %3/分</source>
        <translation>Stable: spread %2 within %1 s, slope %3/min</translation>
    </message>
    <message>
        <source>稳定用时：%1 s</source>
        <translation>Stable after: %1 s</translation>
    </message>
    <message>
        <source>已等待：%1 s</source>
        <translation>Waited: %1 s</translation>
    </message>
    <message>
        <source>已取点：原始读数 %1%2</source>
        <translation>Taken: raw reading %1%2</translation>
    </message>
    <message>
        <source>（未稳定即取点）</source>
        <translation> (taken before it was stable)</translation>
    </message>
    <message>
        <source>重测</source>
        <translation>Measure Again</translation>
    </message>
    <message>
        <source>取点</source>
        <translation>Take</translation>
    </message>
    <message>
        <source>尚未稳定：%1。当前 %2 s 内波动 %3，斜率 %4/分。</source>
        <translation>Not stable yet: %1. Over %2 s now: spread %3, slope %4/min.</translation>
    </message>
    <message>
        <source>系数已写入。将探头冲洗后放入核查用的 %1 缓冲液（%2），读数稳定后取点：这是校准后（as left）的状态。</source>
        <translation>The coefficient is written. Rinse the probe, put it in the %1 check buffer (%2) and take the point once the reading is stable: this is the state as left.</translation>
    </message>
    <message>
        <source>传感器显示 pH %1，误差 %2（验收限 ±%3）</source>
        <translation>The sensor shows pH %1, error %2 (acceptance limit ±%3)</translation>
    </message>
    <message>
        <source>传感器显示 pH：—</source>
        <translation>The sensor shows pH: —</translation>
    </message>
</context>
<context>
    <name>PortReason</name>
    <message>
        <source>%1 断开了连接：请检查设备服务器和网络，然后在串口号中重新选择该端口。</source>
        <translation>%1 closed the connection: check the device server and the network, then pick the port again in the Port list.</translation>
    </message>
    <message>
        <source>%1 已断开（转换器被拔出，或线路的另一端已关闭）：请检查连线，然后在串口号中重新选择该端口。</source>
        <translation>%1 went away (the adapter was unplugged, or the far end of the line closed): check the cable, then pick the port again in the Port list.</translation>
    </message>
    <message>
        <source>COM%1 未打开：请在串口号中选择端口，或按“%2”。</source>
        <translation>COM%1 is not open: pick a port in the Port list, or press &quot;%2&quot;.</translation>
    </message>
</context>
<context>
    <name>RawTrend</name>
    <message>
        <source>原始读数趋势（最近 60 秒）</source>
        <translation>Raw reading trend (last 60 s)</translation>
    </message>
    <message>
        <source>现在</source>
        <translation>now</translation>
    </message>
    <message>
        <source>-%1 s</source>
        <translation>-%1 s</translation>
    </message>
    <message>
        <source>等待读数…</source>
        <translation>Waiting for readings…</translation>
    </message>
</context>
<context>
    <name>ReadingFreshness</name>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>读数已过时：最近一次测量没有得到正常回复。最后一次正常回复：%1</source>
        <translation>The reading is stale: the last measurement got no sound reply. Last sound reply: %1</translation>
    </message>
    <message>
        <source>读数已过时：串口已断开（%1）。最后一次正常回复：%2</source>
        <translation>The reading is stale: the port went away (%1). Last sound reply: %2</translation>
    </message>
    <message>
        <source>校准向导</source>
        <translation>the calibration assistant</translation>
    </message>
    <message>
        <source>总线扫描</source>
        <translation>the bus scan</translation>
    </message>
    <message>
        <source>多传感器监视</source>
        <translation>the sensor watch</translation>
    </message>
    <message>
        <source>主窗口轮询已暂停：%1占用线路。最后一次正常回复：%2</source>
        <translation>Polling of the main window paused: %1 holds the line. Last sound reply: %2</translation>
    </message>
    <message>
        <source>读数已过时：超过一个轮询周期（%1 ms）没有新的读数。最后一次正常回复：%2</source>
        <translation>The reading is stale: no new reading for more than a polling period (%1 ms). Last sound reply: %2</translation>
    </message>
</context>
<context>
    <name>RecordPage</name>
    <message>
        <source>生成校准证书 (PDF)…</source>
        <translation>Certificate (PDF)…</translation>
    </message>
    <message>
        <source>将记录另存为 CSV…</source>
        <translation>Save the Record as CSV…</translation>
    </message>
    <message>
        <source>记录已保存，编号 %1。</source>
        <translation>Record stored, number %1.</translation>
    </message>
    <message>
        <source>正在保存记录…</source>
        <translation>Storing the record…</translation>
    </message>
    <message>
        <source>记录未能存入记录库：%1</source>
        <translation>The record could not be stored: %1</translation>
    </message>
    <message>
        <source>请将记录另存为 CSV 文件。</source>
        <translation>Please save the record as a CSV file.</translation>
    </message>
    <message>
        <source>位号 %1，地址 %2，缓冲液 %3</source>
        <translation>Tag %1, address %2, buffers %3</translation>
    </message>
    <message>
        <source>原始读数 %1 / %2，系数 %3，写入 %4，读回 %5</source>
        <translation>Raw readings %1 / %2, coefficient %3, written %4, read back %5</translation>
    </message>
    <message>
        <source>已验证</source>
        <translation>verified</translation>
    </message>
    <message>
        <source>未验证</source>
        <translation>not verified</translation>
    </message>
    <message>
        <source>记录未能存入记录库：%1
%2
校准本身已完成。是否将记录另存为 CSV 文件？</source>
        <translation>The record could not be stored: %1
%2
The calibration itself is done. Save the record as a CSV file?</translation>
    </message>
    <message>
        <source>将校准记录另存为</source>
        <translation>Save the Calibration Record as</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>记录未能保存：%1
%2</source>
        <translation>The record could not be saved: %1
%2</translation>
    </message>
</context>
<context>
    <name>RecordsTable</name>
    <message>
        <source>%1（最新）</source>
        <translation>%1 (latest)</translation>
    </message>
    <message>
        <source>已验证</source>
        <translation>verified</translation>
    </message>
    <message>
        <source>未验证</source>
        <translation>not verified</translation>
    </message>
    <message>
        <source>编号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>位号</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>缓冲液</source>
        <translation>Buffers</translation>
    </message>
    <message>
        <source>碱性点</source>
        <translation>Alkaline</translation>
    </message>
    <message>
        <source>酸性点</source>
        <translation>Acid</translation>
    </message>
    <message>
        <source>系数</source>
        <translation>Coefficient</translation>
    </message>
    <message>
        <source>系数变化</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>写入 / 读回</source>
        <translation>Written / read back</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
</context>
<context>
    <name>RecordsWindow</name>
    <message>
        <source>校准记录</source>
        <translation>Calibration Records</translation>
    </message>
    <message>
        <source>位号</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>从</source>
        <translation>From</translation>
    </message>
    <message>
        <source>到</source>
        <translation>to</translation>
    </message>
    <message>
        <source>按日期</source>
        <translation>By date</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>导出 CSV…</source>
        <translation>Export CSV…</translation>
    </message>
    <message>
        <source>校准证书 (PDF)…</source>
        <translation>Certificate (PDF)…</translation>
    </message>
    <message>
        <source>共 %1 条记录</source>
        <translation>%1 records</translation>
    </message>
    <message>
        <source>导出校准记录</source>
        <translation>Export the Calibration Records</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>记录未能导出：%1
%2</source>
        <translation>The records could not be exported: %1
%2</translation>
    </message>
    <message>
        <source>请先在表中选中一条记录。</source>
        <translation>First choose a record in the table.</translation>
    </message>
    <message>
        <source>到期</source>
        <translation>Due dates</translation>
    </message>
</context>
<context>
    <name>SavedNotice</name>
    <message>
        <source>证书已保存到 %1</source>
        <translation>Certificate saved to %1</translation>
    </message>
    <message>
        <source>打开所在文件夹</source>
        <translation>Open Its Folder</translation>
    </message>
</context>
<context>
    <name>ScanWindow</name>
    <message>
        <source>总线扫描</source>
        <translation>Bus Scan</translation>
    </message>
    <message>
        <source>起始地址</source>
        <translation>From address</translation>
    </message>
    <message>
        <source>结束地址</source>
        <translation>To address</translation>
    </message>
    <message>
        <source>应答余量 (ms)</source>
        <translation>Reply allowance (ms)</translation>
    </message>
    <message>
        <source>传感器收到请求后开始应答所需的时间，加在每次探测按线路速率算出的时间上</source>
        <translation>The time a sensor takes to start its reply after a request, added to each probe&apos;s time at the line rate</translation>
    </message>
    <message>
        <source>逐个地址全扫</source>
        <translation>Ask every address</translation>
    </message>
    <message>
        <source>每个波特率都逐个询问全部地址，用于不应答地址读取的传感器</source>
        <translation>At every baud rate, ask each address in turn: for sensors that do not answer the address read</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>开始扫描</source>
        <translation>Start Scan</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>扫描进度</source>
        <translation>Scan progress</translation>
    </message>
    <message>
        <source>扫描结果</source>
        <translation>Scan results</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>pH</source>
        <translation>pH</translation>
    </message>
    <message>
        <source>温度 (℃)</source>
        <translation>Temperature (℃)</translation>
    </message>
    <message>
        <source>回复时间 (ms)</source>
        <translation>Reply time (ms)</translation>
    </message>
    <message>
        <source>使用</source>
        <translation>Use</translation>
    </message>
    <message>
        <source>主窗口改用此传感器的波特率（如“保存设置”）和地址</source>
        <translation>The main window takes this sensor&apos;s baud rate (as &quot;Save&quot; does) and address</translation>
    </message>
    <message>
        <source>监视</source>
        <translation>Watch</translation>
    </message>
    <message>
        <source>请至少选择一个波特率。</source>
        <translation>Choose at least one baud rate.</translation>
    </message>
    <message>
        <source>起始地址不能大于结束地址。</source>
        <translation>The from address cannot be above the to address.</translation>
    </message>
    <message>
        <source>串口未打开：请先在主窗口选择串口并保存设置，再扫描。</source>
        <translation>The serial port is not open: choose the port in the main window and save the settings, then scan.</translation>
    </message>
    <message>
        <source>地址 %1</source>
        <translation>address %1</translation>
    </message>
    <message>
        <source>地址读取 (FA)</source>
        <translation>address read (FA)</translation>
    </message>
    <message>
        <source>扫描完成：没有传感器应答。</source>
        <translation>Scan done: no sensor answered.</translation>
    </message>
    <message>
        <source>扫描已取消，已找到 %1 个。</source>
        <translation>Scan cancelled, %1 found.</translation>
    </message>
    <message>
        <source>扫描中断：串口已关闭。</source>
        <translation>Scan stopped: the serial port closed.</translation>
    </message>
    <message>
        <source>扫描中断：串口已关闭或设备已拔出。请检查连接后重新扫描。</source>
        <translation>Scan stopped: the serial port closed or the device was unplugged. Check the connection and scan again.</translation>
    </message>
    <message>
        <source>扫描中断：串口不接受该波特率。</source>
        <translation>Scan stopped: the serial port refuses that baud rate.</translation>
    </message>
    <message>
        <source>扫描中断：串口不接受所选的波特率。</source>
        <translation>Scan stopped: the serial port refuses the chosen baud rate.</translation>
    </message>
    <message>
        <source>主窗口的波特率列表中没有 %1。</source>
        <translation>The main window&apos;s baud rate list has no %1.</translation>
    </message>
    <message>
        <source>把找到的全部传感器（或选中的几个）加入多传感器监视</source>
        <translation>Add every sensor found (or those selected) to the watch of several sensors</translation>
    </message>
    <message>
        <source>正在扫描 COM%1…</source>
        <translation>Scanning COM%1…</translation>
    </message>
    <message>
        <source>%1，%2，剩余约 %3 秒，已找到 %4 个</source>
        <translation>%1, %2, about %3 s left, %4 found</translation>
    </message>
    <message>
        <source>监视选中的 %1 个</source>
        <translation>Watch the %1 selected</translation>
    </message>
    <message>
        <source>全部监视（%1 个）</source>
        <translation>Watch all (%1)</translation>
    </message>
    <message>
        <source>有应答在等待结束后才到（%1 个迟到，%2 个传感器只应答了一次）：请加大应答余量（现为 %3 ms）后重新扫描。</source>
        <translation>Replies came after their wait (%1 late, %2 sensors heard once and not again): give a longer reply allowance (now %3 ms) and scan again.</translation>
    </message>
    <message>
        <source>网络端口：波特率由串口服务器或网关设定</source>
        <translation>Network port: the device server or gateway sets the baud rate</translation>
    </message>
    <message>
        <source>（另有 %1 个待确认）</source>
        <translation> (%1 more to confirm)</translation>
    </message>
    <message>
        <source>由串口服务器或网关设定</source>
        <translation>set by the device server or gateway</translation>
    </message>
    <message numerus="yes">
        <source>扫描完成：找到 %n 个传感器。</source>
        <translation>
            <numerusform>Scan done: %n sensor found.</numerusform>
            <numerusform>Scan done: %n sensors found.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SensorNames</name>
    <message>
        <source>地址 %1</source>
        <translation>address %1</translation>
    </message>
    <message>
        <source>%1，地址 %2</source>
        <translation>%1, address %2</translation>
    </message>
</context>
<context>
    <name>SensorPage</name>
    <message>
        <source>设备地址</source>
        <translation>Device address</translation>
    </message>
    <message>
        <source>位号</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>操作员（可不填）</source>
        <translation>Operator (optional)</translation>
    </message>
    <message>
        <source>缓冲液组</source>
        <translation>Buffer pair</translation>
    </message>
    <message>
        <source>例如 PH-101</source>
        <translation>e.g. PH-101</translation>
    </message>
    <message>
        <source>%1 %2 / %3 %4</source>
        <translation>%1 %2 / %3 %4</translation>
    </message>
    <message>
        <source>串口和波特率</source>
        <translation>Port and baud rate</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open the port</translation>
    </message>
    <message>
        <source>主窗口改用此串口和波特率，如同按下“保存设置”</source>
        <translation>Puts the main window on this port and rate, as its Save button does</translation>
    </message>
    <message>
        <source>pH 较高的一种为碱性点，较低的一种为酸性点，即主窗口“参数”中的两行。向导运行期间暂停主窗口的循环读取。</source>
        <translation>The buffer of higher pH is the alkaline point, the lower one the acid point: the two rows of the main window&apos;s Parameters. The main window&apos;s polling pauses while the assistant runs.</translation>
    </message>
    <message>
        <source>主窗口的线路：%1，已打开</source>
        <translation>The main window&apos;s line: %1, open</translation>
    </message>
    <message>
        <source>主窗口的线路：%1，未打开</source>
        <translation>The main window&apos;s line: %1, not open</translation>
    </message>
    <message>
        <source>核查缓冲液（写入后）</source>
        <translation>Check buffer (after the write)</translation>
    </message>
    <message>
        <source>验收限 ±pH</source>
        <translation>Acceptance limit ±pH</translation>
    </message>
    <message>
        <source>过期仍用的理由</source>
        <translation>Reason for an expired buffer</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>校准周期（天）</source>
        <translation>Interval (days)</translation>
    </message>
    <message>
        <source>批号（可不填）</source>
        <translation>Lot (optional)</translation>
    </message>
    <message>
        <source>有效期</source>
        <translation>Expiry date</translation>
    </message>
    <message>
        <source>只在缓冲液已过有效期时需要</source>
        <translation>Needed only when a buffer is past its expiry date</translation>
    </message>
    <message>
        <source>碱性点</source>
        <translation>Alkaline point</translation>
    </message>
    <message>
        <source>酸性点</source>
        <translation>Acid point</translation>
    </message>
    <message>
        <source>核查</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>%1 %2 批号 / 有效期</source>
        <translation>%1 %2 lot / expiry</translation>
    </message>
</context>
<context>
    <name>StabilityText</name>
    <message>
        <source>最近一次读数失败（%1）</source>
        <translation>the last read failed (%1)</translation>
    </message>
    <message>
        <source>观察时间不足（需 %1 s，已 %2 s）</source>
        <translation>not watched long enough (%1 s needed, %2 s so far)</translation>
    </message>
    <message>
        <source>波动 %1 超过允许的 %2</source>
        <translation>a spread of %1 above the %2 allowed</translation>
    </message>
    <message>
        <source>斜率 %1/分 超过允许的 %2/分</source>
        <translation>a slope of %1/min above the %2/min allowed</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>还没有串口设置文件 %1：请选择串口号和波特率，然后按“%2”。</source>
        <translation>There is no settings file %1 yet: choose the port and the baud rate, then press &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>%1：%2
请改正该文件，或选择串口号和波特率后按“%3”重新保存。</source>
        <translation>%1: %2
Correct the file, or choose the port and the baud rate and press &quot;%3&quot; to save it anew.</translation>
    </message>
</context>
<context>
    <name>StoreLoginText</name>
    <message>
        <source>记录服务器需要密码：%1</source>
        <translation>The records server needs a password: %1</translation>
    </message>
    <message>
        <source>记录库登录</source>
        <translation>Records Store Login</translation>
    </message>
</context>
<context>
    <name>TrafficHistory</name>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>延时 (ms)</source>
        <translation>Latency (ms)</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Dir</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>判定</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>TrafficWindow</name>
    <message>
        <source>通信记录</source>
        <translation>Traffic History</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>保存为 CSV…</source>
        <translation>Save as CSV…</translation>
    </message>
    <message>
        <source>保存通信记录</source>
        <translation>Save the Traffic History</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>通信记录未能保存：%1
%2</source>
        <translation>The traffic history could not be saved: %1
%2</translation>
    </message>
</context>
<context>
    <name>TrendWindow</name>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>趋势图</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>滚轮缩放时间，拖动选择一段时间放大，双击复原</source>
        <translation>Wheel zooms the time, dragging a span zooms into it, a double-click goes back</translation>
    </message>
    <message>
        <source>温度 (℃)</source>
        <translation>Temperature (℃)</translation>
    </message>
    <message>
        <source>1 分钟</source>
        <translation>1 minute</translation>
    </message>
    <message>
        <source>10 分钟</source>
        <translation>10 minutes</translation>
    </message>
    <message>
        <source>1 小时</source>
        <translation>1 hour</translation>
    </message>
    <message>
        <source>8 小时</source>
        <translation>8 hours</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>时间跨度</source>
        <translation>Time span</translation>
    </message>
    <message>
        <source>暂停时图不再跟随最新读数</source>
        <translation>While paused the chart no longer follows the newest readings</translation>
    </message>
    <message>
        <source>保存图片…</source>
        <translation>Save Image…</translation>
    </message>
    <message>
        <source>保存数据…</source>
        <translation>Save Data…</translation>
    </message>
    <message>
        <source>统计</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>曲线</source>
        <translation>Curve</translation>
    </message>
    <message>
        <source>当前</source>
        <translation>Now</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>平均</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>标准差</source>
        <translation>Std dev</translation>
    </message>
    <message>
        <source>漂移 (/min)</source>
        <translation>Drift (/min)</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>保存趋势图</source>
        <translation>Save the Trend Chart</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <source>趋势图未能保存：%1
%2</source>
        <translation>The trend chart could not be saved: %1
%2</translation>
    </message>
    <message>
        <source>保存趋势数据</source>
        <translation>Save the Trend Data</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>趋势数据未能保存：%1
%2</source>
        <translation>The trend data could not be saved: %1
%2</translation>
    </message>
    <message>
        <source>pH（%1）</source>
        <translation>pH (%1)</translation>
    </message>
    <message>
        <source>温度（%1）</source>
        <translation>Temperature (%1)</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 分钟</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 小时</source>
        <translation>%1 h</translation>
    </message>
    <message>
        <source>%1 至 %2（%3）</source>
        <translation>%1 to %2 (%3)</translation>
    </message>
    <message>
        <source>没有读数</source>
        <translation>no readings</translation>
    </message>
    <message>
        <source>读数已过时：之后的查询没有得到正常回复。最后一次正常回复：%1</source>
        <translation>The reading is stale: the queries since got no sound reply. Last sound reply: %1</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
</context>
<context>
    <name>Vendor</name>
    <message>
        <source>示例仪器</source>
        <translation>Example Instruments</translation>
    </message>
    <message>
        <source>QK4470N酸碱度传感器校正工具软件-%1 %2</source>
        <translation>QK4470N pH Sensor Calibration Tool - %1 %2</translation>
    </message>
    <message>
        <source>本产品由%1开发 联系电话： %2 网址：%3</source>
        <translation>Developed by %1   Telephone: %2   Web: %3</translation>
    </message>
</context>
<context>
    <name>WatchWindow</name>
    <message>
        <source>多传感器监视</source>
        <translation>Sensor Watch</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>位号</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>pH</source>
        <translation>pH</translation>
    </message>
    <message>
        <source>温度 (℃)</source>
        <translation>Temperature (℃)</translation>
    </message>
    <message>
        <source>最后正常回复</source>
        <translation>Last sound reply</translation>
    </message>
    <message>
        <source>回复</source>
        <translation>Replies</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failures</translation>
    </message>
    <message>
        <source>周期 (ms)</source>
        <translation>Period (ms)</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>监视已停止。</source>
        <translation>The watch is stopped.</translation>
    </message>
    <message>
        <source>总线扫描进行中，监视暂停，扫描结束后继续。</source>
        <translation>A bus scan is running: the watch waits and goes on when it ends.</translation>
    </message>
    <message>
        <source>主窗口的轮询已暂停（同一串口不能同时轮询），监视停止后恢复。</source>
        <translation>The main window&apos;s polling is held off (one line cannot be polled twice at once) until the watch stops.</translation>
    </message>
    <message>
        <source>请先添加要监视的传感器地址。</source>
        <translation>First add the addresses of the sensors to watch.</translation>
    </message>
    <message>
        <source>串口未打开：请先在主窗口选择串口并保存设置，再开始监视。</source>
        <translation>The serial port is not open: choose the port in the main window and save the settings, then start the watch.</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud</translation>
    </message>
    <message>
        <source>在主窗口的串口上按所选的波特率监视此地址</source>
        <translation>Watch this address on the main window&apos;s port, at the rate chosen</translation>
    </message>
    <message>
        <source>不在当前串口</source>
        <translation>not on the port now</translation>
    </message>
    <message>
        <source>监视中：每 %1 ms 依次读取 COM%2 上的每个传感器。</source>
        <translation>Watching: every %1 ms each sensor on COM%2 is read in turn.</translation>
    </message>
    <message>
        <source>读数已过时：最近一次读取没有得到正常回复。最后一次正常回复：%1</source>
        <translation>The reading is stale: the last read got no sound reply. Last sound reply: %1</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>线路允许的最快速度</source>
        <translation>As fast as the line allows</translation>
    </message>
    <message>
        <source>每次读取一结束就读取下一个传感器，不等周期</source>
        <translation>Reads the next sensor as soon as each read ends, without waiting for the period</translation>
    </message>
    <message>
        <source>监视中：以线路允许的最快速度依次读取 COM%1 上的每个传感器。</source>
        <translation>Watching: each sensor on COM%1 is read in turn, as fast as the line allows.</translation>
    </message>
    <message>
        <source>正确率</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>p99 延迟</source>
        <translation>p99 latency</translation>
    </message>
    <message>
        <source>自开始（或重置）以来正确回复占请求的比例</source>
        <translation>Sound replies for each request since the start (or the reset)</translation>
    </message>
    <message>
        <source>99 % 的回复在此时间内开始：从请求的最后一个字节到回复的第一个字节</source>
        <translation>99 % of the replies began within this time: from the request&apos;s last byte to the reply&apos;s first</translation>
    </message>
</context>
<context>
    <name>WindowMenu</name>
    <message>
        <source>视图(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>通信记录(&amp;C)</source>
        <translation>&amp;Traffic History</translation>
    </message>
    <message>
        <source>趋势图(&amp;T)</source>
        <translation>T&amp;rend</translation>
    </message>
    <message>
        <source>多传感器监视(&amp;W)</source>
        <translation>Sensor &amp;Watch</translation>
    </message>
    <message>
        <source>数据(&amp;D)</source>
        <translation>&amp;Data</translation>
    </message>
    <message>
        <source>开始记录(&amp;L)…</source>
        <translation>Start &amp;Logging…</translation>
    </message>
    <message>
        <source>工具(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>总线扫描(&amp;S)</source>
        <translation>Bus &amp;Scan</translation>
    </message>
    <message>
        <source>校准向导(&amp;A)</source>
        <translation>Calibration &amp;Assistant</translation>
    </message>
    <message>
        <source>校准记录(&amp;R)</source>
        <translation>Calibration &amp;Records</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>语言(&amp;L)</source>
        <translation>&amp;Language</translation>
    </message>
    <message>
        <source>关于(&amp;A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>这是什么？(&amp;W)</source>
        <translation>&amp;What&apos;s This?</translation>
    </message>
    <message>
        <source>总线监听(&amp;B)</source>
        <translation>&amp;Bus Monitor</translation>
    </message>
    <message>
        <source>线路设置(&amp;L)</source>
        <translation>&amp;Line Settings</translation>
    </message>
</context>
<context>
    <name>WindowTexts</name>
    <message>
        <source>你输入的设备地址格式有误!</source>
        <translation>The device address you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的功能码格式有误!</source>
        <translation>The function code you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的数据长度格式有误!</source>
        <translation>The data length you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的起始地址格式有误!</source>
        <translation>The start address you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的数据长度格式有误,正确的值应该为1-7!</source>
        <translation>The data length you entered is not valid; it should be 1-7!</translation>
    </message>
    <message>
        <source>你输入的定时时长格式有误，应该为数字，值范围为50-60000!</source>
        <translation>The period you entered is not valid; it should be a number from 50 to 60000!</translation>
    </message>
    <message>
        <source>你输入的值有误!</source>
        <translation>The value you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的原设备地址格式有误!</source>
        <translation>The current device address you entered is not valid!</translation>
    </message>
    <message>
        <source>你输入的目标设备地址格式有误!</source>
        <translation>The new device address you entered is not valid!</translation>
    </message>
    <message>
        <source>请指定正确的设备地址，正确值范围为1-35</source>
        <translation>Please give a valid device address, from 1 to 35</translation>
    </message>
    <message>
        <source>请指定正确的设备地址，正确值范围为1-35!</source>
        <translation>Please give a valid device address, from 1 to 35!</translation>
    </message>
    <message>
        <source>打开串口出错，请确定串口是否已被占用</source>
        <translation>The serial port could not be opened; check whether it is in use</translation>
    </message>
    <message>
        <source>请选择端口</source>
        <translation>Please choose a port</translation>
    </message>
    <message>
        <source>所选的串行端口已被其他设备所使用!</source>
        <translation>The chosen serial port is in use by another device!</translation>
    </message>
    <message>
        <source>请检查串口端口,串口端口%1无法打开!</source>
        <translation>Please check the serial port: port %1 could not be opened!</translation>
    </message>
    <message>
        <source>串口设置未能保存：%1
请检查该文件夹是否可写、磁盘是否已满。</source>
        <translation>The port settings could not be saved: %1
Check that the folder is writable and the disk is not full.</translation>
    </message>
    <message>
        <source>串口设置保存成功</source>
        <translation>Port settings saved</translation>
    </message>
    <message>
        <source>数据记录已停止：%1
%2</source>
        <translation>Data logging stopped: %1
%2</translation>
    </message>
    <message>
        <source>VUNO系统出错提示</source>
        <translation>VUNO System Error</translation>
    </message>
    <message>
        <source>系统信息</source>
        <translation>System Information</translation>
    </message>
    <message>
        <source>系统提示</source>
        <translation>System Notice</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>CRC 错误</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <source>地址不符</source>
        <translation>wrong address</translation>
    </message>
    <message>
        <source>功能码不符</source>
        <translation>wrong function</translation>
    </message>
    <message>
        <source>长度不符</source>
        <translation>wrong length</translation>
    </message>
    <message>
        <source>异常响应 %1 %2</source>
        <translation>exception %1 %2</translation>
    </message>
    <message>
        <source>多余数据</source>
        <translation>unexpected data</translation>
    </message>
    <message>
        <source>非法功能</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>server device failure</translation>
    </message>
    <message>
        <source>代码 %1</source>
        <translation>code %1</translation>
    </message>
    <message>
        <source>适配器回显</source>
        <translation>adapter echo</translation>
    </message>
    <message>
        <source>线路噪声</source>
        <translation>line noise</translation>
    </message>
    <message>
        <source>早于线路时间</source>
        <translation>sooner than the line</translation>
    </message>
    <message>
        <source>超时后到达</source>
        <translation>after the wait</translation>
    </message>
    <message>
        <source>无响应</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>MBAP 协议标识不符</source>
        <translation>MBAP protocol id wrong</translation>
    </message>
    <message>
        <source>MBAP 长度不符</source>
        <translation>MBAP length wrong</translation>
    </message>
    <message>
        <source>事务号不符</source>
        <translation>other transaction</translation>
    </message>
    <message>
        <source>网络连接已建立</source>
        <translation>connected</translation>
    </message>
    <message>
        <source>网络连接已断开</source>
        <translation>disconnected</translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation>gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备无响应</source>
        <translation>gateway target failed to respond</translation>
    </message>
    <message>
        <source>设备已断开</source>
        <translation>device gone</translation>
    </message>
    <message>
        <source>未发出：端口拒绝了数据</source>
        <translation>Not sent: the port refused the bytes</translation>
    </message>
</context>
<context>
    <name>WindowsLibrary</name>
    <message>
        <source>找不到 %1（查找了 %2）</source>
        <translation>%1 not found (looked in %2)</translation>
    </message>
    <message>
        <source>此窗口无法打开：窗口程序库无法加载（%1）。请重新安装 phcal。</source>
        <translation>This window cannot open: the library of the windows could not be loaded (%1). Reinstall phcal.</translation>
    </message>
</context>
<context>
    <name>WritePage</name>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>写入没有得到正确应答（%1）。可以重试。</source>
        <translation>The write got no sound reply (%1). You can retry.</translation>
    </message>
    <message>
        <source>读回没有得到正确应答（%1）。可以重试。</source>
        <translation>The read-back got no sound reply (%1). You can retry.</translation>
    </message>
    <message>
        <source>（第 %1 次）</source>
        <translation> (attempt %1)</translation>
    </message>
    <message>
        <source>用主窗口的“写入”写入系数，再用“读出”读回：读回值与写入值一致才算验证通过。</source>
        <translation>The coefficient is written with the main window&apos;s Write and read back with its Read: it is verified only when the value read back is the value written.</translation>
    </message>
    <message>
        <source>正在写入系数 %1（寄存器值 %2）并读回…</source>
        <translation>Writing the coefficient %1 (register value %2) and reading it back…</translation>
    </message>
    <message>
        <source>已验证：写入值 %1，读回值 %2。</source>
        <translation>Verified: value written %1, value read back %2.</translation>
    </message>
    <message>
        <source>读回值 %1 与写入值 %2 不同：传感器没有接受该系数。可以重试。</source>
        <translation>The value read back, %1, is not the value written, %2: the sensor did not take the coefficient. You can retry.</translation>
    </message>
    <message>
        <source>系数 %1 无法写成寄存器值（0–65535）。</source>
        <translation>The coefficient %1 gives no register value (0–65535).</translation>
    </message>
</context>
</TS>
