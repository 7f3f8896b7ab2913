// ide/popups/popupgrids: the popups whose content is one field (a grid or a list) and the two grid
// popups that choose a fill pattern or a line style from a 4 by 4 grid of samples. A popup's
// window is made 1 by 1 at its corner, then sized to the content its factory makes and kept on
// the work area.
#pragma once

#include <cstdint>
#include <memory>

#include "fields/palette.h"
#include "ide/popups/popupeditors.h"

class fldwindow;

class popfield {
public:
    virtual ~popfield() = default;
    // Makes the popup window at the screen point and shows its content; false when there is none.
    bool open(int16_t x, int16_t y);
    // Sizes the window to the content and its margins, keeps it on the work area, shows it and
    // gives the content the focus.
    virtual bool show();
    // The content field, made in the popup window, and its margins; null for none.
    virtual fldbasic* contentFactory(FLDCREATE&, int32_t& hMargin, int32_t& vMargin)
    {
        hMargin = vMargin = 0;
        return nullptr;
    }
    virtual void listHook() {}

    fldwindow* window = nullptr;
    uint32_t serial = 0;
    fldbasic* content = nullptr;
    bool toolbarPopup = false;
};

class poppattern : public popfield {
public:
    fldbasic* contentFactory(FLDCREATE& record, int32_t& hMargin, int32_t& vMargin) override;
};

class popline : public popfield {
public:
    fldbasic* contentFactory(FLDCREATE& record, int32_t& hMargin, int32_t& vMargin) override;
};

// The grids: the pattern grid's cells are the patterns 0 to 15, the line grid's the line styles
// 1 to 16, counted along the rows.
class fldpatterngrid : public fldpatternpalette {
public:
    explicit fldpatterngrid(const FLDCREATE* record) : fldpatternpalette(record) {}
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    using fldpatternpalette::select;
    // Makes the cell of the value current and remembered (a value outside the grid: the first).
    void select(int32_t value);
    // The value of the current cell.
    int32_t value() const;
};

class fldlinegrid : public fldlinepalette {
public:
    explicit fldlinegrid(const FLDCREATE* record) : fldlinepalette(record) {}
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    using fldlinepalette::select;
    void select(int32_t value);
    int32_t value() const;
};

// Open the popups at the edit record's corner; answer the popup's window field (0: none).
intptr_t POPpatternFactory(qpropedit& record);
intptr_t POPlineFactory(qpropedit& record);

// Opens a popup of one content field at the record's corner, ending whichever was open; answers
// its window field (0: it has no content).
intptr_t POPopenFieldPopup(qpropedit& record, std::unique_ptr<popfield> popup);

// The open grid or list popup's window field (null: none), and closing it.
fldbasic* POPopenGridPopup();
void POPcloseGridPopup();
