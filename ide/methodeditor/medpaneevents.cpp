// The command pane's answers to the developer: values accepted in its fields (checked first, and
// refused with a message when they do not fit the command), clicks on its lists, check boxes and
// buttons, in-place editing of the line text, and the data parameter of external commands.
// Every accepted change is committed into the current line. See medpane.h.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "core/locale.h"
#include "core/strings.h"
#include "core/ticks.h"
#include "datafile/dmforwards.h"
#include "exec/compilerparts.h"
#include "exec/errnums.h"
#include "exec/services.h"
#include "fields/fldnums.h"
#include "ide/methodeditor/medparam.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "windows/messageboxes.h"

namespace {

// Not one of the pane's own fields: it is queued as a focus target so that the focus returns to
// the line list after a click.
constexpr int lineListField = 3;
constexpr int calcKindName = 0, calcKindCalculation = 1;

using comp::trim;

// A syntax check only: the tokens and the two other results are dropped, and an answer of 0 from
// DMtokenize counts as accepted.
bool tokenizes(const RECREF& ctx, int kind, const std::string& text)
{
    handle tokens;
    int32_t es = 0, ee = 0;
    return DMtokenize(ctx, kind, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), STRtagInternal,
                      tokens, es, ee) == 0;
}

// Counts opening against closing brackets and appends the closers still owed, so "a[b[1" becomes
// "a[b[1]]". Surplus closers make the count negative and the text comes back unchanged.
std::string closeBrackets(std::string text)
{
    int open = 0;
    for (char ch : text)
        open += ch == '[' ? 1 : ch == ']' ? -1 : 0;
    while (open-- > 0)
        text += ']';
    return text;
}

void showMessage(methodeditor& e, const std::string& text)
{
    e.pane.lastMessage = text;
    MSGok(MEDstr(text), true);
}

// The changed flag has to be set before the line call, because the pane writes into the edited
// line only when one of its fields counts as changed. Passing the current line number again stores
// the line without moving to another.
void commit(methodeditor& e)
{
    e.pane.changed = true;
    MEDsetCurrentLine(e, e.currentLine, true);
}

void focusLineList(methodeditor& e) { e.pane.focusQueue.push_back(lineListField); }

// The pointer leads into the field's rows, so it must not be used after the list is refilled. A
// current of 0, or one past the last row, gives null.
MEDpaneRow* chosenRow(MEDpaneField& f)
{
    return f.current >= 1 && f.current <= int(f.rows.size()) ? &f.rows[size_t(f.current - 1)] : nullptr;
}

// Requires a built pane, since the field pointer is used unchecked; MEDpaneEvent turns events away
// before that.
std::string& lineText(methodeditor& e) { return e.pane.field(MEDpLineText)->text; }

// A class chosen in field 12 replaces what stands before a "/" or "(" of field 5.
void putClassText(methodeditor& e, const std::string& chosen)
{
    std::string& text = lineText(e);
    size_t cut = std::string::npos;
    if (e.pane.layout.cutAtSlash)
        cut = std::min(cut, text.find('/'));
    if (e.pane.layout.cutAtParen)
        cut = std::min(cut, text.find('('));
    // With no separator enabled or found, the choice replaces the whole text. With both enabled,
    // the earlier one decides where the kept part starts.
    if (cut == std::string::npos) {
        text = chosen;
        return;
    }
    const std::string rest = text.substr(cut);
    // Choosing New turns "Old/x" into "New/x" and "Old (x)" into "New (x)". The old space before
    // the parenthesis is cut off with the old name, so repeated choices do not pile up spaces.
    text = chosen + (rest[0] == '(' ? " " : "") + rest;
}

