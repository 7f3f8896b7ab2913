// The value viewer window and its value pane: see vvwviewer.h.
#include "ide/debugger/vvwviewer.h"

#include <algorithm>

#include "core/config.h"
#include "core/designnotify.h"
#include "datafile/dmforwards.h"
#include "core/strings.h"
#include "core/ticks.h"
#include "exec/designservices.h"
#include "fields/field.h"
#include "ide/debugger/debugwatch.h"
#include "ide/methodeditor/medshared.h"
#include "library/filefmt.h"
#include "notation/item.h"
#include "notation/pathparser.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/prompt.h"

namespace {

// Values that are not character show at most this many characters in the entry field.
constexpr int32_t scalarLength = 30;
// A text converted to another type is read from at most this many characters.
constexpr size_t convertLength = 255;

}  // namespace

// The characters are read from a copy, so v itself is never handed to getCharData. The length is
// passed on to the string, which therefore keeps zero bytes inside the text. A null pointer or a
// length of 0 gives an empty string.
std::string VVWvalueText(fldval& v)
{
    const unsigned char* data = nullptr;
    int32_t length = 0;
    fldval copy;
    copy.assign(v);
    copy.getCharData(STRtagInternal, data, length);
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string();
}

namespace {

std::string fillDollar(std::string text, const std::string& insert)
{
    // Only the first '$' is replaced, and a text without one comes back as it was: "a $ b" with
    // "x" gives "a x b".
    if (size_t at = text.find('$'); at != std::string::npos)
        text.replace(at, 1, insert);
    return text;
}

// The dialogs of the display.
class displayPrompts : public VVWprompts {
public:
    bool ask(const std::string& text) override
    {
        MISCmessageRequest request(MEDstr(text), 0);
        MISCrunModalWindow(request, nullptr);
        return request.result != 2;
    }
    void tell(const std::string& text) override
    {
        MISCmessageRequest request(MEDstr(text), 0);
        request.singleButton = true;
        MISCrunModalWindow(request, nullptr);
    }
    bool input(const std::string&, std::string&) override { return false; }
    bool confirm(int key, int textNumber) override { return VVWconfirm(key, textNumber); }
    bool chooseFile(bool, const std::string&, std::string&) override { return false; }
    void beep() override { SYSbeep(); }
};

// While set, this takes the place of the dialogs in VVWgetPrompts. It is not owned here, and a
// pane keeps a reference to the prompts it was built with, so the object has to outlive those
// panes.
VVWprompts* testPrompts = nullptr;

bool isObject(int32_t type) { return type == fftObject || type == fftObjRef; }

// The variable's type as the viewer shows it: sequences as integers, object references as
// objects, and for values of no fixed type the type of the value they hold.
void readType(VVWvaluePane& p, fldval& value)
{
    fftdesc d;
    if (!p.variable.isNull())
        VVWgetRefType(p.variable, d);
    else
        d.type = fftEmpty;
    p.type = d.type;
    p.subtype = d.subtype;
    p.maxLength = d.length;
    // These types say nothing about the value held, so type and subtype come from the value
    // itself. It carries no declared length, hence the general maximum.
    if (p.type == fftEmpty || p.type == fftReference || p.type == fftItemRef) {
        p.type = value.type();
        p.subtype = value.subtype();
        p.maxLength = RECDEFmaxLength;
    }
    // This mapping follows the fallback above on purpose: a sequence or an object reference found
    // in the value is then mapped as well as a declared one.
    if (p.type == fftSequence)
        p.type = fftInteger;
    if (p.type == fftObjRef)
        p.type = fftObject;
}

int fieldForType(int32_t type)
{
    switch (type) {
    case fftList:
    case fftRowDef: return VVWshowsGrid;
    case fftPicture: return VVWshowsPicture;
    case fftBinary: return VVWshowsBinary;
    default: return VVWshowsEntry;
    }
}

}  // namespace

// ---- the list grid

