// The binary editor of the value viewers: see vvwbinary.h.
#include "ide/debugger/vvwbinary.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/charmap.h"
#include "core/errors.h"
#include "core/keys.h"
#include "core/strings.h"
#include "core/unicode.h"
#include "ide/methodeditor/medshared.h"

namespace {

// Values above this size ask once more before growing.
constexpr int32_t largeValue = 0xA00000;
// A shrunk value keeps this much room, once its allocation passes it by more than twice as much.
constexpr int32_t spareRoom = 100;

// Replaces one "$" per insert from left to right: "$ to $" with 00000010 and 0000001F gives
// "00000010 to 0000001F". The search goes on after the inserted text, so a "$" inside an insert is
// left alone. Inserts without a "$" are dropped, and a "$" without an insert stays.
std::string fill(std::string text, const std::vector<std::string>& inserts)
{
    size_t from = 0;
    for (const std::string& s : inserts) {
        size_t at = text.find('$', from);
        if (at == std::string::npos)
            break;
        text.replace(at, 1, s);
        from = at + s.size();
    }
    return text;
}

// The OS text command has no case of its own and is covered by the default.
int encodingOf(int command)
{
    switch (command) {
    case VVWcmdInsertUtf8: return CHRencUtf8;
    case VVWcmdInsertUtf16LE: return CHRencUtf16LE;
    case VVWcmdInsertUtf16BE: return CHRencUtf16BE;
    case VVWcmdInsertUtf32LE: return CHRencUtf32LE;
    case VVWcmdInsertUtf32BE: return CHRencUtf32BE;
    default: return CHRencOsBytes;
    }
}

// The bytes a text becomes in an encoding; OS bytes map each character to the OS set.
std::vector<unsigned char> encodeText(const std::string& text, int encoding, bool signature)
{
    std::vector<unsigned char> out;
    // OS bytes give one byte per character and take no signature; the flag matters only to the
    // Unicode conversion below.
    if (encoding == CHRencOsBytes) {
        const CHRmap& toOs = CHRSETmapToOs();
        for (unsigned char c : text)
            out.push_back(toOs.mapChar(c));
        return out;
    }
    CHRconvToUnicodeEncoding conv(encoding, text.data(), int32_t(text.size()), signature);
    out.assign(conv.dataPtr(), conv.dataPtr() + conv.len());
    return out;
}

}  // namespace

// One entry for the whole program, shared by all grids and kept while it runs. The reference lets
// the caller both offer the last text and store the new one.
std::string& VVWlastOffsetEntry()
{
    static std::string entry;
    return entry;
}

std::string& VVWlastInsertEntry()
{
    static std::string entry;
    return entry;
}

std::string VVWhexOffset(int32_t offset)
{
    char b[16];
    std::snprintf(b, sizeof b, "%08X", unsigned(offset));
    return b;
}

// Eight hex digits at most, so the 32-bit sum cannot overflow: "1F" gives 1 * 16 + 15 = 31. Values
// from 80000000 up are refused because they would turn negative as an int32_t. When the result is
// false, offset is unchanged.
bool VVWparseOffset(const std::string& text, int32_t& offset)
{
    if (text.empty() || text.size() > 8)
        return false;
    uint32_t v = 0;
    for (char c : text) {
        int d = HEXdigit(static_cast<unsigned char>(c));
        if (d < 0)
            return false;
        v = v * 16 + uint32_t(d);
    }
    if (v >= 0x80000000u)
        return false;
    offset = int32_t(v);
    return true;
}

// Copies size_ bytes and not the allocation, which may be larger. Digits still being typed in a
// cell are not in it until commitEdit stores them.
std::vector<unsigned char> VVWbinaryGrid::value() const
{
    return std::vector<unsigned char>(bytes(), bytes() + size_);
}

std::string VVWbinaryGrid::cellText(int row, int column) const
{
    // Rows count from 1 and hold 16 bytes, so on the first page row 2 starts at offset 16.
    const int32_t first = pageStart_ + (row - 1) * 16;
    if (column == 1)
        return VVWhexOffset(first);
    if (column >= firstByteColumn && column <= lastByteColumn) {
        const int32_t at = first + column - firstByteColumn;
        // Cells after the value's end are empty rather than "00", which sets them apart from real
        // zero bytes.
        if (at >= size_)
            return std::string();
        char b[4];
        std::snprintf(b, sizeof b, "%02X", unsigned(bytes()[at]));
        return b;
    }
    if (column == textColumn) {
        std::string s;
        for (int32_t at = first; at < first + 16 && at < size_; ++at) {
            const unsigned char c = bytes()[at];
            // Only printable ASCII is shown as itself, so the text keeps one character per byte
            // and clickText can turn a character's place into a byte column.
            s += (c < 32 || c > 126) ? '.' : char(c);
        }
        return s;
    }
    return std::string();
}

