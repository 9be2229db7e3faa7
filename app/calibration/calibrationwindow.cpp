/*
 * Leads the operator through a calibration, one page per step. The assistant holds the step, the
 * readings and the rules; the window passes clicks on to next(), back(), take() and retake() and
 * redraws itself from the assistant's signals. next() and take() may answer with questions instead
 * of going on: confirm() puts them to the operator, and if all are accepted the same call is made
 * again with true. Showing the window starts a run, closing it cancels the run, and a finished run
 * hides it.
 */
#include "app/calibration/calibrationwindow.h"

#include "app/calibration/calibrationsettings.h"
#include "app/calibration/calibrationtexts.h"
#include "app/calibration/coefficientpage.h"
#include "app/calibration/pointpage.h"
#include "app/calibration/recordpage.h"
#include "app/calibration/sensorpage.h"
#include "app/calibration/storelogin.h"
#include "app/calibration/writepage.h"
#include "app/messageseam.h"
#include "app/named.h"
#include "features/calibration/recordtags.h"
#include "features/calibration/stabilitytext.h"
#include "features/form/controller.h"
#include "features/form/linerate.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

using Assistant = CalibrationAssistant;
using Step = Assistant::Step;

// Has to equal the number of pages added in the constructor and of titles in showStep().
constexpr int kSteps = 7;
constexpr int kRecentTags = 10;

} // namespace

CalibrationWindow::CalibrationWindow(Controller &controller, QWidget *parent,
                                     std::optional<AssistantSettings> settings,
                                     const QString &storePath)
    : QWidget(parent), m_controller(controller),
      m_store(std::make_unique<CalibrationStore>(
          storePath.isEmpty() ? CalibrationSettings::storeLocation() : storePath))
{
    // The assistant is handed the store, so the store is made first, in the initializer list.
    m_assistant = std::make_unique<Assistant>(controller, *m_store,
                                              settings.value_or(CalibrationSettings::assistant()));
    m_stepTitle = named(new QLabel(this), QStringLiteral("lblStep"));
    m_stepTitle->setWordWrap(true);
    QFont big = m_stepTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    big.setBold(true);
    m_stepTitle->setFont(big);
    m_sensorLine = named(new QLabel(this), QStringLiteral("lblSensorLine"));

    // The pages in the order of the steps, from the sensor on.
    m_pages = named(new QStackedWidget(this), QStringLiteral("stkSteps"));
    m_sensor = new SensorPage(*m_assistant, controller, m_pages);
    auto *alkaline = new PointPage(*m_assistant, Step::Alkaline, m_pages);
    auto *acid = new PointPage(*m_assistant, Step::Acid, m_pages);
    m_write = new WritePage(*m_assistant, m_pages);
    auto *check = new PointPage(*m_assistant, Step::Check, m_pages);
    auto *record = new RecordPage(*m_assistant, m_pages);
    // showStep() picks the page by the step's number less one, so a page out of order would appear
    // under another step's title. The list names the base type because the pointers are of
    // different page classes.
    for (AssistantPage *page : std::initializer_list<AssistantPage *>{
             m_sensor, alkaline, acid, new CoefficientPage(*m_assistant, m_pages), m_write, check,
             record})
        m_pages->addWidget(page);

    m_back = named(new QPushButton(this), QStringLiteral("cmdBack"));
    m_next = named(new QPushButton(this), QStringLiteral("cmdNext"));
    m_cancel = named(new QPushButton(this), QStringLiteral("cmdCancel"));
    m_next->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_stepTitle);
    layout->addWidget(m_sensorLine);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    resize(560, 520);
    retranslate();

    connect(m_next, &QPushButton::clicked, this, &CalibrationWindow::onNext);
    connect(m_back, &QPushButton::clicked, this, &CalibrationWindow::onBack);
    connect(m_cancel, &QPushButton::clicked, this, [this] { close(); });
    for (PointPage *page : {alkaline, acid, check})
        connect(page, &PointPage::takeClicked, this, &CalibrationWindow::onTake);
    connect(record, &RecordPage::stored, this, &CalibrationWindow::recorded);
    connect(m_assistant.get(), &Assistant::stepChanged, this, &CalibrationWindow::showStep);
    // These signals change what may be pressed but not the step. Running showStep() for them would
    // also move the focus, away from whatever the operator is using.
    for (auto changed : {&Assistant::liveChanged, &Assistant::coefficientChanged,
                         &Assistant::writeChanged, &Assistant::recordChanged})
        connect(m_assistant.get(), changed, this, &CalibrationWindow::showButtons);
    // Hiding sends no close event, so a finished run is not cancelled by closeEvent().
    connect(m_assistant.get(), &Assistant::finished, this, [this] { hide(); });
}

