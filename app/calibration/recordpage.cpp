/*
 * Shows the outcome of a calibration and lets the operator keep it as a PDF certificate or a CSV
 * file. The assistant holds the state, and the page reads record() and saved() from it each time
 * they are needed. Its recordChanged signal runs onRecorded(), which clears the old notice,
 * redraws through refresh() and then either emits stored() or offers the CSV file.
 */
#include "app/calibration/recordpage.h"

#include "app/calibration/calibrationtexts.h"
#include "app/calibration/certificatesave.h"
#include "app/calibration/savednotice.h"
#include "app/messageseam.h"
#include "features/calibration/certificate.h"
#include "files/wholefile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

RecordPage::RecordPage(CalibrationAssistant &assistant, QWidget *parent)
    : AssistantPage(assistant, parent)
{
    m_text = label(QStringLiteral("lblRecord"));
    m_text->setTextFormat(Qt::RichText);
    m_certificate = button(QStringLiteral("cmdCertificate"));
    m_saveCsv = button(QStringLiteral("cmdSaveCsv"));
    translated([this] {
        m_certificate->setText(tr("生成校准证书 (PDF)…"));
        m_saveCsv->setText(tr("将记录另存为 CSV…"));
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_certificate);
    buttons->addWidget(m_saveCsv);
    buttons->addStretch();
    m_saved = new SavedNotice(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    layout->addWidget(m_saved);
    layout->addStretch();
    connect(m_certificate, &QPushButton::clicked, this, [this] {
        if (const QString path = saveAndOpenCertificate(window(), m_assistant.record());
            !path.isEmpty())
            m_saved->show(path);
    });
    connect(m_saveCsv, &QPushButton::clicked, this, &RecordPage::saveCsv);
    connect(&assistant, &CalibrationAssistant::recordChanged, this, &RecordPage::onRecorded);
}

void RecordPage::refresh()
{
    // At another step this returns with the text and the CSV button unchanged.
    if (m_assistant.step() != CalibrationAssistant::Step::Record)
        return;
    const CalibrationRecord &r = m_assistant.record();
    const CalibrationAssistant::Saved &saved = m_assistant.saved();
    QString text;
    // Two values give three states: stored means done, an ok status without stored means the
    // saving still runs, and a failed status brings the reason and the advice to save a CSV file.
    if (saved.stored)
        text = tr("记录已保存，编号 %1。").arg(r.id).toHtmlEscaped();
    else if (saved.status.ok())
        text = tr("正在保存记录…").toHtmlEscaped();
    else
        text =
            coloured(tr("记录未能存入记录库：%1").arg(describe(saved.status.problem)), "#c00000") +
            QStringLiteral("<br>") + tr("请将记录另存为 CSV 文件。").toHtmlEscaped();
    // The label takes rich text, so a tag with an angle bracket must be escaped to show as typed.
    // The arg() with several strings fills its places in one pass, so a %2 inside the tag is not
    // replaced. A word that is absent shows as a dash: 1000 written and nothing read back gives 写入
    // 1000，读回 —.
    text += QStringLiteral("<br><br>") +
            tr("位号 %1，地址 %2，缓冲液 %3")
                .arg(r.tag, QString::number(r.address), r.bufferPair)
                .toHtmlEscaped() +
            QStringLiteral("<br>") +
            tr("原始读数 %1 / %2，系数 %3，写入 %4，读回 %5")
                .arg(r.alkaline.raw)
                .arg(r.acid.raw)
                .arg(r.coefficient,
                     r.wordWritten ? QString::number(*r.wordWritten) : QStringLiteral("—"),
                     r.wordReadBack ? QString::number(*r.wordReadBack) : QStringLiteral("—"))
                .toHtmlEscaped() +
            QStringLiteral("<br>") +
            (r.verified ? coloured(tr("已验证"), "#007a2a") : coloured(tr("未验证"), "#c00000"));
    m_text->setText(text);
    m_saveCsv->setVisible(!saved.stored);
}

void RecordPage::onRecorded()
{
    m_saved->show(QString()); // a new record: no certificate of it yet
    refresh();
    // The page is redrawn before the question is asked. After a no, the CSV button that refresh()
    // shows for an unstored record still offers the same file.
    const CalibrationAssistant::Saved &saved = m_assistant.saved();
    if (saved.stored) {
        emit stored(m_assistant.record().id);
    } else if (askYesNo(window(),
                        Message{tr("记录未能存入记录库：%1\n%2\n校准本身已完成。"
                                   "是否将记录另存为 CSV 文件？")
                                    .arg(describe(saved.status.problem), saved.status.detail),
                                window()->windowTitle(), true})) {
        saveCsv();
    }
}

void RecordPage::saveCsv()
{
    const CalibrationRecord &r = m_assistant.record();
    // The name is derived from the certificate's, so both files of a record sort alike: a name
    // like certificate_X.pdf becomes record_X.csv.
    QString name = Certificate::fileName(r);
    name.replace(QStringLiteral("certificate"), QStringLiteral("record"));
    name.replace(QStringLiteral(".pdf"), QStringLiteral(".csv"));
    const QString path =
        askSaveFile(window(), tr("将校准记录另存为"), inDocuments(name), tr("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    // csv() takes a list, so the single record goes in as a list of one, in the format
    // RecordsWindow::exportCsv() also writes.
    if (const WriteError e = writeWholeFile(path, CalibrationRecordFile::csv({r}).toUtf8());
        !e.ok())
        showMessage(window(), Message{tr("记录未能保存：%1\n%2").arg(path, e.reason),
                                      window()->windowTitle(), true});
}
