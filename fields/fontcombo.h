// fields/fontcombo: two combo boxes of the program's own dialogs and toolbars. The name combo box
// (fldfontnamecombo) offers font names: the installed fonts, or the used entries of a library's
// window or report font table (each line carrying its entry's index, 0 to 15). The size combo box
// (fldfontsizecombo) offers the point sizes from 6 to 96 that the chosen font has: every candidate
// for an outline font, for another font only the sizes at which its height differs from one point
// smaller. A name and a size combo box that are siblings in one window link to each other, so the
// sizes follow the chosen font.
//
// Typing into the name combo box selects the line whose name equals the text or, failing that, the
// first that begins with it (case ignored), and the entry then shows that line's full name.
//
// Invariants:
// - A linked box holds the other with its serial and asks FLDisSame before it touches it; either
//   may be destroyed first.
// - UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fields/combo.h"
#include "platform/gdifonts.h"

class tqappfile;

inline constexpr int32_t FONTCOMBOkindName = 1084, FONTCOMBOkindSize = 1085;
// The sizes offered run from 6 to the largest (96); both boxes show 10 lines.
inline constexpr int32_t FONTCOMBOsmallest = 6, FONTCOMBOlargest = 96, FONTCOMBOlines = 10;
// The used entries of a font table, and the property that names the table's instance.
inline constexpr int32_t FONTCOMBOtableEntries = 16;
inline constexpr int FONTCOMBOpropFontSource = 743;
// The broadcast notifications of a changed window or report font table.
inline constexpr int FONTCOMBOwindowTableChanged = 2, FONTCOMBOreportTableChanged = 3;

// The candidate sizes up to the largest: by 1 up to 9, by 2 from 10 up to 23, by 6 from 24 on.
std::vector<int32_t> FONTCOMBOcandidates(int32_t largest);
// The candidates a font offers: all for an outline font; else those whose height (heightAt, in
// pixels) differs from the height one point smaller. Sizes below 2 are never offered.
std::vector<int32_t> FONTCOMBOofferedSizes(bool outline, const std::function<int32_t(int32_t)>& heightAt, int32_t largest);

class fldfontnamecombo;

class fldfontsizecombo : public fldcombo {
public:
    fldfontsizecombo(const FLDCREATE* record, bool link);
    ~fldfontsizecombo() override;

    void createWindow(FLDCREATE& record) override;
    void refreshData(bool redraw) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    // The sizes of the linked name combo box's chosen font (the default text font without one).
    void rebuildSizes();
    // Shows the size and makes its line current; with no line of that size the line stays.
    void selectSize(int32_t size);
    // The entry's text read as a whole number, selected.
    void applyEntry();
    fldfontnamecombo* linkedName();

    bool linkFlag = false;
    int32_t largest = FONTCOMBOlargest;
    fldfontnamecombo* linked = nullptr;
    uint32_t linkedSerial = 0;
};

class fldfontnamecombo : public fldcombo {
public:
    fldfontnamecombo(const FLDCREATE* record, bool link, bool systemFonts, bool report);
    ~fldfontnamecombo() override;

    void createWindow(FLDCREATE& record) override;
    void refreshData(bool redraw) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    intptr_t broadcast(int notification, intptr_t first, intptr_t second) override;
    std::string lineText(int32_t line, bool keepEscapes) override;

    // Builds the list of names (without force only when its source changed).
    void fillList(bool force);
    // The line whose name equals the text, else the first that begins with it (case ignored),
    // becomes current and the entry shows its full name; with none, no line and the text as given.
    void selectText(const std::string& text);
    void selectFromEntry();
    // The line of that table entry (0 to 15); with none, no line and an empty entry.
    void selectIndex(int32_t index);
    void setFontTable(tqappfile* table, bool forReport);
    // The font a line stands for (with the size and style when asked).
    void fontOfLine(qfnt& out, int32_t line, bool withSizeAndStyle, int32_t size, int32_t style);
    fldfontsizecombo* linkedSize();

    bool linkFlag = false;
    bool systemFonts = false;
    bool report = false;
    tqappfile* fontTable = nullptr;
    tqappfile* builtFrom = nullptr;
    bool built = false;
    bool builtForReport = false;
    fldfontsizecombo* linked = nullptr;
    uint32_t linkedSerial = 0;
};

// The properties of the font combo boxes (500, and 743 of the name combo box); false for others.
bool FLDfontComboAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
