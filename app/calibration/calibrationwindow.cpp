#include "app/calibration/calibrationwindow.h"

#include "app/calibration/certificatesave.h"
#include "app/calibration/rawtrend.h"
#include "app/messageseam.h"
#include "features/calibration/certificate.h"
#include "features/form/controller.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using Assistant = CalibrationAssistant;
using Step = Assistant::Step;

constexpr int kSteps = 6;

QString settingKey(const char *name)
{
    return QStringLiteral("calibration/") + QLatin1String(name);
}

template <typename W> W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    w->setAccessibleDescription(name);
    return w;
}

QLabel *label(const QString &name, QWidget *parent, const QString &text = QString())
{
    auto *l = named(new QLabel(text, parent), name);
    l->setWordWrap(true);
    return l;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    return named(new QPushButton(text, parent), name);
}

QString colour(const QString &text, const char *rgb)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>")
        .arg(QLatin1String(rgb), text.toHtmlEscaped());
}

QString bufferName(BufferTable::Buffer b)
{
    switch (b) {
    case BufferTable::Buffer::Phthalate:
        return CalibrationWindow::tr("邻苯二甲酸氢钾");
    case BufferTable::Buffer::Phosphate:
        return CalibrationWindow::tr("磷酸盐");
    case BufferTable::Buffer::Borax:
        return CalibrationWindow::tr("硼砂");
    case BufferTable::Buffer::Carbonate:
        return CalibrationWindow::tr("碳酸盐");
    }
    return {};
}

QString resultText(WindowRequest::Result r)
{
    switch (r) {
    case WindowRequest::Result::Sound:
        return CalibrationWindow::tr("正常");
    case WindowRequest::Result::PortClosed:
        return CalibrationWindow::tr("串口未打开");
    case WindowRequest::Result::NotSent:
        return CalibrationWindow::tr("主窗口的通信参数有误，未发送");
    case WindowRequest::Result::NoReply:
        return CalibrationWindow::tr("传感器无应答");
    case WindowRequest::Result::BadReply:
        return CalibrationWindow::tr("应答有误");
    case WindowRequest::Result::Exception:
        return CalibrationWindow::tr("传感器返回异常应答");
    }
    return {};
}

QString storeProblemText(CalibrationStore::Problem p)
{
    switch (p) {
    case CalibrationStore::Problem::None:
        return {};
    case CalibrationStore::Problem::Locked:
        return CalibrationWindow::tr("校准记录库正被其他程序使用。");
    case CalibrationStore::Problem::ReadOnly:
        return CalibrationWindow::tr("校准记录库不可写（文件或文件夹只读）。");
    case CalibrationStore::Problem::Corrupt:
        return CalibrationWindow::tr("校准记录库已损坏或不是数据库文件，已原样保留。");
    case CalibrationStore::Problem::NewerSchema:
        return CalibrationWindow::tr("校准记录库由更新版本的 phcal 写入，已原样保留。");
    case CalibrationStore::Problem::CannotOpen:
        return CalibrationWindow::tr("校准记录库无法打开或创建。");
    case CalibrationStore::Problem::Refused:
        return CalibrationWindow::tr("校准记录库拒绝了该记录（磁盘已满？）。");
    }
    return {};
}

} // namespace

AssistantSettings CalibrationWindow::savedSettings()
{
    // A setting edited by hand to nothing or less keeps the line and the rule usable.
    const QSettings s;
    const auto ms = [&s](const char *key, std::chrono::milliseconds fallback, qint64 least) {
        return std::chrono::milliseconds(
            qMax(least, s.value(settingKey(key), qint64(fallback.count())).toLongLong()));
    };
    AssistantSettings a;
    a.samplingPeriod = ms("samplingMs", a.samplingPeriod, 50);
    a.replyTimeout = ms("replyTimeoutMs", a.replyTimeout, 50);
    a.stability.window = ms("stableWindowMs", a.stability.window, 1000);
    a.stability.maxSpread =
        qMax(0.0, s.value(settingKey("maxSpread"), a.stability.maxSpread).toDouble());
    a.stability.maxSlopePerMinute = qMax(
        0.0, s.value(settingKey("maxSlopePerMinute"), a.stability.maxSlopePerMinute).toDouble());
    a.minPointDistance =
        qMax(0, s.value(settingKey("minPointDistance"), a.minPointDistance).toInt());
    return a;
}

