// ide/classbrowser/sqlclasseditors: the schema and query class editors; see sqlclasseditors.h.
#include "ide/classbrowser/sqlclasseditors.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <new>

#include "core/keys.h"
#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/textutils.h"
#include "fields/checkbox.h"
#include "fields/entry.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "ide/classbrowser/classeditor.h"
#include "ide/fileclasses/fcetypes.h"
#include "ide/notationbrowser/notationentry.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "listfields/headedlist.h"
#include "platform/shell.h"
#include "platform/xwnd.h"
#include "sql/sqlclasses.h"
#include "values/fldval.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"
#include "windows/standins.h"

namespace {

// The catalogue constants a key or nulls cell shows: false and true.
constexpr int textFalse = 31001, textTrue = 31002;
// The width a heading gives when its last three characters are no number.
constexpr int32_t defaultWidth = 80;

std::string plain(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}


// A catalogue constant's name: its text up to the first ":".
std::string constantName(int n)
{
    const std::string t = REStext(n);
    return t.substr(0, t.find(':'));
}

std::string trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

str255 internal(const std::string& s) { return str255(s.c_str(), STRtagInternal); }

int kindOf(const CLASSREF& cls) { return CLASSREF::exists(cls) ? cls.library->getClassKind(cls.number) : 0; }

// Lists, rows, objects, references, binaries and pictures make no key.
bool scalar(int type)
{
    return type != fftList && type != fftCrb && type != fftRowDef && type != fftObject && type != fftItemRef &&
           type != fftBinary && type != fftPicture;
}

std::string typeName(const fftdesc& type)
{
    std::string out;
    TYPEname(out, type, false);
    return out;
}

// The subtype or length column of a schema line.
std::string detailOf(sctabfmt& fmt, tqappfile* library)
{
    const fftdesc d = fmt.typeDescriptor();
    if (d.type == fftChar)
        return std::to_string(fmt.getLength());
    if (d.type == fftList || d.type == fftCrb || d.type == fftObject) {
        str255 cls;
        fmt.className(cls);
        return plain(cls);
    }
    std::string out;
    TYPEdetailText(out, d, library, false);
    return out;
}

std::string descriptionOf(sctabbasefmt& fmt)
{
    fldvalbuf v;
    fmt.defValue(SCTABcolDescription, v);
    str255 t;
    v.getChar(t);
    return plain(t);
}

// "kTrue" or "kFalse" (or true, yes, 1, without regard to case); -1 for anything else.
int truthOf(const std::string& typed)
{
    const std::string t = trimmed(typed);
    for (const char* yes : {"true", "yes", "1"})
        if (STRsameNoCase(t, yes))
            return 1;
    for (const char* no : {"false", "no", "0"})
        if (STRsameNoCase(t, no))
            return 0;
    if (STRsameNoCase(t, constantName(textTrue)))
        return 1;
    if (STRsameNoCase(t, constantName(textFalse)))
        return 0;
    return -1;
}

int saved(APPFMT& fmt)
{
    fmt.saveClass(true);
    return 0;
}

int storeSchemaCell(const CLASSREF& cls, int32_t row, int column, const std::string& typed)
{
    int error = 0;
    sctabfmt fmt(cls.library, cls.number, error);
    if (error)
        return error;
    const int32_t count = fmt.SCTABlineCount();
    if (row == count + 1) {
        // Only a name typed into the empty row adds a line: a character column of any length.
        const std::string name = trimmed(typed);
        if (column != SQLEDcolName || name.empty())
            return 0;
        error = fmt.addColumn(internal(name), fftChar, 0, nullptr, false, false, 0);
        return error ? error : saved(fmt);
    }
    if (row < 1 || row > count || !fmt.SCTABselectLine(row))
        return 0;
    switch (column) {
    case SQLEDcolName: error = fmt.setName(internal(trimmed(typed))); break;
    case SCHEMAEDcolType: {
        FCEchoiceList types;
        NEWFMODfillTypeList(types, false);
        const auto at = std::find_if(types.lines.begin(), types.lines.end(),
                                     [&](const std::string& l) { return STRsameNoCase(trimmed(l), trimmed(typed)); });
        if (at == types.lines.end())
            return SCHEMAEDtxtBadChoice;
        fftdesc d = fmt.typeDescriptor();
        TYPEfromMenu(d, int(at - types.lines.begin()) + 1, 0);
        fmt.setType(d.type, d.subtype);
        if (!scalar(d.type))
            fmt.setPrimaryKey(false);
        break;
    }
    case SCHEMAEDcolLength: {
        if (fmt.typeDescriptor().type != fftChar)
            return 0;
        char* end = nullptr;
        const std::string t = trimmed(typed);
        const long long n = std::strtoll(t.c_str(), &end, 10);
        if (t.empty() || *end || n < 1 || n > SCTABmaxLength)
            return SCHEMAEDtxtBadLength;
        fmt.setLength(int32_t(n));
        break;
    }
    case SCHEMAEDcolDescription: {
        fldvalbuf v;
        v.setChar(internal(typed), 0);
        fmt.setDescription(v);
        break;
    }
    case SCHEMAEDcolKey:
    case SCHEMAEDcolNulls: {
        const int on = truthOf(typed);
        if (on < 0)
            return SCHEMAEDtxtBadChoice;
        if (column == SCHEMAEDcolKey)
            fmt.setPrimaryKey(on == 1);
        else
            fmt.setNulls(on == 1);
        break;
    }
    default: return 0;
    }
    return error ? error : saved(fmt);
}

int storeQueryCell(const CLASSREF& cls, int32_t row, int column, const std::string& typed)
{
    int error = 0;
    queryfmt fmt(cls.library, cls.number, error);
    if (error)
        return error;
    const int32_t count = fmt.SCTABlineCount();
    const std::string t = trimmed(typed);
    if (row == count + 1) {
        if (column != SQLEDcolName || t.empty())
            return 0;
        error = fmt.addLine(internal(t), str255(), str255());
        return error ? error : saved(fmt);
    }
    if (row < 1 || row > count || !fmt.SCTABselectLine(row))
        return 0;
    switch (column) {
    case SQLEDcolName: error = fmt.setSchemaName(internal(t), true); break;
    case QUERYEDcolColumn: error = fmt.setColumnName(internal(t), true); break;
    case QUERYEDcolAlias: fmt.setAlias(internal(t)); break;
    case QUERYEDcolDescription: {
        fldvalbuf v;
        v.setChar(internal(typed), 0);
        fmt.setDefValue(SCTABcolDescription, v);
        break;
    }
    default: return 0;
    }
    return error ? error : saved(fmt);
}

}  // namespace

