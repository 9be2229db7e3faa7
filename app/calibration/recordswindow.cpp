/*
 * Lists the stored calibrations with filters, shows which tags are due and how the chosen tag has
 * drifted, and writes CSV files and certificates. reload() is where the store is read: it fills
 * m_all and both tables, rebuilds the tag list and ends in applyFilter(), which narrows the
 * records table without another read and then updates status and drift. The views sit on identity
 * proxies that change only looks, so a row number in a view is also the row in the table behind
 * it. The last result of the store stays in m_problem for the status line.
 */
#include "app/calibration/recordswindow.h"

#include "app/calibration/calibrationsettings.h"
#include "app/calibration/certificatesave.h"
#include "app/calibration/driftchart.h"
#include "app/calibration/savednotice.h"
#include "app/calibration/storelogin.h"
#include "app/messageseam.h"
#include "app/named.h"
#include "features/calibration/calibrationstore.h"
#include "features/calibration/certificate.h"
#include "features/calibration/duetable.h"
#include "features/calibration/recordstable.h"
#include "files/wholefile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The newest record of each tag in bold; a record the sensor did not confirm on red.
class RecordLook : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Turns the table's own flag roles into a font or a background and passes the rest through.
    // The two flags are independent, so a newest record that is not verified is both bold and red.
    // A missing flag reads as false, which means not bold, but red.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::FontRole &&
            QIdentityProxyModel::data(index, RecordsTable::kLatestRole).toBool()) {
            QFont f;
            f.setBold(true);
            return f;
        }
        if (role == Qt::BackgroundRole &&
            !QIdentityProxyModel::data(index, RecordsTable::kVerifiedRole).toBool())
            return QColor(255, 215, 215);
        return QIdentityProxyModel::data(index, role);
    }
};

// An overdue tag on red.
class DueLook : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // A row that is not overdue falls through and keeps the background DueTable itself gives.
        if (role == Qt::BackgroundRole &&
            QIdentityProxyModel::data(index, DueTable::kOverdueRole).toBool())
            return QColor(255, 215, 215);
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

