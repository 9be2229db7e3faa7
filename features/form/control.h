#pragma once

#include <QString>

// A control of the window, spelled as the window names it: a name and, for members of an
// indexed group, the index ({"txtValue", 2} is "txtValue(2)").
struct Control {
    QString name;
    int index = -1;

    Control(const char *n) : name(QString::fromLatin1(n)) {}
    Control(const char *n, int i) : name(QString::fromLatin1(n)), index(i) {}
    Control(QString n, int i = -1) : name(std::move(n)), index(i) {}

    QString objectName() const
    {
        return index < 0 ? name
                         : name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
    }
    bool operator==(const Control &other) const = default;
};