CalibrationWindow::CalibrationWindow(Controller &controller, QWidget *parent,
                                     std::optional<AssistantSettings> settings,
                                     const QString &storePath)
    : QWidget(parent), m_store(std::make_unique<CalibrationStore>(
                           storePath.isEmpty() ? CalibrationStore::defaultPath() : storePath))
{
    m_assistant =
        std::make_unique<Assistant>(controller, *m_store, settings.value_or(savedSettings()));
    translated([this] { setWindowTitle(tr("校准向导")); });
    m_stepTitle = label(QStringLiteral("lblStep"), this);
    QFont big = m_stepTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    big.setBold(true);
    m_stepTitle->setFont(big);
    m_pages = named(new QStackedWidget(this), QStringLiteral("stkSteps"));
    m_pages->addWidget(sensorPage());
    m_pages->addWidget(pointPage(Step::Alkaline));
    m_pages->addWidget(pointPage(Step::Acid));
    m_pages->addWidget(coefficientPage());
    m_pages->addWidget(writePage());
    m_pages->addWidget(recordPage());

    m_back = button(QStringLiteral("cmdBack"), QString(), this);
    m_next = button(QStringLiteral("cmdNext"), QString(), this);
    m_cancel = button(QStringLiteral("cmdCancel"), QString(), this);
    translated([this] {
        m_back->setText(tr("上一步"));
        m_cancel->setText(tr("取消"));
    });
    m_next->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_stepTitle);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    resize(560, 520);

    connect(m_next, &QPushButton::clicked, this, &CalibrationWindow::onNext);
    connect(m_back, &QPushButton::clicked, this, &CalibrationWindow::onBack);
    connect(m_cancel, &QPushButton::clicked, this, [this] { close(); });
    connect(m_assistant.get(), &Assistant::stepChanged, this, &CalibrationWindow::showStep);
    connect(m_assistant.get(), &Assistant::liveChanged, this, &CalibrationWindow::showLive);
    connect(m_assistant.get(), &Assistant::coefficientChanged, this,
            &CalibrationWindow::showCoefficient);
    connect(m_assistant.get(), &Assistant::writeChanged, this, &CalibrationWindow::showWrite);
    connect(m_assistant.get(), &Assistant::recordChanged, this, &CalibrationWindow::onRecorded);
    connect(m_assistant.get(), &Assistant::finished, this, [this] { hide(); });
}

CalibrationWindow::~CalibrationWindow() = default;

QWidget *CalibrationWindow::control(const QString &objectName) const
{
    return findChild<QWidget *>(objectName);
}

QWidget *CalibrationWindow::sensorPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    // A row's caption, and the accessible name of its box, in the interface's language.
    const auto row = [&](QWidget *box, const char *caption) {
        auto *l = new QLabel(page);
        form->addRow(l, box);
        translated([l, box, caption] {
            l->setText(tr(caption));
            box->setAccessibleName(tr(caption));
        });
    };
    m_address = named(new QLineEdit(page), QStringLiteral("txtAddress"));
    m_tag = named(new QLineEdit(page), QStringLiteral("txtTag"));
    m_operator = named(new QLineEdit(page), QStringLiteral("txtOperator"));
    m_pair = named(new QComboBox(page), QStringLiteral("lstPair"));
    row(m_address, QT_TR_NOOP("设备地址"));
    row(m_tag, QT_TR_NOOP("位号"));
    row(m_operator, QT_TR_NOOP("操作员（可不填）"));
    row(m_pair, QT_TR_NOOP("缓冲液组"));
    for (const BufferTable::Pair &p : BufferTable::pairs())
        m_pair->addItem(QString(), p.text());
    QLabel *hint = label(QStringLiteral("lblSensorHint"), page);
    form->addRow(hint);
    translated([this, hint] {
        m_tag->setPlaceholderText(tr("例如 PH-101"));
        const QList<BufferTable::Pair> pairs = BufferTable::pairs();
        for (int i = 0; i < pairs.size(); ++i) {
            const BufferTable::Pair &p = pairs[i];
            m_pair->setItemText(i, tr("%1 %2 / %3 %4")
                                       .arg(BufferTable::shown(BufferTable::nominal(p.alkaline)),
                                            bufferName(p.alkaline),
                                            BufferTable::shown(BufferTable::nominal(p.acid)),
                                            bufferName(p.acid)));
        }
        hint->setText(tr("较高的一种为碱性点（txtVH），较低的一种为酸性点（TXTVL）。"
                         "向导运行期间暂停主窗口的循环读取。"));
    });
    connect(m_address, &QLineEdit::editingFinished, this, &CalibrationWindow::addressEdited);
    return page;
}

