#include "app/capabilitywindows.h"

CapabilityMaker capabilityMaker(QString *)
{
    return &makeCapabilityWindow;
}