// The offset and text columns stand for the row's first byte. The result may lie at or past size_,
// so callers that read or write there must check it or grow the value.
int32_t VVWbinaryGrid::offsetOf(int row, int column) const
{
    const int32_t first = pageStart_ + (row - 1) * 16;
    if (column >= firstByteColumn && column <= lastByteColumn)
        return first + column - firstByteColumn;
    return first;
}

// Both ends belong to the block, and a start of -1 means there is none.
bool VVWbinaryGrid::inBlock(int32_t offset) const
{
    return blockStart_ >= 0 && offset >= blockStart_ && offset <= blockEnd_;
}

void VVWbinaryGrid::computeRows()
{
    // The shown page's bytes: the last page may hold fewer than a whole page.
    const int32_t n = std::min(std::max(size_ - pageStart_, 0), pageSize);
    // Part of a row counts as a whole one, so 17 bytes take 2 rows. An empty value still gets one
    // row, so that there is a cell to type in.
    rows_ = std::max(1, n / 16 + (n % 16 ? 1 : 0));
}

// An offset 35 bytes into the page gives row 35 / 16 + 1 = 3 and the fourth byte column. An offset
// outside the page is held to its first or last cell. The row may lie past those computeRows
// counted: with 16 bytes, offset 16 is in row 2, and rows_ is raised to include it.
void VVWbinaryGrid::placeCurrent(int32_t offset)
{
    const int32_t inPage = std::clamp(offset - pageStart_, 0, pageSize - 1);
    row_ = inPage / 16 + 1;
    column_ = firstByteColumn + inPage % 16;
    if (row_ > rows_)
        rows_ = row_;
}

void VVWbinaryGrid::showPage(int32_t start, int32_t offset)
{
    // The typed digits must be stored before pageStart_ changes, because offset() is worked out
    // from it and the byte would land on the new page. Storing may also lengthen the value, so the
    // rows are counted afterwards.
    commitEdit();
    pageStart_ = start;
    computeRows();
    placeCurrent(offset);
    editing_ = false;
}

void VVWbinaryGrid::setValue(const unsigned char* bytes, int32_t n)
{
    // Everything tied to the old value goes: the block, the page and an unfinished edit, which is
    // dropped and not stored.
    blockStart_ = blockEnd_ = -1;
    size_ = 0;
    if (n > 0) {
        if (!data_.setSize(n))
            ERRoutOfMemory(VVWerrSource, __LINE__);
        std::memcpy(data_.data(), bytes, size_t(n));
        size_ = n;
    } else {
        data_.setSize(0);
    }
    // The new value counts as unchanged; a caller for whom it is a change, such as loadFile, sets
    // the flag after this call.
    changed_ = false;
    editing_ = editChanged_ = false;
    pageStart_ = 0;
    computeRows();
    placeCurrent(0);
}

// Only ever lengthens the value. On failure the size and the bytes stay as they were, and the
// caller decides how to report it.
bool VVWbinaryGrid::grow(int32_t n)
{
    if (n <= size_)
        return true;
    const int32_t old = data_.size();
    // The allocation may already have room left over from shrink, in which case it is not touched.
    if (n > old) {
        if (!data_.setSize(n))
            return false;
    }
    // The added bytes are cleared by hand because spare room can still hold bytes of a longer
    // value.
    std::memset(data_.data() + size_, 0, size_t(n - size_));
    size_ = n;
    changed_ = true;
    return true;
}

void VVWbinaryGrid::shrink()
{
    // Small surpluses are kept so that repeated edits do not reallocate each time: 1000 bytes in
    // an allocation of 1150 stay as they are, in one of 1300 they are cut to 1100.
    if (data_.size() - size_ > 2 * spareRoom && !data_.setSize(size_ + spareRoom))
        ERRoutOfMemory(VVWerrSource, __LINE__);
}