void chooseInList(methodeditor& e, MEDpaneField& f)
{
    MEDpaneRow* row = chosenRow(f);
    const int n = f.number;
    // This list works from its selected set, not its current row, so it is handled before the
    // missing-row test. The set is ordered, so texts are joined in row order whatever the order of
    // clicks; an empty selection empties field 5 and is still committed.
    if (n == MEDpClassesList) {
        std::string joined;
        for (int i : f.selected)
            if (i >= 1 && i <= int(f.rows.size()))
                joined += (joined.empty() ? "" : std::string(1, char(LOCchars.parameter))) + f.rows[size_t(i - 1)].text;
        lineText(e) = joined;
        return commit(e);
    }
    if (!row)
        return;
    if (n == MEDpClassList) {
        putClassText(e, row->text);
    } else if (n == MEDpMethodList || n == MEDpMethodList2) {
        if (row->method < 0) {
            // A class header opens that class's entries.
            e.pane.expandedClass = row->cls;
            // The clicked row number is kept across the refill. The row pointer may be stale from
            // here on, which is why its class was copied first.
            const int current = f.current;
            MEDfillMethodList(e, f, e.pane.layout.entries[n]);
            f.current = current;
            return;
        }
        lineText(e) = MEDmethodRowText(e, e.pane.listCommand, e.pane.layout.entries[n], *row);
    } else if (n == MEDpTargetList) {
        // A header row opens its kind and leaves the line alone: nothing is committed until a
        // method row is chosen.
        if (row->method < 0) {
            MEDselectTarget(e, row->kind, -1);
            return;
        }
        lineText(e) = trim(row->text);
    } else {
        lineText(e) = row->text;
    }
    commit(e);
}

void clicked(methodeditor& e, MEDpaneField& f)
{
    const int n = f.number;
    if (n == MEDpCommandList) {
        // The pane takes on the new command's layout before the commit, so the line is written
        // from the fields that command uses.
        MEDsetupPane(e, e.pane.listCommand, e.pane.listExternal, false, false, true, false);
        commit(e);
        e.lines.changed = true;
        return;
    }
    if (n >= 23 && n <= 26) {
        // Fields 23 to 26 act as one group: a click on 24 checks it and clears 23, 25 and 26.
        for (int r = 23; r <= 26; ++r)
            if (MEDpaneField* other = e.pane.field(r))
                other->checked = r == n;
        return commit(e);
    }
    // The check boxes among these were already toggled by MEDpaneFieldEvent, so only the commit is
    // left. A caller that goes straight to MEDpaneEvent must set the check itself.
    if ((n >= 8 && n <= 11) || n == MEDpValueList || n == 29 || n == 30 || (n >= 32 && n <= 35))
        return commit(e);
    if ((n >= 12 && n <= 15) || (n >= 18 && n <= 22) || n == MEDpChoiceList || n == MEDpTargetList)
        return chooseInList(e, f);
    switch (n) {
    case MEDpEditStart:
        // While this flag is set, MEDpaneEvent swallows every event except a click on button 28,
        // which swaps the two buttons back.
        e.pane.inPlaceEditing = true;
        e.pane.field(MEDpEditStart)->enabled = false;
        e.pane.field(MEDpEditEnd)->enabled = true;
        e.pane.focusQueue.push_back(MEDpLineText);
        return;
    case MEDpChooseName: {
        std::string name = e.pane.field(MEDpName1)->text;
        MEDchooseName(e, name);
        e.pane.field(MEDpName1)->text = name;
        std::string message;
        // The name is already in field 6 at this point; a failed check shows the message but does
        // not take the name back.
        if (!tokenizes(e.context, calcKindName, closeBrackets(name)))
            showMessage(e, MEDtext(MEDtextBadName));
        return;
    }
    case MEDpReparse: MEDreparseLine(e); return;
    case MEDpDataParam: MEDeditDataParameter(e); return;
    case MEDpViewLines:
    case MEDpViewCommands:
    // The button's distance from 100 is added to the first view mode, so 102 gives MEDviewLines +
    // 2. The view modes must therefore stay consecutive and in button order.
    case MEDpViewDebugger: MEDsetViewMode(e, int16_t(n - MEDpViewLines + MEDviewLines), true); return;
    case MEDpViewFixed:
        e.viewFixed = !e.viewFixed;
        MEDshowViewButtons(e);
        return;
    default: return;
    }
}

// A static inside the function is created at its first use, so the call can be installed at any
// time, even during another file's static initialization. It is empty until then, and callers must
// test it.
std::function<bool(int32_t, const std::string&, uint8_t*)>& dataCall()
{
    static std::function<bool(int32_t, const std::string&, uint8_t*)> call;
    return call;
}

// Both marks include the quotes of the text parameter. Their sizeof counts the closing zero, hence
// the - 1 wherever they are measured.
const char literalOpen[] = "\"DATA(";
const char literalClose[] = ")\"";

}  // namespace

