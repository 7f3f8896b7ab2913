// ide/debugger/vvwbinary: the binary editor of the value viewers. A binary value shows as a hexadecimal
// dump of pages of 4096 bytes: each row holds 16 bytes, column 1 the offset of its first byte (8
// hexadecimal digits), columns 2 to 17 the bytes and column 18 the bytes as characters ("." for
// a byte below 32 or above 126). A block of bytes can be marked, deleted, moved, and replaced by a
// text in one of six encodings; bytes are typed in place two hexadecimal digits at a time, and a
// byte typed at or beyond the end grows the value with zero bytes.
//
// The editor is a model: what it asks and tells the developer goes through VVWprompts, so that
// the window shows dialogs and tests answer them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/memory.h"

class strxxx;

// The commands of the binary editor (the value viewer's menu lines and toolbar buttons).
enum : int {
    VVWcmdNextPage = 1001,
    VVWcmdPreviousPage = 1002,
    VVWcmdFirstPage = 1003,
    VVWcmdLastPage = 1004,
    VVWcmdGoToOffset = 1005,
    VVWcmdBlockStart = 1006,
    VVWcmdBlockEnd = 1007,
    VVWcmdClearBlock = 1008,
    VVWcmdDeleteBlock = 1009,
    VVWcmdMoveBlock = 1010,
    VVWcmdInsertOsText = 1011,
    VVWcmdInsertUtf8 = 1012,
    VVWcmdInsertUtf16LE = 1013,
    VVWcmdInsertUtf16BE = 1014,
    VVWcmdInsertUtf32LE = 1015,
    VVWcmdInsertUtf32BE = 1016,
    VVWcmdToggleSignature = 1017,
    VVWcmdLoadFile = 1019,
    VVWcmdSaveFile = 1020,
};
// The toolbar's go-to button, and the edit menu's submenu of insert commands.
inline constexpr int VVWcontrolGoTo = 10660;
inline constexpr int VVWmenuInsertText = 10680;

// Texts of the binary editor.
enum : int {
    VVWtxtInsertText = 10646,     // confirmation before a text replaces the block
    VVWtxtInsertPrompt = 10647,   // the text to insert
    VVWtxtMoveBlock = 10648,      // move the block to $?
    VVWtxtOffsetStatus = 10649,   // the status line's position, $ the offset
    VVWtxtBeyondEnd = 10651,      // the offset lies beyond the end: grow the value?
    VVWtxtGoToPrompt = 10652,     // the offset to go to
    VVWtxtBadOffset = 10653,      // not an offset
    VVWtxtLargeValue = 10654,     // the value would pass 10 MB
    VVWtxtCannotGrow = 10655,     // the value cannot grow
    VVWtxtDeleteBlock = 10656,    // delete the bytes from $ to $?
    VVWtxtDeleteByte = 10657,     // delete the byte at $?
    VVWtxtMoveBeyondEnd = 10658,  // the block cannot move beyond the end
    VVWtxtMoveIntoBlock = 10659,  // the block cannot move into itself
    VVWtxtFileTitle = 10677,      // title of the load and save file dialogs
    VVWtxtLoadOverValue = 10678,  // confirmation before a file replaces the value
    VVWtxtFileFilter = 465,
};
// The settings keys (group 10) of the confirmations "do not ask again".
inline constexpr int VVWkeyAskNull = 2000, VVWkeyAskInsertText = 2001, VVWkeyAskLoadFile = 2002;
// The source named by the fatal error of a value that cannot grow or shrink.
inline constexpr const char* VVWerrSource = "OPTCLICK";

// What the editor asks and tells: a window shows dialogs, tests give the answers.
class VVWprompts {
public:
    virtual ~VVWprompts() = default;
    // A question with Yes and No (the text with its "$" filled in); true for Yes.
    virtual bool ask(const std::string& text) = 0;
    // A message.
    virtual void tell(const std::string& text) = 0;
    // An entry dialog with the prompt; the entry starts as text; false when cancelled.
    virtual bool input(const std::string& prompt, std::string& text) = 0;
    // The confirmation with a "do not ask again" box of the value viewers (VVWconfirm).
    virtual bool confirm(int key, int textNumber) = 0;
    // A file dialog (to open, or to save); false when cancelled.
    virtual bool chooseFile(bool save, const std::string& title, std::string& path) = 0;
    virtual void beep() = 0;
};