// Writing past the end fills the gap with zeros: offset 20 in a value of 10 bytes makes it 21
// long, with bytes 10 to 19 zero.
void VVWbinaryGrid::storeByte(int32_t offset, unsigned value)
{
    if (offset >= size_ && !grow(offset + 1))
        ERRoutOfMemory(VVWerrSource, __LINE__);
    data_.data()[offset] = static_cast<unsigned char>(value);
    changed_ = true;
}

// A negative second offset means the text has only one place to fill.
std::string VVWbinaryGrid::withOffsets(int number, int32_t first, int32_t second) const
{
    std::vector<std::string> inserts{VVWhexOffset(first)};
    if (second >= 0)
        inserts.push_back(VVWhexOffset(second));
    return fill(MEDtext(number), inserts);
}

void VVWbinaryGrid::goToOffset(int32_t offset)
{
    // The integer division rounds down to the start of the page holding the offset, as showPage
    // expects a multiple of pageSize.
    showPage(offset / pageSize * pageSize, offset);
}

void VVWbinaryGrid::setBlockStart(int32_t offset)
{
    blockStart_ = offset;
    // The first mark alone makes a block of one byte, so once a start is set there is an end too.
    if (blockEnd_ < 0)
        blockEnd_ = offset;
    // The ends are kept in order: marking the start at 30 on a block from 10 to 20 gives 20 to 30.
    if (blockEnd_ < blockStart_)
        std::swap(blockStart_, blockEnd_);
}

// Mirrors setBlockStart: marking the end at 5 on a block from 10 to 20 gives 5 to 10.
void VVWbinaryGrid::setBlockEnd(int32_t offset)
{
    blockEnd_ = offset;
    if (blockStart_ < 0)
        blockStart_ = offset;
    if (blockEnd_ < blockStart_)
        std::swap(blockStart_, blockEnd_);
}

void VVWbinaryGrid::deleteBlock()
{
    if (blockStart_ < 0)
        return;
    const int number = blockStart_ == blockEnd_ ? VVWtxtDeleteByte : VVWtxtDeleteBlock;
    if (!prompts.ask(withOffsets(number, blockStart_, blockEnd_)))
        return;
    // Runs before the limits are worked out, since storing the typed byte can lengthen the value.
    commitEdit();
    // A block marked past the end covers only the bytes there are.
    const int32_t from = std::min(blockStart_, size_);
    // The end is exclusive from here on. With 10 bytes and a block from 3 to 5, from is 3 and to
    // is 6; the last 4 bytes move down and 7 remain.
    const int32_t to = std::min(blockEnd_ + 1, size_);
    if (to > from) {
        std::memmove(data_.data() + from, data_.data() + to, size_t(size_ - to));
        size_ -= to - from;
        changed_ = true;
        shrink();
    }
    blockStart_ = blockEnd_ = -1;
    // The cursor keeps its offset unless the value now ends before it; then it goes to the place
    // just after the last byte.
    const int32_t current = std::min(offset(), size_);
    showPage(current / pageSize * pageSize, current);
}

void VVWbinaryGrid::moveBlock()
{
    if (blockStart_ < 0)
        return;
    // The block goes in front of the cursor's byte; a cursor exactly at the end moves it to the
    // end.
    const int32_t to = offset();
    if (to > size_) {
        prompts.tell(MEDtext(VVWtxtMoveBeyondEnd));
        return;
    }
    if (inBlock(to)) {
        prompts.tell(MEDtext(VVWtxtMoveIntoBlock));
        return;
    }
    if (!prompts.ask(withOffsets(VVWtxtMoveBlock, to)))
        return;
    commitEdit();
    const int32_t from = std::min(blockStart_, size_);
    const int32_t end = std::min(blockEnd_ + 1, size_);
    if (end <= from)
        return;
    unsigned char* d = data_.data();
    // Rotating the run between the block and the target moves the block without a copy of it.
    if (to < from)
        std::rotate(d + to, d + from, d + end);
    else
        std::rotate(d + from, d + end, d + to);
    const int32_t length = end - from;
    // With a block from 2 to 3 and the target 6, bytes 4 and 5 slide down and the block lands at 4
    // to 5, just before byte 6. Moving down, it starts at the target itself. The marks follow the
    // block, so it can be moved again.
    blockStart_ = to < from ? to : to - length;
    blockEnd_ = blockStart_ + length - 1;
    changed_ = true;
    computeRows();
}

