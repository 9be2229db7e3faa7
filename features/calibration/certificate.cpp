#include "features/calibration/certificate.h"

#include "files/wholefile.h"

#include <QBuffer>
#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextOption>
#include <QTranslator>

#include <cmath>
#include <memory>

namespace {

constexpr int kDpi = 300;

// The words of the certificate being drawn: none for the reference language.
const QTranslator *&drawnIn()
{
    static thread_local const QTranslator *translator = nullptr;
    return translator;
}

QFont font(double points, bool bold = false)
{
    QFont f;
    // A Latin face first, the CJK face for the Chinese: Qt embeds the CJK face's digits
    // without the map back to their characters, and the tag, readings and words must stay
    // searchable in the file.
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("Noto Sans CJK SC")});
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

QString number(const std::optional<double> &v, int decimals)
{
    return v ? QString::number(*v, 'f', decimals) : QStringLiteral("—");
}

QString word(const std::optional<int> &w)
{
    return w ? QString::number(*w) : QStringLiteral("—");
}

QTextOption wrapping(Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Lines down the page: text in columns, a rule under headings.
class Page {
public:
    Page(QPainter &p, QPagedPaintDevice &device, int width, int height)
        : m_p(p), m_device(device), m_width(width), m_height(height)
    {
    }

    // What does not fit below goes on a new page.
    void room(qreal h)
    {
        if (m_y > 0 && m_y + h > m_height) {
            m_device.newPage();
            m_y = 0;
        }
    }

    int y() const { return m_y; }
    void skip(double lines) { m_y += int(lines * QFontMetrics(m_p.font(), m_p.device()).height()); }

    void heading(const QString &text, double points)
    {
        m_p.setFont(font(points, true));
        const int h = QFontMetrics(m_p.font(), m_p.device()).height();
        // A heading never ends a page: two lines of what it heads go with it.
        room(h * 4);
        m_p.drawText(QRect(0, m_y, m_width, h), Qt::AlignLeft | Qt::AlignVCenter, text);
        m_y += h + h / 8;
        m_p.drawLine(0, m_y, m_width, m_y);
        m_y += h / 3;
    }

    // Cells from left to right at the given fractions of the width. A cell too long for its
    // column goes on over more lines (at a word's end, or within a word that is wider than
    // the column), never cut: the row is as high as its tallest cell.
    void row(const QStringList &cells, const QList<double> &at, bool bold = false,
             QColor colour = Qt::black)
    {
        m_p.setFont(font(10.5, bold));
        m_p.setPen(colour);
        const int line = QFontMetrics(m_p.font(), m_p.device()).height();
        QList<QRectF> columns;
        qreal h = line * 3 / 2;
        for (int i = 0; i < cells.size(); ++i) {
            const int left = int(at[i] * m_width);
            const int right = i + 1 < at.size() ? int(at[i + 1] * m_width) : m_width;
            columns << QRectF(left, m_y, right - left - line / 2, 100000);
            h = qMax(h, m_p.boundingRect(columns.last(), cells[i], wrapping()).height() + line / 2);
        }
        room(h);
        for (QRectF &c : columns)
            c.moveTop(m_y);
        // From the row's top, as a one-line row has always stood: a quarter line below it.
        for (int i = 0; i < cells.size(); ++i)
            m_p.drawText(columns[i].translated(0, line / 4), cells[i], wrapping());
        m_p.setPen(Qt::black);
        m_y += int(h);
    }

    void text(const QString &text, double points, bool bold = false, QColor colour = Qt::black)
    {
        m_p.setFont(font(points, bold));
        m_p.setPen(colour);
        QRectF box = m_p.boundingRect(QRectF(0, m_y, m_width, 100000), text, wrapping());
        room(box.height());
        box.moveTop(m_y);
        m_p.drawText(box, text, wrapping());
        m_p.setPen(Qt::black);
        m_y += int(box.height());
    }

private:
    QPainter &m_p;
    QPagedPaintDevice &m_device;
    int m_width;
    int m_height;
    int m_y = 0;
};

} // namespace

QString Certificate::fileName(const CalibrationRecord &record)
{
    QString tag = record.tag;
    tag.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    return QStringLiteral("phcal-certificate-%1-%2.pdf")
        .arg(
            tag,
            QDateTime::fromMSecsSinceEpoch(record.utcMs).toString(QStringLiteral("yyyyMMdd-HHmm")));
}

