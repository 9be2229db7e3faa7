#pragma once

#include "features/form/control.h"

// Every control of the main window by its name, so that a name cannot be mistyped:
// Controls::txtStationID, and an indexed group as a function of the index,
// Controls::txtValue(2). The lists are FormLayout's order; a test holds them to its table,
// and the headless form refuses a name that is not in it.

// clang-format off
#define PHCAL_SINGLE_CONTROLS(X)                                                                 \
    X(Frame10) X(txtStationID) X(txtFunID) X(txtStartID) X(txtDataLength)                        \
    X(Frame5) X(Label3) X(Combo1) X(Combo2) X(cmdCom)                                            \
    X(Frame2) X(PictureShow)                                                                     \
    X(Frame6) X(Picture2) X(imgNotConnected) X(ImgYellow) X(imgConnected) X(lblErrCounter)       \
    X(Line1) X(lblCounter)                                                                       \
    X(Frame7) X(cmdREADS) X(txtVH) X(TXTVL) X(cmdCuaF)                                           \
    X(Frame12) X(cmdChangeID) X(cmdReadAdd)                                                      \
    X(Frame11) X(txtTimerSet) X(comDoOnce) X(cmdOneM) X(cmdStopOnce)                             \
    X(Frame1) X(Label1) X(txtCommand) X(Label7) X(txtState)                                      \
    X(Label4)
#define PHCAL_CONTROL_GROUPS(X)                                                                  \
    X(Label8) X(Label5) X(lblDanWei) X(txtValue) X(lblsetValue) X(txtsetValue) X(cmdSet)         \
    X(Label2) X(cmdREAD) X(txtSetID)
// clang-format on

// A group of controls that share a name and differ by index.
struct ControlGroup {
    const char *name;
    Control operator()(int index) const { return Control(name, index); }
};

namespace Controls {

#define PHCAL_SINGLE(n) inline constexpr char n[] = #n;
PHCAL_SINGLE_CONTROLS(PHCAL_SINGLE)
#undef PHCAL_SINGLE

#define PHCAL_GROUP(n) inline constexpr ControlGroup n{#n};
PHCAL_CONTROL_GROUPS(PHCAL_GROUP)
#undef PHCAL_GROUP

#define PHCAL_LISTED(n) n,
inline constexpr const char *kSingles[] = {PHCAL_SINGLE_CONTROLS(PHCAL_LISTED)};
inline constexpr ControlGroup kGroups[] = {PHCAL_CONTROL_GROUPS(PHCAL_LISTED)};
#undef PHCAL_LISTED

} // namespace Controls
