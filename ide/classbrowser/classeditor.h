// ide/classbrowser/classeditor: the window every class editor of its own kind is: a top field bound to one
// class, whose field kind is its editor number. The open editors are kept in the order they
// opened, so that what acts on a class (a deletion, a rename, a change made elsewhere) finds the
// editors of that class, by group: the method editor, the design editors, the others.
#pragma once

#include <cstdint>

#include "library/classref.h"
#include "windows/dialogfields.h"

// The groups of editors (classeditor::editorGroup), as bits so that several are asked at once.
enum : int { CLASSEDgroupMethods = 1, CLASSEDgroupDesign = 2, CLASSEDgroupOther = 4 };
// The text before an editor's title while its class shows the protected sign.
inline constexpr int CLASSEDtxtProtected = 24965;

class classeditor : public fldDialogWindow {
public:
    // titleText: the title's text, with "$" where the class's name goes (0: no title of its own).
    classeditor(int32_t editorNumber, int32_t titleText, const CLASSREF& edited);
    ~classeditor() override;
    classeditor(const classeditor&) = delete;
    classeditor& operator=(const classeditor&) = delete;

    // A class deleted or its library closed behind the editor's back: the editor goes with it.
    void activate(bool on) override;
    // The window's title from the title text and the class's full name (library.class), after the protected sign's
    // text; nothing without a title text, a window or a class.
    void setTitle();
    // The class changed under the editor (its record was written elsewhere): it shows it afresh.
    virtual void refresh() {}

    // The group of an editor number: 200 the method editor; 250, 300, 400, 401, 500, 600, 610,
    // 620, 10101, 10104 and 10150 the design editors; 700 (a window tried out) the others; 0 for
    // numbers that open no editor window.
    static int editorGroup(int32_t editorNumber);
    // The open editor after `after` (null: the first) in one of the groups, and of the class when a
    // library is given (with its class number); null after the last. Editors whose window has
    // closed are passed over.
    static classeditor* nextEditor(const classeditor* after, tqappfile* library, int32_t number, int groups);

    CLASSREF cls;
    int32_t editorNumber;
    int32_t titleText;
    bool protectedSign;
};