// An empty path selects the location from the settings. The constructor only builds the window;
// the records are read in showEvent().
RecordsWindow::RecordsWindow(QWidget *parent, const QString &storePath)
    : QWidget(parent), m_store(std::make_unique<CalibrationStore>(
                           storePath.isEmpty() ? CalibrationSettings::storeLocation() : storePath)),
      m_table(new RecordsTable(this)), m_view(new QTableView(this)), m_due(new DueTable(this)),
      m_dueView(new QTableView(this)), m_drift(new DriftChart(this))
{
    auto *dueLook = new DueLook(this);
    dueLook->setSourceModel(m_due);
    named(m_dueView, QStringLiteral("lstDue"));
    m_dueView->setModel(dueLook);
    m_dueView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dueView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dueView->verticalHeader()->setVisible(false);
    m_dueView->horizontalHeader()->setStretchLastSection(true);
    auto *look = new RecordLook(this);
    look->setSourceModel(m_table);
    named(m_view, QStringLiteral("lstRecords"));
    m_view->setModel(look);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->setVisible(false);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setWordWrap(false);

    m_tag = named(new QComboBox(this), QStringLiteral("lstTag"));
    // This entry must stay at index 0: retranslate() writes its text there, reload() spares it
    // when it removes the others, and its empty data is what applyFilter() passes on as no chosen
    // tag.
    m_tag->addItem(QString(), QString()); // every tag
    m_address = named(new QLineEdit(this), QStringLiteral("txtAddress"));
    m_address->setMaximumWidth(70);
    const QDate today = QDate::currentDate();
    m_from = named(new QDateEdit(today.addYears(-1), this), QStringLiteral("txtFrom"));
    m_to = named(new QDateEdit(today, this), QStringLiteral("txtTo"));
    // Both boxes start disabled, and applyFilter() takes the enabled state of m_from as the sign
    // that the date range counts.
    for (QDateEdit *d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setEnabled(false);
    }
    m_byDate = named(new QCheckBox(this), QStringLiteral("chkDates"));
    for (QLabel *&caption : m_captions)
        caption = new QLabel(this);

    auto *filters = new QHBoxLayout;
    filters->addWidget(m_captions[0]);
    filters->addWidget(m_tag, 1);
    filters->addWidget(m_captions[1]);
    filters->addWidget(m_address);
    filters->addWidget(m_byDate);
    filters->addWidget(m_captions[2]);
    filters->addWidget(m_from);
    filters->addWidget(m_captions[3]);
    filters->addWidget(m_to);

    m_refresh = named(new QPushButton(this), QStringLiteral("cmdRefresh"));
    m_export = named(new QPushButton(this), QStringLiteral("cmdExport"));
    m_certificate = named(new QPushButton(this), QStringLiteral("cmdCertificate"));
    m_status = named(new QLabel(this), QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_export);
    buttons->addWidget(m_certificate);

    auto *below = new QHBoxLayout;
    below->addWidget(m_dueView, 1);
    below->addWidget(m_drift, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_view, 3);
    layout->addLayout(buttons);
    layout->addLayout(below, 2);
    m_saved = new SavedNotice(this);
    layout->addWidget(m_saved);
    resize(980, 640);
    // Comes after all the boxes exist, since it writes to them, and before the connections, so
    // nothing set up to here starts applyFilter().
    retranslate();

    connect(m_tag, &QComboBox::currentIndexChanged, this, &RecordsWindow::applyFilter);
    connect(m_address, &QLineEdit::textChanged, this, &RecordsWindow::applyFilter);
    connect(m_from, &QDateEdit::dateChanged, this, &RecordsWindow::applyFilter);
    connect(m_to, &QDateEdit::dateChanged, this, &RecordsWindow::applyFilter);
    // The boxes are switched before filtering; the other way round, applyFilter() would still see
    // the old state.
    connect(m_byDate, &QCheckBox::toggled, this, [this](bool on) {
        m_from->setEnabled(on);
        m_to->setEnabled(on);
        applyFilter();
    });
    connect(m_refresh, &QPushButton::clicked, this, &RecordsWindow::reload);
    connect(m_export, &QPushButton::clicked, this, &RecordsWindow::exportCsv);
    connect(m_certificate, &QPushButton::clicked, this, &RecordsWindow::certificate);
    connect(m_view, &QTableView::doubleClicked, this, &RecordsWindow::certificate);
    // setModel() gives a view a new selection model, so both selection connections have to follow
    // it. A later setModel() would leave them tied to the old one.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RecordsWindow::showDrift);
    // A choice in the due list takes over the chart until the record selection or a filter changes
    // and showDrift() picks again. When the selection here is emptied, the chart stays as it is.
    connect(m_dueView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = m_dueView->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            m_drift->setDrift(m_due->at(rows.first().row()).last.tag,
                              driftOf(m_all, m_due->at(rows.first().row()).last.tag));
    });
}

void RecordsWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void RecordsWindow::retranslate()
{
    setWindowTitle(tr("校准记录"));
    m_view->setAccessibleName(windowTitle());
    // Both arrays keep the order of m_captions, so caption i belongs to box i: index 2 is the
    // start of the date range.
    const QString captions[] = {tr("位号"), tr("地址"), tr("从"), tr("到")};
    QWidget *boxes[] = {m_tag, m_address, m_from, m_to};
    for (int i = 0; i < 4; ++i) {
        m_captions[i]->setText(captions[i]);
        boxes[i]->setAccessibleName(captions[i]);
    }
    m_tag->setItemText(0, tr("全部"));
    m_address->setPlaceholderText(tr("全部"));
    m_byDate->setText(tr("按日期"));
    m_refresh->setText(tr("刷新"));
    m_export->setText(tr("导出 CSV…"));
    m_certificate->setText(tr("校准证书 (PDF)…"));
    m_table->languageChanged();
    m_due->languageChanged();
    m_dueView->setAccessibleName(tr("到期"));
    // The status text is itself translated, so it is built again from m_problem and the row count.
    showStatus();
}

