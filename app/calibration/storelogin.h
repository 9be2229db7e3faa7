#pragma once

#include "features/calibration/calibrationstore.h"

class QWidget;

// Opens the store; a shared one whose login needs a password that PGPASSWORD and ~/.pgpass
// do not give asks for it, until it is taken or the operator cancels. The password is kept by
// the store for this window only, never written anywhere.
CalibrationStore::Status openWithLogin(QWidget *parent, CalibrationStore &store);