// Answers 0 for a missing field and for value kinds without a rule, so only numbers and names can
// be refused.
int MEDcheckNameField(methodeditor& e, int field, std::string& message)
{
    message.clear();
    const MEDpaneField* f = e.pane.field(field);
    if (!f)
        return 0;
    const MEDpaneLayout& l = e.pane.layout;
    const std::string text = trim(f->text);
    if (l.valueKind == MEDvalueNumber) {
        // A bracketed entry is a calculation, so its syntax is checked but low and high are not
        // applied. The closing bracket may be missing: "[n+1" and "[n+1]" both check "n+1".
        if (!text.empty() && text.front() == '[') {
            std::string inner = text.back() == ']' ? text.substr(1, text.size() - 2) : text.substr(1);
            if (tokenizes(e.context, calcKindCalculation, inner))
                return 0;
        } else {
            // Nine digits at most keep std::stoi within 32 bits. With limits 1 to 20, "007" passes
            // as 7, while "21" and "-3" are refused; an empty text counts as 0 and passes only if
            // the limits include 0.
            const bool digits = text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
            const int32_t n = digits && !text.empty() ? std::stoi(text) : 0;
            if (digits && n >= l.low && n <= l.high)
                return 0;
        }
        message = MEDfill(MEDfill(MEDtext(MEDtextNumberRange), std::to_string(l.low)), std::to_string(l.high));
        return MEDtextNumberRange;
    }
    // The brackets are closed for the check alone; the field keeps the text as typed.
    if (l.valueKind == MEDvalueName && !tokenizes(e.context, calcKindName, closeBrackets(text))) {
        message = MEDtext(MEDtextBadName);
        return MEDtextBadName;
    }
    return 0;
}

bool MEDpaneEvent(methodeditor& e, int field, int kind, int)
{
    MEDpane& p = e.pane;
    MEDpaneField* f = p.field(field);
    // True here means not refused, so an event for an unknown field or an unbuilt pane does not
    // hold the focus.
    if (!p.built || !f)
        return true;
    if (p.inPlaceEditing) {
        if (field == MEDpEditEnd && kind == MEDpaneClicked) {
            p.inPlaceEditing = false;
            p.field(MEDpEditStart)->enabled = true;
            p.field(MEDpEditEnd)->enabled = false;
            p.focusQueue.push_back(MEDpLineText);
        }
        return true;
    }
    if (kind == MEDpaneAccepted) {
        if (field == MEDpName1 || field == MEDpName2) {
            std::string message;
            if (MEDcheckNameField(e, field, message)) {
                showMessage(e, message);
                // Queues the same field again so the developer can correct the value; the line has
                // not been committed.
                p.focusQueue.push_back(field);
                return false;
            }
        }
        commit(e);
        return true;
    }
    if (kind == MEDpaneClicked) {
        clicked(e, *f);
        // Button 27 has just queued field 5 and the command list keeps its own focus, so neither
        // sends the focus to the line list.
        if (field != MEDpEditStart && field != MEDpCommandList)
            focusLineList(e);
    }
    MEDsyncPaneWindow(e);
    return true;
}

bool MEDpaneFieldEvent(methodeditor& e, int field, const std::string& text, int code)
{
    MEDpane& p = e.pane;
    MEDpaneField* f = p.field(field);
    if (!p.built || !f || field == MEDpCommandList)
        return false;
    const bool entry = field == MEDpLineText || field == MEDpName1 || field == MEDpName2 || field == MEDpParameter1;
    // The typed text enters the model before any check or commit reads it. Equal text leaves the
    // changed flag alone, so tabbing through the fields does not count as an edit by itself.
    if (entry && f->text != text) {
        f->text = text;
        p.changed = true;
    }
    switch (code) {
    case FLDevClick:
        if ((field >= 8 && field <= 11) || field == 29 || field == 30 || (field >= 32 && field <= 35))
            f->checked = !f->checked;
        if ((field >= 23 && field <= 26))
            f->checked = true;
        if (!entry)
            MEDpaneEvent(e, field, MEDpaneClicked, code);
        return !entry;
    case FLDevTab:
    case FLDevShiftTab: {
        // A refused value uses up the key, which keeps the focus in the field. Otherwise MEDtabKey
        // decides, and false leaves the move to the window's tab order.
        if (entry && !MEDpaneEvent(e, field, MEDpaneAccepted, code))
            return true;
        return MEDtabKey(e, field, code == FLDevShiftTab);
    }
    case FLDevNextField:
    case FLDevPrevField:
        return entry && !MEDpaneEvent(e, field, MEDpaneAccepted, code);
    default: return false;
    }
}