QWidget *CalibrationWindow::pointPage(Step step)
{
    auto *page = new QWidget(this);
    PointPage &p = m_point[step == Step::Acid ? 1 : 0];
    const QString suffix = step == Step::Acid ? QStringLiteral("Acid") : QStringLiteral("Alkaline");
    p.instruction = label(QStringLiteral("lblInstruction") + suffix, page);
    p.raw = label(QStringLiteral("lblRaw") + suffix, page, QStringLiteral("—"));
    QFont huge = p.raw->font();
    huge.setPointSizeF(huge.pointSizeF() * 2.6);
    huge.setBold(true);
    p.raw->setFont(huge);
    p.trend = new RawTrend(page);
    p.trend->setObjectName(QStringLiteral("chtRaw") + suffix);
    p.trend->setAccessibleDescription(p.trend->objectName());
    p.temperature = label(QStringLiteral("lblTemperature") + suffix, page);
    p.buffer = label(QStringLiteral("lblBuffer") + suffix, page);
    p.stability = label(QStringLiteral("lblStability") + suffix, page);
    p.settle = label(QStringLiteral("lblSettle") + suffix, page);
    p.taken = label(QStringLiteral("lblTaken") + suffix, page);
    p.take = button(QStringLiteral("cmdTake") + suffix, QString(), page);
    QLabel *caption = label(QStringLiteral("lblRawCaption") + suffix, page);
    translated([caption] { caption->setText(tr("原始读数")); });
    auto *rawRow = new QHBoxLayout;
    rawRow->addWidget(caption);
    rawRow->addWidget(p.raw, 1);
    rawRow->addWidget(p.take);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(p.instruction);
    layout->addLayout(rawRow);
    layout->addWidget(p.trend, 1);
    layout->addWidget(p.temperature);
    layout->addWidget(p.buffer);
    layout->addWidget(p.stability);
    layout->addWidget(p.settle);
    layout->addWidget(p.taken);
    connect(p.take, &QPushButton::clicked, this, &CalibrationWindow::onTake);
    return page;
}

QWidget *CalibrationWindow::coefficientPage()
{
    auto *page = new QWidget(this);
    m_points = label(QStringLiteral("lblPoints"), page);
    m_formula = label(QStringLiteral("lblFormula"), page);
    m_coefficient = label(QStringLiteral("lblCoefficient"), page);
    QFont huge = m_coefficient->font();
    huge.setPointSizeF(huge.pointSizeF() * 2.2);
    huge.setBold(true);
    m_coefficient->setFont(huge);
    m_hint = label(QStringLiteral("lblHint"), page);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_points);
    layout->addWidget(m_formula);
    QLabel *caption = label(QStringLiteral("lblCoefficientCaption"), page);
    translated([caption] { caption->setText(tr("量程缩放系数")); });
    layout->addWidget(caption);
    layout->addWidget(m_coefficient);
    layout->addWidget(m_hint);
    layout->addStretch();
    return page;
}

QWidget *CalibrationWindow::writePage()
{
    auto *page = new QWidget(this);
    m_writeStatus = label(QStringLiteral("lblWriteStatus"), page);
    m_retry = button(QStringLiteral("cmdRetry"), QString(), page);
    m_note = named(new QLineEdit(page), QStringLiteral("txtNote"));
    auto *noteCaption = new QLabel(page);
    QLabel *caption = label(QStringLiteral("lblWriteCaption"), page);
    translated([this, noteCaption, caption] {
        m_retry->setText(tr("重试"));
        noteCaption->setText(tr("备注"));
        m_note->setAccessibleName(tr("备注"));
        caption->setText(
            tr("用主窗口的“写入”写入系数，再用“读出”读回：读回的字与写入的字一致才算验证通过。"));
    });
    auto *retryRow = new QHBoxLayout;
    retryRow->addStretch();
    retryRow->addWidget(m_retry);
    auto *noteRow = new QFormLayout;
    noteRow->addRow(noteCaption, m_note);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(caption);
    layout->addWidget(m_writeStatus);
    layout->addLayout(retryRow);
    layout->addStretch();
    layout->addLayout(noteRow);
    connect(m_retry, &QPushButton::clicked, this, [this] { m_assistant->retryWrite(); });
    connect(m_note, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_assistant->setNote(text); });
    return page;
}

