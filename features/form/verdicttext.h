#pragma once

#include "modbus/verdict.h"

#include <QString>

// A verdict in the interface's words: "CRC 错误", "异常响应 02 非法数据地址".
QString verdictText(const Verdict &verdict);
