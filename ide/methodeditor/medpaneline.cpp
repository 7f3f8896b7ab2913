// The command pane and the edited line: the line's parts shown in the pane's fields (line to
// pane), the fields written back into the line through the line codec (pane to line), the line
// rebuilt from the pane and shown as stored, and the Tab order of the commands with their own.
// See medpane.h.
#include <algorithm>
#include <cctype>

#include "core/locale.h"
#include "core/strings.h"
#include "datafile/dmforwards.h"
#include "exec/classnames.h"
#include "exec/compilerparts.h"
#include "exec/errnums.h"
#include "exec/lineedit.h"
#include "exec/linetext.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"

namespace {

constexpr int calcKindName = 0, calcKindCalculation = 1;

using comp::trim;

// The sizes are compared first because this form of std::equal reads as many characters of b as a
// has. The casts keep bytes above 127 from reaching tolower as negative numbers, for which its
// result is undefined.
bool equalNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Gives parameter k of the line as display text, with names resolved in ctx. A length of zero or
// less gives an empty string.
std::string paramText(seqnrec& line, int k, const RECREF& ctx)
{
    handle shown;
    line.detokenizeParam(k, ctx, false, shown);
    return std::string(reinterpret_cast<const char*>(shown.data()), size_t(shown.length() > 0 ? shown.length() : 0));
}

// The option bit a check box shows.
int optionOf(int field)
{
    // Fields 8 to 11 stand for options 1 to 4: field 9 gives 9 - 7 = 2.
    if (field >= 8 && field <= 11)
        return field - 7;
    // Fields 29 and 30 stand for options 1 and 2, the same bits as fields 8 and 9.
    if (field == 29 || field == 30)
        return field - 28;
    // Fields 32 to 35 stand for options 5 to 8: field 33 gives 33 - 27 = 6.
    if (field >= 32 && field <= 35)
        return field - 27;
    // Zero means the field is no option box. showField and writeField use the result as a
    // condition, so a zero sends them on to their next test.
    return 0;
}

// The value a row of the value list (field 17) stands for: the number its text ends in.
bool rowValue(const std::string& text, int32_t& value)
{
    // Walks back over the trailing digits. For "Left -15" p stops at the "1", so the number is 15,
    // and the "-" just before it makes the value -15.
    size_t p = text.size();
    while (p > 0 && std::isdigit(static_cast<unsigned char>(text[p - 1])))
        --p;
    // Text without trailing digits has no value. More than nine digits are refused so that stoi
    // stays within an int32_t: nine digits reach at most 999999999.
    if (p == text.size() || text.size() - p > 9)
        return false;
    value = std::stoi(text.substr(p));
    if (p > 0 && text[p - 1] == '-')
        value = -value;
    return true;
}

// Selects the first row whose text is exactly the given one. Row numbers in current start at 1,
// and 0 means that no row is chosen.
void chooseRowByText(MEDpaneField& f, const std::string& text)
{
    f.current = 0;
    for (size_t i = 0; i < f.rows.size(); ++i)
        if (f.rows[i].text == text) {
            f.current = int(i) + 1;
            return;
        }
}

// Tries the whole text first. If that fails, the class list (but not the choice list) tries again
// with the part before a "/" or "(", as the pane's layout allows.
void showClassRow(methodeditor& e, MEDpaneField& f, const std::string& text)
{
    chooseRowByText(f, text);
    if (f.current || f.number != MEDpClassList)
        return;
    // npos is the largest size_t, so std::min keeps the earliest delimiter found and a failed find
    // changes nothing. With both cuts allowed, "Orders/Open(1)" is cut at 6 and "Orders" is looked
    // up.
    size_t cut = std::string::npos;
    if (e.pane.layout.cutAtSlash)
        cut = std::min(cut, text.find('/'));
    if (e.pane.layout.cutAtParen)
        cut = std::min(cut, text.find('('));
    if (cut != std::string::npos)
        chooseRowByText(f, trim(text.substr(0, cut)));
}

// Selects every row whose text is one of the names in the text, which are separated by the
// parameter separator or a comma. Names that match no row are dropped silently.
void showClasses(MEDpaneField& f, const std::string& text)
{
    f.selected.clear();
    f.current = 0;
    std::vector<std::string> parts;
    std::string part;
    for (char ch : text) {
        if (uint8_t(ch) == LOCchars.parameter || ch == ',') {
            parts.push_back(trim(part));
            part.clear();
        } else {
            part += ch;
        }
    }
    // The last name has no separator after it, so the loop has not stored it yet.
    parts.push_back(trim(part));
    // Walking the rows rather than the names makes current the topmost selected row, whatever the
    // order of the names in the text.
    for (size_t i = 0; i < f.rows.size(); ++i)
        if (std::find(parts.begin(), parts.end(), f.rows[i].text) != parts.end()) {
            f.selected.insert(int(i) + 1);
            if (!f.current)
                f.current = int(i) + 1;
        }
}

// Chooses the row of the method that the line calls. As methods are listed under the expanded
// class alone, the called class may have to be expanded first.
void showMethodRow(methodeditor& e, MEDpaneField& f, seqnrec& line)
{
    CLASSREF cls;
    int16_t method = -1;
    // The line is resolved for commands that call a class method and for no others; cls and method
    // may be used only when read is true.
    const bool read = MEDcallsClassMethod(line.command()) &&
                      SEQresolveLineMethod(line, MEDlinesClass(e), e.context, cls, method) == SEQnameResolved;
    f.current = 0;
    if (!read) {
        MEDfillMethodList(e, f, e.pane.layout.entries[f.number]);
        return;
    }
    // The list is rebuilt when the called class is not yet the expanded one, since its method rows
    // do not exist before that. Otherwise the present rows are searched.
    if (!MEDsameClass(e.pane.expandedClass, cls)) {
        e.pane.expandedClass = cls;
        MEDfillMethodList(e, f, e.pane.layout.entries[f.number]);
    }
    for (size_t i = 0; i < f.rows.size(); ++i)
        if (MEDsameClass(f.rows[i].cls, cls) && f.rows[i].method == method) {
            f.current = int(i) + 1;
            return;
        }
}

// Loads one pane field from the line, in the way its number calls for. The lists match against the
// text already in field 5, not against the line, so that field must have been shown before them.
void showField(methodeditor& e, MEDpaneField& f, seqnrec& line, const SEQlayout& layout)
{
    const int n = f.number;
    MEDpane& p = e.pane;
    const std::string lineText = p.field(MEDpLineText) ? p.field(MEDpLineText)->text : std::string();
    if (n == MEDpLineText) {
        f.text = paramText(line, 0, e.context);
        // An external command's parameter is its number and then its arguments: the pane shows
        // the arguments.
        if (line.command() == MCMDexternalLine)
            if (const size_t open = f.text.find('('); open != std::string::npos)
                f.text.erase(0, open);
    } else if (n == MEDpParameter1) {
        f.text = paramText(line, 1, e.context);
    } else if (n == MEDpName1 || n == MEDpName2) {
        std::string t;
        line.refText(e.context, n, layout, t);
        f.text = t;
        f.readOnly = p.layout.valueKind == MEDvalueReadOnly;
    } else if (const int option = optionOf(n)) {
        f.checked = line.hasOption(option);
    } else if (n == MEDpClassList || n == MEDpChoiceList) {
        showClassRow(e, f, lineText);
    } else if (n == MEDpClassesList) {
        showClasses(f, lineText);
    } else if (n == MEDpMethodList || n == MEDpMethodList2) {
        showMethodRow(e, f, line);
    } else if (n == MEDpValueList) {
        // The row is found by the number its text ends in, not by its wording. The loop runs to
        // the end, so of several rows with the same value the last is chosen.
        const int32_t a = line.getParamLong(e.context);
        f.current = 0;
        for (size_t i = 0; i < f.rows.size(); ++i)
            if (int32_t v = 0; rowValue(f.rows[i].text, v) && v == a)
                f.current = int(i) + 1;
    } else if (n >= 18 && n <= 22) {
        // Keywords match without regard to case or outer spaces, and the first match ends the
        // loop.
        const std::string t = trim(lineText);
        f.current = 0;
        for (size_t i = 0; i < f.rows.size() && !f.current; ++i)
            if (equalNoCase(trim(f.rows[i].text), t))
                f.current = int(i) + 1;
        if (!f.current)
            f.selected.clear();
    } else if (n >= 23 && n <= 26) {
        // These boxes act as one choice: the line's number is the number of the checked field, so
        // 24 checks field 24 and unchecks the others. writeField stores it the same way.
        f.checked = line.getParamLong(e.context) == n;
    } else if (n == MEDpTargetList) {
        // Trimming both sides matters here, because the method rows of the target list are
        // indented with spaces.
        const std::string t = trim(lineText);
        f.current = 0;
        for (size_t i = 0; i < f.rows.size() && !f.current; ++i)
            if (equalNoCase(trim(f.rows[i].text), t))
                f.current = int(i) + 1;
    }
}

// Closes the "[" that a name leaves open.
std::string closeBrackets(std::string text)
{
    // Counts opening against closing brackets and appends the difference: "a[b[1" has two open and
    // becomes "a[b[1]]". With surplus closing brackets the count is negative and the text stays as
    // it is.
    int open = 0;
    for (char ch : text)
        open += ch == '[' ? 1 : ch == ']' ? -1 : 0;
    while (open-- > 0)
        text += ']';
    return text;
}

bool tokenizeName(const RECREF& ctx, int kind, const std::string& text, handle& tokens)
{
    int32_t es = 0, ee = 0;
    return DMtokenize(ctx, kind, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), STRtagInternal,
                      tokens, es, ee) == 0;
}

