// ide/fileclasses/fcefields: the two kinds of field the file class editor's window makes in place of its
// template's stand-ins: the headed lists of columns and indexes, and the subtype drop list that
// shows an object column's class with its icon and picks it in the object class chooser.
#pragma once

#include <cstdint>
#include <string>

#include "fields/droplist.h"
#include "listfields/headedlist.h"

class fileclasseditor;

// The column list (field 10) and the index list (field 17). The editor writes their lines; sized
// by the user, neither becomes lower than FCElistMinTrackHeight.
inline constexpr int32_t FCElistMinTrackHeight = 50;

class fcecolumnlist : public fldhlist {
public:
    fcecolumnlist(const FLDCREATE* record, fileclasseditor* editor);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    // Typing in the column list finds a column by the beginning of its name.
    std::string getSearchText(int32_t n) override;
    // The name of column n of the edited class (empty past its last column).
    std::string lineText(int32_t n);

    fileclasseditor* editor;
};

// The subtype drop list (field 6). In icon mode (an object column: iconNumber not 0) it shows the
// column's class after its icon, a press on its text does nothing and its drop button opens the
// object class chooser under the field instead of the drop-down; the chooser's answer becomes the
// column's class. Out of icon mode it is a plain drop list.
class fcesubtypelist : public flddlist {
public:
    fcesubtypelist(const FLDCREATE* record, fileclasseditor* editor);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    void dropDown(bool open) override;
    // The closed box's inside: the current line after the icon.
    void drawEntry(os::Dc* dc, const qrect& box);

    int32_t iconNumber = 0;
    fileclasseditor* editor;
};