void VVWbinaryGrid::insertText(int command)
{
    if (!prompts.confirm(VVWkeyAskInsertText, VVWtxtInsertText))
        return;
    std::string text = VVWlastInsertEntry();
    if (!prompts.input(MEDtext(VVWtxtInsertPrompt), text))
        return;
    // Remembered as soon as the prompt is accepted, so the next insert offers it again.
    VVWlastInsertEntry() = text;
    commitEdit();
    const std::vector<unsigned char> bytes = encodeText(text, encodingOf(command), signature_);
    // A block is replaced by the text; without one, from and end are equal and nothing is removed.
    const int32_t from = blockStart_ >= 0 ? std::min(blockStart_, size_) : std::min(offset(), size_);
    const int32_t end = blockStart_ >= 0 ? std::min(blockEnd_ + 1, size_) : from;
    const int32_t n = int32_t(bytes.size());
    // With 10 bytes, a block from 2 to 4 and 5 new bytes, the size becomes 10 - 3 + 5 = 12.
    const int32_t newSize = size_ - (end - from) + n;
    if (newSize > data_.size() && !data_.setSize(newSize))
        ERRoutOfMemory(VVWerrSource, __LINE__);
    // Fetched after setSize, which may have moved the data.
    unsigned char* d = data_.data();
    // The tail moves before the new bytes are copied, which would otherwise overwrite it when the
    // text is longer than the block. The two ranges can overlap, hence memmove.
    std::memmove(d + from + n, d + end, size_t(size_ - end));
    if (n > 0)
        std::memcpy(d + from, bytes.data(), size_t(n));
    size_ = newSize;
    changed_ = true;
    shrink();
    // The inserted bytes become the new block. An empty text just removes the old one and leaves
    // no block.
    if (n > 0) {
        blockStart_ = from;
        blockEnd_ = from + n - 1;
    } else {
        blockStart_ = blockEnd_ = -1;
    }
    computeRows();
}

void VVWbinaryGrid::loadFile()
{
    // An empty value has nothing to lose, so the question is skipped.
    if (size_ > 0 && !prompts.confirm(VVWkeyAskLoadFile, VVWtxtLoadOverValue))
        return;
    std::string path;
    if (!prompts.chooseFile(false, MEDtext(VVWtxtFileTitle), path))
        return;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        prompts.tell(path + ": " + std::strerror(errno));
        return;
    }
    // The file is read completely into its own buffer first, so a failed read leaves the current
    // value as it was.
    std::vector<unsigned char> read;
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        read.insert(read.end(), buffer, buffer + got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    // The size is kept in an int32_t, so a file of 2 GiB or more is refused.
    if (failed || read.size() >= 0x80000000u) {
        prompts.tell(path + ": " + (failed ? std::strerror(EIO) : std::strerror(EFBIG)));
        return;
    }
    setValue(read.data(), int32_t(read.size()));
    // Must follow setValue, which clears the flag.
    changed_ = true;
}

void VVWbinaryGrid::saveFile()
{
    std::string path;
    if (!prompts.chooseFile(true, MEDtext(VVWtxtFileTitle), path))
        return;
    // Puts digits still being typed into the file as well. Saving leaves changed_ alone, since a
    // copy in a file does not store the viewed value.
    commitEdit();
    // Written beside the target and renamed over it, so that a failed write leaves the old file.
    const std::string part = path + ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok && size_ > 0)
        ok = std::fwrite(bytes(), 1, size_t(size_), f) == size_t(size_);
    // Buffered bytes may be written only by fclose, so its failure counts as a failed write. An
    // empty value gives an empty file.
    if (f && std::fclose(f) != 0)
        ok = false;
    if (ok && std::rename(part.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        // Read before std::remove, which can set errno itself.
        const int e = errno;
        std::remove(part.c_str());
        prompts.tell(path + ": " + std::strerror(e));
    }
}

