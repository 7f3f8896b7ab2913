// The method editor's clipboard and method changes: copying, cutting and pasting methods and
// lines, overriding an inherited method with an own copy and going back to the inherited one.
//
// Methods travel as a method block (exec/methodcopy.h: a detached class record whose item 0 holds
// the methods, with exactly the variables they use), so a block from elsewhere is checked whole
// before anything is pasted. Lines travel as text, one line a line, and are turned into lines
// for the editor's class when pasted; a text that does not convert pastes nothing.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/clipboard.h"
#include "core/ticks.h"
#include "exec/linereader.h"
#include "exec/methodcopy.h"
#include "exec/services.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/medflags.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/linktable.h"
#include "rows/recdef.h"
#include "windows/messageboxes.h"

namespace {

// Copies, cuts and pastes methods or lines of the method editor, and turns a method from inherited
// to own and back. Copying gathers the selection into a detached class record or a text for the
// clipboard; pasting unpacks or converts that data first and only then removes the selection and
// inserts. The functions share one methodeditor, and those that add or remove methods load its
// method table again afterwards, because row numbers shift. After methods are pasted, variables
// that a superclass already has are pruned from the class.
constexpr int clipMethods = 7;
// Equal to clipMethods but a different thing: this is the kind of the detached class record, the
// other the type of the clipboard data.
constexpr int detachedKind = 7;
constexpr int textCopySuffix = 22318;
constexpr int textReplaceMethods = 1591;
constexpr int textCopyFailed = 4065;
constexpr int textTooManyLines = 8229;
constexpr int textProtectedLine = 22562;
constexpr int textNotInherited = 25148;
constexpr int textInheritQuestion = 25149;
const char* const lineSeparator = "\r\n";

std::vector<int> selectedMethodRows(const methodeditor& e, bool ownOnly)
{
    std::vector<int> rows;
    // A node's id is its row in methodTable, counted from 1, so row id is element id - 1; ids
    // outside the table are passed over.
    for (const MEDtreeNode& n : e.tree.nodes)
        if (n.selected && n.child && n.id >= 1 && size_t(n.id) <= e.methodTable.size() &&
            (!ownOnly || !e.methodTable[size_t(n.id - 1)].inherited))
            rows.push_back(n.id);
    return rows;
}

int countLines(const seqnrecbuf& lines)
{
    int n = lines.lineCount();
    seqnrec reader;
    while (n > 0 && !(lines.getLine(n, reader) && reader.command()))
        --n;
    return n;
}

// Makes the lines name a variable of a class (its group and column there) by its name, as a line
// typed in a subclass names the superclass's variables.
void nameByPath(seqnrecbuf& lines, const CLASSREF& cls, int32_t group, int column)
{
    // The context is the class that owns the variable, since group and column are numbers in that
    // class and not in the one being edited.
    RECREF ctx;
    ctx.initLibClass(cls.library, cls.number);
    klinktab unbind(LINKunbind, group);
    unbind.setSource(group, column);
    bool changed = false;
    lines.remapLines(ctx, unbind, changed);
}

bool readLines(INSTFMT& format, int item, int method, seqnrecbuf& lines)
{
    format.setPosition(item, method);
    INSTcode code;
    format.readCode(code, true);
    lines.load(code.bytes, code.variables);
    // The lines have been given the variables, so code no longer points to them when it goes out
    // of scope.
    code.variables = nullptr;
    return true;
}

int writeLines(INSTFMT& format, int item, int method, const seqnrecbuf& lines)
{
    format.setPosition(item, method);
    INSTcode code;
    // Copied by pointer and length, so zero bytes within the block are kept.
    code.bytes.assign(reinterpret_cast<const char*>(lines.block.data()), size_t(lines.block.size()));
    code.variables = lines.getVariables(true);
    return format.setLineData(code, true);
}

// Inherited rows do not count, so a pasted method may bear the name of an inherited one. Upper and
// lower case differ.
bool nameTaken(const methodeditor& e, const std::string& name)
{
    return std::any_of(e.methodTable.begin(), e.methodTable.end(),
                       [&](const MEDmethodRow& r) { return !r.inherited && r.name == name; });
}

// Tries the name itself, then the name with the copy suffix, then the name with 2, 3 and so on.
// The number follows the original name, not the suffixed one: "go" becomes "go2".
std::string freePastedName(const methodeditor& e, const std::string& name)
{
    if (!nameTaken(e, name))
        return name;
    const std::string copy = name + MEDtext(textCopySuffix);
    if (!nameTaken(e, copy))
        return copy;
    for (int n = 2;; ++n)
        if (const std::string numbered = name + std::to_string(n); !nameTaken(e, numbered))
            return numbered;
}

int copyMethods(methodeditor& e)
{
    const std::vector<int> rows = selectedMethodRows(e, true);
    // Nothing of the class's own selected is no error: 0 is returned and the clipboard keeps what
    // it held.
    if (rows.empty())
        return 0;
    int error = 0;
    INSTFMT source(e.cls.library, e.cls.number, error);
    if (error || !source.hasRecord())
        return error ? error : FMTerrNoRecord;
    INSTFMT detached(static_cast<const crb*>(nullptr), e.cls.library, detachedKind, error);
    if (error || !detached.hasRecord())
        return error ? error : FMTerrNoRecord;
    int to = 0;
    // The methods are numbered from 0 without gaps in item 0, in the order of the selected rows,
    // whatever numbers and groups they had. An error on the way returns before the clipboard is
    // touched.
    for (int row : rows) {
        const MEDmethodRow& r = e.methodTable[size_t(row - 1)];
        std::string one;
        if ((error = source.exportItem(one, r.group, r.method)) != 0 ||
            (error = detached.importItem(one, 0, to++)) != 0)
            return error;
    }
    std::string block;
    if ((error = detached.exportItem(block, 0, -1)) != 0)
        return error;
    return CLIPputData(clipMethods, block.data(), int32_t(block.size()), true);
}

int copyLines(methodeditor& e)
{
    if (e.currentMethod < 1)
        return 0;
    std::string text;
    bool any = false;
    for (int n = 1; n <= MEDmaxLines; ++n) {
        // Lines with a state other than 0 are left out of the copy without a message.
        if (!e.lineList.selected.test(size_t(n)) || e.lineState[n] != 0)
            continue;
        seqnrec reader;
        // Stays empty for a selected line without a command, so blank lines are copied as blank
        // lines.
        std::string line;
        if (e.lines.getLine(n, reader) && reader.command())
            reader.lineToText(MEDlinesClass(e), e.context, line, nullptr, false);
        // The flag, not an empty text, tells the first line, because the first line may itself be
        // blank: a blank line and then "x" give a separator followed by "x".
        text += (any ? lineSeparator : "") + line;
        any = true;
    }
    if (!any)
        return 0;
    return CLIPputData(CLIPtypeText, text.data(), int32_t(text.size()), true);
}

// The names of a class's class and instance variables, by group, column 1 first.
using MEDgroupNames = std::vector<std::pair<int32_t, std::vector<std::string>>>;
// Gives one entry for each of the two kinds in a fixed order, with an empty list where the class
// has no such variables. addedVariables needs this to compare two results position by position.
MEDgroupNames variableNames(INSTFMT& format)
{
    MEDgroupNames out;
    for (int32_t kind : {REFkindClassVar, REFkindInstanceVar}) {
        std::vector<std::string> names;
        if (recdef* def = format.getGroupVars(kind, false))
            for (int c = 1; c <= RECDEFcolumnCount(def); ++c) {
                str255 name;
                RECDEFgetColumnName(*def, c, name);
                names.push_back(MEDplain(name));
            }
        out.emplace_back(kind, std::move(names));
    }
    return out;
}

// The variables a paste added: those whose column held another name (or none) before.
std::vector<MEDpastedVariable> addedVariables(const MEDgroupNames& before, const MEDgroupNames& after)
{
    std::vector<MEDpastedVariable> added;
    for (size_t g = 0; g < after.size() && g < before.size(); ++g)
        for (size_t c = 0; c < after[g].second.size(); ++c) {
            const std::string& name = after[g].second[c];
            // With a, b before and a, b, c after, only c is reported, as column 3. Columns without
            // a name are skipped.
            if (!name.empty() && (c >= before[g].second.size() || before[g].second[c] != name))
                added.push_back({after[g].first, int(c) + 1, name});
        }
    return added;
}

// The methods of a block pasted into the shown group: 0, or 1 when nothing was pasted.
int pasteMethods(methodeditor& e, bool ask)
{
    handle h;
    if (CLIPget(clipMethods, h) != 0)
        return 1;
    const std::string block(reinterpret_cast<const char*>(h.data()), size_t(std::max<int32_t>(h.length(), 0)));
    INSTFMT* raw = nullptr;
    if (CLIPunpackClassBlock(detachedKind, e.cls.library, block, raw) != 0)
        return 1;
    std::unique_ptr<INSTFMT> pasted(raw);
    // Inherited methods are deselected first, so that the removal below concerns only the class's
    // own.
    for (MEDtreeNode& n : e.tree.nodes)
        if (n.child && n.inheritedColour)
            n.selected = false;
    // On a "no", the paste is given up when ask is false; when it is true, the selection is
    // dropped and the methods are pasted beside the existing ones.
    if (!selectedMethodRows(e, true).empty() && !MSGyesNoText(textReplaceMethods, false)) {
        if (!ask)
            return 1;
        for (MEDtreeNode& n : e.tree.nodes)
            n.selected = false;
    }
    // Comes after the block has been unpacked, so a clipboard that cannot be used costs no
    // methods. With the selection dropped there is nothing to remove.
    MEDremoveSelected(e, true, false, nullptr);
    const int item = MEDitemOfGroup(e.group);
    int error = 0;
    std::vector<int16_t> made;
    std::vector<MEDpastedVariable> added;
    {
        INSTFMT format(e.cls.library, e.cls.number, error);
        if (error || !format.hasRecord())
            return 1;
        // Must be taken before the first import, which can add variables to the class; the
        // difference is what gets pruned.
        const MEDgroupNames before = variableNames(format);
        // Method numbers run from 0 to INSTmaxMethod, so no more than INSTmaxMethod + 1 are read,
        // whatever count the block gives.
        const int32_t count = std::min<int32_t>(pasted->getMethodCount(0), INSTmaxMethod + 1);
        for (int m = 0; m < count; ++m) {
            if (pasted->isMethodEmpty(0, m, true))
                continue;
            const int to = format.allocateMethod(item);
            // No free method number: the methods pasted so far stay and are shown.
            if (to < 0) {
                SYSbeep();
                break;
            }
            std::string one;
            str255 name;
            pasted->getMethodName(0, m, name);
            if (pasted->exportItem(one, 0, m) != 0 || format.importItem(one, item, to) != 0)
                break;
            const std::string free = freePastedName(e, MEDplain(name));
            format.setPosition(item, to);
            format.setMethodName(MEDstr(free));
            made.push_back(int16_t(to));
            // The next name is checked against this one too.
            MEDmethodRow row;
            // A provisional row that serves only the name check; the table is loaded anew after
            // the loop.
            row.cls = e.cls;
            row.name = free;
            row.method = int16_t(to);
            e.methodTable.push_back(row);
        }
        added = addedVariables(before, variableNames(format));
        e.cls.library->setClassChanged(e.cls.number, true);
    }
    // Opens the class through an INSTFMT of its own, hence only after the one above has gone out
    // of scope.
    MEDprunePastedVariables(e, added);
    e.currentMethod = -1;
    MEDloadMethodTable(e, -1);
    // A single pasted method is selected at its first line; after several, none is.
    if (made.size() == 1)
        MEDselectMethod(e, MEDfindMethodRow(e, e.cls, e.group, made[0]), 1, 0);
    else
        MEDselectMethod(e, -1, 0, 0);
    MEDbroadcastClassChange(e.cls, 0, 0);
    return made.empty() ? 1 : 0;
}

// The lines of the clipboard's text inserted where the selected lines were.
int pasteLines(methodeditor& e)
{
    if (e.currentMethod < 1)
        return 1;
    if (MEDisInheritedMethod(e, e.currentMethod)) {
        SYSbeep();
        return 1;
    }
    // This check and the others down to the line count come before anything is removed, so a
    // refused paste leaves the method as it was.
    for (int n = 1; n <= MEDmaxLines; ++n)
        if (e.lineList.selected.test(size_t(n)) && e.lineState[n] != 0) {
            MSGokText(textProtectedLine, true);
            return 1;
        }
    handle h;
    const auto& convert = EXECserviceTable().compiler.textToLines;
    if (CLIPget(CLIPtypeText, h) != 0 || !convert)
        return 1;
    std::string text(reinterpret_cast<const char*>(h.data()), size_t(std::max<int32_t>(h.length(), 0)));
    // The text ends at its first zero byte; without one, find returns npos and the smaller value
    // is the full size.
    text.resize(std::min(text.find('\0'), text.size()));
    // Lone CRs come back from the clipboard as they went; every line end becomes one CR LF.
    std::string normal;
    // The CR of a CR LF pair is dropped and a lone CR becomes LF: "a\r\nb\rc" turns into
    // "a\nb\nc", three lines.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        normal += text[i] == '\r' ? '\n' : text[i];
    }
    seqnrecbuf made;
    if (convert(MEDstr(normal), e.cls, made.block) != 0 || made.block.size() <= 1)
        return 1;
    made.indexLines();
    const int pasted = countLines(made);
    const int used = countLines(e.lines);
    if (pasted <= 0)
        return 1;
    // The selected lines still count as used here, although they are removed further down.
    if (pasted + used > MEDmaxLines) {
        std::string message = MEDfill(MEDtext(textTooManyLines), std::to_string(pasted));
        MSGok(MEDstr(MEDfill(message, std::to_string(MEDmaxLines - used))), true);
        return 1;
    }
    int at = 0;
    for (int n = 1; n <= MEDmaxLines && !at; ++n)
        if (e.lineList.selected.test(size_t(n)))
            at = n;
    MEDremoveSelected(e, false, false, nullptr);
    if (at < 1)
        at = 1;
    e.currentLine = 0;
    e.lineCopy.clear();
    std::bitset<MEDmaxLines + 1> inserted;
    for (int k = 1; k <= pasted && countLines(e.lines) < MEDmaxLines; ++k) {
        seqnrec line;
        if (!made.getLine(k, line) || e.lines.insertLine(at + k - 1) != 0)
            break;
        // Moves the states down along with the lines. It runs from the bottom up so that each
        // state is read before it is overwritten.
        for (int n = MEDmaxLines; n > at + k - 1; --n)
            e.lineState[n] = e.lineState[n - 1];
        e.lineState[at + k - 1] = 0;
        e.lines.putLine(at + k - 1, line);
        inserted.set(size_t(at + k - 1));
    }
    e.lines.changed = true;
    ++e.changeCounter;
    // A restricted method that took a line it may not run is restricted no longer.
    bool refused = false;
    if (e.restrictedShown)
        for (int n = 1; n <= MEDmaxLines && !refused; ++n) {
            seqnrec2 line;
            std::string why;
            // Only the lines just inserted are checked, and the first that fails ends the search.
            refused = inserted.test(size_t(n)) && e.lines.getEditLine(n, line) && !line.checkLine(e.context, why);
        }
    MEDfillLines(e, 1, MEDmaxLines, 0);
    MEDsetCurrentLine(e, at, false);
    if (refused && MEDsetRestricted(e, e.currentMethod, false))
        MSGokText(MEDtextRestrictedLine, true);
    MEDbroadcastClassChange(e.cls, 0, 0);
    // Set after the calls above, so that exactly the pasted lines are left selected.
    e.lineList.selected = inserted;
    return 0;
}

}  // namespace

