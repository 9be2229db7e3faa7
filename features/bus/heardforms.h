#pragma once

#include "features/bus/heardframe.h"

#include <QJsonObject>
#include <QString>

// The forms a heard frame takes in the listener's outputs, one line a frame in each: a JSON
// object, a line of text, a CSV row with the same fields.
namespace HeardForms {

// seq, time, role, address, function, hex, verdict; answers and latency_ms for a reply or an
// exception that answers a request; values for a sound reply to a register read. Address and
// function are left out of noise.
QJsonObject json(const HeardFrame &h);
// "12 2027-01-04T10:00:00.123+00:00 reply ok 01 03 04 02 BC 05 14 39 30 answers=11
// latency_ms=2.1 ph=7.00 raw=1300".
QString text(const HeardFrame &h);
// seq,time,role,address,function,hex,verdict,answers,latency_ms,values (values "ph=7.00
// raw=1300"; the fields a frame has not, empty).
QString csvHeader();
// The values of a read, "ph=7.00 raw=1300"; empty for another frame.
QString valuesText(const HeardFrame &h);
QString csvRow(const HeardFrame &h);

} // namespace HeardForms