VVWlistGrid::VVWlistGrid() = default;
VVWlistGrid::~VVWlistGrid() = default;

void VVWlistGrid::setList(fldval& value, bool form)
{
    qlist* shown = value.getList(true, false, true);
    // The grid owns the list it shows, and the one shown before is released here.
    list_.reset(shown);
    rowForm_ = form;
    // The form must be set before this, because rows() and columns() depend on it. A list shrunk
    // from 8 to 5 lines moves row 8 to 5; an empty list leaves both at 1, not 0.
    row = std::clamp(row, 1, std::max(1, rows()));
    column = std::clamp(column, 1, std::max(1, columns()));
}

// row and column stay as they are; the next setList fits them to its list.
void VVWlistGrid::clear() { list_.reset(); }

int VVWlistGrid::rows() const
{
    if (!list_)
        return 0;
    // A list of 3 columns and 10 lines counts 10 rows and 4 columns, the extra one for the line
    // numbers. In the transposed form the same 3 columns count as 3 rows of 2 columns.
    return rowForm_ ? list_->colCnt() : int(list_->rowCount());
}

int VVWlistGrid::columns() const
{
    if (!list_)
        return 0;
    return rowForm_ ? 2 : list_->colCnt() + 1;
}

std::string VVWlistGrid::headerText(int col) const
{
    // Grid column 1 holds the line numbers and has no heading, so grid column 2 asks for the name
    // of list column 1.
    if (!list_ || rowForm_ || col < 2 || col > list_->colCnt() + 1)
        return std::string();
    str255 name;
    list_->getColumnName(col - 1, 0, name);
    return MEDplain(name);
}

std::string VVWlistGrid::cellText(int r, int col) const
{
    if (!list_)
        return std::string();
    auto cell = [&](int32_t line, int listColumn) {
        fldval v;
        // The value is requested as characters whatever the column's type is, so one path serves
        // all columns.
        list_->getColVal(line, listColumn, fftChar, 0, v);
        if (v.isNull())
            return MEDtext(VVWtxtNull);
        str255 t;
        v.getChar(t);
        return MEDplain(t);
    };
    if (rowForm_) {
        if (r < 1 || r > list_->colCnt())
            return std::string();
        if (col == 1) {
            str255 name;
            list_->getColumnName(r, 0, name);
            return MEDplain(name);
        }
        return col == 2 ? cell(1, r) : std::string();
    }
    if (r < 1 || r > list_->rowCount())
        return std::string();
    if (col == 1) {
        std::string s = std::to_string(r) + " ";
        if (list_->getRowFlag(r, 0))
            s += "S";
        if (list_->curRow() == r)
            s += "C";
        return s;
    }
    return col <= list_->colCnt() + 1 ? cell(r, col - 1) : std::string();
}

// ---- the value pane

VVWvaluePane::VVWvaluePane(VVWprompts& p) : binary(p), prompts(p) {}

// An edit still pending for the old variable is lost here. VVWwindow::takeVariable therefore
// applies it before calling this.
void VVWvaluePane::setVariable(const FVALREF& v)
{
    variable = v;
    VVWshowValue(*this);
}

void VVWvaluePane::loadEntry(fldval& value)
{
    // Starting from a fresh entry also clears the changed mark, so text typed but not yet written
    // is dropped by a reload.
    entry = VVWentry{};
    if (value.isNull()) {
        entry.text = MEDtext(VVWtxtNull);
        entry.readOnly = entry.grey = true;
        nullDown = true;
        return;
    }
    nullDown = false;
    // An item reference shows as the path of its item, built in the variable's context. When there
    // is no item the text stays empty.
    if (value.type() == fftItemRef) {
        if (notationitem* item = value.getItemRef(false, true)) {
            fldval path;
            item->fullPath(variable.context, path, true, false, true);
            entry.text = VVWvalueText(path);
        }
    } else if (isObject(value.type())) {
        str255 t;
        fldval copy;
        copy.assign(value);
        copy.getChar(t);
        entry.text = MEDplain(t);
        objectEmpty = value.getObjectInst() == nullptr;
    } else {
        entry.text = VVWvalueText(value);
    }
    const int32_t maximum = type == fftChar ? maxLength : scalarLength;
    // A text of 42 characters for a number keeps its first 30; character values are not cut here.
    if (type != fftChar && maximum > 0 && entry.text.size() > size_t(maximum))
        entry.text.resize(size_t(maximum));
    // Both the type shown and the type of the value held are tested, since they can differ, and an
    // object in either place has no text that could be written back.
    entry.readOnly = isObject(type) || isObject(value.type()) || variable.isNull() || VVWisReadOnly(variable);
}

