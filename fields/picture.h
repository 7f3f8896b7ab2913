// fields/picture: the picture field. Its value is a picture in one of the program's stored
// picture forms (or a PNG or BMP file); it paints that picture at its own size, moved by the
// field's scroll bars, or stretched over the field. The painting and the decoded pixmap it keeps
// belong to the drawing layer's picture painter (platform/picturepaint.h): a field with the
// keep-pixmap flag decodes its picture once and paints the kept pixmap until the picture changes.
#pragma once

#include <cstdint>

#include "calc/valueref.h"
#include "fields/field.h"
#include "fields/textcalc.h"
#include "platform/picturepaint.h"

class fldpicture : public fldbasic {
public:
    explicit fldpicture(const FLDCREATE* record = nullptr);

    PICFpainter painter;     // the picture, the undo copy, the format name and the kept pixmap
    bool noScaling = false;  // shown at its own size even without scroll bars
    bool keepAspect = false; // scaled, the picture keeps its proportions
    // The alignment code of a picture at its own size: bits 0 to 3 across (0 left, 1 centre,
    // 2 right), bits 4 to 7 down (0 top, 1 centre, 2 bottom).
    int16_t alignment = 0;
    // The variable or column the picture shows (443), or, for a calculated field (448), the
    // calculation whose value it shows (436); both read in the field's context.
    FVALREF dataRef;
    RECREF context;
    FLDtextCalc calc{RECREF{}, {}, {}, 1};
    bool calculated = false;

    // The picture of the data name or calculation shown (outside design mode); a value that is
    // no picture leaves the field as it is.
    void refreshData(bool redraw) override;
    // Getting the focus shows the data again; losing it writes the picture to the data name.
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    // The field's picture written to its data name (not for a calculated or disabled field).
    void storeToData();

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    void updateState() override
    {
        bool gate = false;
        int32_t mode = FLDwindowEntryMode(this, gate);
        FLDapplyEntryRule(this, mode == 0 || mode == 2);
    }
    bool eraseBackground(os::Win win, os::Dc* dc) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;

    // Edit commands: 1 undo, 2 cut, 3 paste, 4 copy, 5 clear (the edit menu's numbering). A
    // disabled field copies only; anything else shows text 1260. Answers whether it acted.
    bool editCommand(int command);
    // The picture's size as a rectangle from (0, 0); false when there is none.
    bool pictureBounds(qrect& out);
};

// Where a picture of a size goes in a client rectangle when it is scaled: over the whole
// rectangle, or (keeping its aspect) with its longer side shortened, placed by the alignment code.
qrect PICTscaledPlace(const qrect& client, int32_t width, int32_t height, bool keepAspect, int16_t alignment);

// The picture field's own properties: 462 no scaling, 500 the picture, 930 keep pixmap, 986
// alignment, 987 keep aspect, 443 data name, 436 calculation, 448 calculated. False for other ids
// and other fields.
bool FLDpictureAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);

// Texts: a disabled picture field refuses a change; the clipboard took nothing.
inline constexpr int PICTtextDisabled = 1260, PICTtextNoClipboard = 4065;
inline constexpr int PICTpropDataName = 443, PICTpropCalculation = 436, PICTpropCalculated = 448;

// The picture field a field is, or null.
fldpicture* FLDasPicture(fldbasic* field);
// Replaces the picture of a picture field (the kept pixmap goes); with redraw the field is
// painted again when the picture changed. False for another field or when memory ran out (the
// picture then stays as it was).
bool FLDsetPicture(fldbasic* field, const uint8_t* bytes, int32_t length, bool redraw);