std::vector<std::vector<std::string>> SQLEDrows(const CLASSREF& cls)
{
    std::vector<std::vector<std::string>> rows;
    const int kind = kindOf(cls);
    int error = 0;
    if (kind == LIBkindSchema) {
        sctabfmt fmt(cls.library, cls.number, error);
        if (error)
            return rows;
        const int32_t count = fmt.SCTABlineCount();
        for (int32_t n = 1; n <= count; ++n) {
            if (!fmt.SCTABselectLine(n))
                continue;
            str255 name;
            fmt.SCTABlineName(name);
            const fftdesc d = fmt.typeDescriptor();
            rows.push_back({std::to_string(n), plain(name), typeName(d), detailOf(fmt, cls.library), descriptionOf(fmt),
                            constantName(fmt.primaryKey() ? textTrue : textFalse),
                            constantName(fmt.nulls() ? textTrue : textFalse)});
        }
        rows.push_back(std::vector<std::string>(SCHEMAEDcolumns));
    } else if (kind == LIBkindQuery) {
        queryfmt fmt(cls.library, cls.number, error);
        if (error)
            return rows;
        const int32_t count = fmt.SCTABlineCount();
        for (int32_t n = 1; n <= count; ++n) {
            if (!fmt.SCTABselectLine(n))
                continue;
            str255 schema, column, alias;
            fmt.schemaName(schema);
            fmt.columnName(column);
            fmt.alias(alias);
            rows.push_back({std::to_string(n), plain(schema), plain(column), plain(alias), descriptionOf(fmt), ""});
        }
        rows.push_back(std::vector<std::string>(QUERYEDcolumns));
    }
    return rows;
}

