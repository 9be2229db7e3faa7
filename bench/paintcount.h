#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QPaintEvent>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

// Counts the paint events of every widget while it runs, and the pixels each asked to paint:
// which widgets repaint on every query, and how much of the window they cover.
class PaintCount : public QObject {
public:
    void start()
    {
        m_widgets.clear();
        qApp->installEventFilter(this);
    }
    void stop() { qApp->removeEventFilter(this); }

    qint64 paints() const { return sum(&Tally::paints); }
    qint64 pixels() const { return sum(&Tally::pixels); }

    // Widget by widget, the most pixels first: "name paints pixels".
    void print(FILE *to, double queries) const
    {
        std::vector<std::pair<QString, Tally>> rows;
        for (auto it = m_widgets.cbegin(); it != m_widgets.cend(); ++it)
            rows.emplace_back(it.key(), it.value());
        std::sort(rows.begin(), rows.end(),
                  [](const auto &a, const auto &b) { return a.second.pixels > b.second.pixels; });
        std::fprintf(to, "%-32s %12s %14s\n", "widget", "paints/query", "pixels/query");
        for (const auto &[name, t] : rows)
            std::fprintf(to, "%-32s %12.2f %14.0f\n", qPrintable(name), double(t.paints) / queries,
                         double(t.pixels) / queries);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const auto *w = static_cast<QWidget *>(watched);
            QString name = w->objectName();
            if (name.isEmpty()) // a part of a control: named by the control it belongs to
                name = QStringLiteral("%1 in %2")
                           .arg(QLatin1String(w->metaObject()->className()),
                                w->parentWidget() ? w->parentWidget()->objectName() : QString());
            Tally &t = m_widgets[name];
            ++t.paints;
            for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                t.pixels += qint64(r.width()) * r.height();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Tally {
        qint64 paints = 0;
        qint64 pixels = 0;
    };
    qint64 sum(qint64 Tally::*field) const
    {
        qint64 n = 0;
        for (const Tally &t : m_widgets)
            n += t.*field;
        return n;
    }

    QHash<QString, Tally> m_widgets;
};