// Stores the tokens as the line's second number (B) or first number (A). A negative length is
// passed on as zero.
void setNumberTokens(seqnrec2& line, bool second, int kind, const handle& tokens)
{
    const int32_t n = tokens.length() > 0 ? tokens.length() : 0;
    if (second)
        line.setNumberBTokens(kind, tokens.data(), n);
    else
        line.setNumberATokens(kind, tokens.data(), n);
}

// Writes a name field into the line by the value kind of the pane's layout. Text that can't be
// used makes it return early, which leaves the line's earlier value in place.
void writeName(methodeditor& e, seqnrec2& line, int field, const std::string& raw)
{
    const bool second = field == MEDpName2;
    const MEDpaneLayout& l = e.pane.layout;
    const std::string text = trim(raw);
    switch (l.valueKind) {
    case MEDvalueNumber: {
        // A bracketed entry is a calculation. A missing "]" is added and both brackets are then
        // stripped, so "[x+1" and "[x+1]" both tokenize "x+1".
        if (!text.empty() && text.front() == '[') {
            std::string name = text.back() == ']' ? text : text + "]";
            handle tokens;
            if (tokenizeName(e.context, calcKindCalculation, name.substr(1, name.size() - 2), tokens))
                setNumberTokens(line, second, calcKindCalculation, tokens);
            return;
        }
        int32_t n = 0;
        // Plain digits are accepted, nine at most so that stoi can't overflow; a sign or any other
        // character leaves the line unchanged. Empty text passes and counts as 0, which must still
        // lie within low and high.
        if (!text.empty() && (text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos))
            return;
        if (!text.empty())
            n = std::stoi(text);
        if (n < l.low || n > l.high)
            return;
        second ? line.setNumberB(n) : line.setNumberA(n);
        return;
    }
    case MEDvalueText:
        // Empty text is ignored for this kind, while MEDvalueName goes on to tokenize it.
        if (text.empty())
            return;
        [[fallthrough]];
    case MEDvalueName: {
        handle tokens;
        if (tokenizeName(e.context, calcKindName, closeBrackets(text), tokens))
            setNumberTokens(line, second, calcKindName, tokens);
        return;
    }
    default: {
        // Empty text stores the default reference, which replaces whatever the line referred to.
        // Text that does not resolve leaves the old reference alone.
        FVALREF ref;
        if (!text.empty() && !DMresolveName(e.context, MEDstr(text), ref, true))
            return;
        second ? line.setRefB(ref) : line.setRefA(ref);
        return;
    }
    }
}

