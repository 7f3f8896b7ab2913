// ide/popups/popupentry: the popup windows that edit a property through a small form: the tab order
// renumberer of the selected design fields, the format string builder of a field's display
// format or input mask, and the configuration setting that names a start-up text. Each is made
// from its dialog template at the edit's corner, commits on OK and closes on the window's other
// endings.
#pragma once

#include <cstdint>

#include "ide/popups/popupeditors.h"
#include "windows/dialogfields.h"

class fldwindow;

inline constexpr uint32_t POPtabOrderTemplate = 404, POPsettingTemplate = 1526;
// The format templates by the kind of value: numbers, dates, booleans, texts, input masks.
inline constexpr uint32_t POPformatNumberTemplate = 410, POPformatDateTemplate = 411,
                          POPformatBooleanTemplate = 412, POPformatTextTemplate = 413,
                          POPformatMaskTemplate = 415;
// The configuration entry the setting popup edits.
inline constexpr int POPsettingGroup = 506, POPsettingId = 1;

class wndtaborderpopup : public fldDialogWindow {
public:
    using fldDialogWindow::fldDialogWindow;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // Renumbers the selected fields from the number typed, across the rows when the box is set.
    void commit();

    fldwindow* design = nullptr;
    uint32_t designSerial = 0;
};

class wndsettingpopup : public fldDialogWindow {
public:
    using fldDialogWindow::fldDialogWindow;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    void commit();
};

class wndformatpopup : public fldDialogWindow {
public:
    using fldDialogWindow::fldDialogWindow;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    // Assigns the entry's text; false (the window stays) when it was refused.
    bool commit();
    // A token button's label added at the end of the entry.
    void appendToken(fldbasic* button);

    uint32_t templateNumber = POPformatNumberTemplate;
};

// The lowest order number of the selected fields of a design window (32000 when none is).
int32_t POPlowestSelectedOrder(fldbasic* window);
// The template a format property opens: the input mask (725) its own; a display format by the
// kind of value of its field (726: 1 number, 2 date, 3 boolean, 4 text).
uint32_t POPformatTemplateOf(int propertyId, int32_t valueKind);

intptr_t POPtabOrderFactory(qpropedit& record);
intptr_t POPsettingFactory(qpropedit& record);
intptr_t POPformatFactory(qpropedit& record);
