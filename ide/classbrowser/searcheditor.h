// ide/classbrowser/searcheditor: the search class editor (window 600). It shows the class's lines
// in a grid (the compared field, the operator, the value) and edits the current line through the
// kind buttons (a comparison, a calculation, an "and" or an "or" connector), the operator buttons
// and the field and value entries. Every change rewrites the current line at once; the class is
// written to the library when the editor saves (its OK, or a line left after a change).
//
// The editing itself (SRCHEDstate) needs no window, so that it is tested alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datafile/searchclass.h"
#include "library/classref.h"

class searchfmt;
class tqappfile;

inline constexpr int32_t SRCHEDwindowId = 600;
inline constexpr int SRCHEDmaxLines = 50;
// The window's fields.
enum : int32_t {
    SRCHEDfieldGrid = 1,
    SRCHEDfieldComparison = 10,  // the kind buttons, 10 to 13
    SRCHEDfieldCalculation = 11,
    SRCHEDfieldAnd = 12,
    SRCHEDfieldOr = 13,
    SRCHEDfieldRestore = 16,
    SRCHEDfirstOperatorField = 20,  // to 27: the operators 10 to 17
    SRCHEDfieldName = 930,
    SRCHEDfieldValue = 931,
};
// The buttons' commands: field 2600 + command.
enum : int {
    SRCHEDcmdSave = 2,
    SRCHEDcmdRevert = 3,
    SRCHEDcmdInsert = 5,
    SRCHEDcmdDelete = 6,
    SRCHEDcmdDeleteAll = 7,
    SRCHEDcmdClose = 10,
    SRCHEDcmdNext = 11,
};
inline constexpr int32_t SRCHEDcommandFieldBase = 2600;
// Texts: the operators' and kinds' names ("$" between them), the grid's headings ("," between
// them), the message of a full class, the question before the class is read again.
enum : int { SRCHEDtxtOperators = 6001, SRCHEDtxtHeadings = 6002, SRCHEDtxtFull = 8232, SRCHEDtxtRevert = 4002 };
// Settings: the window's rectangle (group 13) and the grid's column edges (13/1000: 0, then the
// running sum of the three widths).
inline constexpr int SRCHEDsettingsGroup = 13, SRCHEDsetColumns = 1000;
// The operator a new comparison takes.
inline constexpr int SRCHEDdefaultOperator = 13;

// The name of a line kind or operator as the grid shows it: its item of text 6001, empty for one
// without an item, "???" for an item the text does not have.
std::string SRCHEDkindText(int kind);

// The search class being edited and its current line.
class SRCHEDstate {
public:
    explicit SRCHEDstate(const CLASSREF& cls);
    SRCHEDstate(SRCHEDstate&&) noexcept;
    SRCHEDstate& operator=(SRCHEDstate&&) noexcept;
    ~SRCHEDstate();
    bool ok() const { return format != nullptr; }

    // The rows the grid shows (the lines, at least one), each as its three cells.
    int rowCount() const;
    std::vector<std::string> row(int n);
    // Makes line n current: the edits of the line before are kept, a copy of the new one made.
    void makeCurrent(int n);
    // The current line's kind: SRCHEDdefaultOperator and the other operators for comparisons.
    int currentKind() const;
    std::string currentField();
    std::string currentValue();
    // The changes of the current line; an empty line first becomes a comparison. 0, or an error:
    // a field name that names nothing, a value that does not parse.
    int setKind(int kind);  // 1 (a comparison with the operator it has, else the default), 2, 4, 5
    int setOperator(int op);  // 10 to 17
    int setField(const std::string& name);
    int setValue(const std::string& text);
    // Insert (fewer than 50 lines, else SRCHEDtxtFull), delete, delete all, next line, and put
    // back the current line as it was when it became current.
    int command(int command);
    void restoreLine();
    // Writes the class to its library: 0 or the error.
    int save();

    CLASSREF cls;
    std::unique_ptr<searchfmt> format;
    int current = 0;
    bool changed = false;
    srchrow copy;

private:
    bool ensureComparison();
};

// The column widths the edges stored give (false when none are stored or they do not rise).
bool SRCHEDstoredWidths(int32_t widths[3]);
void SRCHEDstoreWidths(const int32_t widths[3]);

// Opens the editor of a search class (or brings the open one to the front) at a line (0: the
// first). 0, or the error.
int SRCHEDopen(const CLASSREF& cls, int32_t line);
// A library closes: the editors of its search classes let go of their classes and close.
void SRCHEDlibraryClosing(const tqappfile* library);
// The open editor's grid rows as it shows them, for tests; empty when none is open.
std::vector<std::string> SRCHEDshownRows(const CLASSREF& cls);
