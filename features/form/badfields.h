#pragma once

#include "features/form/windowfields.h"

#include <QList>

// The fields the window's 你输入的值有误! is about, named on the lamp's tooltip: the seed's
// message does not say which, and the lamp's tooltip is where the window says what went wrong.
void nameBadFields(WindowFields &fields, const QList<Control> &bad);
