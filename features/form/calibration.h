#pragma once

#include "features/form/windowfields.h"
#include "modbus/requestcycle.h"

#include <QByteArray>

#include <optional>

// The parameter frame: coefficient read (cmdREADS), calibration-point reads (cmdREAD(1),
// cmdREAD(2)), the coefficient write (cmdSet(0)) and the two-point computation (cmdCuaF).
class Calibration {
public:
    Calibration(WindowFields &fields, RequestCycle &cycle);

    // allowance: the request's own; the window's 应答余量 without one.
    void readCoefficient(std::optional<Allowance> allowance = {});           // cmdREADS
    void readPoint(int index, std::optional<Allowance> allowance = {});      // cmdREAD(index)
    void writeParameter(int index, std::optional<Allowance> allowance = {}); // cmdSet(index)
    void computeCoefficient();                                               // cmdCuaF
    // The coefficient the last cmdCuaF computed, the number it wrote into txtsetValue(0);
    // none when it refused its fields.
    std::optional<float> computed() const { return m_computed; }
    void decode(const SendBuf &request, const QByteArray &RecvBuf, Readings &readings);

    // The register word a typed coefficient is written as; nullopt when it is refused.
    static std::optional<quint16> parameterWord(const QString &text);
    // The coefficient of two raw readings A, B and the buffers' pH, as the sensor's
    // firmware computes it; nullopt when there is no defined result.
    static std::optional<float> coefficient(double a, double b, double vh, double vl);
    // At most seven significant digits, trailing zeros dropped.
    static QString coefficientText(float value);
    // What a parameter reply's word is in a row, and how the row shows it.
    static Reading rowReading(int row, quint16 word, int registerNumber = -1);
    static QString rowText(int row, quint16 word) { return rowReading(row, word).text(); }

private:
    // A one-register read at the start field + offset; none, with its message, for a
    // function code that does not read.
    std::optional<Request> readRequest(int offset);

    WindowFields &m_fields;
    RequestCycle &m_cycle;
    std::optional<float> m_computed;
};