void VVWvaluePane::loadField(fldval& value)
{
    switch (shown) {
    case VVWshowsGrid:
        if (value.isNull()) {
            // A NULL list shows as NULL in the text field.
            shown = VVWshowsEntry;
            // This changes the field after VVWshowValue has chosen it. On the next showing the
            // list type asks for the grid again, so the grid returns as soon as the value is no
            // longer NULL.
            loadEntry(value);
            return;
        }
        // A row is recognised in three ways: by the list's subtype, by the value's type, or by the
        // list itself.
        grid.setList(value, value.subtype() == 1 || value.type() == fftRowDef ||
                                (value.getList(false, true, false) && value.getList(false, true, false)->isRow()));
        nullDown = false;
        break;
    case VVWshowsPicture: {
        unsigned char* data = nullptr;
        int32_t length = 0;
        fldval copy;
        copy.assign(value);
        copy.getRaw(data, length);
        // The pane keeps its own bytes, because the copy they come from ends with this block. A
        // negative length counts as 0.
        picture.assign(data, data + std::max(length, 0));
        pictureChanged = false;
        nullDown = value.isNull();
        break;
    }
    case VVWshowsBinary:
        VVWbinarySetValue(binary, value);
        nullDown = value.isNull();
        break;
    default: loadEntry(value); break;
    }
}

void VVWshowValue(VVWvaluePane& p)
{
    fldval value;
    // Without a variable nothing is read, and the untouched value goes through the same steps as
    // the empty entry field.
    if (!p.variable.isNull())
        DMgetFieldVal(p.variable, 0, 0, value);
    readType(p, value);
    const int field = p.variable.isNull() ? VVWshowsEntry : fieldForType(p.type);
    // The data of the field being left is dropped, so an old list or dump is not kept behind
    // another field. shown has to be set before loadField, which chooses its branch by it.
    if (field != p.shown) {
        if (p.shown == VVWshowsBinary)
            p.binary.setValue(nullptr, 0);
        if (p.shown == VVWshowsGrid)
            p.grid.clear();
        p.shown = field;
    }
    p.loadField(value);
    p.nullVisible = !VVWisReadOnly(p.variable) || p.variable.isNull();
}

