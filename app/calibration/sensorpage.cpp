#include "app/calibration/sensorpage.h"

#include "app/calibration/calibrationsettings.h"
#include "app/calibration/calibrationtexts.h"
#include "app/named.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

SensorPage::SensorPage(CalibrationAssistant &assistant, QWidget *parent)
    : AssistantPage(assistant, parent)
{
    auto *form = new QFormLayout(this);
    // A row's caption, and the accessible name of its box, in the interface's language.
    const auto row = [&](QWidget *box, const char *caption) {
        auto *l = new QLabel(this);
        form->addRow(l, box);
        translated([l, box, caption] {
            l->setText(tr(caption));
            box->setAccessibleName(tr(caption));
        });
    };
    m_address = named(new QLineEdit(this), QStringLiteral("txtAddress"));
    m_tag = named(new QLineEdit(this), QStringLiteral("txtTag"));
    m_operator = named(new QLineEdit(this), QStringLiteral("txtOperator"));
    m_pair = named(new QComboBox(this), QStringLiteral("lstPair"));
    row(m_address, QT_TR_NOOP("设备地址"));
    row(m_tag, QT_TR_NOOP("位号"));
    row(m_operator, QT_TR_NOOP("操作员（可不填）"));
    row(m_pair, QT_TR_NOOP("缓冲液组"));
    for (const BufferTable::Pair &p : BufferTable::pairs())
        m_pair->addItem(QString(), p.text());
    QLabel *hint = label(QStringLiteral("lblSensorHint"));
    form->addRow(hint);
    translated([this, hint] {
        m_tag->setPlaceholderText(tr("例如 PH-101"));
        const QList<BufferTable::Pair> pairs = BufferTable::pairs();
        for (int i = 0; i < pairs.size(); ++i) {
            const BufferTable::Pair &p = pairs[i];
            m_pair->setItemText(i, tr("%1 %2 / %3 %4")
                                       .arg(BufferTable::shown(BufferTable::nominal(p.alkaline)),
                                            CalibrationTexts::bufferName(p.alkaline),
                                            BufferTable::shown(BufferTable::nominal(p.acid)),
                                            CalibrationTexts::bufferName(p.acid)));
        }
        hint->setText(tr("较高的一种为碱性点（txtVH），较低的一种为酸性点（TXTVL）。"
                         "向导运行期间暂停主窗口的循环读取。"));
    });
    connect(m_address, &QLineEdit::editingFinished, this, &SensorPage::addressEdited);
}

void SensorPage::fill()
{
    m_address->setText(m_assistant.sensor().address);
    m_tagAddress = m_address->text();
    m_tag->setText(CalibrationSettings::rememberedTag(m_tagAddress));
    m_operator->setText(CalibrationSettings::rememberedOperator());
    m_pair->setCurrentIndex(qMax(0, m_pair->findData(CalibrationSettings::rememberedPair())));
}

CalibrationAssistant::Sensor SensorPage::sensor() const
{
    CalibrationAssistant::Sensor s;
    s.address = m_address->text().trimmed();
    s.tag = m_tag->text();
    s.operatorName = m_operator->text();
    BufferTable::pairFromText(m_pair->currentData().toString(), &s.pair);
    return s;
}

void SensorPage::addressEdited()
{
    // Another address brings its own remembered tag, unless the operator typed one.
    const QString address = m_address->text().trimmed();
    if (address == m_tagAddress)
        return;
    const QString before = CalibrationSettings::rememberedTag(m_tagAddress);
    if (m_tag->text().isEmpty() || m_tag->text() == before)
        m_tag->setText(CalibrationSettings::rememberedTag(address));
    m_tagAddress = address;
}