bool SQLEDcanEdit(const CLASSREF& cls, int32_t row, int column)
{
    const int kind = kindOf(cls);
    if (column <= SQLEDcolLine || !CLASSREF::exists(cls) || CLASSREF::isReadOnly(cls))
        return false;
    const std::vector<std::vector<std::string>> rows = SQLEDrows(cls);
    if (row < 1 || size_t(row) > rows.size())
        return false;
    // The empty row takes a name only: the name makes the line.
    if (size_t(row) == rows.size())
        return column == SQLEDcolName;
    if (kind == LIBkindQuery)
        return column <= QUERYEDcolDescription;
    if (kind != LIBkindSchema || column > SCHEMAEDcolumns)
        return false;
    int error = 0;
    sctabfmt fmt(cls.library, cls.number, error);
    if (error || !fmt.SCTABselectLine(row))
        return false;
    const int type = fmt.typeDescriptor().type;
    if (column == SCHEMAEDcolKey)
        return scalar(type);
    // A length is typed for character columns; the other types' subtypes are chosen as types are.
    if (column == SCHEMAEDcolLength)
        return type == fftChar;
    return true;
}

int SQLEDstoreCell(const CLASSREF& cls, int32_t row, int column, const std::string& typed)
{
    if (!CLASSREF::exists(cls) || CLASSREF::isReadOnly(cls))
        return 0;
    switch (kindOf(cls)) {
    case LIBkindSchema: return storeSchemaCell(cls, row, column, typed);
    case LIBkindQuery: return storeQueryCell(cls, row, column, typed);
    default: return 0;
    }
}

std::string SQLEDheading(int kind, int column, int32_t& width)
{
    width = defaultWidth;
    if (column == SQLEDcolLine) {
        width = 30;
        return "#";
    }
    std::string t = REStext((kind == LIBkindQuery ? QUERYEDtxtHeadings : SCHEMAEDtxtHeadings) + column - 2);
    if (t.size() >= 3 && std::all_of(t.end() - 3, t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        width = std::atoi(t.c_str() + t.size() - 3);
        t.resize(t.size() - 3);
    }
    return t;
}

// ---- the window

namespace {

class sctabgrid;

// The editor of a schema or a query class: its grid and the class-level fields above it.
class schemaqueryeditor : public classeditor {
public:
    schemaqueryeditor(const CLASSREF& c, int32_t id, int32_t title) : classeditor(id, title, c) {}
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    void refill(int32_t current);
    void refresh() override;
    // Stores a typed cell; a refusal is shown and keeps the cell.
    bool store(int32_t row, int column, const std::string& typed);
    void storeText();
    // Makes the grid in the place of the template's stand-in.
    virtual void makeGrid() = 0;

    sctabgrid* grid = nullptr;
    flded* textField = nullptr;
    fldcheckbound* instanceBox = nullptr;  // schemas: whether the schema makes table instances
    std::string shownText;
};

// The grid of both editors: a line of the class per row, its cells edited in place.
class sctabgrid : public fldhlist {
public:
    sctabgrid(const FLDCREATE* record, int kind, int columns) : fldhlist(record), kind(kind), columns(columns) {}
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        if (editor && message == FLDmInPlaceOwner && wp == HLaskStore && lp) {
            const auto* commit = reinterpret_cast<const FLDinplaceCommit*>(lp);
            return editor->store(editedLine, editedColumn, commit->text) ? 1 : 0;
        }
        if (editor && message == FLDmInPlaceOwner && wp == HLaskEditEnded) {
            const intptr_t answer = fldhlist::eventProc(win, message, wp, lp, flag);
            editor->refill(current);
            return answer;
        }
        return fldhlist::eventProc(win, message, wp, lp, flag);
    }
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override
    {
        // Return edits the cell of the current line under the column last clicked.
        if (editor && message == FLDmKeyDown && !editedLine && key.isVirtual() && key.getVChar() == VCHenter) {
            edit(current, std::max(clickedColumn, int(SQLEDcolName)));
            return true;
        }
        return fldhlist::keyEvent(win, message, key, flag);
    }
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        if (message == FLDmLeftDown || message == FLDmLeftDouble)
            clickedColumn = columnUnder(point.x + scrollOffset());
        return fldhlist::mouseEvent(win, message, key, point, flag);
    }
    void edit(int32_t row, int column)
    {
        if (!editor || !SQLEDcanEdit(editor->cls, row, column))
            return;
        setCurrentLine(row, true);
        startCellEdit(row, column);
    }

    // Its columns and their headings: one per line property, the line number first.
    void makeColumns()
    {
        clearColumns();
        for (int c = 1; c <= columns; ++c) {
            int32_t width = 0;
            const std::string heading = SQLEDheading(kind, c, width);
            addColumn(heading, width);
        }
    }

    schemaqueryeditor* editor = nullptr;
    int kind, columns;
    int clickedColumn = SQLEDcolName;
};

