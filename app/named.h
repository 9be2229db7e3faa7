#pragma once

#include <QString>
#include <QWidget>

// A widget found by its name: objectName and accessible description alike, as screen readers
// and UI automation look for it. A text box also takes its label's text as accessible name.
template <typename W> W *named(W *widget, const QString &name, const QString &label = {})
{
    widget->setObjectName(name);
    widget->setAccessibleDescription(name);
    if (!label.isEmpty())
        widget->setAccessibleName(label);
    return widget;
}