CalibrationWindow::~CalibrationWindow() = default;

QWidget *CalibrationWindow::control(const QString &objectName) const
{
    return findChild<QWidget *>(objectName);
}

// The text of m_next is not set here because it depends on the step; showStep() sets it through
// showButtons().
void CalibrationWindow::retranslate()
{
    setWindowTitle(tr("校准向导"));
    m_back->setText(tr("上一步"));
    m_cancel->setText(tr("取消"));
    showStep();
}

void CalibrationWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// A show event can come again, as when a minimised window is restored; startAssistant() then
// leaves the current run alone.
void CalibrationWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    startAssistant();
}

// On the alkaline page there is something to lose only once its point is taken. The acid page is
// reached with that point already taken, so from there up to the write the answer is yes. In the
// other steps the window closes without a question.
bool CalibrationWindow::pointsAtStake() const
{
    switch (m_assistant->step()) {
    case Step::Alkaline:
        return m_assistant->live().taken;
    case Step::Acid:
    case Step::Coefficient:
    case Step::Write:
        return true;
    default:
        return false;
    }
}

void CalibrationWindow::closeEvent(QCloseEvent *event)
{
    // Closing ends the assistant; nothing that is not on the record page is kept, so points
    // taken go only when the operator says so.
    if (pointsAtStake() &&
        !askChoice(this,
                   Message{tr("已取的校准点尚未记录，关闭向导会丢弃本次校准。要放弃吗？"),
                           windowTitle(), true},
                   tr("放弃"), tr("保留"))) {
        // An ignored close event keeps the window open, and the assistant stays at its step with
        // its points.
        event->ignore();
        return;
    }
    m_assistant->cancel();
    QWidget::closeEvent(event);
}

