// ide/classbrowser/libentrygrid: the grid of a library's settings window that shows and edits the library's
// nine password entries: two columns (the fixed one names the entry: the master entry, then 1 to
// 8) and ten rows (a heading row first), with an entry field over the current cell.
//
// The grid keeps its own copy of the entries while the window is open; the library is written
// only by storeEntries, which the settings window calls when it stores its values, so cancelling
// the window leaves the library as it was. The library never gives a password's text back, only a
// mark that one is set (libfile.h), so only the entries typed into are written back: writing the
// mark would make it the password.
//
// The entries are passwords: the editor shows stars for what is typed, and so do the cells.
//
// Invariants: an entry holds at most 15 characters; the editor holds the current cell's entry
// (or what was typed into it) and reaches the entry only through a commit.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "listfields/celleditors.h"
#include "listfields/stringgrid.h"

class tqappfile;
class LIBentryGrid;

// The cell editor: an entry of at most 15 characters whose leaving commits to the grid.
class LIBentryGridEditor : public fldgridedit {
public:
    LIBentryGridEditor(const FLDCREATE* record, LIBentryGrid* grid);
    // Field event 4 (the editor is done) commits its text to the grid's current entry; a refused
    // commit ends the event there.
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    LIBentryGrid* entryGrid() const;
};

class LIBentryGrid : public fldstrgrid {
public:
    LIBentryGrid(const FLDCREATE* record, tqappfile* library);

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void getCellText(int32_t row, int32_t column, fldval& out) override;
    void paintCell(os::Dc* dc, const qrect& r, int32_t row, int32_t column, bool skip) override;
    int32_t listColumnCount() override { return 2; }
    int32_t listRowCount() override { return 10; }

    // The editor's text becomes the entry of the current row (row - 2): false when the current
    // cell is no entry or the methods refused the text.
    bool commitEntry();
    // Entry i (0 to 8) written to the library when it was typed into; answers the first error
    // (0 when every write succeeded or nothing was to be written).
    int storeEntries();
    // The text a cell is drawn with.
    std::string drawnText(int32_t row, int32_t column);
    // The text of entry i as the grid holds it.
    std::string entry(int i) const;
    bool entryChanged(int i) const { return i >= 0 && i < int(changed.size()) && changed[size_t(i)]; }
    LIBentryGridEditor* entryEditor() const;

    tqappfile* library = nullptr;
    std::array<str15, 9> entries{};
    std::array<bool, 9> changed{};
    bool editable = false;
    // Set while cells are drawn: the cell being edited shows what is typed, typed entries stars.
    bool painting = false;

private:
    intptr_t answerOwner(int code, void* record, os::Win win, intptr_t lp);
    void makeEditor();
    void loadEntry();
};