// The reverse of showField for the fields that hold data of their own. The class, method, keyword
// and target lists have no branch here, so choosing a row in them reaches the line only through
// the text of field 5.
void writeField(methodeditor& e, seqnrec2& line, const MEDpaneField& f)
{
    const int n = f.number;
    const MEDpaneLayout& l = e.pane.layout;
    if (n == MEDpLineText || n == MEDpParameter1) {
        const int kind = n == MEDpLineText ? l.calcKind : calcKindCalculation;
        line.setParamFromText(n == MEDpLineText ? 0 : 1, e.context, reinterpret_cast<const uint8_t*>(f.text.data()),
                              int32_t(f.text.size()), kind);
    } else if (n == MEDpName1 || n == MEDpName2) {
        if (l.valueKind != MEDvalueReadOnly)
            writeName(e, line, n, f.text);
    } else if (const int option = optionOf(n)) {
        f.checked ? line.setOption(option) : line.clearOption(option);
    } else if (n == MEDpValueList) {
        int32_t v = 0;
        // Without a valid row, or with a row that ends in no number, the line keeps its number.
        if (f.current >= 1 && f.current <= int(f.rows.size()) && rowValue(f.rows[size_t(f.current - 1)].text, v))
            line.setNumberA(v);
    } else if (n >= 23 && n <= 26 && f.checked) {
        // Just the checked box writes. An unchecked one does nothing, so the order in which the
        // fields are visited does not matter.
        line.setNumberA(n);
    }
}

}  // namespace

