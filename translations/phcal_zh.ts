<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Cli</name>
    <message>
        <source>internal error: the window has no button &quot;%1&quot; (please report this)</source>
        <translation>内部错误：窗口没有按钮“%1”（请报告此问题）</translation>
    </message>
    <message>
        <source>a reply with a wrong CRC</source>
        <translation>CRC 错误的应答</translation>
    </message>
    <message>
        <source>a reply from address %1</source>
        <translation>来自地址 %1 的应答</translation>
    </message>
    <message>
        <source>a reply with function code %1</source>
        <translation>功能码为 %1 的应答</translation>
    </message>
    <message>
        <source>a reply of the wrong length (%1 bytes)</source>
        <translation>长度不符的应答（%1 字节）</translation>
    </message>
    <message>
        <source>stray bytes</source>
        <translation>多余数据</translation>
    </message>
    <message>
        <source>%1 went away (device unplugged or closed)</source>
        <translation>%1 已断开（设备被拔出或关闭）</translation>
    </message>
    <message>
        <source>the sensor answered with exception %1 (%2)</source>
        <translation>传感器返回异常应答 %1（%2）</translation>
    </message>
    <message>
        <source>query %1: %2</source>
        <translation>第 %1 次查询：%2</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 和 %2</translation>
    </message>
    <message>
        <source>cannot scan on %1: the port is not open</source>
        <translation>无法在 %1 上扫描：串口未打开</translation>
    </message>
    <message>
        <source>address %1</source>
        <translation>地址 %1</translation>
    </message>
    <message>
        <source>address read</source>
        <translation>地址读取</translation>
    </message>
    <message>
        <source>no sensor answered at %1 baud, addresses %2 to %3, on %4%5</source>
        <translation>在 %4 上以 %1 波特扫描地址 %2 到 %3，没有传感器应答%5</translation>
    </message>
    <message>
        <source> (scan stopped)</source>
        <translation>（扫描已停止）</translation>
    </message>
    <message>
        <source>%1 does not take one of the rates %2</source>
        <translation>%1 不接受波特率 %2 中的一种</translation>
    </message>
    <message>
        <source>; using COM%1 at %2 baud</source>
        <translation>；改用 COM%1，%2 波特</translation>
    </message>
    <message>
        <source>port event %1</source>
        <translation>串口事件 %1</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>无法打开 %1：%2</translation>
    </message>
    <message>
        <source>%1 open at %2 baud</source>
        <translation>%1 已打开，%2 波特</translation>
    </message>
    <message>
        <source>%1; still waiting</source>
        <translation>%1；继续等待</translation>
    </message>
    <message>
        <source>could not write the request to %1</source>
        <translation>无法向 %1 写入请求</translation>
    </message>
    <message>
        <source> after %1 retries</source>
        <translation>（已重试 %1 次）</translation>
    </message>
    <message>
        <source>, only %1</source>
        <translation>，只收到%1</translation>
    </message>
    <message>
        <source>the sensor holds %1 (word %2), not the %3 (word %4) written</source>
        <translation>传感器中的值为 %1（字 %2），而不是写入的 %3（字 %4）</translation>
    </message>
    <message>
        <source>(no answer: no)</source>
        <translation>（没有回答：否）</translation>
    </message>
    <message>
        <source>the two raw readings are only %1 apart (less than %2): the probe may not have moved, or the same buffer was used twice; take it anyway?</source>
        <translation>两个原始读数只相差 %1（少于 %2）：探头可能没有换到另一种缓冲液，或两次用了同一种缓冲液；仍要取这个点吗？</translation>
    </message>
    <message>
        <source>the coefficient %1 lies outside the hint 0.2-5.0; write it anyway?</source>
        <translation>系数 %1 超出提示范围 0.2-5.0；仍要写入吗？</translation>
    </message>
    <message>
        <source>the sensor did not confirm the coefficient; record it as not verified?</source>
        <translation>传感器没有确认该系数；要记为“未验证”吗？</translation>
    </message>
    <message>
        <source>raw %1</source>
        <translation>原始读数 %1</translation>
    </message>
    <message>
        <source>  %1 degC</source>
        <translation>  %1 °C</translation>
    </message>
    <message>
        <source>  temperature -</source>
        <translation>  温度 -</translation>
    </message>
    <message>
        <source>  buffer %1%2</source>
        <translation>  缓冲液 %1%2</translation>
    </message>
    <message>
        <source> (out of its table)</source>
        <translation>（超出缓冲液表）</translation>
    </message>
    <message>
        <source>  stable (spread %1, slope %2/min) after %3 s</source>
        <translation>  稳定（波动 %1，斜率 %2/分），用时 %3 秒</translation>
    </message>
    <message>
        <source>  %1 (spread %2, slope %3/min)  %4 s</source>
        <translation>  %1（波动 %2，斜率 %3/分）  %4 秒</translation>
    </message>
    <message>
        <source>moving</source>
        <translation>仍在变化</translation>
    </message>
    <message>
        <source>watching</source>
        <translation>观察中</translation>
    </message>
    <message>
        <source>taken: raw %1%2</source>
        <translation>已取点：原始读数 %1%2</translation>
    </message>
    <message>
        <source> (before it was stable)</source>
        <translation>（未稳定即取点）</translation>
    </message>
    <message>
        <source>put the probe in the %1 buffer, then press Enter</source>
        <translation>将探头放入 %1 缓冲液，然后按回车</translation>
    </message>
    <message>
        <source>cannot start the point: check --address (1 to 247)</source>
        <translation>无法开始取点：请检查 --address（1 到 247）</translation>
    </message>
    <message>
        <source>calibration stopped; nothing was written or recorded</source>
        <translation>校准已停止；没有写入，也没有记录</translation>
    </message>
    <message>
        <source>coefficient %1 (raw %2 at %3, %4 at %5)%6</source>
        <translation>系数 %1（%3 时原始读数 %2，%5 时 %4）%6</translation>
    </message>
    <message>
        <source>, outside the hint 0.2-5.0</source>
        <translation>，超出提示范围 0.2-5.0</translation>
    </message>
    <message>
        <source>verified: word %1 written, %2 read back</source>
        <translation>已验证：写入的字 %1，读回的字 %2</translation>
    </message>
    <message>
        <source>the sensor holds word %1, not the word %2 written</source>
        <translation>传感器中的字为 %1，而不是写入的字 %2</translation>
    </message>
    <message>
        <source>the coefficient %1 gives no register word (0-65535)</source>
        <translation>系数 %1 无法写成寄存器的字（0-65535）</translation>
    </message>
    <message>
        <source>writing again (retry %1 of %2)</source>
        <translation>重新写入（第 %1 次重试，共 %2 次）</translation>
    </message>
    <message>
        <source>no record %1 in %2 (see phcal-cli records)</source>
        <translation>%2 中没有编号为 %1 的记录（见 phcal-cli records）</translation>
    </message>
    <message>
        <source>--%1 &quot;%2&quot;: expected a whole number from %3 to %4</source>
        <translation>--%1 “%2”：应为 %3 到 %4 之间的整数</translation>
    </message>
    <message>
        <source>--address &quot;%1&quot;: expected whole numbers from 1 to 247, such as 1,2,17</source>
        <translation>--address “%1”：应为 1 到 247 之间的整数，如 1,2,17</translation>
    </message>
    <message>
        <source>--trace needs a file name</source>
        <translation>--trace 需要一个文件名</translation>
    </message>
    <message>
        <source>--port &quot;%1&quot;: expected COM1 to COM16, or COMn=/dev/DEVICE</source>
        <translation>--port “%1”：应为 COM1 到 COM16，或 COMn=/dev/DEVICE</translation>
    </message>
    <message>
        <source>--port &quot;%1&quot;: expected COMn=/dev/DEVICE</source>
        <translation>--port “%1”：应为 COMn=/dev/DEVICE</translation>
    </message>
    <message>
        <source>--device needs a path, e.g. /dev/ttyUSB0</source>
        <translation>--device 需要一个路径，如 /dev/ttyUSB0</translation>
    </message>
    <message>
        <source>--baud &quot;%1&quot;: expected all, or rates from 4800, 9600, 14400 and 19200 such as 4800,9600</source>
        <translation>--baud “%1”：应为 all，或 4800、9600、14400、19200 中的若干个，如 4800,9600</translation>
    </message>
    <message>
        <source>--baud &quot;%1&quot;: expected 4800, 9600, 14400 or 19200</source>
        <translation>--baud “%1”：应为 4800、9600、14400 或 19200</translation>
    </message>
    <message>
        <source>--timeout &quot;%1&quot;: expected milliseconds, 1 to 3600000</source>
        <translation>--timeout “%1”：应为毫秒数，1 到 3600000</translation>
    </message>
    <message>
        <source>--retries &quot;%1&quot;: expected 0 to 1000</source>
        <translation>--retries “%1”：应为 0 到 1000</translation>
    </message>
    <message>
        <source>--count &quot;%1&quot;: expected a number of queries, 1 or more (the register count is --registers)</source>
        <translation>--count “%1”：应为查询次数，1 或更多（寄存器个数是 --registers）</translation>
    </message>
    <message>
        <source>--%1 &quot;%2&quot;: expected an address from 1 to 247</source>
        <translation>--%1 “%2”：应为 1 到 247 之间的地址</translation>
    </message>
    <message>
        <source>--allowance &quot;%1&quot;: expected milliseconds, 0 to 10000</source>
        <translation>--allowance “%1”：应为毫秒数，0 到 10000</translation>
    </message>
    <message>
        <source>--tag needs the sensor&apos;s tag, e.g. PH-101</source>
        <translation>--tag 需要传感器的位号，如 PH-101</translation>
    </message>
    <message>
        <source>--pair &quot;%1&quot;: expected one of %2</source>
        <translation>--pair “%1”：应为 %2 之一</translation>
    </message>
    <message>
        <source>--sample-ms &quot;%1&quot;: expected milliseconds, 10 to 60000</source>
        <translation>--sample-ms “%1”：应为毫秒数，10 到 60000</translation>
    </message>
    <message>
        <source>--stable-window &quot;%1&quot;: expected seconds, 0.1 to 600</source>
        <translation>--stable-window “%1”：应为秒数，0.1 到 600</translation>
    </message>
    <message>
        <source>--certificate &quot;%1&quot;: expected a record&apos;s number (see records)</source>
        <translation>--certificate “%1”：应为记录的编号（见 records）</translation>
    </message>
    <message>
        <source>--out needs a file name, e.g. certificate.pdf</source>
        <translation>--out 需要一个文件名，如 certificate.pdf</translation>
    </message>
    <message>
        <source>calibrate needs --tag, the sensor&apos;s tag (e.g. --tag PH-101)</source>
        <translation>calibrate 需要 --tag，即传感器的位号（如 --tag PH-101）</translation>
    </message>
    <message>
        <source>records: --json and --csv exclude each other</source>
        <translation>records：--json 和 --csv 不能同时使用</translation>
    </message>
    <message>
        <source>records: --certificate ID and --out FILE go together</source>
        <translation>records：--certificate ID 和 --out FILE 须同时给出</translation>
    </message>
    <message>
        <source>read-point &quot;%1&quot;: the point is 1 (alkaline) or 2 (acid)</source>
        <translation>read-point “%1”：点为 1（碱性）或 2（酸性）</translation>
    </message>
    <message>
        <source>unknown subcommand &quot;%1&quot; (see --help)</source>
        <translation>未知子命令“%1”（见 --help）</translation>
    </message>
    <message>
        <source>unknown option &quot;%1&quot; (see --help)</source>
        <translation>未知选项“%1”（见 --help）</translation>
    </message>
    <message>
        <source>unknown option &quot;--%1&quot; (see --help)</source>
        <translation>未知选项“--%1”（见 --help）</translation>
    </message>
    <message>
        <source>--%1 needs a value</source>
        <translation>--%1 需要一个值</translation>
    </message>
    <message>
        <source>--%1 takes no value</source>
        <translation>--%1 不接受值</translation>
    </message>
    <message>
        <source>no subcommand given (see --help)</source>
        <translation>没有给出子命令（见 --help）</translation>
    </message>
    <message>
        <source>--%1 applies to %2 only</source>
        <translation>--%1 只适用于 %2</translation>
    </message>
    <message>
        <source>--from %1 is after --to %2</source>
        <translation>--from %1 大于 --to %2</translation>
    </message>
    <message>
        <source>--csv needs a file name, or - for standard output</source>
        <translation>--csv 需要一个文件名，或用 - 表示标准输出</translation>
    </message>
    <message>
        <source>phcal-certificate is not installed beside phcal-cli</source>
        <translation>phcal-certificate 没有和 phcal-cli 安装在一起</translation>
    </message>
    <message>
        <source>%1 did not finish: %2</source>
        <translation>%1 未能完成：%2</translation>
    </message>
    <message>
        <source>  read failed: %1</source>
        <translation>  读数失败：%1</translation>
    </message>
    <message>
        <source>the write failed on %1: %2</source>
        <translation>在 %1 上写入失败：%2</translation>
    </message>
    <message>
        <source>the read-back failed on %1: %2</source>
        <translation>在 %1 上读回失败：%2</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>a reply sooner than the line can carry it (another request&apos;s, late)</source>
        <translation>应答早于线路所能传送的时间（是另一请求迟到的应答）</translation>
    </message>
    <message>
        <source>query %1: no sound reply within %2 ms</source>
        <translation>第 %1 次查询：%2 ms 内没有正确应答</translation>
    </message>
    <message>
        <source>--%1 &quot;%2&quot;: %3</source>
        <translation>--%1 “%2”：%3</translation>
    </message>
    <message>
        <source>argument %1 &quot;%2&quot; is not UTF-8 from byte %3 (0x%4) on; give it in UTF-8</source>
        <translation>第 %1 个参数“%2”从第 %3 字节（0x%4）起不是 UTF-8；请以 UTF-8 给出</translation>
    </message>
    <message>
        <source>the record was not stored in %1: %2; here it is as JSON, for records --import</source>
        <translation>记录未能存入 %1：%2；以下为其 JSON，可用 records --import 导入</translation>
    </message>
    <message>
        <source>the record was not stored in %1: %2; here it is as CSV, for records --import</source>
        <translation>记录未能存入 %1：%2；以下为其 CSV，可用 records --import 导入</translation>
    </message>
    <message>
        <source>%1; here is the record on standard error instead</source>
        <translation>%1；记录改为输出到标准错误</translation>
    </message>
    <message>
        <source>the certificate: %1</source>
        <translation>证书：%1</translation>
    </message>
    <message>
        <source>the data log stopped: %1</source>
        <translation>数据记录已停止：%1</translation>
    </message>
    <message>
        <source>--csv: %1</source>
        <translation>--csv：%1</translation>
    </message>
    <message>
        <source>--trace: %1</source>
        <translation>--trace：%1</translation>
    </message>
    <message>
        <source>the trace stopped: %1</source>
        <translation>通信记录已停止：%1</translation>
    </message>
    <message>
        <source>no sound reply from address %1 in %2 on %3</source>
        <translation>%3 上的地址 %1 在 %2 中没有一次正确应答</translation>
    </message>
    <message>
        <source>1 query</source>
        <translation>查询 1 次</translation>
    </message>
    <message>
        <source>%1 queries</source>
        <translation>查询 %1 次</translation>
    </message>
    <message>
        <source>address %1: %2</source>
        <translation>地址 %1：%2</translation>
    </message>
    <message>
        <source>--%1 &quot;%2&quot;: expected auto, on or off</source>
        <translation>--%1 “%2”：应为 auto、on 或 off</translation>
    </message>
    <message>
        <source>replies came after their wait (%1 of them); give a longer --timeout (now %2 ms)</source>
        <translation>有应答在等待结束后才到达（%1 个）；请给出更长的 --timeout（现为 %2 ms）</translation>
    </message>
    <message>
        <source>--import needs a file of records, or - for standard input</source>
        <translation>--import 需要一个记录文件，或用 - 表示标准输入</translation>
    </message>
    <message>
        <source>records: --import FILE takes no --csv, --certificate, --tag or --address</source>
        <translation>records：--import FILE 不能与 --csv、--certificate、--tag 或 --address 同用</translation>
    </message>
    <message>
        <source>%1 is no file of records: %2</source>
        <translation>%1 不是记录文件：%2</translation>
    </message>
    <message>
        <source>the record of %1 at %2 is stored already, as record %3</source>
        <translation>%1 在 %2 的记录已存入，编号 %3</translation>
    </message>
    <message>
        <source>the record was not stored in %1: %2</source>
        <translation>记录未能存入 %1：%2</translation>
    </message>
    <message>
        <source>the gateway&apos;s exception %1 (%2)</source>
        <translation>网关的异常应答 %1（%2）</translation>
    </message>
    <message>
        <source>a Modbus TCP header with another protocol id (not Modbus)</source>
        <translation>协议标识不是 0 的 Modbus TCP 报文头（不是 Modbus）</translation>
    </message>
    <message>
        <source>a Modbus TCP header whose length the frame does not have</source>
        <translation>长度与报文不符的 Modbus TCP 报文头</translation>
    </message>
    <message>
        <source>the reply to another transaction (an earlier request&apos;s, late)</source>
        <translation>另一事务的应答（之前请求的迟到应答）</translation>
    </message>
    <message>
        <source>the connection is up</source>
        <translation>连接已建立</translation>
    </message>
    <message>
        <source>the connection went down</source>
        <translation>连接已断开</translation>
    </message>
    <message>
        <source>%1 baud</source>
        <translation>%1 波特</translation>
    </message>
    <message>
        <source>scan: %1, %2, %3 found, %4 s left</source>
        <translation>扫描：%1，%2，已找到 %3 个，剩余 %4 秒</translation>
    </message>
    <message>
        <source>no sensor answered at addresses %1 to %2 on %3%4</source>
        <translation>%3 上地址 %1 到 %2 没有传感器应答%4</translation>
    </message>
    <message>
        <source>no reply from the sensor on %1: %2</source>
        <translation>%1 上的传感器无应答：%2</translation>
    </message>
    <message>
        <source>failed with exit status %1</source>
        <translation>以退出状态 %1 失败</translation>
    </message>
    <message>
        <source>%1 bytes came:%2</source>
        <translation>%1 个字节：%2</translation>
    </message>
    <message>
        <source>the device went away</source>
        <translation>设备已断开</translation>
    </message>
    <message>
        <source>the reading is not stable yet: %1; take it anyway?</source>
        <translation>读数尚未稳定：%1；仍要取这个点吗？</translation>
    </message>
    <message>
        <source>calibration stopped during the write: the coefficient %1 may have reached the sensor; read it back with read-coef. Nothing was recorded</source>
        <translation>写入时校准被中止：系数 %1 可能已写入传感器，请用 read-coef 读回查看。没有保存记录</translation>
    </message>
    <message>
        <source>--store needs the records database, e.g. calibration.sqlite</source>
        <translation>--store 需要记录库，例如 calibration.sqlite</translation>
    </message>
    <message>
        <source>usage: phcal-certificate ID FILE [STORE]</source>
        <translation>用法：phcal-certificate ID FILE [STORE]</translation>
    </message>
    <message>
        <source>%1: schema version %2 brought up to %3</source>
        <translation>%1：结构版本 %2 已升级到 %3</translation>
    </message>
    <message>
        <source>read-address asks whichever sensor is on the line (address FA hex) and takes no --address; measure --address N tells whether N answers</source>
        <translation>read-address 询问线路上的任一传感器（地址 FA hex），不接受 --address；要知道地址 N 是否应答，请用 measure --address N</translation>
    </message>
    <message>
        <source>the window would send word %1, read back as %2</source>
        <translation>窗口会发送字 %1，读回为 %2</translation>
    </message>
    <message>
        <source>write-coef %1: a negative coefficient is no scaling the sensor can hold (%2); give a value from 0.01 to 655.35</source>
        <translation>write-coef %1：负的系数不是传感器能保存的缩放系数（%2）；请给出 0.01 到 655.35 之间的值</translation>
    </message>
    <message>
        <source>write-coef %1: rounds to word 0, no scaling at all (%2); give a value from 0.01 to 655.35</source>
        <translation>write-coef %1：舍入后为字 0，等于没有缩放（%2）；请给出 0.01 到 655.35 之间的值</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>标准输出</translation>
    </message>
    <message>
        <source>standard error</source>
        <translation>标准错误</translation>
    </message>
    <message>
        <source>%1 %2: %3 carries %4 already; give it a file of its own</source>
        <translation>%1 %2：%3 已用于%4；请另给一个文件</translation>
    </message>
    <message>
        <source>the results</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>another output</source>
        <translation>另一个输出</translation>
    </message>
    <message>
        <source>%1 %2 is the file %3 goes to; give each output its own file</source>
        <translation>%1 %2 就是%3所写的文件；请为每个输出各给一个文件</translation>
    </message>
    <message>
        <source>--%1 and %2 name the same file, %3; give each its own</source>
        <translation>--%1 和 %2 指向同一个文件 %3；请各给一个文件</translation>
    </message>
    <message>
        <source>the window shows %1 for word %2 (its display rule for words 12 to 15); the register holds %3</source>
        <translation>窗口对字 %2 显示 %1（其对字 12 到 15 的显示规则）；寄存器中的值为 %3</translation>
    </message>
    <message>
        <source>the two raw readings are equal (%1): the probe may not have moved, or the same buffer was read twice</source>
        <translation>两个原始读数相同（%1）：探头可能没有换到另一种缓冲液，或同一种缓冲液读了两次</translation>
    </message>
    <message>
        <source>--vh %1 is below --vl %2: the buffers look swapped</source>
        <translation>--vh %1 小于 --vl %2：两种缓冲液似乎对调了</translation>
    </message>
    <message>
        <source>B 32768 is not wrapped (the sensor&apos;s rule wraps an acid reading only above 32768), so A %1 minus B is negative</source>
        <translation>B 为 32768 时不回绕（传感器的规则只对大于 32768 的酸性点读数回绕），所以 A %1 减 B 为负</translation>
    </message>
    <message>
        <source>the raw readings %1 and %2 give a difference of 0</source>
        <translation>原始读数 %1 和 %2 之差为 0</translation>
    </message>
    <message>
        <source>A %1 (alkaline) is below B %2 (acid): the readings look swapped; give the alkaline buffer&apos;s reading first</source>
        <translation>A %1（碱性点）小于 B %2（酸性点）：两个读数似乎对调了；请先给出碱性缓冲液的读数</translation>
    </message>
    <message>
        <source>the port refused the request: %1</source>
        <translation>端口拒绝了请求：%1</translation>
    </message>
    <message>
        <source>the request&apos;s own echo</source>
        <translation>请求自身的回显</translation>
    </message>
    <message>
        <source>noise before a frame</source>
        <translation>帧前的噪声</translation>
    </message>
    <message>
        <source>no reply</source>
        <translation>无应答</translation>
    </message>
    <message>
        <source>a sound reply</source>
        <translation>正常应答</translation>
    </message>
    <message>
        <source>query %1 did not go out on %2: %3</source>
        <translation>第 %1 次查询未能在 %2 上发出：%3</translation>
    </message>
    <message>
        <source>the request did not go out on %1: %2</source>
        <translation>请求未能在 %1 上发出：%2</translation>
    </message>
    <message>
        <source>%1: schema version %2, up to date</source>
        <translation>%1：结构版本 %2，已是最新</translation>
    </message>
    <message>
        <source>query %1: the sensor answered with exception %2 (%3); asking again at the next query</source>
        <translation>第 %1 次查询：传感器返回异常应答 %2（%3）；下次查询时再问</translation>
    </message>
    <message>
        <source>(no register shown)</source>
        <translation>（没有显示任何寄存器）</translation>
    </message>
    <message>
        <source>--reconnect-for &quot;%1&quot;: expected seconds, 0 to 86400</source>
        <translation>--reconnect-for &quot;%1&quot;：应为秒数，0 到 86400</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1 ms (%2 ms and %3 ms for the network)</source>
        <translation>%1 ms（%2 ms，另加网络的 %3 ms）</translation>
    </message>
    <message>
        <source>%1 ms (%2 ms and %3 ms for the adapter)</source>
        <translation>%1 ms（%2 ms，另加适配器的 %3 ms）</translation>
    </message>
    <message>
        <source>the sensor refused the request; check --start, --registers and --function against its register map</source>
        <translation>传感器拒绝了请求；请对照其寄存器表检查 --start、--registers 和 --function</translation>
    </message>
    <message>
        <source>%1 went away</source>
        <translation>%1 已断开</translation>
    </message>
    <message>
        <source>reconnecting to %1 for up to %2 s; each query meanwhile gets no reply</source>
        <translation>正在重新连接 %1，最长 %2 s；期间每次查询均记为无应答</translation>
    </message>
    <message>
        <source>reconnected to %1 after %2 s</source>
        <translation>%2 s 后已重新连接到 %1</translation>
    </message>
    <message>
        <source>no connection to %1 for %2 s: %3</source>
        <translation>%2 s 内无法连接到 %1：%3</translation>
    </message>
    <message>
        <source>the probe of address %1 was answered from address %2: a sensor that does not answer at the address asked (or a gateway that passes another unit id)</source>
        <translation>对地址 %1 的探测由地址 %2 应答：传感器没有在所问的地址上应答（或网关转发了另一个单元号）</translation>
    </message>
    <message>
        <source>1 late</source>
        <translation>迟到 1 个</translation>
    </message>
    <message>
        <source>%1 late</source>
        <translation>迟到 %1 个</translation>
    </message>
    <message>
        <source>1 sensor heard once and not again</source>
        <translation>1 个传感器只应答一次、再探测时无应答</translation>
    </message>
    <message>
        <source>%1 sensors heard once and not again</source>
        <translation>%1 个传感器只应答一次、再探测时无应答</translation>
    </message>
    <message>
        <source>replies came after their wait (%1, %2); give a longer --allowance (now %3 ms)</source>
        <translation>有应答在等待结束后才到达（%1，%2）；请给出更长的 --allowance（现为 %3 ms）</translation>
    </message>
    <message>
        <source>the %1 at %2 answered every address from %3 to %4 with its exception %5 (%6): it is there, but no sensor answered it; check its serial settings (rate, parity) and the line behind it</source>
        <translation>%2 的%1对地址 %3 到 %4 全部以其异常 %5（%6）应答：它在线，但没有传感器应答它；请检查它的串口设置（波特率、校验）和其后的线路</translation>
    </message>
    <message>
        <source>no sound reply within %1; sending again (retry %2 of %3)</source>
        <translation>%1 内没有正确应答；重新发送（第 %2 次重试，共 %3 次）</translation>
    </message>
    <message>
        <source>check --address (the unit id the gateway passes on) and the sensor&apos;s line behind the gateway</source>
        <translation>请检查 --address（网关转发的单元号）以及网关后面传感器的线路</translation>
    </message>
    <message>
        <source>no sound reply within %1 from address %2 behind the %3 at %4%5%6</source>
        <translation>%4 的%3后面的地址 %2 在 %1 内没有正确应答%5%6</translation>
    </message>
    <message>
        <source>no reply within %1 from address %2 behind the %3 at %4%5%6</source>
        <translation>%4 的%3后面的地址 %2 在 %1 内无应答%5%6</translation>
    </message>
    <message>
        <source>no sound reply within %1 on %2%3%4</source>
        <translation>%2 在 %1 内没有正确应答%3%4</translation>
    </message>
    <message>
        <source>no reply within %1 on %2%3%4</source>
        <translation>%2 在 %1 内无应答%3%4</translation>
    </message>
    <message>
        <source>check the %1&apos;s serial settings (rate, parity) and the sensor&apos;s address (--address), or give a longer --timeout or some --retries</source>
        <translation>请检查%1的串口设置（波特率、校验）和传感器地址（--address），或给出更长的 --timeout 或一些 --retries</translation>
    </message>
    <message>
        <source>check the wiring, --address and --baud, or give a longer --timeout or some --retries</source>
        <translation>请检查接线、--address 和 --baud，或给出更长的 --timeout 或一些 --retries</translation>
    </message>
    <message>
        <source>the coefficient is %1, no scaling the sensor can hold: %2</source>
        <translation>系数为 %1，不是传感器能保存的缩放系数：%2</translation>
    </message>
    <message>
        <source>calibration stopped (Ctrl-C) before the %1 point was taken; nothing was written or recorded</source>
        <translation>校准在取 %1 点之前被中止（Ctrl-C）；没有写入，也没有记录</translation>
    </message>
    <message>
        <source>the input ended before the %1 point was taken: nobody said the probe is in its buffer; nothing was written or recorded</source>
        <translation>在取 %1 点之前输入已结束：没有人确认探头已放入缓冲液；没有写入，也没有记录</translation>
    </message>
    <message>
        <source>%1 holds no record; nothing was stored</source>
        <translation>%1 中没有记录；没有存入任何记录</translation>
    </message>
    <message>
        <source>%1 is a folder, not a serial device; give the device, such as /dev/ttyUSB0</source>
        <translation>%1 是一个文件夹，不是串口设备；请给出设备，如 /dev/ttyUSB0</translation>
    </message>
    <message>
        <source>%1 is a plain file, not a serial device; give the device, such as /dev/ttyUSB0</source>
        <translation>%1 是一个普通文件，不是串口设备；请给出设备，如 /dev/ttyUSB0</translation>
    </message>
    <message>
        <source>--lot &quot;%1&quot;: expected BUFFER=LOT,YYYY-MM-DD, such as 9.18=B2207,2027-06-30 (buffers %2)</source>
        <translation>--lot “%1”：应为 缓冲液=批号,YYYY-MM-DD，如 9.18=B2207,2027-06-30（缓冲液 %2）</translation>
    </message>
    <message>
        <source>--check &quot;%1&quot;: expected one of %2</source>
        <translation>--check “%1”：应为 %2 之一</translation>
    </message>
    <message>
        <source>--accept &quot;%1&quot;: expected a limit in pH, 0.001 to 2 (e.g. 0.05)</source>
        <translation>--accept “%1”：应为 pH 限值，0.001 到 2（如 0.05）</translation>
    </message>
    <message>
        <source>--interval &quot;%1&quot;: expected days, 1 to 3650</source>
        <translation>--interval “%1”：应为天数，1 到 3650</translation>
    </message>
    <message>
        <source>--within &quot;%1&quot;: expected days, 0 or more</source>
        <translation>--within “%1”：应为天数，0 或更多</translation>
    </message>
    <message>
        <source>--correct &quot;%1&quot;: expected a record&apos;s number (see records)</source>
        <translation>--correct “%1”：应为记录的编号（见 records）</translation>
    </message>
    <message>
        <source>a reason or note needs a text</source>
        <translation>理由或备注需要文字</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: %2</source>
        <translation>“%1”：%2</translation>
    </message>
    <message>
        <source>--note &quot;%1&quot;: %2</source>
        <translation>--note “%1”：%2</translation>
    </message>
    <message>
        <source>records: --correct ID needs --reason, why it is corrected</source>
        <translation>records：--correct ID 需要 --reason，说明更正的原因</translation>
    </message>
    <message>
        <source>records: --correct ID needs what is corrected: --tag, --operator or --note</source>
        <translation>records：--correct ID 需要给出更正的内容：--tag、--operator 或 --note</translation>
    </message>
    <message>
        <source>records: --within applies to --due</source>
        <translation>records：--within 只适用于 --due</translation>
    </message>
    <message>
        <source>%1 (lot %2, expired %3)</source>
        <translation>%1（批号 %2，%3 已过期）</translation>
    </message>
    <message>
        <source>a buffer is past its expiry date: %1; use a fresh one, or give --expired-reason TEXT to use it anyway (--yes never does)</source>
        <translation>有缓冲液已过有效期：%1；请换用新的，或用 --expired-reason TEXT 给出仍要使用的理由（--yes 不会代替）</translation>
    </message>
    <message>
        <source>as found: the sensor showed pH %1 in the %2 buffer (%3 at %4), off by %5</source>
        <translation>校准前：传感器在 %2 缓冲液（%4 时为 %3）中显示 pH %1，误差 %5</translation>
    </message>
    <message>
        <source>an unknown temperature</source>
        <translation>未知温度</translation>
    </message>
    <message>
        <source>check: put the probe in the %1 buffer, then press Enter</source>
        <translation>核查：将探头放入 %1 缓冲液，然后按回车</translation>
    </message>
    <message>
        <source>calibration stopped at the check: the coefficient %1 is in the sensor; nothing was recorded, calibrate again to record it</source>
        <translation>校准在核查时被中止：系数 %1 已在传感器中；没有保存记录，请重新校准以记录</translation>
    </message>
    <message>
        <source>as left: pH %1 in the %2 buffer, off by %3; %4 (limit %5)</source>
        <translation>校准后：在 %2 缓冲液中 pH %1，误差 %3；%4（限值 %5）</translation>
    </message>
    <message>
        <source>%1 keeps the rate %2, which the port does not run at (4800, 9600, 14400 or 19200); mend the file or give --baud</source>
        <translation>%1 中保存的波特率 %2 不是串口能用的速率（4800、9600、14400 或 19200）；请改正该文件，或给出 --baud</translation>
    </message>
    <message>
        <source>record %1 does not match its hash: it was changed after it was stored</source>
        <translation>记录 %1 与其哈希不符：存入后被改动过</translation>
    </message>
    <message>
        <source>record %1 does not follow the record before it: a record was removed, or the chain rewritten from there</source>
        <translation>记录 %1 接不上它前面的记录：有记录被删除，或从这里起链条被重写</translation>
    </message>
    <message>
        <source>record %1 has no hash: it was put in behind the store&apos;s back</source>
        <translation>记录 %1 没有哈希：它是绕过记录库放进去的</translation>
    </message>
    <message>
        <source>%1 records: the chain is whole and each record matches its hash; head record %2 %3</source>
        <translation>%1 条记录：链条完整，每条记录都与其哈希相符；链头为记录 %2 %3</translation>
    </message>
    <message>
        <source> (%1 records from before the chain were chained at the upgrade: it proves nothing about them before then)</source>
        <translation>（%1 条早于链条的记录在升级时才入链：链条证明不了它们在那以前的情况）</translation>
    </message>
    <message>
        <source>whoever can write the file can recompute the chain: compare the head with one kept elsewhere (records --head), or a record&apos;s hash with its certificate</source>
        <translation>能写这个文件的人也能重算整条链：请把链头与另存的链头比较（records --head），或把记录的哈希与其证书上的比较</translation>
    </message>
    <message>
        <source>OVERDUE by %1 days</source>
        <translation>已逾期 %1 天</translation>
    </message>
    <message>
        <source>in %1 days</source>
        <translation>还有 %1 天</translation>
    </message>
    <message>
        <source>not judged</source>
        <translation>未判定</translation>
    </message>
    <message>
        <source> (corrects record %1: %2)</source>
        <translation>（更正记录 %1：%2）</translation>
    </message>
    <message>
        <source> (imported; its hash there %1)</source>
        <translation>（导入；原记录库中的哈希 %1）</translation>
    </message>
    <message>
        <source>the correction was not stored in %1: %2</source>
        <translation>更正未能存入 %1：%2</translation>
    </message>
    <message>
        <source>%1 tries</source>
        <translation>发送 %1 次</translation>
    </message>
    <message>
        <source>--count &quot;%1&quot;: expected a number of frames, 1 or more</source>
        <translation>--count &quot;%1&quot;：应为帧数，1 或更多</translation>
    </message>
    <message>
        <source>--duration &quot;%1&quot;: expected seconds, such as 60 or 0.5</source>
        <translation>--duration &quot;%1&quot;：应为秒数，例如 60 或 0.5</translation>
    </message>
    <message>
        <source>--pcap needs a file name, or - for standard output</source>
        <translation>--pcap 需要文件名，或用 - 表示标准输出</translation>
    </message>
    <message>
        <source>monitor: --pcap - writes the capture alone to standard output; drop --json, or give the capture a file</source>
        <translation>monitor：--pcap - 只把抓包写到标准输出；去掉 --json，或把抓包写入文件</translation>
    </message>
    <message>
        <source>monitor: --pcap - and --csv - both want standard output; give one a file</source>
        <translation>monitor：--pcap - 和 --csv - 都要占用标准输出；请给其中一个指定文件</translation>
    </message>
    <message>
        <source>monitor: --csv - and --json both want standard output; give the CSV a file</source>
        <translation>monitor：--csv - 和 --json 都要占用标准输出；请给 CSV 指定文件</translation>
    </message>
    <message>
        <source>monitor: --trace records what phcal-cli sends, and the monitor sends nothing; --csv FILE keeps every frame heard</source>
        <translation>monitor：--trace 记录 phcal-cli 发送的内容，而监听从不发送；--csv FILE 可保存听到的每一帧</translation>
    </message>
    <message>
        <source>%1 went away: %2</source>
        <translation>%1 已断开：%2</translation>
    </message>
    <message>
        <source>cannot listen on %1: %2</source>
        <translation>无法监听 %1：%2</translation>
    </message>
    <message>
        <source>listening on %1 at %2 baud</source>
        <translation>正在以 %2 波特监听 %1</translation>
    </message>
    <message>
        <source>--pcap: %1</source>
        <translation>--pcap：%1</translation>
    </message>
    <message>
        <source>the address change from %1 to %2 was not confirmed; asking address %2, then %1</source>
        <translation>地址从 %1 改为 %2 未得到确认；先询问地址 %2，再询问 %1</translation>
    </message>
    <message>
        <source>the sensor answers at address %1: the change took, its confirmation was lost</source>
        <translation>传感器在地址 %1 应答：修改已生效，只是确认丢失了</translation>
    </message>
    <message>
        <source>the sensor still answers at address %1: the change to %2 did not take</source>
        <translation>传感器仍在地址 %1 应答：改为 %2 没有生效</translation>
    </message>
    <message>
        <source>run change-address again, or check that the sensor accepts address changes</source>
        <translation>请再运行一次 change-address，或检查传感器是否接受地址修改</translation>
    </message>
    <message>
        <source>no sensor answers at address %1 or %2 on %3</source>
        <translation>%3 上地址 %1 和 %2 都没有传感器应答</translation>
    </message>
    <message>
        <source>calibration stopped before the %1 point was taken; nothing was written or recorded</source>
        <translation>在取 %1 点之前校准已停止；未写入也未记录任何内容</translation>
    </message>
    <message>
        <source>%1 went away before the sensor confirmed the coefficient</source>
        <translation>传感器确认系数之前 %1 已断开</translation>
    </message>
    <message>
        <source>a late reply to address %1, %2 ms after its request (its wait had ended)</source>
        <translation>地址 %1 的迟到应答，在其请求之后 %2 ms（其等待已结束）</translation>
    </message>
    <message>
        <source>a late reply to address %1 (its wait had ended)</source>
        <translation>地址 %1 的迟到应答（其等待已结束）</translation>
    </message>
    <message>
        <source>the reply to the request holds no %1</source>
        <translation>该请求的应答中没有 %1</translation>
    </message>
    <message>
        <source>internal error: the window computed no coefficient and said nothing (please report this)</source>
        <translation>内部错误：窗口没有算出系数，也没有给出提示（请报告此问题）</translation>
    </message>
    <message>
        <source>with only this sensor on the line, read-address names its address; else scan finds it</source>
        <translation>线路上只有这一个传感器时，read-address 可读出其地址；否则请用 scan 查找</translation>
    </message>
    <message>
        <source>--address &quot;%1&quot;: a list of addresses applies to poll and health only</source>
        <translation>--address “%1”：地址列表只适用于 poll 和 health</translation>
    </message>
    <message>
        <source>--parity &quot;%1&quot;: expected N, E or O</source>
        <translation>--parity “%1”：应为 N、E 或 O</translation>
    </message>
    <message>
        <source>--stop &quot;%1&quot;: expected 1 or 2</source>
        <translation>--stop “%1”：应为 1 或 2</translation>
    </message>
    <message>
        <source>--rs485 &quot;%1&quot;: expected off, rts-on-send or rts-after-send, each with ,BEFORE_MS,AFTER_MS if wanted (0 to %2)</source>
        <translation>--rs485 “%1”：应为 off、rts-on-send 或 rts-after-send，需要时可各加 ,BEFORE_MS,AFTER_MS（0 到 %2）</translation>
    </message>
    <message>
        <source>--window &quot;%1&quot;: expected seconds, 60 to 86400</source>
        <translation>--window “%1”：应为秒数，60 到 86400</translation>
    </message>
    <message>
        <source>the write was not sent on %1: %2</source>
        <translation>写入未发送到 %1：%2</translation>
    </message>
    <message>
        <source>check --address and the line, or give --adapter-echo on or off</source>
        <translation>请检查 --address 和线路，或给出 --adapter-echo on 或 off</translation>
    </message>
    <message>
        <source>calibration stopped: the coefficient %1 is no positive scaling the sensor can hold; the probe may not have moved to the second buffer, or the buffers were swapped; nothing was written or recorded</source>
        <translation>校准已停止：系数 %1 不是传感器能保存的正量程系数；探头可能没有移到第二种缓冲液，或两种缓冲液放反了；没有写入也没有记录任何内容</translation>
    </message>
    <message>
        <source>monitor: the listener hears 8N1 lines only; drop --parity and --stop</source>
        <translation>monitor：监听器只收听 8N1 线路；请去掉 --parity 和 --stop</translation>
    </message>
    <message>
        <source>monitor: a listener drives nothing, and --rs485 drives RTS; drop it</source>
        <translation>monitor：监听器不驱动线路，而 --rs485 会驱动 RTS；请去掉它</translation>
    </message>
