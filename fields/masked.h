// fields/masked: the masked entry field fldedmsk: an entry field with an input mask (which fixes
// the number and kind of the characters typed, and shows the mask's literals between them) and a
// display format (which formats the value while the field is not being edited).
//
// With a mask the field's text holds exactly one character per input place, the byte 0 where
// nothing is typed yet; the caret and the selection count input places, and are mapped to the
// places of the shown text for drawing and hit testing. Typing overwrites, except in
// right-justified fields, which insert and fill from the right.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fields/entry.h"
#include "values/inputmask.h"

class fldedmsk : public flded {
public:
    explicit fldedmsk(const FLDCREATE* record);

    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void becomeHot() override;
    void loseHot() override;
    void redraw(bool reset) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    void replaceRange(const char* data, int32_t count, int32_t from, int32_t to) override;
    bool positionFromPoint(qpoint point, int32_t& out) override;
    void caretRect(qrect& out) override;
    void nullShown(bool isNull) override { nullValue = isNull; }
    bool convertInput(fldval& value, int32_t type, int subtype) override;
    void refreshData(bool reset) override;

    // Sets the mask (empty: none); false, with the error's text in error, when it does not compile.
    bool setMask(const std::string& text, bool keepText, std::string* error = nullptr);
    std::string maskText() const;
    // Fits the text to the mask; the answer is whether it was valid.
    bool fit(bool normalise, bool updateDisplay);
    void buildDisplay();
    // The typed decimal separator of a numeric mask.
    void decimalKey();
    // Completes the input when the field is left: false refuses the leaving.
    bool complete();
    bool nothingTyped() const;
    int32_t inputs() const { return mask ? mask->inputs : 255; }

    std::unique_ptr<inputmask> mask;
    std::string maskSource;
    std::string datePart;
    std::string display;  // what the field shows
    bool blankWhenEmpty = false;
    bool nullValue = false;
    bool leaving = false;
};

// The masked entry field a field is, or null.
fldedmsk* FLDasMasked(fldbasic* field);