// Shows the line in the pane. With setCommand the pane is first set up for the line's own command;
// without it the present set-up is kept and only the fields are filled.
void MEDlineToPane(methodeditor& e, seqnrec& line, bool setCommand)
{
    MEDpane& p = e.pane;
    if (!p.built)
        return;
    if (setCommand) {
        const int32_t command = line.command();
        const int32_t external = command == MCMDexternalLine ? line.getParamNumber(e.context) : 0;
        p.listCommand = command;
        p.listExternal = external;
        MEDsetupPane(e, command, external, false, false, true, false);
    }
    SEQlayout layout;
    SEQcommandLayout(p.command, p.parameter, layout);
    // Field 5 first: the lists choose their rows by its text.
    static const int order[] = {5, 31, 6, 7};
    for (int n : order)
        if (MEDpaneField* f = p.field(n); f && p.layout.used(n))
            showField(e, *f, line, layout);
    for (int n = MEDpFirstField; n <= MEDpLastField; ++n) {
        MEDpaneField* f = p.field(n);
        if (!f || !p.layout.used(n) || n == 5 || n == 6 || n == 7 || n == 31)
            continue;
        showField(e, *f, line, layout);
    }
    // Entry fields that the command does not use are emptied, so that text left from an earlier
    // command does not linger in them.
    for (int n = MEDpLineText; n <= MEDpName2; ++n)
        if (MEDpaneField* f = p.field(n); f && !p.layout.used(n))
            f->text.clear();
    // The pane now matches the line, so it holds no edit of its own.
    p.changed = false;
    MEDsyncPaneWindow(e);
}