</context>
<context>
    <name>CommErrorText</name>
    <message>
        <source>the serial device</source>
        <translation>串口设备</translation>
    </message>
    <message>
        <source>no error</source>
        <translation>没有错误</translation>
    </message>
    <message>
        <source>port number out of range (1-255)</source>
        <translation>端口号超出范围（1-255）</translation>
    </message>
    <message>
        <source>invalid line settings (expected e.g. &quot;19200,N,8,1&quot;)</source>
        <translation>线路设置无效（应为如“19200,N,8,1”）</translation>
    </message>
    <message>
        <source>the port is open; close it first</source>
        <translation>串口已打开；请先关闭</translation>
    </message>
    <message>
        <source>the port is not open</source>
        <translation>串口未打开</translation>
    </message>
    <message>
        <source>%1 does not exist; check the cable or the port mapping</source>
        <translation>%1 不存在；请检查连线或端口映射</translation>
    </message>
    <message>
        <source>%1 is in use by another program; close it and try again</source>
        <translation>%1 正被其他程序使用；请关闭该程序后重试</translation>
    </message>
    <message>
        <source>input/output error on %1</source>
        <translation>%1 输入/输出错误</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no device (rtu+tcp://HOST:PORT, tcp://HOST[:PORT] or a path)</source>
        <translation>“%1”不是设备（应为 rtu+tcp://主机:端口、tcp://主机[:端口] 或路径）</translation>
    </message>
    <message>
        <source>the host of %1 is not known; check its name or give its address</source>
        <translation>%1 的主机未知；请检查主机名或改用其地址</translation>
    </message>
    <message>
        <source>%1 refused the connection; check the port and that the device server or gateway is on</source>
        <translation>%1 拒绝连接；请检查端口，并确认串口服务器或网关已开启</translation>
    </message>
    <message>
        <source>%1 did not answer the connection in time; check the address and the network</source>
        <translation>%1 未及时应答连接；请检查地址和网络</translation>
    </message>
    <message>
        <source>cannot reach %1; check the network</source>
        <translation>无法连接到 %1；请检查网络</translation>
    </message>
    <message>
        <source>no permission to open %1; add the user to the %2 group (sudo usermod -aG %2 $USER) and log in again</source>
        <translation>没有打开 %1 的权限；请把用户加入 %2 组（sudo usermod -aG %2 $USER）后重新登录</translation>
    </message>
    <message>
        <source>no permission to open %1: its mode %2 (owner %3) lets no group open it, so no group membership helps; have its permissions set (a udev rule giving it a group such as dialout, mode 0660)</source>
        <translation>没有打开 %1 的权限：其权限 %2（属主 %3）不允许任何组打开，加入哪个组都无济于事；请为它设置权限（用 udev 规则给它一个组，如 dialout，权限 0660）</translation>
    </message>
    <message>
        <source>gateway</source>
        <translation>网关</translation>
    </message>
    <message>
        <source>device server</source>
        <translation>串口服务器</translation>
    </message>
    <message>
        <source>%1 refused the connection: is the %2 on, and is %3 its port?</source>
        <translation>%1 拒绝了连接：%2是否已开启，%3 是否是它的端口？</translation>
    </message>
    <message>
        <source>the %1 at %2 closed the connection: another client may hold it</source>
        <translation>%2 的%1关闭了连接：可能有另一个客户端占用着它</translation>
    </message>
    <message>
        <source>%1 closed the connection</source>
        <translation>%1 关闭了连接</translation>
    </message>
    <message>
        <source>%1 is locked by %2, which names process %3; that process is gone, but this user may not remove its lock file: remove it as its owner or as root (sudo rm %2)</source>
        <translation>%1 被 %2 锁定，锁文件记录的进程 %3 已不存在，但当前用户无权删除该锁文件：请以其所有者或 root 身份删除它（sudo rm %2）</translation>
    </message>
</context>
<context>
    <name>CommPort</name>
    <message>
        <source>the line hung up (unplugged, or its far end closed): %1</source>
        <translation>线路已挂断（已拔出，或对端已关闭）：%1</translation>
    </message>
</context>
<context>
    <name>ExceptionName</name>
    <message>
        <source>illegal function</source>
        <translation>非法功能</translation>
    </message>
    <message>
        <source>illegal data address</source>
        <translation>非法数据地址</translation>
    </message>
    <message>
        <source>illegal data value</source>
        <translation>非法数据值</translation>
    </message>
    <message>
        <source>device failure</source>
        <translation>从站设备故障</translation>
    </message>
    <message>
        <source>code %1</source>
        <translation>代码 %1</translation>
    </message>
    <message>
        <source>gateway path unavailable</source>
        <translation>网关路径不可用</translation>
    </message>
    <message>
        <source>gateway target device failed to respond</source>
        <translation>网关目标设备无响应</translation>
    </message>
    <message>
        <source>acknowledge</source>
        <translation>已确认，仍在处理</translation>
    </message>
    <message>
        <source>device busy</source>
        <translation>设备忙</translation>
    </message>
</context>
<context>
    <name>HealthTable</name>
    <message>
        <source>port</source>
        <translation>串口</translation>
    </message>
    <message>
        <source>baud</source>
        <translation>波特率</translation>
    </message>
    <message>
        <source>address</source>
        <translation>地址</translation>
    </message>
    <message>
        <source>requests</source>
        <translation>请求</translation>
    </message>
    <message>
        <source>sound</source>
        <translation>正确率</translation>
    </message>
    <message>
        <source>last min</source>
        <translation>最近 1 分钟</translation>
    </message>
    <message>
        <source>p50</source>
        <translation>p50</translation>
    </message>
    <message>
        <source>p99</source>
        <translation>p99</translation>
    </message>
    <message>
        <source>max</source>
        <translation>最大</translation>
    </message>
    <message>
        <source>diagnosis</source>
        <translation>诊断</translation>
    </message>
    <message>
        <source>healthy</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>too few requests</source>
        <translation>请求太少</translation>
    </message>
</context>
<context>
    <name>HealthText</name>
    <message>
        <source>%1 min</source>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>none of %1 requests answered, nothing heard</source>
        <translation>%1 次请求都没有应答，线路上什么也没收到</translation>
    </message>
    <message>
        <source>%1 of %2 requests went unanswered, with %3 sound replies around them</source>
        <translation>%2 次请求中有 %1 次没有应答，其间有 %3 次正确应答</translation>
    </message>
    <message>
        <source>%1 of %2 replies came after their wait (latency p99 %3, max %4)</source>
        <translation>%2 次请求中有 %1 个应答在等待结束后才到达（延迟 p99 %3，最大 %4）</translation>
    </message>
    <message>
        <source>the USB adapter holds received bytes back up to %1 ms (its latency timer); the replies&apos; latency p50 %2, p99 %3</source>
        <translation>USB 转换器把收到的字节最多压住 %1 ms 才交出（其延迟定时器）；应答延迟 p50 %2，p99 %3</translation>
    </message>
    <message>
        <source>%1 bursts of noise before replies in %2 requests</source>
        <translation>%2 次请求中，应答前出现 %1 次干扰字节</translation>
    </message>
    <message>
        <source>%1 of %2 replies with a wrong CRC or length (%3 CRC, %4 length)</source>
        <translation>%2 个应答中有 %1 个 CRC 或长度错误（CRC %3 个，长度 %4 个）</translation>
    </message>
    <message>
        <source>%1 of %2 address reads (to FA, which every sensor answers) came corrupt: more than one sensor answered</source>
        <translation>%2 次地址读取（发往 FA，所有传感器都会应答）中有 %1 次应答损坏：不止一个传感器在应答</translation>
    </message>
    <message>
        <source>%1 requests answered twice: two sources at one address</source>
        <translation>%1 次请求收到两个应答：同一地址上有两个应答来源</translation>
    </message>
    <message>
        <source>%1 of %2 requests came back as their own reply: the adapter echoes what it sends</source>
        <translation>%2 次请求中有 %1 次请求本身被当作应答收回：转换器回送了它发出的数据</translation>
    </message>
    <message>
        <source>in the last %1</source>
        <translation>最近 %1</translation>
    </message>
    <message>
        <source>since the start</source>
        <translation>自开始以来</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>Check the wiring (A and B not swapped, the sensor powered), the address and the rate: run the scan (phcal-cli scan) to find the sensor.</source>
        <translation>检查接线（A、B 未接反，传感器已通电）、地址和波特率：运行总线扫描（phcal-cli scan）找到传感器。</translation>
    </message>
    <message>
        <source>The sensor answers, but not always: check its power supply (the voltage under load, a loose terminal) and whether it is busy (another master polling it, requests faster than it takes them).</source>
        <translation>传感器会应答，但并非每次都应答：检查其供电（带载时的电压、松动的端子），以及它是否忙（另一主站也在轮询它，或请求快于它的处理速度）。</translation>
    </message>
    <message>
        <source>Give the replies an allowance of at least %1 ms (phcal-cli --timeout %1; the window&apos;s line settings), or set the USB adapter&apos;s latency timer to 1 ms.</source>
        <translation>给应答至少 %1 ms 的余量（phcal-cli --timeout %1；窗口中 工具 → 线路设置），或把 USB 转换器的延迟定时器设为 1 ms。</translation>
    </message>
    <message>
        <source>Give the replies an allowance of at least %1 ms (phcal-cli --timeout %1; the window&apos;s line settings).</source>
        <translation>给应答至少 %1 ms 的余量（phcal-cli --timeout %1；窗口中 工具 → 线路设置）。</translation>
    </message>
    <message>
        <source>Set the adapter&apos;s latency timer to 1 ms: echo 1 | sudo tee %1 (a udev rule with ATTR{latency_timer}=&quot;1&quot; keeps it).</source>
        <translation>把转换器的延迟定时器设为 1 ms：echo 1 | sudo tee %1（用含 ATTR{latency_timer}=&quot;1&quot; 的 udev 规则使其保持）。</translation>
    </message>
    <message>
        <source>Check the bias (fail-safe) resistors and the 120 Ω terminators at both ends of the bus; a driver that enables with a glitch needs time before it sends (--rs485 rts-on-send,BEFORE_MS,AFTER_MS on the adapter&apos;s side).</source>
        <translation>检查偏置（失效保护）电阻和总线两端的 120 Ω 终端电阻；使能时产生毛刺的驱动器需要在发送前留出时间（在转换器一侧用 --rs485 rts-on-send,BEFORE_MS,AFTER_MS）。</translation>
    </message>
    <message>
        <source>Check in this order: the cable (a twisted pair, no longer than the rate allows: lower the rate on a long one), the termination (120 Ω at both ends of the bus, none in between), the shield and ground (the shield grounded at one end, a common ground between the adapter and the sensors).</source>
        <translation>按此顺序检查：电缆（双绞线，长度不超过该波特率所允许的：电缆长则降低波特率）、终端电阻（总线两端各 120 Ω，中间不接）、屏蔽和接地（屏蔽层单端接地，转换器与传感器共地）。</translation>
    </message>
    <message>
        <source>Two sensors answer at one address: scan one address at a time (phcal-cli scan --from N --to N), then give one of them another address (change-address) with the other disconnected.</source>
        <translation>两个传感器在同一地址上应答：逐个地址扫描（phcal-cli scan --from N --to N），然后断开其中一个，给另一个改地址（change-address）。</translation>
    </message>
    <message>
        <source>Let the echo be learnt: --adapter-echo auto (or on) skips it, off takes it for the reply; or switch the adapter&apos;s echo off.</source>
        <translation>让程序识别回送：--adapter-echo auto（或 on）会跳过回送，off 会把它当作应答；或关闭转换器的回送。</translation>
    </message>
    <message>
        <source>not healthy: %1</source>
        <translation>线路不正常：%1</translation>
    </message>
    <message>
        <source>too few requests to judge (%1; %2 needed)</source>
        <translation>请求太少，无法判断（%1 次；需要 %2 次）</translation>
    </message>
    <message>
        <source>healthy: %1 requests since the start, none of the faults the diagnosis knows</source>
        <translation>线路正常：自开始以来 %1 次请求，没有诊断所知的任何故障</translation>
    </message>
    <message>
        <source>healthy: %1 requests in the last %2, %3 sound, latency p99 %4</source>
        <translation>线路正常：最近 %2内 %1 次请求，正确率 %3，延迟 p99 %4</translation>
    </message>
    <message>
        <source>%1 bursts of stray bytes between frames in %2 requests, answering none of them</source>
        <translation>%2 次请求期间，帧与帧之间出现 %1 次多余字节，不是任何请求的应答</translation>
    </message>
    <message>
        <source>Check the 120 Ω terminators at both ends of the bus and the bias (fail-safe) resistors, which hold an idle line quiet; a transmitter that lets go of the line late rings after its frame (the sensor&apos;s, or the adapter&apos;s: --rs485 rts-on-send,BEFORE_MS,AFTER_MS).</source>
        <translation>检查总线两端的 120 Ω 终端电阻和使空闲线路保持安静的偏置（失效保护）电阻；发送器释放线路过晚会在其帧后产生振铃（传感器的，或转换器的：--rs485 rts-on-send,BEFORE_MS,AFTER_MS）。</translation>
    </message>
    <message>
        <source>%1 of %2 replies corrupt: replies that collide</source>
        <translation>%2 个应答中有 %1 个损坏：应答互相冲突</translation>
    </message>
</context>
<context>
    <name>LineFileText</name>
    <message>
        <source>its first line is not the header %1</source>
        <translation>其第一行不是表头 %1</translation>
    </message>
</context>
<context>
    <name>ListenPort</name>
    <message>
        <source>%1 closed the connection</source>
        <translation>%1 关闭了连接</translation>
    </message>
    <message>
        <source>the line hung up (unplugged, or its far end closed): %1</source>
        <translation>线路已挂断（已拔出，或对端已关闭）：%1</translation>
    </message>
</context>
<context>
    <name>ListenText</name>
    <message>
        <source>%1 is a Modbus TCP gateway: it frames its own traffic and shows no line to listen to; listen on the serial line behind it, or on a device server in raw mode (rtu+tcp://HOST:PORT)</source>
        <translation>%1 是 Modbus TCP 网关：它自行封装通信，没有可监听的线路；请监听其后的串行线路，或原始模式的串口服务器（rtu+tcp://HOST:PORT）</translation>
    </message>
</context>
<context>
    <name>NetPort</name>
    <message>
        <source>the connection to %1 broke: %2</source>
        <translation>与 %1 的连接已中断：%2</translation>
    </message>
</context>
<context>
    <name>PortDeviceText</name>
    <message>
        <source>write rtu+tcp://HOST:PORT for a serial device server, tcp://HOST[:PORT] for a Modbus TCP gateway</source>
        <translation>串口服务器请写 rtu+tcp://主机:端口，Modbus TCP 网关请写 tcp://主机[:端口]</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no network device phcal knows</source>
        <translation>“%1”不是 phcal 认识的网络设备</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names no host</source>
        <translation>“%1”没有指定主机</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names no port (a device server has no standard one)</source>
        <translation>“%1”没有指定端口（串口服务器没有标准端口）</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: the port must be a number from 1 to 65535</source>
        <translation>“%1”：端口必须是 1 到 65535 的数字</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names no valid host (an IPv6 address goes in brackets)</source>
        <translation>“%1”的主机无效（IPv6 地址要写在方括号里）</translation>
    </message>
</context>
<context>
    <name>ProblemText</name>
    <message>
        <source>no problem</source>
        <translation>没有问题</translation>
    </message>
    <message>
        <source>the records database is in use by another program; close it and try again</source>
        <translation>校准记录库正被其他程序使用；请关闭该程序后重试</translation>
    </message>
    <message>
        <source>the records database cannot be written (read-only file or folder); check its permissions</source>
        <translation>校准记录库不可写（文件或文件夹只读）；请检查其权限</translation>
    </message>
    <message>
        <source>the records database is damaged or not a database; it was left as it is, restore it from a backup or move it away</source>
        <translation>校准记录库已损坏或不是数据库文件，已原样保留；请从备份恢复或将其移走</translation>
    </message>
    <message>
        <source>the records database was written by a newer version of phcal; it was left as it is, use that version</source>
        <translation>校准记录库由更新版本的 phcal 写入，已原样保留；请使用该版本</translation>
    </message>
    <message>
        <source>the records database cannot be opened or made; check the folder</source>
        <translation>校准记录库无法打开或创建；请检查其文件夹</translation>
    </message>
    <message>
        <source>the records database refused the record</source>
        <translation>校准记录库拒绝了该记录</translation>
    </message>
    <message>
        <source>the disk of the records database is full or failed a write; the database is intact: free some space or check the disk, then try again</source>
        <translation>校准记录库所在磁盘已满或写入失败；记录库完好无损：请腾出空间或检查磁盘后重试</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>there is no records database there; check the name (a calibration makes it)</source>
        <translation>那里没有记录库；请检查名称（校准时才会建立记录库）</translation>
    </message>
    <message>
        <source>the records database has an older schema and cannot be brought up to date here; its owner runs phcal-cli records --migrate</source>
        <translation>记录库的结构版本较旧，这里不能升级；请由它的所有者运行 phcal-cli records --migrate</translation>
    </message>
    <message>
        <source>the records database refused the change: its records are append-only (a correction is a new record)</source>
        <translation>记录库拒绝了修改：记录只能追加（更正是一条新记录）</translation>
    </message>
    <message>
        <source>the records server refused the connection or cannot be reached; check the address and that the server runs</source>
        <translation>记录服务器拒绝连接或无法连接；请检查地址，并确认服务器在运行</translation>
    </message>
    <message>
        <source>the records server did not accept the login; check the user and the password (PGPASSWORD or ~/.pgpass)</source>
        <translation>记录服务器不接受该登录；请检查用户名和密码（PGPASSWORD 或 ~/.pgpass）</translation>
    </message>
    <message>
        <source>the records database has no records schema; its administrator runs the SQL of phcal-cli records --schema-sql (or records --migrate as its owner)</source>
        <translation>记录库中没有记录的表结构；请由其管理员运行 phcal-cli records --schema-sql 给出的 SQL（或由所有者运行 records --migrate）</translation>
    </message>
    <message>
        <source>this login may not read or store records there; its administrator grants it the role phcal_technician</source>
        <translation>该登录无权在此读取或保存记录；请由管理员授予它 phcal_technician 角色</translation>
    </message>
    <message>
        <source>the connection to the records server was lost; nothing was half-stored</source>
        <translation>与记录服务器的连接已断开；没有保存半条记录</translation>
    </message>
</context>
<context>
    <name>ReadText</name>
    <message>
        <source>is not a text</source>
        <translation>不是文字</translation>
    </message>
    <message>
        <source>is not a number</source>
        <translation>不是数字</translation>
    </message>
    <message>
        <source>is not a whole number</source>
        <translation>不是整数</translation>
    </message>
    <message>
        <source>is missing</source>
        <translation>缺失</translation>
    </message>
    <message>
        <source>is not true or false</source>
        <translation>不是 true 或 false</translation>
    </message>
    <message>
        <source>is not yes or no</source>
        <translation>不是 yes 或 no</translation>
    </message>
    <message>
        <source>is not an ISO 8601 time</source>
        <translation>不是 ISO 8601 时间</translation>
    </message>
    <message>
        <source>tag is missing</source>
        <translation>缺少位号 tag</translation>
    </message>
    <message>
        <source>holds no record</source>
        <translation>不含任何记录</translation>
    </message>
    <message>
        <source>is not a JSON object (%1)</source>
        <translation>不是 JSON 对象（%1）</translation>
    </message>
    <message>
        <source>a quote is not closed</source>
        <translation>引号没有闭合</translation>
    </message>
    <message>
        <source>is not the header of the records&apos; CSV (%1)</source>
        <translation>不是校准记录 CSV 的表头（%1）</translation>
    </message>
    <message>
        <source>has %1 fields, not %2</source>
        <translation>有 %1 个字段，而不是 %2 个</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>is not a date (YYYY-MM-DD)</source>
        <translation>不是日期（YYYY-MM-DD）</translation>
    </message>
</context>
<context>
    <name>RecordTextText</name>
    <message>
        <source>is %1 characters long, more than %2</source>
        <translation>长 %1 个字符，超过 %2</translation>
    </message>
    <message>
        <source>holds a control character (U+%1) at character %2</source>
        <translation>第 %2 个字符是控制字符（U+%1）</translation>
    </message>
</context>
<context>
    <name>RequestResultText</name>
    <message>
        <source>a sound reply</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>the port is not open</source>
        <translation>串口未打开</translation>
    </message>
    <message>
        <source>the main window&apos;s link fields are wrong, nothing sent</source>
        <translation>主窗口的通信参数有误，未发送</translation>
    </message>
    <message>
        <source>no reply from the sensor</source>
        <translation>传感器无应答</translation>
    </message>
    <message>
        <source>a faulty reply</source>
        <translation>应答有误</translation>
    </message>
    <message>
        <source>the sensor answered with an exception</source>
        <translation>传感器返回异常应答</translation>
    </message>
    <message>
        <source>the port refused the request, nothing sent</source>
        <translation>端口拒绝了请求，未发出任何数据</translation>
    </message>
    <message>
        <source>given up before the sensor answered</source>
        <translation>传感器应答前已放弃</translation>
    </message>
</context>
<context>
    <name>Rs485Refusal</name>
    <message>
        <source>RS-485 direction control refused by %1: %2; the port is open without it (an adapter that switches direction itself needs none)</source>
        <translation>%1 拒绝 RS-485 方向控制：%2；串口已打开，但不带方向控制（能自动切换方向的转换器无需此设置）</translation>
    </message>
</context>
<context>
    <name>SettingsFileText</name>
    <message>
        <source>comm.set ends before its port field</source>
        <translation>comm.set 在端口字段之前就结束了</translation>
    </message>
    <message>
        <source>comm.set ends before its rate field</source>
        <translation>comm.set 在波特率字段之前就结束了</translation>
    </message>
    <message>
        <source>comm.set field &quot;%1&quot; is not a number from -32768 to 32767</source>
        <translation>comm.set 的字段“%1”不是 -32768 到 32767 之间的数</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>cannot save %1: %2</source>
        <translation>无法保存 %1：%2</translation>
    </message>
    <message>
        <source>a FIFO</source>
        <translation>一个命名管道（FIFO）</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>一个设备</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>一个套接字</translation>
    </message>
    <message>
        <source>no regular file</source>
        <translation>非普通文件</translation>
    </message>
    <message>
        <source>%1 is %2, not a regular file; put a file there or remove it</source>
        <translation>%1 是%2，不是普通文件；请在该处放置一个文件或将其删除</translation>
    </message>
</context>
<context>
    <name>Sim</name>
    <message>
        <source>usage: fault KIND P | fault KIND-count N | fault off</source>
        <translation>用法：fault KIND P | fault KIND-count N | fault off</translation>
    </message>
    <message>
        <source>%1 needs a whole number of 0 or more</source>
        <translation>%1 需要一个大于或等于 0 的整数</translation>
    </message>
    <message>
        <source>a count is a whole number of 0 or more</source>
        <translation>次数应为大于或等于 0 的整数</translation>
    </message>
    <message>
        <source>a probability is a number from 0 to 1</source>
        <translation>概率应为 0 到 1 之间的数</translation>
    </message>
    <message>
        <source>%1 takes one value</source>
        <translation>%1 只接受一个值</translation>
    </message>
    <message>
        <source>pH is a number from 0 to 655.35</source>
        <translation>pH 应为 0 到 655.35 之间的数</translation>
    </message>
    <message>
        <source>temperature is a number from -327.68 to 327.67</source>
        <translation>温度应为 -327.68 到 327.67 之间的数</translation>
    </message>
    <message>
        <source>point is alkaline, acid or sample</source>
        <translation>point 应为 alkaline、acid 或 sample</translation>
    </message>
    <message>
        <source>raw is a whole number from 0 to 65535, or off</source>
        <translation>raw 应为 0 到 65535 之间的整数，或 off</translation>
    </message>
    <message>
        <source>address is a number from 1 to 247, or a list like 1,7</source>
        <translation>address 应为 1 到 247 之间的数，或如 1,7 的列表</translation>
    </message>
    <message>
        <source>coef is a number from 0 to 655.35 (stored x 100)</source>
        <translation>coef 应为 0 到 655.35 之间的数（存为其 100 倍）</translation>
    </message>
    <message>
        <source>noise is a whole number of counts from 0 to 1000</source>
        <translation>noise 应为 0 到 1000 之间的整数（计数）</translation>
    </message>
    <message>
        <source>silent on or silent off</source>
        <translation>应为 silent on 或 silent off</translation>
    </message>
    <message>
        <source>coef-lock on or coef-lock off</source>
        <translation>应为 coef-lock on 或 coef-lock off</translation>
    </message>
    <message>
        <source>collide on or collide off</source>
        <translation>应为 collide on 或 collide off</translation>
    </message>
    <message>
        <source>empty command</source>
        <translation>空命令</translation>
    </message>
    <message>
        <source>turnaround takes milliseconds from 0 to 10000</source>
        <translation>turnaround 接受 0 到 10000 毫秒</translation>
    </message>
    <message>
        <source>baud is 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600 or 115200</source>
        <translation>波特率应为 1200、2400、4800、9600、14400、19200、38400、57600 或 115200</translation>
    </message>
    <message>
        <source>the line cannot be set to %1 baud</source>
        <translation>线路无法设为 %1 波特</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>未知命令“%1”</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>多余的参数“%1”</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>未知选项 %1</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 需要一个值</translation>
    </message>
    <message>
        <source>bad value &apos;%1&apos; for %2</source>
        <translation>%2 的值“%1”无效</translation>
    </message>
    <message>
        <source>cannot make a pseudo-terminal</source>
        <translation>无法创建伪终端</translation>
    </message>
    <message>
        <source>cannot open %1</source>
        <translation>无法打开 %1</translation>
    </message>
    <message>
        <source>cannot set %1 to %2 baud</source>
        <translation>无法把 %1 设为 %2 波特</translation>
    </message>
    <message>
        <source>--listen takes rtu+tcp://HOST:PORT or tcp://HOST[:PORT], not %1</source>
        <translation>--listen 应为 rtu+tcp://主机:端口 或 tcp://主机[:端口]，而不是 %1</translation>
    </message>
    <message>
        <source>%1 is no IP address of this machine</source>
        <translation>%1 不是本机的 IP 地址</translation>
    </message>
    <message>
        <source>cannot listen at %1: %2</source>
        <translation>无法在 %1 上监听：%2</translation>
    </message>
    <message>
        <source>unknown fault &apos;%1&apos; (drop truncate garble extra delay silent lead-byte crc-late; on a listener close half-open, on tcp:// also mbap-protocol mbap-length gateway-0a gateway-0b)</source>
        <translation>未知故障“%1”（drop truncate garble extra delay silent lead-byte crc-late；监听端口上还有 close half-open，tcp:// 上还有 mbap-protocol mbap-length gateway-0a gateway-0b）</translation>
    </message>
    <message>
        <source>adapter-echo on or adapter-echo off</source>
        <translation>adapter-echo on 或 adapter-echo off</translation>
    </message>
    <message>
        <source>address-answer echo or address-answer short</source>
        <translation>address-answer echo 或 address-answer short</translation>
    </message>
    <message>
        <source>warning: %1 listens on every interface of this machine: anyone on its networks can reach the simulated sensor and write its coefficient and address; give 127.0.0.1 to keep it on this machine</source>
        <translation>警告：%1 在本机的所有网络接口上监听：所连网络上的任何人都能访问该模拟传感器，并改写其系数和地址；给出 127.0.0.1 可使其只在本机可用</translation>
    </message>
</context>
<context>
    <name>SummaryText</name>
    <message>
        <source>address %1: %2 requests, %3 answered, %4 exceptions, %5 faulty, %6 unanswered</source>
        <translation>地址 %1：%2 个请求，%3 个应答，%4 个异常，%5 个有误，%6 个无应答</translation>
    </message>
    <message>
        <source>; turnaround %1 ms mean, %2 ms max</source>
        <translation>；应答间隔平均 %1 ms，最大 %2 ms</translation>
    </message>
    <message>
        <source>%1 frames; noise %2 (%3 bytes), unknown functions %4, replies nobody asked for %5</source>
        <translation>%1 帧；噪声 %2（%3 字节），未知功能码 %4，无人请求的应答 %5</translation>
    </message>
</context>
<context>
    <name>Transport</name>
    <message>
        <source>the port is not open</source>
        <translation>串口未打开</translation>
    </message>
    <message>
        <source>the port refused the bytes</source>
        <translation>端口拒绝了数据</translation>
    </message>
    <message>
        <source>whether the port echoes each request is not known, and a read of address %1 to learn it got no sound reply</source>
        <translation>不知道该端口是否回送每个请求，而为了解这一点对地址 %1 的读取没有得到正确应答</translation>
    </message>
</context>
<context>
    <name>WriteErrorText</name>
    <message>
        <source>standard output</source>
        <translation>标准输出</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>cannot finish writing %1: %2</source>
        <translation>无法完成写入 %1：%2</translation>
    </message>
    <message>
        <source>%1 is left as it is: %2; give another file</source>
        <translation>%1 保持原样：%2；请另指定一个文件</translation>
    </message>
</context>
</TS>