bool VVWtextToValue(const FVALREF& variable, int32_t type, int subtype, const std::string& text, bool null,
                    fldval& out)
{
    // NULL is tested first, so the text is ignored and even a binary variable takes it.
    if (null) {
        out.setNull(fftChar, 0);
        return true;
    }
    if (type == fftChar) {
        out.setCharData(STRtagInternal, text.data(), int32_t(text.size()), subtype);
        return true;
    }
    if (type == fftBinary)
        return false;
    // The cut comes before the trimming, so leading blanks count: 10 blanks and 250 letters keep
    // only 245 of the letters.
    std::string t = text.substr(0, convertLength);
    // Control characters become blanks first, so that tabs and line ends around the text are
    // trimmed too.
    for (char& c : t)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    const size_t first = t.find_first_not_of(' ');
    // For "  12 " first is 2 and the last other character is at 3, so 2 characters remain: "12". A
    // text of nothing but blanks becomes empty.
    t = first == std::string::npos ? std::string() : t.substr(first, t.find_last_not_of(' ') - first + 1);
    if (type == fftItemRef) {
        // An empty text is a valid entry for an item reference: it clears the reference instead of
        // being evaluated.
        if (t.empty()) {
            out.setItemRef(nullptr, false);
            return true;
        }
        notationitem* result = nullptr;
        int32_t stop = 0, errorStart = 0, errorEnd = 0;
        // The path counts only when the evaluation returns 0 and also yields an item.
        if (NOTevaluateText(nullptr, result, variable.context, STRtagInternal,
                            reinterpret_cast<const uint8_t*>(t.c_str()), 0, stop, nullptr, errorStart, errorEnd,
                            false) != 0 ||
            !result)
            return false;
        out.setItemRef(result, true);
        return true;
    }
    // The text goes in as a character value, which conv below changes in place to the type wanted.
    out.setCharData(STRtagInternal, t.data(), int32_t(t.size()), 0);
    if ((type == fftNumber || type == fftInteger) && !t.empty()) {
        // The conversion reads text that is no number as 0: such a text writes nothing.
        int places = 0;
        bool ok = false;
        out.getNum(places, ok);
        if (!ok)
            return false;
    }
    return out.conv(type, subtype);
}

bool VVWvaluePane::textToValue(fldval& out)
{
    return VVWtextToValue(variable, type, subtype, entry.text, nullDown, out);
}

bool VVWvaluePane::writeValue(fldval& value)
{
    DMputFieldVal(variable, value);
    // A pane that is not modal tells the other windows whatever notify says; a modal one does so
    // only when notify is set.
    if (!modal || notify)
        VVWnotifyWindows(owner, VVWnoteChanged, &variable, 0);
    return true;
}

bool VVWvaluePane::nullWrite()
{
    fldval value;
    // Pressing the switch writes NULL and releasing it writes an empty value, both of the type
    // that readType settled on.
    if (nullDown)
        value.setNull(type, subtype);
    else
        value.setEmpty(type, subtype);
    return writeValue(value);
}

bool VVWapplyEdit(VVWvaluePane& p, bool forced)
{
    // The owner can go while the viewer is still open, so it is checked before each write.
    if (p.variable.isNull() || !p.variable.ownerValid())
        return false;
    // An object cannot be entered as text; the NULL switch is the one way to change it from here.
    if (!p.nullRunning && isObject(p.type))
        return false;
    if (p.nullRunning && (p.shown != VVWshowsGrid || p.grid.rows() == 0))
        return p.nullWrite();
    switch (p.shown) {
    case VVWshowsEntry: {
        if (!p.entry.changed && !forced && !p.nullDown)
            return false;
        fldval value;
        // When the text does not convert, changed stays set, so a later call tries again unless
        // the value has been loaded afresh meanwhile.
        if (!p.textToValue(value))
            return false;
        p.entry.changed = false;
        return p.writeValue(value);
    }
    case VVWshowsGrid: return false;  // cell edits go to the variable's list as they are made
    case VVWshowsPicture: {
        if (!p.pictureChanged && !forced)
            return false;
        fldval value;
        value.setData(fftPicture, p.picture.data(), int32_t(p.picture.size()), 0);
        p.pictureChanged = false;
        return p.writeValue(value);
    }
    case VVWshowsBinary: {
        // The byte being typed is committed before the question below, so that it counts as a
        // change. forced plays no part for the dump: unchanged bytes are not written.
        p.binary.commitEdit();
        if (!p.binary.changed())
            return false;
        p.binary.clearChanged();
        fldval value;
        value.setData(fftBinary, p.binary.bytes(), p.binary.size(), 0);
        return p.writeValue(value);
    }
    default: return false;
    }
}