class schemagrid : public sctabgrid {
public:
    explicit schemagrid(const FLDCREATE* record) : sctabgrid(record, LIBkindSchema, SCHEMAEDcolumns) {}
};

class querygrid : public sctabgrid {
public:
    explicit querygrid(const FLDCREATE* record) : sctabgrid(record, LIBkindQuery, QUERYEDcolumns) {}
};

class schemaeditor : public schemaqueryeditor {
public:
    explicit schemaeditor(const CLASSREF& c) : schemaqueryeditor(c, SCHEMAEDwindowId, SCHEMAEDtxtTitle) {}
    void makeGrid() override { grid = WNDreplaceStandIn<schemagrid>(this, SQLEDfieldGrid); }
};

class queryeditor : public schemaqueryeditor {
public:
    explicit queryeditor(const CLASSREF& c) : schemaqueryeditor(c, QUERYEDwindowId, QUERYEDtxtTitle) {}
    void makeGrid() override { grid = WNDreplaceStandIn<querygrid>(this, SQLEDfieldGrid); }
};

schemaqueryeditor* findEditor(const CLASSREF& cls)
{
    for (classeditor* e = classeditor::nextEditor(nullptr, cls.library, cls.number, CLASSEDgroupDesign); e;
         e = classeditor::nextEditor(e, cls.library, cls.number, CLASSEDgroupDesign))
        if (auto* found = dynamic_cast<schemaqueryeditor*>(e); found && e->windowObject && !e->windowObject->closed)
            return found;
    return nullptr;
}

void schemaqueryeditor::refresh() { refill(grid ? grid->current : 1); }

void schemaqueryeditor::refill(int32_t current)
{
    if (!grid)
        return;
    const std::vector<std::vector<std::string>> rows = SQLEDrows(cls);
    grid->clearLines();
    for (const std::vector<std::string>& cells : rows) {
        std::string line;
        for (size_t c = 0; c < cells.size(); ++c)
            line += (c ? "\t" : "") + cells[c];
        grid->insertLine(grid->getLineCount() + 1, line);
    }
    if (current >= 1 && current <= grid->getLineCount())
        grid->setCurrentLine(current, true);
}

bool schemaqueryeditor::store(int32_t row, int column, const std::string& typed)
{
    const int error = SQLEDstoreCell(cls, row, column, typed);
    if (!error)
        return true;
    if (error == SCHEMAEDtxtBadChoice) {
        MSGok(internal(REStext(SCHEMAEDtxtBadChoice)), true);
    } else if (error == SCHEMAEDtxtBadLength) {
        std::string t = REStext(SCHEMAEDtxtBadLength);
        const size_t at = t.find('$');
        if (at != std::string::npos)
            t.replace(at, 1, std::to_string(SCTABmaxLength));
        MSGok(internal(t), true);
    } else {
        ERRreportNoLocation(false, error);
    }
    return false;
}

void schemaqueryeditor::storeText()
{
    if (!textField || !CLASSREF::exists(cls) || CLASSREF::isReadOnly(cls))
        return;
    str255 t;
    FLDgetText(textField, t);
    const std::string now = plain(t);
    if (now == shownText)
        return;
    shownText = now;
    int error = 0;
    if (cls.library->getClassKind(cls.number) == LIBkindQuery) {
        queryfmt fmt(cls.library, cls.number, error);
        if (error)
            return;
        fldvalbuf v;
        v.setChar(internal(now), 0);
        fmt.setExtraText(v);
        fmt.saveClass(true);
    } else {
        sctabfmt fmt(cls.library, cls.number, error);
        if (error)
            return;
        fmt.setServerTableName(internal(now));
        fmt.saveClass(true);
    }
}