void MEDpaneToLine(methodeditor& e, seqnrec2& line)
{
    MEDpane& p = e.pane;
    if (!p.built)
        return;
    if (p.listCommand <= 0)
        return;
    // A line of another command is cleared before it takes the new one, so no part of the old
    // command survives. With the same command, parts that no used field writes are kept.
    if (line.command() != p.listCommand) {
        line.clear();
        line.setCommand(uint16_t(p.listCommand));
    }
    for (const MEDpaneField& f : p.fields)
        if (f.number >= MEDpFirstField && f.number <= MEDpLastField && p.layout.used(f.number))
            writeField(e, line, f);
    // Last: the external command's number goes in front of the arguments field 5 wrote.
    if (p.listCommand == MCMDexternalLine)
        line.setExternalNumber(e.context, p.listExternal);
}

// Sends the line through the pane and back: the fields are written into a copy, the copy becomes
// the edited line, and the pane then shows what was stored rather than what was typed.
void MEDreparseLine(methodeditor& e)
{
    MEDsetCurrentLine(e, e.currentLine, false);
    seqnrec2 line;
    line.copyFrom(e.lineCopy);
    MEDpaneToLine(e, line);
    e.lineCopy.copyFrom(line);
    MEDlineToPane(e, e.lineCopy, true);
    // MEDlineToPane has just cleared the flag. It is raised again for the length of the next call,
    // so that MEDsetCurrentLine finds the pane marked as changed.
    e.pane.changed = true;
    MEDsetCurrentLine(e, e.currentLine, true);
    e.pane.changed = false;
}

void MEDinitPane(methodeditor& e)
{
    if (!e.pane.built)
        return;
    e.pane.expandedClass = e.cls;
    MEDsetupPane(e, e.pane.listCommand, e.pane.listExternal, false, true, false, false);
    // The forced set-up emptied the fields: the current line is shown again, so that committing
    // it writes back what it holds rather than empty fields.
    MEDlineToPane(e, e.lineCopy, false);
    MEDsetCurrentLine(e, e.currentLine, true);
}

// Gives the field that Tab moves to, or 0 if the command or the field has no order of its own. For
// command 148 the way forward is command list, field 19, line text, first name, first parameter,
// and then 0.
int MEDtabTarget(int command, int field, bool backwards)
{
    static const int ordered[] = {76, 78, 148, 358, 496, 497, 510, 1827, 1846};
    if (std::find(std::begin(ordered), std::end(ordered), command) == std::end(ordered))
        return 0;
    // Some commands have a list to choose from between the command list and the line text. This
    // gives its field, or 0 for commands that go straight from one to the other.
    auto chooser = [&]() -> int {
        if (command == 148)
            return 19;
        if (command == MCMDnotationCall)
            return MEDpTargetList;
        if (command == MCMDcallByReference || command == MCMDstartOnWorker)
            return MEDpMethodList2;
        return 0;
    };
    switch (field) {
    case MEDpCommandList:
        return backwards ? 0 : (chooser() ? chooser() : MEDpLineText);
    case MEDpLineText:
        return backwards ? (chooser() ? chooser() : MEDpCommandList) : MEDpName1;
    case MEDpName1: return backwards ? MEDpLineText : MEDpParameter1;
    case MEDpMethodList2:
    case 19:
    case MEDpTargetList: return backwards ? MEDpCommandList : MEDpLineText;
    case MEDpParameter1: return backwards ? MEDpName1 : 0;
    default: return 0;
    }
}

// Queues the focus change and returns true when the command has its own Tab order. On false
// nothing has been queued, and the caller has to deal with the key.
bool MEDtabKey(methodeditor& e, int field, bool backwards)
{
    const int target = MEDtabTarget(e.pane.listCommand, field, backwards);
    if (!target)
        return false;
    // The entry fields are entered with their text selected.
    if (target == MEDpLineText || target == MEDpName1 || target == MEDpParameter1)
        e.pane.focusQueue.push_back(-target);
    e.pane.focusQueue.push_back(target);
    return true;
}

void MEDshowPaneButtons(methodeditor& e, bool show)
{
    if (e.view == MEDviewLines)
        return;
    for (int n : {int(MEDpCommandList), int(MEDpReparse)})
        if (MEDpaneField* f = e.pane.field(n))
            f->shown = show;
    MEDsyncPaneWindow(e);
}