// ---- the data parameter

bool MEDdecodeDataLiteral(const std::string& text, uint8_t buffer[256])
{
    // Clearing first means a text without a literal yields a count of 0, which
    // MEDeditDataParameter relies on since it ignores the answer.
    std::fill(buffer, buffer + 256, uint8_t(0));
    if (text.empty() || text[0] != '(')
        return false;
    const size_t open = text.find(literalOpen);
    if (open == std::string::npos)
        return false;
    size_t at = open + sizeof(literalOpen) - 1;
    const size_t close = text.find(literalClose, at);
    if (close == std::string::npos)
        return false;
    // "02410A" gives the bytes 2, 65 and 10, the first being the count. An odd last digit is
    // dropped, and a character that is not a hex digit ends the loop with the remaining bytes
    // zero.
    for (int n = 0; at + 1 < close && n < 256; at += 2, ++n) {
        const int high = HEXdigit(static_cast<unsigned char>(text[at]));
        const int low = HEXdigit(static_cast<unsigned char>(text[at + 1]));
        if (high < 0 || low < 0)
            break;
        buffer[n] = uint8_t(high * 16 + low);
    }
    return true;
}

std::string MEDencodeDataLiteral(const uint8_t buffer[256])
{
    // At most 64 pairs: the count and 63 bytes.
    const int count = std::min<int>(buffer[0], 63);
    std::string out = literalOpen;
    char pair[3];
    // Writes the capped count instead of buffer[0], so it matches the pairs that follow: a count
    // of 200 is written as 3F with 63 bytes after it.
    std::snprintf(pair, sizeof pair, "%02X", unsigned(count));
    out += pair;
    for (int i = 1; i <= count; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", unsigned(buffer[i]));
        out += pair;
    }
    return out + literalClose;
}

std::string MEDreplaceDataLiteral(const std::string& text, const uint8_t buffer[256])
{
    std::string out = text;
    const size_t open = out.find(literalOpen);
    if (open != std::string::npos) {
        const size_t close = out.find(literalClose, open + sizeof(literalOpen) - 1);
        const size_t end = close == std::string::npos ? out.size() : close + sizeof(literalClose) - 1;
        // The comma that separated the literal goes with it, so no empty parameter is left.
        const size_t from = open > 0 && out[open - 1] == ',' ? open - 1 : open;
        out.erase(from, end - from);
    }
    if (buffer[0] == 0 || out.empty())
        return out;
    // The new literal goes in before the last character, taken to be the closing parenthesis. For
    // one byte 66, "(1)" becomes (1,"DATA(0142)") and "()" becomes ("DATA(0142)"), without a
    // comma.
    const size_t last = out.size() - 1;
    const char before = last > 0 ? out[last - 1] : '(';
    out.insert(last, (before == ',' || before == '(' ? "" : ",") + MEDencodeDataLiteral(buffer));
    return out;
}

void MEDsetDataParameterCall(std::function<bool(int32_t, const std::string&, uint8_t*)> call)
{
    dataCall() = std::move(call);
}

void MEDeditDataParameter(methodeditor& e)
{
    MEDpaneField* f = e.pane.field(MEDpLineText);
    if (!f || e.pane.listCommand != MCMDexternalLine)
        return;
    uint8_t buffer[256];
    MEDdecodeDataLiteral(f->text, buffer);
    str255 name;
    std::string commandName;
    // The lookup may be unset or find nothing; the name then stays empty and the external code is
    // still asked by number.
    if (const auto& lookup = EXECserviceTable().external.commandName; lookup && lookup(e.pane.listExternal, name))
        commandName = MEDplain(name);
    // An empty function is tested before it is called, as calling one would throw. When nobody
    // answers, field 5 keeps its text.
    if (!dataCall() || !dataCall()(e.pane.listExternal, commandName, buffer)) {
        SYSbeep();
        return;
    }
    f->text = MEDreplaceDataLiteral(f->text, buffer);
    MEDsyncPaneWindow(e);
}