// Suppose a paste added "total" as column 5 and a superclass has "total" at column 2: references
// to 5 are turned to 2, then to the name, and column 5 is cleared. A variable no superclass has
// stays in the class. Without a superclass there is nothing to do.
void MEDprunePastedVariables(methodeditor& e, const std::vector<MEDpastedVariable>& pasted)
{
    CLASSREF super;
    if (pasted.empty() || !MEDsuperclass(e.cls, super))
        return;
    int error = 0;
    INSTFMT format(e.cls.library, e.cls.number, error);
    if (error || !format.hasRecord())
        return;
    const int item = MEDitemOfGroup(e.group);
    RECREF ctx;
    ctx.initLibClass(e.cls.library, e.cls.number);
    for (const MEDpastedVariable& v : pasted) {
        // The nearest superclass with a variable of the name, and its column there.
        CLASSREF owner;
        int found = 0;
        // Climbs one class at a time and ends at the first owner, at the top of the chain, or when
        // the chain leads back to the class itself.
        for (CLASSREF at = e.cls, up; !owner.library && MEDsuperclass(at, up) && !MEDsameClass(up, e.cls); at = up) {
            int upError = 0;
            INSTFMT upper(up.library, up.number, upError);
            recdef* def = upError ? nullptr : upper.getGroupVars(v.group, false);
            if (def && RECDEFfindColumn(*def, MEDstr(v.name), found, true) && found >= 1)
                owner = up;
        }
        if (!owner.library)
            continue;
        // Only the pasted methods use the new column: their references become the owner's
        // variable, named by its name there.
        for (int m = 0; m < format.getMethodCount(item); ++m) {
            seqnrecbuf lines;
            readLines(format, item, m, lines);
            klinktab moved(LINKreplace, v.group);
            moved.setSource(v.group, v.column);
            moved.setTarget(v.group, found);
            bool changed = false;
            lines.remapLines(ctx, moved, changed);
            // A method that does not use the column is not written back.
            if (!changed)
                continue;
            // Follows the replacement, because it looks for the owner's column number, which the
            // lines hold only from then on.
            nameByPath(lines, owner, v.group, found);
            writeLines(format, item, m, lines);
        }
        recdef* own = format.getGroupVars(v.group, true);
        if (!own)
            continue;
        // Cleared only once no method of the item refers to it. The remaining entries of pasted
        // still go by their old column numbers, so clearing must not shift the other columns.
        RECDEFclearColumn(*own, v.column);
        format.setGroupVars(v.group, own, true, true);
    }
}

