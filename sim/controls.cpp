/*
 * Turns the words of one command into setter calls on the sensor model or the fault injector.
 * applyControl hands a fault command to fault(); for the others it checks the name, then the
 * number of words, then the value, so a number reaches its setter only after its range test. The
 * result tells an unknown name (known is false) from a known command that was refused (an error
 * text).
 */
#include "sim/controls.h"

#include "sim/simtext.h"

#include <cmath>

namespace {

ControlResult ok()
{
    return {true, {}};
}

// known stays true here: the command exists, and the caller shows this text instead of calling the
// command unknown.
ControlResult fail(const QString &error)
{
    return {true, error};
}

bool toNumber(const QString &text, double &out)
{
    bool good = false;
    out = text.toDouble(&good);
    return good && std::isfinite(out);
}

bool toWhole(const QString &text, int &out)
{
    bool good = false;
    out = text.toInt(&good);
    return good;
}

ControlResult fault(Faults &faults, const QStringList &words)
{
    // This form has two words, so it must be matched before the test for three.
    if (words.size() == 2 && words[1] == QLatin1String("off")) {
        faults.off();
        return ok();
    }
    if (words.size() != 3)
        return fail(Sim::tr("usage: fault KIND P | fault KIND-count N | fault off"));
    const QString what = words[1];
    // These three set a parameter and are no kinds, so they are taken before the lookup by name. A
    // 0 is accepted for each: the truncate length then goes back to a random prefix, and the
    // silent length is raised to 1 by its setter.
    if (what == QLatin1String("delay-ms") || what == QLatin1String("silent-length") ||
        what == QLatin1String("truncate-length")) {
        int n = 0;
        if (!toWhole(words[2], n) || n < 0)
            return fail(Sim::tr("%1 needs a whole number of 0 or more").arg(what));
        if (what == QLatin1String("delay-ms"))
            faults.setDelayMs(n);
        else if (what == QLatin1String("silent-length"))
            faults.setSilentLength(n);
        else
            faults.setTruncateLength(n);
        return ok();
    }
    // The suffix has 6 characters: "drop-count" becomes "drop" with a count, plain "drop" takes a
    // probability.
    const bool isCount = what.endsWith(QLatin1String("-count"));
    const QString kindName = isCount ? what.chopped(6) : what;
    const auto kind = Faults::kindFromName(kindName);
    if (!kind)
        return fail(Sim::tr("unknown fault '%1' (drop truncate garble extra delay silent "
                            "lead-byte crc-late; on a listener close half-open, on tcp:// also "
                            "mbap-protocol mbap-length gateway-0a gateway-0b)")
                        .arg(kindName));
    if (isCount) {
        int n = 0;
        if (!toWhole(words[2], n) || n < 0)
            return fail(Sim::tr("a count is a whole number of 0 or more"));
        // A count of 0 cancels the replies still pending but leaves the kind's probability in
        // force.
        faults.setCount(*kind, n);
    } else {
        double p = 0;
        if (!toNumber(words[2], p) || p < 0 || p > 1)
            return fail(Sim::tr("a probability is a number from 0 to 1"));
        faults.setProbability(*kind, p);
    }
    return ok();
}

} // namespace

// One bad member empties the whole list, so a caller never gets part of it: "1,300" and "1,,7"
// both give an empty list. Spaces around a member are trimmed, and duplicates are kept.
QList<quint8> parseAddressList(const QString &text)
{
    QList<quint8> out;
    for (const QString &part : text.split(QLatin1Char(','))) {
        int a = 0;
        if (!toWhole(part.trimmed(), a) || a < 1 || a > 247)
            return {};
        out.append(quint8(a));
    }
    return out;
}