QWidget *CalibrationWindow::recordPage()
{
    auto *page = new QWidget(this);
    m_recordText = label(QStringLiteral("lblRecord"), page);
    m_recordText->setTextFormat(Qt::RichText);
    m_certificate = button(QStringLiteral("cmdCertificate"), QString(), page);
    m_saveCsv = button(QStringLiteral("cmdSaveCsv"), QString(), page);
    translated([this] {
        m_certificate->setText(tr("生成校准证书 (PDF)…"));
        m_saveCsv->setText(tr("将记录另存为 CSV…"));
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_certificate);
    buttons->addWidget(m_saveCsv);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_recordText);
    layout->addLayout(buttons);
    layout->addStretch();
    connect(m_certificate, &QPushButton::clicked, this, &CalibrationWindow::saveCertificate);
    connect(m_saveCsv, &QPushButton::clicked, this, &CalibrationWindow::saveCsv);
    return page;
}

void CalibrationWindow::translated(std::function<void()> apply)
{
    apply();
    m_texts.append(std::move(apply));
}

void CalibrationWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        for (const auto &apply : std::as_const(m_texts))
            apply();
        showStep();
    }
    QWidget::changeEvent(event);
}

void CalibrationWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    startAssistant();
}

void CalibrationWindow::closeEvent(QCloseEvent *event)
{
    // Closing ends the assistant; nothing that is not on the record page is kept.
    m_assistant->cancel();
    QWidget::closeEvent(event);
}

void CalibrationWindow::startAssistant()
{
    if (m_assistant->running() || m_assistant->ending())
        return;
    m_assistant->start();
    const QSettings s;
    m_address->setText(m_assistant->sensor().address);
    m_tagAddress = m_address->text();
    m_tag->setText(s.value(settingKey("tags/") + m_tagAddress).toString());
    m_operator->setText(s.value(settingKey("operator")).toString());
    const int pair = m_pair->findData(s.value(settingKey("pair")).toString());
    m_pair->setCurrentIndex(qMax(0, pair));
    m_note->clear();
    showStep();
}

void CalibrationWindow::addressEdited()
{
    // Another address brings its own remembered tag, unless the operator typed one.
    const QString address = m_address->text().trimmed();
    if (address == m_tagAddress)
        return;
    const QSettings s;
    const QString before = s.value(settingKey("tags/") + m_tagAddress).toString();
    if (m_tag->text().isEmpty() || m_tag->text() == before)
        m_tag->setText(s.value(settingKey("tags/") + address).toString());
    m_tagAddress = address;
}

bool CalibrationWindow::confirm(const QList<Assistant::Question> &questions)
{
    for (const Assistant::Question q : questions) {
        QString text;
        switch (q) {
        case Assistant::Question::StillMoving: {
            const StabilityVerdict &v = m_assistant->live().stability;
            text = tr("读数仍在变化（波动 %1，斜率 %2/分）。仍要取这个点吗？")
                       .arg(v.spread)
                       .arg(v.slopePerMinute, 0, 'f', 2);
            break;
        }
        case Assistant::Question::PointsClose:
            text = tr("两个点的原始读数只相差 %1（少于 %2）：探头可能没有换到另一种缓冲液，"
                      "或两次用了同一种缓冲液。仍要取这个点吗？")
                       .arg(std::abs(*m_assistant->live().raw -
                                     m_assistant->point(Step::Alkaline).raw))
                       .arg(m_assistant->settings().minPointDistance);
            break;
        case Assistant::Question::OutsideHint:
            text = tr("系数 %1 超出提示范围 0.2–5.0：请检查两个点和缓冲液。仍要写入传感器吗？")
                       .arg(m_assistant->coefficient());
            break;
        case Assistant::Question::NotVerified:
            text = tr("传感器没有确认该系数。要把本次校准记为“未验证”吗？");
            break;
        }
        if (!askYesNo(this, Message{text, windowTitle(), true}))
            return false;
    }
    return true;
}