void CalibrationWindow::keyPressEvent(QKeyEvent *event)
{
    // Enter goes on: 下一步, or the page's own step while it cannot (a point's 取点); never
    // 取消 or 上一步, whichever has the focus. Space presses the focused button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QPushButton *target = m_next;
        if (!m_next->isEnabled())
            target = static_cast<AssistantPage *>(m_pages->currentWidget())->enterButton();
        // The target is null on a page that offers no button of its own. Enter then does nothing,
        // and it is not passed on to the base class either.
        if (target && target->isEnabled() && target->isVisible())
            target->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returns while a run is on or still ending, so that start() is not called on top of it.
void CalibrationWindow::startAssistant()
{
    if (m_assistant->running() || m_assistant->ending())
        return;
    // A shared store's password is asked now, not when the record is kept.
    if (m_store->shared())
        (void)openWithLogin(this, *m_store);
    m_assistant->start();
    // Comes after the login, since the tags are read from the store; at most ten are offered.
    m_sensor->fill(recentTags(*m_store, kRecentTags));
    m_write->clear();
    // The sensor page has only now been filled, so it is drawn again even if start() has already
    // announced its step.
    showStep();
}

// Asks one question after another and stops at the first no, so true means that every one was
// accepted.
bool CalibrationWindow::confirm(const QList<Assistant::Question> &questions)
{
    for (const Assistant::Question q : questions) {
        QString text;
        switch (q) {
        case Assistant::Question::StillMoving:
            text = tr("读数尚未稳定：%1。仍要取这个点吗？")
                       .arg(StabilityText::notStable(m_assistant->live(), m_assistant->settings()));
            break;
        case Assistant::Question::PointsClose:
            // Compares the live raw reading with the stored alkaline point: 1200 against 1185
            // shows as 15. Dereferencing live().raw requires a reading to be present when this
            // question is asked.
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

// Does nothing for None, so callers can pass on any result without testing it first.
void CalibrationWindow::refuse(Assistant::Refusal refusal)
{
    if (refusal != Assistant::Refusal::None)
        showMessage(this, Message{CalibrationTexts::refusal(refusal), windowTitle(), false});
}

void CalibrationWindow::onNext()
{
    // The page's entries have to reach the assistant before next(), which decides on what it
    // holds.
    if (m_assistant->step() == Step::Sensor)
        m_assistant->setSensor(m_sensor->sensor());
    Assistant::Advance a = m_assistant->next();
    // If the operator declines, the first answer stands and no second call is made.
    if (!a.ask.isEmpty() && confirm(a.ask))
        a = m_assistant->next(true);
    refuse(a.refusal);
    // The step is read after the move, so Alkaline here means that the sensor page has just been
    // accepted. Entries the assistant refused are therefore not remembered.
    if (a.done && m_assistant->step() == Step::Alkaline)
        CalibrationSettings::remember(m_assistant->sensor());
}

void CalibrationWindow::onBack()
{
    m_assistant->back();
}

// One button does both: with a point already taken it discards it for a new one, without asking;
// otherwise it takes the point, with the same two-call pattern as onNext().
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

// Redraws everything that depends on the step. While the assistant is idle there is no page to
// show, and the index below would fall outside the titles.
void CalibrationWindow::showStep()
{
    const Step step = m_assistant->step();
    if (step == Step::Idle)
        return;
    // The table is built once, so it holds the source texts, marked for the translators; tr()
    // translates them at each showing.
    static const char *const kTitles[] = {
        QT_TR_NOOP("传感器"),     QT_TR_NOOP("碱性点"), QT_TR_NOOP("酸性点"), QT_TR_NOOP("系数"),
        QT_TR_NOOP("写入并验证"), QT_TR_NOOP("核查"),   QT_TR_NOOP("记录")};
    // Relies on the steps being numbered from 1 in page order: Sensor gives index 0 and reads as
    // step 1 of 7, Record gives index 6 and reads as step 7.
    const int index = int(step) - 1;
    m_stepTitle->setText(
        tr("第 %1 步（共 %2 步）：%3").arg(index + 1).arg(kSteps).arg(tr(kTitles[index])));
    m_pages->setCurrentIndex(index);
    // From the points on, the sensor measured: on which line, at which address.
    const Assistant::Sensor &s = m_assistant->sensor();
    m_sensorLine->setVisible(step != Step::Sensor);
    m_sensorLine->setText(tr("传感器：%1，地址 %2，位号 %3")
                              .arg(LineRate::line(m_controller.MSComm1()), s.address, s.tag));
    static_cast<AssistantPage *>(m_pages->currentWidget())->refresh();
    showButtons();
    focusStep();
}

void CalibrationWindow::focusStep()
{
    // The focus chain is a ring through the whole window, so m_cancel serves as the end of the
    // walk. The other pages' widgets lie on it too, hence the ancestor test. isVisibleTo() also
    // works while the window itself is not yet on screen, where isVisible() would be false.
    for (QWidget *w = m_pages->currentWidget()->nextInFocusChain(); w && w != m_cancel;
         w = w->nextInFocusChain()) {
        if (m_pages->currentWidget()->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
            w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Reached when the page has nothing to focus.
    if (m_next->isEnabled())
        m_next->setFocus(Qt::OtherFocusReason);
}

// Derives the buttons afresh from the assistant's state, so it may run after any signal and in any
// order.
void CalibrationWindow::showButtons()
{
    using Outcome = Assistant::WriteOutcome;
    const Step step = m_assistant->step();
    if (step == Step::Idle)
        return;
    const Outcome write = m_assistant->write().outcome;
    m_next->setText(step == Step::Record ? tr("完成") : tr("下一步"));
    switch (step) {
    case Step::Alkaline:
    case Step::Acid:
    case Step::Check:
        m_next->setEnabled(m_assistant->live().taken);
        break;
    case Step::Coefficient:
        m_next->setEnabled(m_assistant->computed());
        break;
    case Step::Write:
        // A write still pending holds both this button and m_back, so the step cannot change under
        // it.
        m_next->setEnabled(write != Outcome::Pending);
        break;
    default:
        m_next->setEnabled(true);
        break;
    }
    m_cancel->setEnabled(step != Step::Record);
    // Check and Record are left out: once the write step is passed there is no way back to the
    // points.
    m_back->setEnabled(step == Step::Alkaline || step == Step::Acid || step == Step::Coefficient ||
                       (step == Step::Write && write != Outcome::Pending));
}