ControlResult applyControl(SensorModel &model, Faults &faults, const QStringList &words)
{
    if (words.isEmpty())
        return {};
    const QString cmd = words[0];
    if (cmd == QLatin1String("fault"))
        return fault(faults, words);
    // The name is tested before the number of words, so that a known command without its value
    // gets a usage error and a foreign one comes back as unknown. A new command must be added here
    // as well as to the chain below.
    const bool known = cmd == QLatin1String("ph") || cmd == QLatin1String("temp") ||
                       cmd == QLatin1String("point") || cmd == QLatin1String("raw") ||
                       cmd == QLatin1String("address") || cmd == QLatin1String("coef") ||
                       cmd == QLatin1String("noise") || cmd == QLatin1String("silent") ||
                       cmd == QLatin1String("collide") || cmd == QLatin1String("coef-lock") ||
                       cmd == QLatin1String("address-answer");
    if (!known)
        return {};
    if (words.size() != 2)
        return fail(Sim::tr("%1 takes one value").arg(cmd));
    const QString arg = words[1];
    double x = 0;
    int n = 0;
    if (cmd == QLatin1String("ph")) {
        if (!toNumber(arg, x) || x < 0 || x > 655.35)
            return fail(Sim::tr("pH is a number from 0 to 655.35"));
        model.setPh(x);
    } else if (cmd == QLatin1String("temp")) {
        if (!toNumber(arg, x) || x < -327.68 || x > 327.67)
            return fail(Sim::tr("temperature is a number from -327.68 to 327.67"));
        model.setTemperature(x);
    } else if (cmd == QLatin1String("point")) {
        if (arg == QLatin1String("alkaline"))
            model.setPoint(SensorModel::Point::Alkaline);
        else if (arg == QLatin1String("acid"))
            model.setPoint(SensorModel::Point::Acid);
        else if (arg == QLatin1String("sample"))
            model.setPoint(SensorModel::Point::Sample);
        else
            return fail(Sim::tr("point is alkaline, acid or sample"));
    } else if (cmd == QLatin1String("raw")) {
        // "off" passes no value, because 0 is itself a valid raw reading.
        if (arg == QLatin1String("off"))
            model.setRaw(std::nullopt);
        else if (toWhole(arg, n) && n >= 0 && n <= 65535)
            model.setRaw(n);
        else
            return fail(Sim::tr("raw is a whole number from 0 to 65535, or off"));
    } else if (cmd == QLatin1String("address")) {
        const QList<quint8> list = parseAddressList(arg);
        // A list that parses can still be refused by the model; both cases give the same error.
        if (list.isEmpty() || !model.setAddresses(list))
            return fail(Sim::tr("address is a number from 1 to 247, or a list like 1,7"));
    } else if (cmd == QLatin1String("coef")) {
        if (!toNumber(arg, x) || x < 0 || x > 655.35)
            return fail(Sim::tr("coef is a number from 0 to 655.35 (stored x 100)"));
        // Rounds because the product can fall just below the whole number: 1.15 x 100 is
        // 114.999... in a double and would be cut to 114. The range test above keeps the result
        // within 65535, so it fits the word.
        model.setCoefficientWord(quint16(std::lround(x * 100.0)));
    } else if (cmd == QLatin1String("noise")) {
        if (!toWhole(arg, n) || n < 0 || n > 1000)
            return fail(Sim::tr("noise is a whole number of counts from 0 to 1000"));
        model.setNoise(n);
    } else if (cmd == QLatin1String("silent")) {
        // This switch is separate from the "silent" fault kind, and "fault off" does not clear it.
        if (arg == QLatin1String("on"))
            faults.setSilent(true);
        else if (arg == QLatin1String("off"))
            faults.setSilent(false);
        else
            return fail(Sim::tr("silent on or silent off"));
    } else if (cmd == QLatin1String("coef-lock")) {
        if (arg == QLatin1String("on"))
            model.setCoefficientLocked(true);
        else if (arg == QLatin1String("off"))
            model.setCoefficientLocked(false);
        else
            return fail(Sim::tr("coef-lock on or coef-lock off"));
    } else if (cmd == QLatin1String("collide")) {
        if (arg == QLatin1String("on"))
            model.setCollide(true);
        else if (arg == QLatin1String("off"))
            model.setCollide(false);
        else
            return fail(Sim::tr("collide on or collide off"));
    } else if (cmd == QLatin1String("address-answer")) {
        if (arg == QLatin1String("echo"))
            model.setShortAddressAnswer(false);
        else if (arg == QLatin1String("short"))
            model.setShortAddressAnswer(true);
        else
            return fail(Sim::tr("address-answer echo or address-answer short"));
    }
    return ok();
}
