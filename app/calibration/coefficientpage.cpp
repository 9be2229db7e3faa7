/*
 * Shows the two points taken, the division they enter into and the coefficient that results, in
 * red when it lies outside the hint. The coefficient and the verdict on it come from the
 * assistant; the page itself works out only the two rounded buffer values printed in the formula.
 * It rewrites its texts on coefficientChanged, and only while the coefficient step is the current
 * one.
 */
#include "app/calibration/coefficientpage.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

using Step = CalibrationAssistant::Step;

CoefficientPage::CoefficientPage(CalibrationAssistant &assistant, QWidget *parent)
    : AssistantPage(assistant, parent)
{
    m_points = label(QStringLiteral("lblPoints"));
    m_formula = label(QStringLiteral("lblFormula"));
    m_coefficient = label(QStringLiteral("lblCoefficient"));
    m_coefficient->setFont(enlarged(m_coefficient->font(), 2.2));
    m_hint = label(QStringLiteral("lblHint"));
    QLabel *caption = label(QStringLiteral("lblCoefficientCaption"));
    translated([caption] { caption->setText(tr("量程缩放系数")); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_points);
    layout->addWidget(m_formula);
    layout->addWidget(caption);
    layout->addWidget(m_coefficient);
    layout->addWidget(m_hint);
    layout->addStretch();
    connect(&assistant, &CalibrationAssistant::coefficientChanged, this, &CoefficientPage::refresh);
}

void CoefficientPage::refresh()
{
    if (m_assistant.step() != Step::Coefficient)
        return;
    // With raw readings 1000 and 500 and nominal values 9.18 and 4.00, the formula reads (1000 −
    // 500) ÷ (9 × 100 − 400), which is 1.
    const CalibrationPoint &a = m_assistant.point(Step::Alkaline);
    const CalibrationPoint &b = m_assistant.point(Step::Acid);
    m_points->setText(tr("碱性点 %1：原始读数 %2\n酸性点 %3：原始读数 %4")
                          .arg(BufferTable::shown(a.nominal))
                          .arg(a.raw)
                          .arg(BufferTable::shown(b.nominal))
                          .arg(b.raw));
    // The window's own arithmetic: VH counts as a whole pH, VL to two decimals.
    m_formula->setText(tr("主窗口的计算：(%1 − %2) ÷ (%3 × 100 − %4)；碱性点只取整数 pH。")
                           .arg(a.raw)
                           .arg(b.raw)
                           .arg(int(std::floor(a.nominal)))
                           .arg(int(std::floor(b.nominal * 100))));
    // With no coefficient, the dash and the cleared hint replace what an earlier pair of points
    // left behind; the points and the formula stay visible.
    if (!m_assistant.computed()) {
        m_coefficient->setText(QStringLiteral("—"));
        m_hint->clear();
        return;
    }
    // Outside the hint is a caution here: the page colours the texts and blocks nothing itself.
    const bool outside = m_assistant.outsideHint();
    m_coefficient->setText(outside ? coloured(m_assistant.coefficient(), "#c00000")
                                   : m_assistant.coefficient());
    m_hint->setText(outside
                        ? coloured(tr("超出提示范围 0.2–5.0：两个点可能取错了缓冲液，或探头已老化。"
                                      "继续前需要确认。"),
                                   "#c00000")
                        : tr("在提示范围 0.2–5.0 之内。"));
}