// True means that the command belongs to the grid, even when it had nothing to do or the user
// cancelled; false is left for commands it does not know.
bool VVWbinaryGrid::command(int command)
{
    switch (command) {
    case VVWcmdNextPage:
        if (pageStart_ + pageSize < size_)
            showPage(pageStart_ + pageSize, pageStart_ + pageSize);
        return true;
    case VVWcmdPreviousPage:
        if (pageStart_ > 0)
            showPage(pageStart_ - pageSize, pageStart_ - pageSize);
        return true;
    case VVWcmdFirstPage: showPage(0, 0); return true;
    case VVWcmdLastPage: {
        const int32_t last = size_ / pageSize * pageSize;
        showPage(last, last);
        return true;
    }
    case VVWcmdGoToOffset: {
        std::string text = VVWlastOffsetEntry();
        if (!prompts.input(MEDtext(VVWtxtGoToPrompt), text))
            return true;
        // Stored before it is parsed, so a mistyped offset is offered again for correction.
        VVWlastOffsetEntry() = text;
        int32_t to = 0;
        if (!VVWparseOffset(text, to)) {
            prompts.tell(MEDtext(VVWtxtBadOffset));
            return true;
        }
        if (to >= size_) {
            if (!prompts.ask(withOffsets(VVWtxtBeyondEnd, to)))
                return true;
            // The second question comes only when the value would pass 0xA00000 bytes (10 MiB):
            // offset 9FFFFF gives exactly that size and does not ask, A00000 does.
            if (to + 1 > largeValue && !prompts.ask(MEDtext(VVWtxtLargeValue)))
                return true;
            commitEdit();
            // When there is no room, the cursor stays where it was and the value keeps its length.
            if (!grow(to + 1)) {
                prompts.tell(MEDtext(VVWtxtCannotGrow));
                return true;
            }
        }
        goToOffset(to);
        return true;
    }
    case VVWcmdBlockStart: setBlockStart(offset()); return true;
    case VVWcmdBlockEnd: setBlockEnd(offset()); return true;
    case VVWcmdClearBlock: blockStart_ = blockEnd_ = -1; return true;
    case VVWcmdDeleteBlock: deleteBlock(); return true;
    case VVWcmdMoveBlock: moveBlock(); return true;
    case VVWcmdInsertOsText:
    case VVWcmdInsertUtf8:
    case VVWcmdInsertUtf16LE:
    case VVWcmdInsertUtf16BE:
    case VVWcmdInsertUtf32LE:
    case VVWcmdInsertUtf32BE:
        if (blockStart_ >= 0)
            insertText(command);
        return true;
    case VVWcmdToggleSignature: signature_ = !signature_; return true;
    case VVWcmdLoadFile: loadFile(); return true;
    case VVWcmdSaveFile: saveFile(); return true;
    default: return false;
    }
}

void VVWbinaryMenuState(const VVWbinaryGrid& grid, std::vector<VVWmenuLine>& menu)
{
    const bool block = grid.blockStart() >= 0;
    for (int line : {VVWcmdBlockEnd, VVWcmdClearBlock, VVWcmdDeleteBlock})
        menu.push_back({line, block, false});
    const int32_t at = grid.offset();
    // The same three conditions moveBlock tests, so the menu does not offer a move that it would
    // refuse.
    menu.push_back({VVWcmdMoveBlock, block && at <= grid.size() && !grid.inBlock(at), false});
    // Relies on the insert commands being numbered without gaps from OS text to UTF-32BE.
    for (int line = VVWcmdInsertOsText; line <= VVWcmdInsertUtf32BE; ++line)
        menu.push_back({line, block, false});
    menu.push_back({VVWcmdToggleSignature, true, grid.signature()});
}

// Appends to the text, so what the caller already put there stays.
void VVWbinaryGrid::statusText(std::string& text) const
{
    text += fill(MEDtext(VVWtxtOffsetStatus), {VVWhexOffset(offset())});
}

void VVWbinaryGrid::beginEdit()
{
    editing_ = true;
    editChanged_ = false;
    // Fresh means that the first digit typed replaces the shown byte instead of being added to it.
    editFresh_ = true;
    editText_ = cellText(row_, column_);
}

// Typing 4 and then 1 over a cell showing "7F" gives "4", then "41"; the second digit completes
// the byte, and nextCell stores it and moves on. A character that is no hex digit beeps and leaves
// the cell as it was.
void VVWbinaryGrid::typeChar(char c)
{
    if (!editing_)
        beginEdit();
    if (HEXdigit(static_cast<unsigned char>(c)) < 0) {
        prompts.beep();
        return;
    }
    if (editFresh_) {
        editText_.clear();
        editFresh_ = false;
    }
    if (editText_.size() >= 2)
        editText_.clear();
    editText_ += c;
    editChanged_ = true;
    if (editText_.size() == 2)
        nextCell();
}

