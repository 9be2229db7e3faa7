#pragma once

#include <QHeaderView>
#include <QTableView>

// A table of frames as the line brings them: whole rows selected, one line a row, every row of
// one height and the last column stretched, so the view measures nothing on an insert (one that
// measured every row would fall behind the line).
inline void setUpFrameTable(QTableView *table)
{
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->horizontalHeader()->setStretchLastSection(true);
}
