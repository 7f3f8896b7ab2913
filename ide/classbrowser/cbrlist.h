// ide/classbrowser/cbrlist: the class list of one library as the class browser shows it (tbrowserlist): the
// classes that pass the library's kind filter in the shown list, the others in the hidden list,
// both with the same 11 columns. The filter is kept in the library as preference 38, stored
// complemented, so that a library that never stored one shows every kind.
//
// A list is filled on first need; until then it answers no rows. Rows carry the class number
// (column 9), never an address.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/classref.h"

class qlist;
class strxxx;
class tqappfile;

// The columns of a class list.
enum : int {
    CBRcolName = 1,
    CBRcolKind = 2,
    CBRcolSuperclass = 3,
    CBRcolDescription = 4,
    CBRcolCreated = 5,
    CBRcolModified = 6,
    CBRcolSize = 7,
    CBRcolKindKey = 8,
    CBRcolNumber = 9,
    CBRcolIcon = 10,
    CBRcolIconLibrary = 11,
    CBRcolumnCount = 11,
};
// The library preference that keeps the filter (complemented).
inline constexpr int CBRprefFilter = 38;

class tbrowserlist {
public:
    tbrowserlist(tqappfile* library, int16_t icon, uint32_t filter);
    ~tbrowserlist();
    tbrowserlist(const tbrowserlist&) = delete;
    tbrowserlist& operator=(const tbrowserlist&) = delete;

    tqappfile* library() const { return library_; }
    int16_t icon() const { return icon_; }
    void setIcon(int16_t icon) { icon_ = icon; }
    uint32_t filter() const { return filter_; }
    bool filled() const { return filled_; }
    qlist& shown() { return *shown_; }
    qlist& hidden() { return *hidden_; }

    // Fills both lists from the library, kind by kind in the order of the kinds' names, the
    // settings pseudo-class after the system tables; the first shown row becomes current and
    // selected.
    void fill();
    // Empties both lists and marks the list unfilled.
    void free();
    // One class row into the list its filter picks; the row number comes back (0 on failure),
    // hidden set when it went to the hidden list.
    int32_t addRow(const CLASSREF& cls, const strxxx& name, int kind, bool* hidden = nullptr);
    int32_t addClass(const CLASSREF& cls, bool* hidden = nullptr);
    // The row of a class (shown list first), 0 when absent or not filled.
    int32_t findClass(int32_t number, bool& inHidden) const;
    // The class of a row; an empty reference for a row out of range.
    CLASSREF classOfRow(int32_t row, bool inHidden) const;
    int32_t numberOfRow(int32_t row, bool inHidden) const;
    // Stores a new filter (with bit 28) in the library and moves the rows that changed sides:
    // false when the mask is the current one.
    bool setFilter(uint32_t mask);
    // A row's column values, rewritten from the library.
    void refreshRow(qlist& list, int32_t row);

    // The filter a library row starts with: preference 38 complemented, with bit 12 added when
    // the stored value was not written by this version (bits 28-31 other than 0001).
    static uint32_t initialFilter(tqappfile* library);

private:
    int32_t insertInto(qlist& list, const CLASSREF& cls, const strxxx& name, int kind);
    void fillColumns(qlist& list, int32_t row, const CLASSREF& cls, int kind);
    bool rowPasses(qlist& list, int32_t row);

    tqappfile* library_;
    int16_t icon_;
    uint32_t filter_;
    std::unique_ptr<qlist> shown_, hidden_;
    bool filled_ = false;
};

// Integer and text cells of a class list.
int32_t CBRcellInt(qlist& list, int32_t row, int column);
void CBRcellText(qlist& list, int32_t row, int column, strxxx& out);
void CBRsetCellInt(qlist& list, int32_t row, int column, int32_t value);
void CBRsetCellText(qlist& list, int32_t row, int column, const strxxx& text);
// Sorts a class list by a column, keeping each row's selection (rows move whole).
void CBRsortList(qlist& list, int column, bool descending);
// The icon of a class row: the kind's, or its subclass icon for a class derived from its kind's
// root class.
int32_t CBRclassIcon(const CLASSREF& cls, int kind);

// The lines of the kinds dialog for a list: text 22556 first while the library option flag is
// on (filter bit 0), then each kind by name (its filter bit); each checked by the list's filter.
struct CBRkindLine {
    std::string text;
    uint32_t mask = 0;
    bool checked = false;
};
std::vector<CBRkindLine> CBRkindsDialogLines(const tbrowserlist& list);
// The dialog's OK: a new mask from the checked lines, starting from 0.
uint32_t CBRkindsDialogMask(const std::vector<CBRkindLine>& lines);
// The dialog's title: text 15020 with the library's name.
void CBRkindsDialogTitle(const tbrowserlist& list, strxxx& out);