int MEDcopySelected(methodeditor& e, bool methods)
{
    // Selects the current method and line again before copying, since copyMethods reads the class
    // record and not the editor's lines.
    MEDselectMethod(e, e.currentMethod, e.currentLine, 0);
    return methods ? copyMethods(e) : copyLines(e);
}

int MEDcutSelected(methodeditor& e, bool methods)
{
    // Nothing is removed unless the copy succeeded, so a failed cut loses no methods or lines.
    if (MEDcopySelected(e, methods) != 0) {
        MSGokText(textCopyFailed, true);
        return 1;
    }
    return MEDremoveSelected(e, methods, true, nullptr);
}

bool MEDclipboardHoldsMethods() { return CLIPhasData(clipMethods); }

int MEDpasteClipboard(methodeditor& e, bool methods, bool ask)
{
    if (e.readOnly || e.locked)
        return 1;
    e.savePending = true;
    return methods ? pasteMethods(e, ask) : pasteLines(e);
}

namespace {

// The lines of an inherited method as the subclass's own copy holds them. The defining class's
// class and instance variables reach the subclass through inheritance, so the copy names them as a
// line typed in the subclass does (through the superclass, by name) and no variable is copied:
// the override keeps counting in the variables the inherited method used. Locals travel with it.
bool inheritedLines(const MEDmethodRow& r, seqnrecbuf& lines, str255& name, bool& flag)
{
    int error = 0;
    INSTFMT defining(r.cls.library, r.cls.number, error);
    if (error || !defining.hasRecord())
        return false;
    readLines(defining, r.group, r.method, lines);
    defining.getMethodName(r.group, r.method, name);
    flag = defining.getMethodFlag(r.group, r.method);
    // Goes through every column of both kinds, since any of them may occur in the lines. Locals
    // belong to neither kind and are left alone.
    for (int32_t kind : {REFkindClassVar, REFkindInstanceVar}) {
        const recdef* vars = defining.getGroupVars(kind, false);
        const int count = vars ? RECDEFcolumnCount(vars) : 0;
        for (int n = 1; n <= count; ++n)
            nameByPath(lines, r.cls, kind, n);
    }
    return true;
}

}  // namespace