bool VVWvaluePane::storeCell(int row, int column, const std::string& text)
{
    qlist* list = grid.list();
    if (!list || shown != VVWshowsGrid || variable.isNull() || !variable.ownerValid())
        return false;
    const bool transposed = grid.rowForm();
    const int32_t line = transposed ? 1 : row;
    const int listColumn = transposed ? row : column - 1;
    if ((transposed && column != 2) || (!transposed && column < 2) || line < 1 || line > list->rowCount() ||
        listColumn < 1 || listColumn > list->colCnt())
        return false;
    fftdesc desc;
    list->getColumnType(listColumn, desc);
    fldval cell;
    // The text is converted before anything is stored, so a text that fails leaves both the list
    // and the variable as they were.
    if (!VVWtextToValue(variable, desc.type, desc.subtype, text, false, cell))
        return false;
    list->putColVal(line, listColumn, cell);
    fldval value;
    value.setList(list, false, false);
    return writeValue(value);
}

void VVWnullCommand(VVWvaluePane& p, bool down)
{
    // nullRunning keeps out a second call while the question is open. It also sends VVWapplyEdit
    // to nullWrite and stops VVWwindow::activate from reloading the pane.
    if (p.nullRunning)
        return;
    p.nullRunning = true;
    if (down) {
        const bool notEmpty = (p.shown == VVWshowsGrid && p.grid.rows() > 0) ||
                              (p.shown == VVWshowsBinary && p.binary.size() > 0) ||
                              (p.shown == VVWshowsEntry && !p.entry.text.empty() && !p.entry.grey) ||
                              (isObject(p.type) && !p.objectEmpty);
        if (notEmpty && !p.prompts.confirm(VVWkeyAskNull, VVWtxtAskNull)) {
            p.nullDown = false;
            p.nullRunning = false;
            return;
        }
    }
    // nullWrite reads nullDown to choose between NULL and empty, so it has to be set before the
    // edit is applied.
    p.nullDown = down;
    VVWapplyEdit(p, true);
    p.nullRunning = false;
    // Reading the value back sets nullDown again from what the variable now holds.
    VVWshowValue(p);
}

// ---- the binary editor's entries

void VVWbinarySetValue(VVWbinaryGrid& grid, fldval& value)
{
    unsigned char* data = nullptr;
    int32_t length = 0;
    fldval copy;
    copy.assign(value);
    // NULL and empty values are not asked for bytes; the grid then gets a length of 0.
    if (!copy.isNull() && copy.type() != fftEmpty)
        copy.getRaw(data, length);
    grid.setValue(data, data ? length : 0);
}

bool VVWbinaryCommand(VVWbinaryGrid& grid, int command) { return grid.command(command); }

void VVWbinaryStatusText(const VVWbinaryGrid& grid, std::string& text) { grid.statusText(text); }

// ---- the prompts and the confirmation

VVWprompts& VVWgetPrompts()
{
    static displayPrompts display;
    return testPrompts ? *testPrompts : display;
}

void VVWsetPrompts(VVWprompts* prompts) { testPrompts = prompts; }

bool VVWconfirm(int key, int textNumber)
{
    int32_t quiet = 0;
    // A stored setting other than 0 answers yes before any dialog is built.
    CFGget(VVWsettingsGroup, key, quiet, 0);
    if (quiet)
        return true;
    MISCmessageRequest request(MEDstr(MEDtext(textNumber)), MISCcheckLabelText);
    MISCrunModalWindow(request, nullptr);
    if (request.checked)
        CFGsetValue(VVWsettingsGroup, key, 1);
    return request.result != 2;
}

std::string VVWprintWidths(int columns)
{
    if (columns < 1)
        return std::string();
    // 3 columns give 180 / 3 = 60 and so "3:M60,M60,M60"; 10 columns would give 18 and are raised
    // to 30. The test above also keeps 0 out of the division.
    const int width = std::max(30, 180 / columns);
    std::string s = std::to_string(columns) + ":";
    for (int i = 0; i < columns; ++i)
        s += (i ? ",M" : "M") + std::to_string(width);
    return s;
}

std::string VVWtitleFor(const FVALREF& variable)
{
    if (variable.isNull())
        return MEDtext(VVWtxtNoVariable);
    return fillDollar(MEDtext(VVWtxtTitle), DBGvariableName(variable));
}