void CalibrationWindow::refuse(Assistant::Refusal refusal)
{
    QString text;
    switch (refusal) {
    case Assistant::Refusal::None:
        return;
    case Assistant::Refusal::BadAddress:
        text = tr("设备地址应为 1 到 247 的整数。");
        break;
    case Assistant::Refusal::NoTag:
        text = tr("请填写位号，记录按位号归档。");
        break;
    case Assistant::Refusal::NoReading:
        text = tr("还没有可取的读数。");
        break;
    case Assistant::Refusal::NotComputed:
        text = tr("由这两个读数算不出系数。");
        break;
    case Assistant::Refusal::Busy:
        text = tr("正在写入和读回，请稍候。");
        break;
    }
    showMessage(this, Message{text, windowTitle(), false});
}

void CalibrationWindow::onNext()
{
    if (m_assistant->step() == Step::Sensor) {
        Assistant::Sensor s;
        s.address = m_address->text().trimmed();
        s.tag = m_tag->text();
        s.operatorName = m_operator->text();
        BufferTable::pairFromText(m_pair->currentData().toString(), &s.pair);
        m_assistant->setSensor(s);
    }
    Assistant::Advance a = m_assistant->next();
    if (!a.ask.isEmpty() && confirm(a.ask))
        a = m_assistant->next(true);
    refuse(a.refusal);
    if (a.done && m_assistant->step() == Step::Alkaline) {
        QSettings s;
        s.setValue(settingKey("tags/") + m_assistant->sensor().address, m_assistant->sensor().tag);
        s.setValue(settingKey("operator"), m_assistant->sensor().operatorName);
        s.setValue(settingKey("pair"), m_assistant->sensor().pair.text());
    }
}

void CalibrationWindow::onBack()
{
    m_assistant->back();
}

void CalibrationWindow::onTake()
{
    if (m_assistant->live().taken) {
        m_assistant->retake();
        return;
    }
    Assistant::Advance a = m_assistant->take();
    if (!a.ask.isEmpty() && confirm(a.ask))
        a = m_assistant->take(true);
    refuse(a.refusal);
}

void CalibrationWindow::showStep()
{
    const Step step = m_assistant->step();
    if (step == Step::Idle)
        return;
    static const char *const kTitles[] = {QT_TR_NOOP("传感器"),     QT_TR_NOOP("碱性点"),
                                          QT_TR_NOOP("酸性点"),     QT_TR_NOOP("系数"),
                                          QT_TR_NOOP("写入并验证"), QT_TR_NOOP("记录")};
    const int index = int(step) - 1;
    m_stepTitle->setText(
        tr("第 %1 步（共 %2 步）：%3").arg(index + 1).arg(kSteps).arg(tr(kTitles[index])));
    m_pages->setCurrentIndex(index);
    m_next->setText(step == Step::Record ? tr("完成") : tr("下一步"));
    m_next->setEnabled(true);
    m_cancel->setEnabled(step != Step::Record);
    if (step == Step::Alkaline || step == Step::Acid) {
        PointPage &p = m_point[step == Step::Acid ? 1 : 0];
        const double nominal = BufferTable::nominal(m_assistant->pointBuffer(step));
        p.instruction->setText(
            tr("将探头冲洗后放入 %1 缓冲液（%2），读数稳定后取点。")
                .arg(BufferTable::shown(nominal), bufferName(m_assistant->pointBuffer(step))));
        showLive();
    }
    showCoefficient();
    showWrite();
    showRecord();
    m_back->setEnabled(
        step == Step::Alkaline || step == Step::Acid || step == Step::Coefficient ||
        (step == Step::Write && m_assistant->write().outcome != Assistant::WriteOutcome::Pending));
}