bool MEDoverrideMethod(methodeditor& e, int row)
{
    if (e.group == MEDgroupOwn || !MEDisInheritedMethod(e, row) || e.readOnly)
        return false;
    // A copy, not a reference: the table is loaded again further down, which would leave a
    // reference to a row dangling.
    const MEDmethodRow r = e.methodTable[size_t(row - 1)];
    MEDselectMethod(e, e.currentMethod, e.currentLine, 0);
    seqnrecbuf lines;
    str255 name;
    bool flag = false;
    // The inherited method is read in full before a number is allocated, so failing here leaves
    // the class unchanged.
    if (!inheritedLines(r, lines, name, flag))
        return false;
    int error = 0;
    INSTFMT format(e.cls.library, e.cls.number, error);
    const int item = MEDitemOfGroup(e.group);
    // An error opening the class and a lack of free numbers both become -1 and end in the same
    // beep.
    const int to = error ? -1 : format.allocateMethod(item);
    if (to < 0) {
        SYSbeep();
        return false;
    }
    if (writeLines(format, item, to, lines) != 0)
        return false;
    format.setPosition(item, to);
    format.setMethodName(name);
    format.setMethodFlag(item, to, flag);
    e.cls.library->setClassChanged(e.cls.number, true);
    e.currentMethod = -1;
    MEDloadMethodTable(e, int16_t(to));
    // The new method is looked up by its number, as its row in the reloaded table need not be the
    // inherited one's.
    MEDselectMethod(e, MEDfindMethodRow(e, e.cls, e.group, int16_t(to)), 1, 0);
    return true;
}

