/*
 * Flips one bit per user and emits changed() only after a real change.
 */
#include "features/form/lineuse.h"

void LineUse::take(User user)
{
    if (holds(user))
        return;
    m_holders.set(bit(user));
    emit changed();
}

void LineUse::letGo(User user)
{
    if (!holds(user))
        return;
    m_holders.reset(bit(user));
    emit changed();
}