bool VVWbinaryGrid::commitEdit()
{
    // A cell that was only visited stores nothing, so moving past the end does not lengthen the
    // value.
    if (!editing_ || !editChanged_ || editText_.empty())
        return false;
    // One digit is a whole byte, so "7" is stored as 07. The digits need no check here because
    // typeChar lets only hex digits through.
    unsigned v = unsigned(HEXdigit(static_cast<unsigned char>(editText_[0])));
    if (editText_.size() == 2)
        v = v * 16 + unsigned(HEXdigit(static_cast<unsigned char>(editText_[1])));
    // The target is worked out from the current row and column, so callers must commit before they
    // move either of them.
    storeByte(offset(), v);
    // Cleared so that a second commit of the same cell, as when deleteBlock goes on to showPage,
    // does nothing.
    editChanged_ = false;
    editFresh_ = true;
    return true;
}

void VVWbinaryGrid::nextCell()
{
    // Both are taken before any commit, which would clear editChanged_ and could raise size_.
    const int32_t at = offset();
    const bool empty = !editChanged_ || editText_.empty();
    if (column_ < lastByteColumn) {
        commitEdit();
        ++column_;
    } else if (row_ < rows_) {
        commitEdit();
        ++row_;
        column_ = firstByteColumn;
    } else if (rows_ * 16 >= pageSize) {
        commitEdit();
        prompts.beep();
    } else if (at >= size_ && empty) {
        prompts.beep();
    } else {
        commitEdit();
        // Adds a row to type in but no bytes: after the last of 16 bytes row 2 appears, and the
        // value grows only once a digit is stored there.
        ++rows_;
        ++row_;
        column_ = firstByteColumn;
    }
    beginEdit();
}

bool VVWbinaryGrid::moveTo(int row, int column)
{
    // A refused move leaves the cell and its unfinished edit untouched. The key handling counts on
    // this at the first and last row.
    if (row < 1 || row > rows_ || column < firstByteColumn || column > textColumn)
        return false;
    commitEdit();
    row_ = row;
    // The text column cannot be edited, so it leads to the row's first byte.
    column_ = column == textColumn ? firstByteColumn : column;
    beginEdit();
    return true;
}

void VVWbinaryGrid::clickText(int row, int character)
{
    // Characters count from 0, matching the 16 byte columns; a click beyond the text goes to the
    // last one. The row is checked by moveTo.
    moveTo(row, firstByteColumn + std::clamp(character, 0, 15));
}

void VVWbinaryGrid::key(int vchar)
{
    switch (vchar) {
    case VCHtab: nextCell(); return;
    case VCHhome: moveTo(1, firstByteColumn); return;
    case VCHend: {
        // The last byte of the page, or the place just after the value's end on this page.
        commitEdit();
        // Worked out after the commit, which may have lengthened the value. If the value ends on
        // this page, the cursor goes to the offset size_, where typing appends; otherwise it goes
        // to the page's last byte.
        const bool endsHere = size_ - pageStart_ < pageSize;
        placeCurrent(endsHere ? std::max(size_, pageStart_) : pageStart_ + pageSize - 1);
        beginEdit();
        return;
    }
    // Right and left wrap between rows but stop at the ends of the page; changing the page is left
    // to the page commands.
    case VCHright:
        if (column_ < lastByteColumn)
            moveTo(row_, column_ + 1);
        else if (row_ < rows_)
            moveTo(row_ + 1, firstByteColumn);
        return;
    case VCHleft:
        if (column_ > firstByteColumn)
            moveTo(row_, column_ - 1);
        else if (row_ > 1)
            moveTo(row_ - 1, lastByteColumn);
        return;
    case VCHup: moveTo(row_ - 1, column_); return;
    case VCHdown: moveTo(row_ + 1, column_); return;
    // Jumps 16 rows within the page, held to the first and last row, whereas a plain up or down
    // beyond them is refused by moveTo.
    case VCHpageUp: moveTo(std::max(1, row_ - 16), column_); return;
    case VCHpageDown: moveTo(std::min(rows_, row_ + 16), column_); return;
    default: return;
    }
}