bool MEDinheritMethod(methodeditor& e, int row)
{
    if (e.group == MEDgroupOwn || row < 1 || size_t(row) > e.methodTable.size() ||
        MEDisInheritedMethod(e, row) || e.readOnly)
        return false;
    MEDselectMethod(e, e.currentMethod, e.currentLine, 0);
    // Copied because the name is needed after the row has been removed and the table reloaded.
    const std::string name = e.methodTable[size_t(row - 1)].name;
    // The superclass's method of that name, when it has one.
    bool inherited = false;
    // Looks for the name in each class up the chain and stops at the first that has it, at the
    // top, or on coming back to the class itself.
    for (CLASSREF at = e.cls, up; !inherited && MEDsuperclass(at, up) && !MEDsameClass(up, e.cls); at = up) {
        int error = 0;
        INSTFMT format(up.library, up.number, error);
        inherited = !error && format.findMethodByName(MEDitemOfGroup(e.group), MEDstr(name)) >= 0;
    }
    // Only names that begin with $ can go back to an inherited method; "go" is refused even if a
    // superclass has a method of that name.
    if (name.empty() || name[0] != '$' || !inherited) {
        MSGok(MEDstr(MEDfill(MEDtext(textNotInherited), name)), true);
        return false;
    }
    if (!MSGyesNo(MEDstr(MEDfill(MEDtext(textInheritQuestion), name)), false))
        return false;
    {
        int error = 0;
        INSTFMT format(e.cls.library, e.cls.number, error);
        if (error || !MEDremoveMethod(e, row, format))
            return false;
    }
    e.currentMethod = -1;
    MEDloadMethodTable(e, -1);
    // With the own method gone, the name now leads to the inherited row, which is found by name
    // because the old row number no longer holds.
    for (size_t i = 0; i < e.methodTable.size(); ++i)
        if (e.methodTable[i].name == name)
            MEDselectMethod(e, int(i) + 1, 1, 0);
    return true;
}
