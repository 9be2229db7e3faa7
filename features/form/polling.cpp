#include "features/form/polling.h"

#include "features/form/fieldvalues.h"
#include "features/form/lineuse.h"
#include "features/form/measurement.h"
#include "features/form/windowtexts.h"
#include "modbus/transactionstate.h"

#include <utility>

Polling::Polling(WindowFields &fields, Measurement &measurement, TransactionState &state,
                 LineUse &lineUse, QObject *parent)
    : QObject(parent), m_fields(fields), m_measurement(measurement), m_state(state),
      m_lineUse(lineUse)
{
    connect(&lineUse, &LineUse::changed, this, &Polling::lineUseChanged);
    m_timer.setObjectName(QStringLiteral("Timer2"));
    // A coarse timer drifts by up to 5 %: a 50 ms period would not give 20 queries a second.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Polling::tick);
}

void Polling::start()
{
    m_fields.showPictureShow();
    m_fields.setText(Controls::lblCounter, QStringLiteral("1"));
    m_state.RecvCount = 1;
    m_fields.setText(Controls::lblErrCounter, QStringLiteral("1"));
    const auto period = numberIn(m_fields, Controls::txtTimerSet);
    if (!period || floorOf(*period) < 50 || floorOf(*period) > 60000) {
        m_fields.messageBox(WindowTexts::kPeriodRange);
        return;
    }
    m_timer.setInterval(int(roundHalfEven(*period)));
    m_timer.start();
}

void Polling::stop()
{
    m_fields.showPictureShow();
    m_timer.stop();
    // The operator's stop: it stays stopped when the line is free again.
    if (std::exchange(m_heldOff, false))
        emit heldOffChanged(false);
    emit stopped();
}

void Polling::holdOff()
{
    // Timer2 alone: the operator's own stop also brings PictureShow forward, a hold does not.
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    if (!std::exchange(m_heldOff, true))
        emit heldOffChanged(true);
}

void Polling::lineUseChanged()
{
    if (!m_lineUse.mayPoll())
        return holdOff();
    if (std::exchange(m_heldOff, false)) {
        m_timer.start();
        emit heldOffChanged(false);
    }
}

void Polling::tick()
{
    // A box this tick's query opened is still open: send nothing and open no further box
    // until it is closed. Qt does not re-enter the slot of a timer whose tick is still
    // running, so this guards any other way a tick could come in meanwhile.
    if (m_inTick)
        return;
    // Started again by the operator while another user holds the line: it waits for it.
    if (!m_lineUse.mayPoll())
        return holdOff();
    emit ticked();
    if (!numberIn(m_fields, Controls::txtDataLength))
        m_fields.setText(Controls::txtDataLength, QStringLiteral("1"));
    double counter = numberIn(m_fields, Controls::lblCounter).value_or(0);
    if (counter > 65535) {
        counter = 0;
        m_fields.setText(Controls::lblCounter, QStringLiteral("0"));
    }
    if (!m_state.CommReady)
        return;
    m_fields.setText(Controls::lblCounter, QString::number(qint64(counter) + 1));
    ++m_queries;
    m_inTick = true;
    m_measurement.query();
    m_inTick = false;
}