void CalibrationWindow::showLive()
{
    const Step step = m_assistant->step();
    if (step != Step::Alkaline && step != Step::Acid)
        return;
    PointPage &p = m_point[step == Step::Acid ? 1 : 0];
    const Assistant::Live &live = m_assistant->live();
    const AssistantSettings &settings = m_assistant->settings();
    p.raw->setText(live.raw ? QString::number(*live.raw) : QStringLiteral("—"));
    QList<QPair<qint64, int>> samples;
    for (const Assistant::TrendSample &s : live.trend)
        samples.append({s.timeMs, s.raw});
    p.trend->setSamples(samples, settings.trendSpan.count());

    if (live.temperature)
        p.temperature->setText(tr("温度：%1 °C").arg(*live.temperature, 0, 'f', 2));
    else
        p.temperature->setText(tr("温度：—（%1）").arg(resultText(live.lastTemperature)));
    const QString nominal =
        BufferTable::shown(BufferTable::nominal(m_assistant->pointBuffer(step)));
    if (!live.buffer)
        p.buffer->setText(tr("%1 缓冲液在该温度下的 pH：—").arg(nominal));
    else if (live.buffer->outOfTable)
        p.buffer->setText(colour(tr("温度超出缓冲液表的 0–50 °C：取表端值 %1，记录中注明。")
                                     .arg(BufferTable::shown(live.buffer->pH)),
                                 "#b35c00"));
    else
        p.buffer->setText(
            tr("%1 缓冲液在该温度下的 pH：%2").arg(nominal, BufferTable::shown(live.buffer->pH)));

    const StabilityVerdict &v = live.stability;
    const double windowS = double(settings.stability.window.count()) / 1000.0;
    if (live.lastRead != WindowRequest::Result::Sound)
        p.stability->setText(colour(tr("读数失败：%1").arg(resultText(live.lastRead)), "#c00000"));
    else if (!live.raw)
        p.stability->setText(tr("等待第一个读数…"));
    else if (live.stable)
        p.stability->setText(colour(tr("稳定：%1 s 内波动 %2，斜率 %3/分")
                                        .arg(windowS)
                                        .arg(v.spread)
                                        .arg(v.slopePerMinute, 0, 'f', 2),
                                    "#007a2a"));
    else if (!v.covered)
        p.stability->setText(colour(tr("观察中：需连续观察 %1 s（波动 %2，斜率 %3/分）")
                                        .arg(windowS)
                                        .arg(v.spread)
                                        .arg(v.slopePerMinute, 0, 'f', 2),
                                    "#b35c00"));
    else
        p.stability->setText(
            colour(tr("读数仍在变化：%1 s 内波动 %2（允许 %3），斜率 %4/分（允许 %5）")
                       .arg(windowS)
                       .arg(v.spread)
                       .arg(settings.stability.maxSpread)
                       .arg(v.slopePerMinute, 0, 'f', 2)
                       .arg(settings.stability.maxSlopePerMinute),
                   "#b35c00"));
    p.settle->setText(live.settleSeconds ? tr("稳定用时：%1 s").arg(*live.settleSeconds, 0, 'f', 1)
                                         : tr("已等待：%1 s").arg(live.elapsedSeconds, 0, 'f', 1));
    const CalibrationPoint &taken = m_assistant->point(step);
    p.taken->setText(live.taken ? tr("已取点：原始读数 %1%2")
                                      .arg(taken.raw)
                                      .arg(taken.beforeStable ? tr("（未稳定即取点）") : QString())
                                : QString());
    p.take->setText(live.taken ? tr("重测") : tr("取点"));
    p.take->setEnabled(live.taken || live.raw.has_value());
    m_next->setEnabled(live.taken);
}

void CalibrationWindow::showCoefficient()
{
    if (m_assistant->step() != Step::Coefficient)
        return;
    const CalibrationPoint &a = m_assistant->point(Step::Alkaline);
    const CalibrationPoint &b = m_assistant->point(Step::Acid);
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
    m_next->setEnabled(m_assistant->computed());
    if (!m_assistant->computed()) {
        m_coefficient->setText(QStringLiteral("—"));
        m_hint->clear();
        return;
    }
    const bool outside = m_assistant->outsideHint();
    m_coefficient->setText(outside ? colour(m_assistant->coefficient(), "#c00000")
                                   : m_assistant->coefficient());
    m_hint->setText(outside
                        ? colour(tr("超出提示范围 0.2–5.0：两个点可能取错了缓冲液，或探头已老化。"
                                    "继续前需要确认。"),
                                 "#c00000")
                        : tr("在提示范围 0.2–5.0 之内。"));
}

