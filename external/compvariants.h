// external/compvariants: the component fields on a built-in field, one variant per base kind
// from 2 to 8. The component gets its base field's own behaviour (a picture's scrolling, a list's
// lines and selection, a button's states, a drop list's drop-down, an icon array's items) and
// overrides only what it wants: what its window receives goes to it first, and what it passes
// on to the host's default processing is the base's. The list-like variants ask it to draw each
// line or item (a zero answer lets the base draw it).
#pragma once

#include <cstdint>

#include "external/compapi.h"
#include "external/compfield.h"
#include "fields/buttons.h"
#include "fields/checkbox.h"
#include "fields/droplist.h"
#include "fields/picture.h"
#include "listfields/iconarray.h"
#include "listfields/listbox.h"

// Field queries of the variants themselves.
inline constexpr int EXTqueryEraseBackground = 30004;  // picture: erase into the context in lParam
inline constexpr int EXTqueryLineHeight = 30010;       // list, drop list: lParam the line height
inline constexpr int EXTqueryScrollRanges = 30015;     // picture: recompute the scroll ranges
inline constexpr int EXTqueryDeferRedraw = 30021;      // picture: the redraw setting in lParam's low byte

class extcomppictfld : public extcompvariant<fldpicture> {
public:
    explicit extcomppictfld(const FLDCREATE* record);
    bool variantQuery(int code, intptr_t lp, intptr_t& answer) override;
    // The edit commands, and the paint: a paint the component answered nonzero gets the focus
    // rectangle over the client area while the field is the hot one.
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    intptr_t baseEventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    // An edit command of the edit menu's numbering (1 undo, 2 cut, 3 paste, 4 copy, 5 clear):
    // nothing in a report field; undo, cut, paste and copy go to the component first (message
    // 1039, wParam 2), and the picture does the command when the component answers 0 without
    // having let the picture do it, or when there is no component. Answers the answer.
    intptr_t editCommand(os::Win win, int command);

    // The scroll ranges from the extent the component gives (0x100000); false when it gives
    // none or the field has no scroll bars.
    bool componentScrollRanges();

    // Nonzero: a redraw of the picture does not defer a repaint of its parents.
    uint8_t redrawSetting = 0;

private:
    // The component passed the edit command it was sent on to the picture.
    bool commandReachedBase = false;
};

class extcomplistfld : public extcompvariant<fldboundlist> {
public:
    explicit extcomplistfld(const FLDCREATE* record);
    bool variantQuery(int code, intptr_t lp, intptr_t& answer) override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    // The line goes to the component (0x220000); the list base draws it when it answers 0.
    void drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted) override;

    bool ownLineHeight = false;  // the component set the line height
};

class extcomppushfld : public extcompvariant<fldwinpush> {
public:
    extcomppushfld(const FLDCREATE* record, int32_t iconId, int32_t style);
    // The field's enable flags (usable while not entering data, while entering) are the button's
    // entry flags.
    void updateState() override;
};

class extcompcheckfld : public extcompvariant<fldcheckbound> {
public:
    extcompcheckfld(const FLDCREATE* record, int32_t iconId, int32_t style);
};

class extcompradiofld : public extcompvariant<fldwinradio> {
public:
    extcompradiofld(const FLDCREATE* record, int32_t iconId, int32_t style);
};

class extcompdlistfld : public extcompvariant<flddlistbound> {
public:
    explicit extcompdlistfld(const FLDCREATE* record);
    bool variantQuery(int code, intptr_t lp, intptr_t& answer) override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    // The closed line goes to the component (0x280000) in the line's box shrunk by one pixel on
    // every side, over what the drop list base drew.
    bool paint(os::Win win, WNDpaintStruct& ps) override;

    bool ownLineHeight = false;
    int32_t lineHeight = 0;  // the line height the component set
};

class extcompiconsfld : public extcompvariant<fldicons> {
public:
    explicit extcompiconsfld(const FLDCREATE* record);
    // The item goes to the component (0x2F0000); the icon array base draws it when it answers 0.
    // An item the component drew keeps its label: the label goes to the component (0x300000)
    // too, and the host draws it when the component answers 0.
    void drawItem(os::Dc* dc, int32_t line, const qrect& item, const qrect& icon, const qrect& text) override;

private:
    ECOitemRecord itemRecord(os::Dc* dc, int32_t line, const qrect& first, const qrect& second, void* list);
    void drawLabel(os::Dc* dc, int32_t line, const qrect& text);
};

// The box of a drop list's closed line inside its client rectangle (where the base draws the
// current line's text), shrunk by one pixel on every side as the component is given it.
qrect EXTFLDclosedLineBox(const qrect& client);