WriteError Certificate::write(const CalibrationRecord &record, const QString &path,
                              Language language)
{
    return writeWholeFile(path, pdf(record, language));
}

QString Certificate::tr(const char *source, const char *disambiguation, int n)
{
    if (const QTranslator *t = drawnIn()) {
        const QString translated = t->translate("Certificate", source, disambiguation, n);
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(source);
}

QByteArray Certificate::pdf(const CalibrationRecord &r, Language language)
{
    // In its own language, not the interface's: the other is a choice of the operator's.
    const std::unique_ptr<QTranslator> words = InterfaceLanguage::translatorFor(language);
    drawnIn() = words.get();
    const auto restore = qScopeGuard([] { drawnIn() = nullptr; });
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter));
    pdf.setResolution(kDpi);
    pdf.setTitle(tr("pH 传感器校准证书 %1").arg(r.tag));
    pdf.setCreator(QStringLiteral("phcal"));
    QPainter painter(&pdf);
    const int width = pdf.width();
    Page page(painter, pdf, width, pdf.height());
    const QList<double> pair = {0, 0.38};
    const QList<double> points = {0, 0.42, 0.71};
    const QString yes = tr("是");
    const QString no = tr("否");

    page.text(tr("pH 传感器校准证书"), 20, true);
    page.text(tr("两点校准 · 量程缩放系数"), 11);
    page.skip(1);
    page.row({tr("证书编号"), r.id > 0 ? QString::number(r.id) : tr("（未存入记录库）")}, pair);
    page.row({tr("校准时间 (UTC)"), CalibrationRecordFile::utcText(r.utcMs)}, pair);
    page.row({tr("校准时间（本地）"), QDateTime::fromMSecsSinceEpoch(r.utcMs).toString(
                                          QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
             pair);
    page.skip(0.8);

    page.heading(tr("传感器"), 13);
    page.row({tr("位号"), r.tag}, pair, true);
    page.row({tr("设备地址"), QString::number(r.address)}, pair);
    // The device beside the label: COM4 stood for whatever the line was (a URL too).
    page.row({tr("端口 / 波特率"),
              (r.device.isEmpty() ? r.port : QStringLiteral("%1 (%2)").arg(r.port, r.device)) +
                  QStringLiteral(" / %1").arg(r.baud)},
             pair);
    page.row({tr("操作员"), r.operatorName.isEmpty() ? QStringLiteral("—") : r.operatorName}, pair);
    page.row({tr("缓冲液组"), r.bufferPair}, pair);
    page.row({tr("程序版本"), QStringLiteral("phcal %1").arg(r.programVersion)}, pair);
    page.skip(0.8);

    page.heading(tr("校准点"), 13);
    page.row({QString(), tr("碱性点"), tr("酸性点")}, points, true);
    const auto both = [&](const QString &label, auto value) {
        page.row({label, value(r.alkaline), value(r.acid)}, points);
    };
    both(tr("缓冲液标称 pH"),
         [](const CalibrationPoint &p) { return QString::number(p.nominal, 'f', 2); });
    both(tr("该温度下的 pH"), [&](const CalibrationPoint &p) {
        return number(p.valueAtTemperature, 3) +
               (p.outOfTable ? tr("（超出温度表，取端值）") : QString());
    });
    both(tr("温度 (°C)"), [](const CalibrationPoint &p) { return number(p.temperature, 2); });
    both(tr("原始读数"), [](const CalibrationPoint &p) { return QString::number(p.raw); });
    both(tr("稳定用时 (s)"), [](const CalibrationPoint &p) { return number(p.settleSeconds, 1); });
    both(tr("取点时波动 (计数)"), [](const CalibrationPoint &p) { return number(p.spread, 0); });
    both(tr("取点时斜率 (计数/分)"),
         [](const CalibrationPoint &p) { return number(p.slopePerMinute, 2); });
    both(tr("未稳定即取点"), [&](const CalibrationPoint &p) { return p.beforeStable ? yes : no; });
    const auto lot = [&](const CalibrationPoint &p) {
        return p.lot.isEmpty()
                   ? tr("未记录批号（lot not recorded）")
                   : (p.lotExpiry.isEmpty() ? p.lot
                                            : tr("%1，有效期至 %2").arg(p.lot, p.lotExpiry));
    };
    both(tr("缓冲液批号"), lot);
    page.skip(0.8);

    // As found, before anything was written, and as left, the check after it: each against
    // the buffer at its temperature.
    const auto shown = [&](const CalibrationPoint &p) { return number(p.shownPh, 2); };
    const auto error = [&](const CalibrationPoint &p) { return number(p.error(), 3); };
    page.heading(tr("校准前（as found）"), 13);
    page.row({tr("传感器原有系数"), r.foundWord ? QString::number(*r.foundWord / 100.0, 'f', 2) +
                                                      tr("（字 %1）").arg(*r.foundWord)
                                                : QStringLiteral("—")},
             pair);
    page.row({QString(), tr("碱性点"), tr("酸性点")}, points, true);
    both(tr("传感器显示的 pH"), shown);
    both(tr("误差 (pH)"), error);
    page.skip(0.8);
    page.heading(tr("校准后（as left）"), 13);
    if (r.check.nominal > 0) {
        const QList<double> check = {0, 0.42};
        page.row({tr("核查缓冲液标称 pH"), QString::number(r.check.nominal, 'f', 2)}, check);
        page.row({tr("该温度下的 pH"), number(r.check.valueAtTemperature, 3)}, check);
        page.row({tr("温度 (°C)"), number(r.check.temperature, 2)}, check);
        page.row({tr("传感器显示的 pH"), shown(r.check)}, check);
        page.row({tr("误差 (pH)"), error(r.check)}, check, true);
        page.row({tr("缓冲液批号"), lot(r.check)}, check);
    } else {
        page.text(tr("没有核查读数。"), 10.5);
    }
    page.skip(0.8);

    page.heading(tr("系数"), 13);
    page.row({tr("计算所得系数"), r.coefficient}, pair, true);
    page.row({tr("写入的字（寄存器 0A04）"), word(r.wordWritten)}, pair);
    page.row({tr("读回的字"), word(r.wordReadBack)}, pair);
    page.row({tr("超出提示范围 0.2–5.0"), r.outsideHint ? yes : no}, pair);
    page.skip(0.8);

    page.heading(tr("结论"), 13);
    // The verdict against the limit: as found and as left.
    if (r.verdict != Acceptance::None) {
        const QString words = r.verdict == Acceptance::Pass ? tr("合格（校准前、后均在验收限内）")
                              : r.verdict == Acceptance::Adjusted
                                  ? tr("已调整（校准前超出验收限，校准后在限内）")
                                  : tr("不合格（校准后超出验收限）");
        page.text(tr("验收：%1，验收限 ±%2 pH").arg(words).arg(r.acceptLimit), 13, true,
                  r.verdict == Acceptance::Fail ? QColor(180, 0, 0) : QColor(0, 110, 40));
    }
    if (r.verified)
        page.text(tr("已验证：传感器读回的字与写入的字一致。"), 13, true, QColor(0, 110, 40));
    else
        page.text(tr("未验证：传感器没有确认写入的系数。"), 13, true, QColor(180, 0, 0));
    if (!r.note.isEmpty()) {
        page.skip(0.5);
        page.text(tr("备注：%1").arg(r.note), 10.5);
    }
    if (!r.expiredReason.isEmpty())
        page.text(tr("使用过期缓冲液的理由：%1").arg(r.expiredReason), 10.5);
    page.skip(0.5);
    page.row({tr("下次校准到期"),
              QDateTime::fromMSecsSinceEpoch(r.dueUtcMs()).toString(QStringLiteral("yyyy-MM-dd"))},
             pair);
    if (r.corrects)
        page.row({tr("更正"), tr("更正记录 %1：%2").arg(*r.corrects).arg(r.correctionReason)},
                 pair);
    page.row({tr("录入者"), r.storedBy.isEmpty() ? QStringLiteral("—") : r.storedBy}, pair);
    // The record's hash: a copy on paper that a rewritten store cannot match.
    page.row({tr("记录哈希 (SHA-256)"), r.hash.isEmpty() ? tr("（未存入记录库）") : r.hash}, pair);
    page.skip(3);
    const QList<double> sign = {0, 0.55};
    page.row({tr("校准人签字：____________________"), tr("日期：______________")}, sign);
    page.skip(1.5);
    page.row({tr("审核人签字：____________________"), tr("日期：______________")}, sign);
    painter.end();
    return bytes;
}
