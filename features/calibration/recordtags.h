#pragma once

#include "features/bus/watch.h"
#include "features/calibration/calibrationstore.h"

// The watch's tags from the calibration records at path: the tag of the newest record of the
// sensor (its port, rate and address) that names one; empty when none does or the store cannot
// be read. A look-up never makes the store: without a file there is no tag.
Watch::TagLookup recordTags(const QString &path = CalibrationStore::defaultPath());

// The tags of the newest records, each once, newest first, at most count; none when the store
// cannot be read. Never makes the store.
QStringList recentTags(CalibrationStore &store, int count);