void CalibrationWindow::showWrite()
{
    if (m_assistant->step() != Step::Write)
        return;
    using Outcome = Assistant::WriteOutcome;
    const Assistant::WriteState &w = m_assistant->write();
    const QString written = w.wordWritten ? QString::number(*w.wordWritten) : QStringLiteral("—");
    const QString readBack =
        w.wordReadBack ? QString::number(*w.wordReadBack) : QStringLiteral("—");
    QString text;
    switch (w.outcome) {
    case Outcome::None:
    case Outcome::Pending:
        text = tr("正在写入系数 %1（字 %2）并读回…").arg(m_assistant->coefficient(), written);
        break;
    case Outcome::Verified:
        text = colour(tr("已验证：写入的字 %1，读回的字 %2。").arg(written, readBack), "#007a2a");
        break;
    case Outcome::Mismatch:
        text = colour(tr("读回的字 %1 与写入的字 %2 不同：传感器没有接受该系数。可以重试。")
                          .arg(readBack, written),
                      "#c00000");
        break;
    case Outcome::WriteFailed:
        text = colour(tr("写入没有得到正确应答（%1）。可以重试。").arg(resultText(w.failure)),
                      "#c00000");
        break;
    case Outcome::ReadFailed:
        text = colour(tr("读回没有得到正确应答（%1）。可以重试。").arg(resultText(w.failure)),
                      "#c00000");
        break;
    case Outcome::NotWritable:
        text = colour(tr("系数 %1 无法写成寄存器的字（0–65535）。").arg(m_assistant->coefficient()),
                      "#c00000");
        break;
    }
    if (w.attempts > 1)
        text += tr("（第 %1 次）").arg(w.attempts);
    m_writeStatus->setText(text);
    const bool failed = w.outcome == Outcome::Mismatch || w.outcome == Outcome::WriteFailed ||
                        w.outcome == Outcome::ReadFailed;
    m_retry->setVisible(failed);
    m_next->setEnabled(w.outcome != Outcome::Pending);
    m_back->setEnabled(w.outcome != Outcome::Pending);
}

void CalibrationWindow::showRecord()
{
    if (m_assistant->step() != Step::Record)
        return;
    const CalibrationRecord &r = m_assistant->record();
    const Assistant::Saved &saved = m_assistant->saved();
    QString text;
    if (saved.stored)
        text = tr("记录已保存，编号 %1。").arg(r.id).toHtmlEscaped();
    else if (saved.status.ok())
        text = tr("正在保存记录…").toHtmlEscaped();
    else
        text = colour(tr("记录未能存入记录库：%1").arg(storeProblemText(saved.status.problem)),
                      "#c00000") +
               QStringLiteral("<br>") + tr("请将记录另存为 CSV 文件。").toHtmlEscaped();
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
            (r.verified ? colour(tr("已验证"), "#007a2a") : colour(tr("未验证"), "#c00000"));
    m_recordText->setText(text);
    m_saveCsv->setVisible(!saved.stored);
    m_certificate->setEnabled(true);
    m_back->setEnabled(false);
}

void CalibrationWindow::onRecorded()
{
    showRecord();
    const Assistant::Saved &saved = m_assistant->saved();
    if (saved.stored) {
        emit recorded(m_assistant->record().id);
    } else if (askYesNo(
                   this,
                   Message{
                       tr("记录未能存入记录库：%1\n%2\n校准本身已完成。是否将记录另存为 CSV 文件？")
                           .arg(storeProblemText(saved.status.problem), saved.status.detail),
                       windowTitle(), true})) {
        saveCsv();
    }
}

void CalibrationWindow::saveCertificate()
{
    saveAndOpenCertificate(this, m_assistant->record());
}

void CalibrationWindow::saveCsv()
{
    const CalibrationRecord &r = m_assistant->record();
    QString name = Certificate::fileName(r);
    name.replace(QStringLiteral("certificate"), QStringLiteral("record"));
    name.replace(QStringLiteral(".pdf"), QStringLiteral(".csv"));
    const QString path =
        askSaveFile(this, tr("将校准记录另存为"), inDocuments(name), tr("CSV 文件 (*.csv)"));
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(CalibrationRecordFile::csv({r}).toUtf8()) < 0 || !f.flush()) {
        showMessage(this, Message{tr("记录未能保存：%1\n%2").arg(path, f.errorString()),
                                  windowTitle(), true});
    }
}
