// menus/menueditfields: the fields that show a menu class the way it will appear while it is
// edited: a bar of menu titles (kind 1057) and, under the selected title, the list of its lines
// (kind 1058), in which the user types, inserts, deletes and gives shortcuts to lines.
//
// The fields keep no copy of the menu: every line's text and state is read from the menu class
// format when it is shown, and every change goes to it at once (and so to the class record in the
// class cache). The list shows the lines a running menu of the class has: its own and, where the
// class puts them, those it inherits, each read from the class that defines it. Inherited lines
// are drawn in the disabled text colour and are not changed here (typing, Delete, a drag or a
// shortcut beeps); a line inserted among them goes before the class's next own line.
//
// Typing: the characters typed on the current line replace its text; Backspace takes the last
// typed character off, and on a line just made current it takes the last character of the line's
// own text. Once the typed characters are all gone again, a further Backspace deletes the line.
// F8 opens the menu class's methods, Shift+F8 the current line's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/inplaceedit.h"
#include "library/classref.h"
#include "listfields/listbase.h"
#include "menus/menubarfield.h"

inline constexpr int32_t FLDkindMenuEditBar = 1057, FLDkindMenuEditList = 1058;
// Lines are at least this high; the icon column at their left is this wide.
inline constexpr int32_t MNUEDlineHeightLeast = 22, MNUEDiconColumn = 22;
inline constexpr size_t MNUEDtypingMost = 80;
// A text ending in this is a calculation rather than a text with bracketed calculations.
inline constexpr char MNUEDcalculationMark = '[';
// Sent to the list's window when another line (or none: the menu itself) becomes current, so that
// the editor around it can show the new line's properties.
inline constexpr uint32_t MNUEDmCurrentLine = 1090;
// Sent to the list's window after the menu's lines changed here, so that editors showing them
// inherited can show them afresh.
inline constexpr uint32_t MNUEDmLinesChanged = 1091;

class fldmenueditlist;

// Inherited lines and titles are drawn in the design environment's colour for what a class
// inherits (the setting the method editor uses too), the disabled text colour unless set.
inline constexpr int MNUEDsettingsGeneral = 0, MNUEDinheritedColourSetting = 1010;
inline constexpr uint32_t MNUEDinheritedColourDefault = 0x80000011u;
uint32_t MNUEDinheritedColour();

// What a list line stands for: a line of a menu class, and whether that class is a superclass of
// the one shown (the line is inherited).
struct MNUEDsource {
    CLASSREF cls;
    int32_t line = 0;
    bool inherited = false;
};

// A title of the editor bar: the menu class it shows, the class whose superclasses' lines are
// merged in (the shown class when none is given), its edges and the lines of the merged menu.
struct MNUEDentry {
    CLASSREF cls;
    CLASSREF merged;
    int32_t left = 0, right = 0;
    std::vector<MNUEDsource> lines;
};

class fldmenueditbar : public FLDmenuBar {
public:
    explicit fldmenueditbar(const FLDCREATE* record);
    ~fldmenueditbar() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    // The menu's own properties (title, enabled, levels, help text and topic) are those of the
    // selected menu class.
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;

    // Appends a title (false when 24 are there) and lays the titles out.
    bool addTitle(const CLASSREF& cls, const CLASSREF& merged);
    // New classes for an entry; a selected entry is shown again.
    void setTitleClasses(int entry, const CLASSREF& cls, const CLASSREF& merged);
    // Selects a title and shows its lines below it; 0 hides the line list.
    void selectTitle(int entry);
    bool selectedClasses(CLASSREF& cls, CLASSREF& merged) const;
    // The menu class and line a list line stands for (line 0: the menu itself), and whether it may
    // not be changed here.
    bool resolveLine(int32_t listLine, CLASSREF& cls, int32_t& line, bool& readOnly) const;
    // 0 when the line's method may be edited, else an error number. An inherited line's methods
    // are edited in the class that defines them: cls and line name that class's line.
    int checkLineEditable(int32_t listLine, CLASSREF& cls, int32_t& line) const;
    // The merged lines of the selected menu read again from its classes (after lines were added,
    // deleted or moved, or a superclass changed).
    void mapLines();
    // The number of lines of the selected menu, inherited ones included.
    int32_t mergedCount() const;
    // The list line that shows a line of the shown class (0 when none does).
    int32_t listLineOf(int32_t ownLine) const;
    // The line of the shown class that a line put at a list position takes: the class's first own
    // line at that position or after it, else one past its last line.
    int32_t ownLineAt(int32_t position) const;
    // Whether the selected menu's title is inherited (the class takes it from its superclass).
    bool titleInherited() const;
    // Title texts and edges from the selected entry on; the bar is redrawn.
    void computeTitles();