// A menu line's state.
struct VVWmenuLine {
    VVWmenuLine() = default;
    VVWmenuLine(int line, bool enabled, bool ticked) : line(line), enabled(enabled), ticked(ticked) {}
    int line = 0;
    bool enabled = false;
    bool ticked = false;
    std::string text;  // for the lines of a menu the viewer builds itself
};

class VVWbinaryGrid {
public:
    static constexpr int32_t pageSize = 4096;
    static constexpr int columns = 18;
    static constexpr int firstByteColumn = 2, lastByteColumn = 17, textColumn = 18;

    explicit VVWbinaryGrid(VVWprompts& prompts) : prompts(prompts) {}

    // The value.
    int32_t size() const { return size_; }
    const unsigned char* bytes() const { return data_.data(); }
    std::vector<unsigned char> value() const;

    // The grid: rows of the shown page (at least 1), a cell's text and offset.
    int rows() const { return rows_; }
    std::string cellText(int row, int column) const;
    int32_t offsetOf(int row, int column) const;
    bool inBlock(int32_t offset) const;
    // Bytes inside the block are drawn in this colour.
    static constexpr uint32_t blockColour = 0x8000002B;

    // The current cell and its offset.
    int row() const { return row_; }
    int column() const { return column_; }
    int32_t offset() const { return offsetOf(row_, column_); }
    int32_t pageStart() const { return pageStart_; }
    int32_t blockStart() const { return blockStart_; }
    int32_t blockEnd() const { return blockEnd_; }
    bool changed() const { return changed_; }
    void clearChanged() { changed_ = false; }
    bool signature() const { return signature_; }
    void setSignature(bool on) { signature_ = on; }

    // Loads a value: the block cleared, the first page shown, the first byte current.
    void setValue(const unsigned char* bytes, int32_t n);
    // Runs a command; false for one the editor does not know.
    bool command(int command);
    // Appends the position text to a status text.
    void statusText(std::string& text) const;

    // The cell editor: it shows the current byte cell's digits, all selected.
    void beginEdit();
    const std::string& editText() const { return editText_; }
    bool editing() const { return editing_; }
    // A character typed into the cell editor: only hexadecimal digits are taken (others beep);
    // the second digit moves on to the next cell.
    void typeChar(char c);
    // Stores the typed byte when the editor changed; true when it stored one.
    bool commitEdit();
    // The keys: Tab (the next byte cell, growing the grid), Home and End of the page, left and
    // right across rows, page up and down; the editor follows the current cell.
    void key(int vchar);
    // Makes a cell current (the typed byte stored first); out-of-range cells are refused.
    bool moveTo(int row, int column);
    // A click in the character column at a character of the row.
    void clickText(int row, int character);

private:
    void computeRows();
    void showPage(int32_t start, int32_t offset);
    void goToOffset(int32_t offset);
    bool grow(int32_t n);
    void shrink();
    void setBlockStart(int32_t offset);
    void setBlockEnd(int32_t offset);
    void deleteBlock();
    void moveBlock();
    void insertText(int command);
    void loadFile();
    void saveFile();
    void storeByte(int32_t offset, unsigned value);
    void nextCell();
    void placeCurrent(int32_t offset);
    std::string withOffsets(int number, int32_t first, int32_t second = -1) const;

    VVWprompts& prompts;
    handle data_;
    int32_t size_ = 0;
    int32_t pageStart_ = 0;
    int rows_ = 1;
    int row_ = 1;
    int column_ = firstByteColumn;
    int32_t blockStart_ = -1, blockEnd_ = -1;
    bool changed_ = false;
    bool signature_ = false;
    bool editing_ = false;
    bool editChanged_ = false;
    bool editFresh_ = false;  // the editor's text is still all selected
    std::string editText_;
};

// Adds the binary editor's lines to a window's menu states: the edit menu's lines 1007 to 1010
// and its submenu's 1011 to 1017, enabled by the block, the signature line ticked.
void VVWbinaryMenuState(const VVWbinaryGrid& grid, std::vector<VVWmenuLine>& menu);

// The go-to and insert dialogs remember their last entries for the whole run.
std::string& VVWlastOffsetEntry();
std::string& VVWlastInsertEntry();

// Writes an offset as 8 upper-case hexadecimal digits.
std::string VVWhexOffset(int32_t offset);
// Reads 1 to 8 hexadecimal digits; false for anything else or a value from 0x80000000 on.
bool VVWparseOffset(const std::string& text, int32_t& offset);