void schemaqueryeditor::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    if (child == grid && grid && event.code == FLDevDoubleClick) {
        grid->edit(grid->current, std::max(grid->clickedColumn, int(SQLEDcolName)));
        result = &EVTemptyEvent;
        return;
    }
    if (child == textField && textField && event.code == FLDevForward)
        storeText();
    if (child == instanceBox && instanceBox && event.code == FLDevClick && CLASSREF::exists(cls) &&
        !CLASSREF::isReadOnly(cls)) {
        int error = 0;
        sctabfmt fmt(cls.library, cls.number, error);
        if (!error) {
            fmt.setTableInstanceFlag(instanceBox->isTicked());
            fmt.saveClass(true);
        }
    }
    classeditor::handleChildEvent(child, event, result);
}

}  // namespace

namespace {

// Opens the editor of a class of the kind (schema or query), or brings the open one to the front.
int openEditor(const CLASSREF& cls, int32_t lineIdent, int wanted)
{
    if (!CLASSREF::exists(cls))
        return 230;
    const int kind = kindOf(cls);
    if (kind != wanted)
        return 0;
    if (CLASSREF::isReadOnly(cls)) {
        str255 name;
        cls.library->getClassName(cls.number, name);
        MSGok(internal(REStext(SQLEDtxtReadOnly) + plain(name)), true);
        return 0;
    }
    schemaqueryeditor* e = findEditor(cls);
    if (!e) {
        if (!APPshell().frame)
            return 0;
        const int32_t id = kind == LIBkindQuery ? QUERYEDwindowId : SCHEMAEDwindowId;
        schemaqueryeditor* w = kind == LIBkindQuery ? static_cast<schemaqueryeditor*>(new (std::nothrow) queryeditor(cls))
                                                    : new (std::nothrow) schemaeditor(cls);
        if (!w)
            return 0;
        xwnd* o = WNDopenDialog(w, uint32_t(id));  // deletes the window when it cannot be made
        if (!o)
            return 0;
        o->id = id;
        e = w;
        // The query's extra text may hold calculations in square brackets: their names are offered
        // as they are typed. A schema's server table name is no calculation.
        if (auto* text = WNDreplaceStandIn<fldnotationentry>(e, SQLEDfieldText)) {
            text->setMode(kind == LIBkindQuery ? NHmodeBrackets : NHmodeNone);
            text->context.setClass(static_cast<libfile*>(cls.library), cls.number);
            e->textField = text;
        }
        e->makeGrid();
        if (e->grid) {
            e->grid->editor = e;
            e->grid->editLength = 255;
            e->grid->makeColumns();
        }
        int error = 0;
        str255 t;
        if (kind == LIBkindQuery) {
            queryfmt fmt(cls.library, cls.number, error);
            fldvalbuf v;
            if (!error)
                fmt.extraText(v);
            v.getChar(t);
        } else {
            sctabfmt fmt(cls.library, cls.number, error);
            if (!error)
                fmt.serverTableName(t);
            e->instanceBox = WNDreplaceStandIn<fldcheckbound>(e, SCHEMAEDfieldInstances, 0, 0);
            if (e->instanceBox && !error)
                e->instanceBox->setTicked(fmt.getTableInstanceFlag());
        }
        e->shownText = plain(t);
        if (e->textField)
            FLDsetText(e->textField, STRtagInternal, e->shownText.data(), int32_t(e->shownText.size()), false);
        e->setTitle();
        e->refill(1);
        XWNDshow(o, 1);
    }
    int32_t row = 0;
    if (lineIdent) {
        int error = 0;
        sctabbasefmt fmt(cls.library, cls.number, kind, error);
        if (!error && fmt.SCTABselectLine(lineIdent))
            row = fmt.currentLine();
    }
    if (row && e->grid)
        e->grid->setCurrentLine(row, true);
    XWNDbringToFront(e->windowObject, 1, 0);
    return 0;
}

}  // namespace

int SCHEMAEDopen(const CLASSREF& cls, int32_t lineIdent) { return openEditor(cls, lineIdent, LIBkindSchema); }

int QUERYEDopen(const CLASSREF& cls, int32_t lineIdent) { return openEditor(cls, lineIdent, LIBkindQuery); }

std::vector<std::string> SQLEDshownRows(const CLASSREF& cls)
{
    std::vector<std::string> out;
    if (schemaqueryeditor* e = findEditor(cls))
        if (e->grid)
            for (int32_t n = 1; n <= e->grid->getLineCount(); ++n)
                out.push_back(e->grid->getLineText(n));
    return out;
}
