// fields/checkbox: the check box of window classes. It binds its ticked state to a variable or a
// column (its data name): it is ticked when the value is not 0, and a click writes 1 or 0 back
// (only when the value differs) before the click reaches the methods. A box without a data name
// toggles and writes nothing. Its label is a text with calculations in square brackets, shown
// evaluated (in design mode as written).
//
// In the standard button mode (0) it draws a plain box with a tick beside its label, as every
// check box does (fldcheck); other modes draw the push button's face, pressed while ticked.
//
// Invariants:
// - The value is written after the state toggled and before the click's methods run, so a method
//   reads the new value; a click whose method deletes the box leaves it untouched afterwards.
// - UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "calc/valueref.h"
#include "fields/buttons.h"
#include "fields/textcalc.h"

// The side of the plain box, and the gap between it and the label.
inline constexpr int32_t CHECKboxSize = 13, CHECKlabelGap = 2;
// The colours of a radio button's round box (system colours: shadow and light of its outer ring,
// dark shadow and face light of its inner ring, window, face, its dot and the dot of a disabled
// one).
inline constexpr uint32_t CHECKshadowColour = 0x80000010u, CHECKlightColour = 0x80000014u,
                          CHECKdarkShadowColour = 0x80000015u, CHECKinnerLightColour = 0x80000016u,
                          CHECKwindowColour = 0x80000005u, CHECKfaceColour = 0x8000000Fu, CHECKdotColour = 0x80000012u,
                          CHECKgreyColour = 0x80000011u;
// Draws the plain box of a check box in a square of CHECKboxSize (right and bottom inclusive):
// its inside in the face colour while pressed or greyed, the tick in grey when greyed.
void CHECKdrawBox(os::Dc* dc, const qrect& box, bool checked, bool faceInside, bool grey);
// Properties of check boxes: 443 the data name (444 the label, 461, 250 and 500 as a button's).
inline constexpr int CHECKpropDataName = 443;

class fldcheckbound : public fldcheck {
public:
    fldcheckbound(const FLDCREATE* record, int32_t iconId, int32_t mode);

    bool paint(os::Win win, WNDpaintStruct& ps) override;
    void refreshData(bool redraw) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    // Enabling and visibility from the window's data-entry state (0 not entering: disabled).
    void applyEntryState(int32_t state);
    void applyEntryState();
    // Binds the box to a reference (empty: none) and shows its value.
    void setDataRef(const FVALREF& ref);

    FVALREF dataRef;
    RECREF context;
    FLDtextCalc textCalc;  // the label as a calculation (empty: the field's own text)
};

fldcheckbound* FLDasCheckBox(fldbasic* field);

// The properties of check boxes served before a button's (443); false for other fields.
bool FLDcheckBoxAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
