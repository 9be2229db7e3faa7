/*
 * Shows how the write of a calibration coefficient is going, and lets the operator retry it or add
 * a note. The page keeps no outcome of its own: writeChanged from the assistant runs refresh,
 * which rebuilds the status text and the retry button from the assistant's write state. Clicks on
 * retry and edits of the note go straight to the assistant.
 */
#include "app/calibration/writepage.h"

#include "app/calibration/calibrationtexts.h"
#include "app/named.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

WritePage::WritePage(CalibrationAssistant &assistant, QWidget *parent)
    : AssistantPage(assistant, parent)
{
    m_status = label(QStringLiteral("lblWriteStatus"));
    m_retry = button(QStringLiteral("cmdRetry"));
    m_note = named(new QLineEdit(this), QStringLiteral("txtNote"));
    auto *noteCaption = new QLabel(this);
    QLabel *caption = label(QStringLiteral("lblWriteCaption"));
    translated([this, noteCaption, caption] {
        m_retry->setText(tr("重试"));
        noteCaption->setText(tr("备注"));
        m_note->setAccessibleName(tr("备注"));
        caption->setText(
            tr("用主窗口的“写入”写入系数，再用“读出”读回：读回值与写入值一致才算验证通过。"));
    });
    auto *retryRow = new QHBoxLayout;
    retryRow->addStretch();
    retryRow->addWidget(m_retry);
    auto *noteRow = new QFormLayout;
    noteRow->addRow(noteCaption, m_note);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_status);
    layout->addLayout(retryRow);
    layout->addStretch();
    layout->addLayout(noteRow);
    connect(m_retry, &QPushButton::clicked, &assistant, &CalibrationAssistant::retryWrite);
    connect(m_note, &QLineEdit::textChanged, &assistant, &CalibrationAssistant::setNote);
    connect(&assistant, &CalibrationAssistant::writeChanged, this, &WritePage::refresh);
}

void WritePage::clear()
{
    // Clearing a filled field emits textChanged, so setNote empties the assistant's note as well.
    m_note->clear();
}

void WritePage::refresh()
{
    // writeChanged stays connected for the life of the page; outside the Write step the labels are
    // left as they are.
    if (m_assistant.step() != CalibrationAssistant::Step::Write)
        return;
    using Outcome = CalibrationAssistant::WriteOutcome;
    const CalibrationAssistant::WriteState &w = m_assistant.write();
    // Both words are optional: a dash stands in until there is one, and an empty optional is not
    // dereferenced.
    const QString written = w.wordWritten ? QString::number(*w.wordWritten) : QStringLiteral("—");
    const QString readBack =
        w.wordReadBack ? QString::number(*w.wordReadBack) : QStringLiteral("—");
    QString text;
    switch (w.outcome) {
    case Outcome::None:
    case Outcome::Pending:
        text = tr("正在写入系数 %1（寄存器值 %2）并读回…").arg(m_assistant.coefficient(), written);
        break;
    case Outcome::Verified:
        text = coloured(tr("已验证：写入值 %1，读回值 %2。").arg(written, readBack), "#007a2a");
        break;
    // The value read back comes first in this text, the reverse of the verified one, so the
    // arguments are swapped too.
    case Outcome::Mismatch:
        text = coloured(tr("读回值 %1 与写入值 %2 不同：传感器没有接受该系数。可以重试。")
                            .arg(readBack, written),
                        "#c00000");
        break;
    case Outcome::WriteFailed:
        text = coloured(tr("写入没有得到正确应答（%1）。可以重试。").arg(describe(w.failure)),
                        "#c00000");
        break;
    case Outcome::ReadFailed:
        text = coloured(tr("读回没有得到正确应答（%1）。可以重试。").arg(describe(w.failure)),
                        "#c00000");
        break;
    case Outcome::NotWritable:
        text = coloured(tr("系数 %1 无法写成寄存器值（0–65535）。").arg(m_assistant.coefficient()),
                        "#c00000");
        break;
    }
    // The count appears from the second attempt on and stands after the coloured text, in the
    // label's normal colour.
    if (w.attempts > 1)
        text += tr("（第 %1 次）").arg(w.attempts);
    m_status->setText(text);
    // NotWritable gets no retry button: there the coefficient itself does not fit a register,
    // which is no matter of a missing or differing answer.
    m_retry->setVisible(w.outcome == Outcome::Mismatch || w.outcome == Outcome::WriteFailed ||
                        w.outcome == Outcome::ReadFailed);
}