    int entryCount() const { return int(entries_.size()); }
    int selectedEntry() const { return selected_; }
    const MNUEDentry& entry(int n) const { return entries_[size_t(n - 1)]; }
    // The title text of an entry: the menu's line 0, as the class shows it.
    std::string titleText(int entry) const;
    fldmenueditlist* lineList() const;
    // Whether changes may be made: the bar is enabled.
    bool editable() const;

protected:
    // The editor's titles are not menus of the platform layer: never drawn as enabled menus.
    bool titleEnabled(int) const override { return false; }
    // One title with or without the selection.
    void drawTitle(os::Dc& dc, const qrect& r, int entry, bool selected);

private:
    fldmenueditlist* makeLineList();
    void placeLineList();
    std::vector<MNUEDentry> entries_;
    int selected_ = 0;
    fldbasic* list_ = nullptr;
    uint32_t listSerial_ = 0;
};

class fldmenueditlist : public fldlist {
public:
    fldmenueditlist(const FLDCREATE* record, fldmenueditbar* bar);
    ~fldmenueditlist() override;

    void createWindow(FLDCREATE& record) override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    // The properties of a menu line are those of the current line; a line not changed here takes
    // no assignment.
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    std::string getLineText(int32_t n) override;
    void drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted) override;
    void currentLineChanged(int32_t now, int32_t old) override;

    // One list line per line of the bar's selected menu, inherited ones included (none current).
    void fill();
    using fldlist::insertLine;
    // Inserts a menu line at a list position (1 up; past the end appends; among inherited lines
    // before the class's next own line): it becomes current. The list line that shows it, 0 when
    // the menu takes no more lines or the bar is disabled.
    int32_t insertLine(int32_t position);
    // Deletes a menu line with its list line; the previous line becomes current, and without lines
    // the list is hidden.
    void deleteLine(int32_t line);
    // A line's text (0: the menu's title), trimmed; read as a text with bracketed calculations, or
    // as a calculation when it ends in "[" (taken off) or does not read as a text. False when it
    // reads as neither.
    bool setLineText(const std::string& text, int32_t line);
    // A line dropped at a list position (1 up; past the end: after the last line): a line of this
    // list moves there, a line of another editor's list is copied there with its methods. The line
    // there becomes current. False when nothing could be placed.
    bool dropLine(fldmenueditlist& source, int32_t sourceLine, int32_t position);
    // Drags start on lines changed here and drop on menu editor lists.
    intptr_t dragDrop(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    // Sizes the list to its lines and places it against its title.
    void relayout();
    // A line's width and height in pixels.
    qpoint measureLine(int32_t line);

    // Opens the in-place editor over a line's text (0: over the title in the bar). Refused while
    // one is open, when the bar is disabled, or for a line not changed here. Return or leaving
    // the editor stores its text as the line's (setLineText); Escape leaves the line as it was.
    bool editInPlace(int32_t line);
    // Opens the method editor on a line's methods; a line whose methods may not be opened beeps.
    bool openLineMethods(int32_t line);
    // The line being edited in place (0 the title), -1 while none is.
    int32_t editingLine() const { return editLine_; }
    // The in-place editor's answers to its owner (the list, or the bar for the title).
    intptr_t inPlaceAnswer(uintptr_t code, intptr_t record);

    fldmenueditbar* bar() const;
    const std::string& typed() const { return typing_; }
    bool freshTyping() const { return fresh_; }

private:
    // Tells the window around the list that the menu's lines changed.
    void linesChanged();
    bool typeCharacter(uint32_t character);
    bool backspace();
    bool deleteCurrentAsked();
    bool giveShortcut(const qkey& key);
    FLDinplaceSlot inplace_;
    int32_t editLine_ = -1;
    fldmenueditbar* bar_ = nullptr;
    uint32_t barSerial_ = 0;
    std::string typing_;
    bool fresh_ = true;
};

// Whether a list line's menu line may be changed: the bar is enabled and the line is the class's own.
bool MNUEDlineEditable(fldmenueditlist& list, int32_t line);