RecordsWindow::~RecordsWindow() = default;

// Each show reads the store again, so records saved while the window was hidden appear.
void RecordsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reload();
}

void RecordsWindow::reload()
{
    QList<CalibrationRecord> all;
    // list() runs only if the store could be opened. If it could not, the list stays empty, both
    // tables are emptied with it, and the reason goes into m_problem.
    CalibrationStore::Status s = openWithLogin(this, *m_store);
    if (s.ok())
        s = m_store->list({}, &all);
    m_all = all;
    m_table->setRecords(all);
    m_due->setRecords(all, QDate::currentDate());
    m_dueView->resizeColumnsToContents();
    m_problem = s;
    // Read before the list is taken apart, so that the operator's choice survives a refresh.
    const QString chosen = m_tag->currentData().toString();
    {
        // Removing and adding items can move the current index, and each move would run
        // applyFilter() on a half-built list. The signals are held back until this block ends, and
        // applyFilter() then runs once.
        const QSignalBlocker quiet(m_tag);
        while (m_tag->count() > 1)
            m_tag->removeItem(1);
        for (const QString &tag : m_table->tags())
            m_tag->addItem(tag, tag);
        // findData() gives -1 when the chosen tag is no longer in the list; qMax() turns that into
        // 0, the entry for all tags.
        m_tag->setCurrentIndex(qMax(0, m_tag->findData(chosen)));
    }
    applyFilter();
    m_view->resizeColumnsToContents();
}

void RecordsWindow::applyFilter()
{
    RecordsTable::Filter f;
    f.tag = m_tag->currentData().toString();
    // Text that is not a whole number leaves the address out of the filter: 7 with spaces around
    // it filters by 7, while an empty box or 7a does not filter by address.
    bool whole = false;
    const int address = m_address->text().trimmed().toInt(&whole);
    if (whole)
        f.address = address;
    if (m_from->isEnabled()) {
        f.from = m_from->date();
        f.to = m_to->date();
    }
    m_table->setFilter(f);
    showStatus();
    // The tag in the filter can change without any change of selection, so the chart is updated
    // directly.
    showDrift();
}

void RecordsWindow::showDrift()
{
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    QString tag =
        rows.isEmpty() ? m_tag->currentData().toString() : m_table->at(rows.first().row()).tag;
    if (tag.isEmpty() && m_due->rowCount() > 0)
        tag = m_due->at(0).last.tag;
    // The drift is taken from m_all, not from the rows shown, so an address or date filter does
    // not shorten the curve. With no row selected, no tag chosen and nothing due, the tag passed
    // is empty.
    m_drift->setDrift(tag, driftOf(m_all, tag));
}

void RecordsWindow::showStatus()
{
    // After a failed read, the reason takes the place of the count.
    m_status->setText(m_problem.ok() ? tr("共 %1 条记录").arg(m_table->rowCount())
                                     : describe(m_problem));
}

void RecordsWindow::exportCsv()
{
    const QString path = askSaveFile(
        this, tr("导出校准记录"), suggestedPath(QStringLiteral("records"), QStringLiteral("csv")),
        tr("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    // The file follows the filters through shown(); the selected row makes no difference.
    if (const WriteError e =
            writeWholeFile(path, CalibrationRecordFile::csv(m_table->shown()).toUtf8());
        !e.ok())
        showMessage(this, Message{tr("记录未能导出：%1\n%2").arg(path, e.reason), {}, true});
}

void RecordsWindow::certificate()
{
    // Serves the button and a double click alike. The view allows a single selection, so the first
    // row is the only one.
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        showMessage(this, Message{tr("请先在表中选中一条记录。"), windowTitle(), false});
        return;
    }
    if (const QString path = saveAndOpenCertificate(this, m_table->at(rows.first().row()));
        !path.isEmpty())
        m_saved->show(path);
}
