/*
 * Supplies makeCapabilityWindow as the maker, with an empty string beside it.
 */
#include "app/capabilitywindows.h"

CapabilityMakerFound capabilityMaker()
{
    return {&makeCapabilityWindow, QString()};
}
