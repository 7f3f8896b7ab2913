// The method rows' colours, status icons and flags. See medflags.h.
#include "ide/methodeditor/medflags.h"

#include <string>

#include "core/config.h"
#include "exec/methodblock.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "windows/messageboxes.h"

namespace {

constexpr int kindRemoteForm = 33;
// The colours when the settings hold none: disabled grey text, and a red that reads on the
// window and on the selection's highlight alike (red in the low byte).
constexpr int32_t defaultInheritedColour = int32_t(0x80000011u), defaultRestrictedColour = 0x3030E0;
// The wider indentation goes with the status icon column: 18 - 8 leaves 10 more units before the
// name, against an icon width of 8.
constexpr int indentPlain = 8, indentIcons = 18;
// Must stay a power of two, since flagCount - 1 also serves as the bit mask in MEDmethodFlag.
constexpr int flagCount = 4;

// The class format's item and method of an own method's row.
bool ownMethod(const methodeditor& e, int row, int& item, int& method)
{
    int16_t a = 0, b = 0;
    // Rows count from 1. What the lookup's two numbers mean depends on the group shown: with
    // MEDgroupOwn the first is the method and the item is that of group 0, otherwise the first is
    // the group and the second the method.
    if (row < 1 || !MEDgroupLookup(e, row, a, b))
        return false;
    item = MEDitemOfGroup(e.group == MEDgroupOwn ? int16_t(0) : a);
    method = e.group == MEDgroupOwn ? a : b;
    // On a negative method both outputs have already been written, so callers use them only after
    // a true result.
    return method >= 0;
}

int32_t setting(int id, int32_t fallback)
{
    // The fallback is both the starting value and the default handed to the settings.
    int32_t value = fallback;
    CFGget(0, id, value, fallback);
    return value;
}

}  // namespace

bool MEDisRemoteFormClass(const methodeditor& e) { return e.classKind == kindRemoteForm; }

// A row that is not an own method, a class that cannot be read and a cleared flag all give false,
// so callers cannot tell them apart.
bool MEDgetRestricted(const methodeditor& e, int row)
{
    int item = 0, method = 0;
    if (!MEDhasClass(e.cls) || !ownMethod(e, row, item, method))
        return false;
    int error = 0;
    INSTFMT format(e.cls.library, e.cls.number, error);
    return !error && format.hasRecord() && format.getMethodFlag(item, method);
}

// False with an empty message can mean that the row or the class record could not be read.
// MEDsetRestricted therefore shows a message only when there is one.
bool MEDlinesAllowed(methodeditor& e, int row, std::string& message)
{
    message.clear();
    int item = 0, method = 0;
    if (!ownMethod(e, row, item, method))
        return false;
    // Declared outside the branch because lines may point to it until the loop below has ended.
    seqnrecbuf stored;
    const seqnrecbuf* lines = &e.lines;
    // The current method is checked from the editor's own lines, any other method from the code in
    // the class record.
    if (row != e.currentMethod) {
        int error = 0;
        INSTFMT format(e.cls.library, e.cls.number, error);
        if (error || !format.hasRecord())
            return false;
        format.setPosition(item, method);
        INSTcode code;
        format.readCode(code, false);
        stored.load(code.bytes, nullptr);
        lines = &stored;
    }
    // Lines count from 1. One that cannot be fetched is passed over, and a method without lines is
    // allowed.
    for (int n = 1; n <= lines->lineCount(); ++n) {
        seqnrec2 line;
        if (lines->getEditLine(n, line) && !line.checkLine(e.context, message))
            return false;
    }
    return true;
}

bool MEDsetRestricted(methodeditor& e, int row, bool on)
{
    int item = 0, method = 0;
    if (e.locked || !MEDhasClass(e.cls) || !ownMethod(e, row, item, method))
        return false;
    // The lines being edited count, and are checked as the developer sees them.
    if (row == e.currentMethod) {
        MEDsetCurrentLine(e, e.currentLine, true);
        MEDstoreLines(e);
    }
    // Only setting the flag needs the check; clearing it goes straight on.
    if (on) {
        std::string message;
        if (!MEDlinesAllowed(e, row, message)) {
            if (!message.empty())
                MSGok(MEDstr(message), true);
            return false;
        }
    }
    int error = 0;
    INSTFMT format(e.cls.library, e.cls.number, error);
    // A flag that already has the wanted value ends here, before the class is marked as changed.
    if (error || !format.hasRecord() || format.getMethodFlag(item, method) == on)
        return false;
    format.setMethodFlag(item, method, on);
    e.cls.library->setClassChanged(e.cls.number, true);
    e.savePending = true;
    if (row == e.currentMethod) {
        // The shown state changes before the line is selected again, so whatever that selection
        // reads from it is already new.
        MEDshowRestricted(e, on);
        MEDselectLine(e, e.currentLine);
    }
    MEDrefreshMethodRows(e);
    return true;
}

void MEDshowRestricted(methodeditor& e, bool on) { e.restrictedShown = on; }

int32_t MEDmethodColour(const methodeditor& e, int row)
{
    // Inheritance is tested first: an inherited row takes that colour without its restricted flag
    // being looked up.
    if (MEDisInheritedMethod(e, row))
        return setting(MEDinheritedColourSetting, defaultInheritedColour);
    if (MEDgetRestricted(e, row))
        return setting(MEDrestrictedColourSetting, defaultRestrictedColour);
    return MEDplainColour;
}

bool MEDisMethodInheritColour(const methodeditor& e, int row) { return MEDisInheritedMethod(e, row); }

int32_t MEDstatusIcon(const methodeditor& e, int row)
{
    if (!e.methodStatusIcons)
        return 0;
    if (row < 1 || size_t(row) > e.methodTable.size())
        return MEDdefaultStatusIcon;
    // The icon comes from the class named in the row, not from e.cls, so an inherited method shows
    // what its defining class holds.
    const MEDmethodRow& r = e.methodTable[size_t(row - 1)];
    if (!MEDhasClass(r.cls))
        return MEDdefaultStatusIcon;
    int error = 0;
    INSTFMT format(r.cls.library, r.cls.number, error);
    if (error || !format.hasRecord())
        return MEDdefaultStatusIcon;
    // An inherited method's row names its defining class and its place there.
    const int item = r.inherited ? 0 : MEDitemOfGroup(r.group);
    return format.publicationIcon(item, r.method, MEDdefaultStatusIcon);
}

// listRow counts tree nodes from 1, group nodes included, so it is not a method table row. A
// number outside the tree is ignored.
void MEDsetNodeStatusIcon(methodeditor& e, int listRow, int32_t icon)
{
    if (listRow >= 1 && size_t(listRow) <= e.tree.nodes.size())
        e.tree.nodes[size_t(listRow - 1)].statusIcon = icon;
}

void MEDsetStatusIcons(methodeditor& e, bool on)
{
    // Set before the refresh, because MEDstatusIcon reads it: once it is off, each method row
    // refreshed gets icon 0.
    e.methodStatusIcons = on;
    e.tree.indentation = on ? indentIcons : indentPlain;
    if (MEDrefreshMethodRows(e) && e.built)
        MEDdrawLists(e);
}

// Updates the tree's method nodes in place and does not draw; the result lets the caller decide
// whether drawing is needed. A child node's id is its method table row, counted from 1. Group
// nodes and ids outside the table are left as they are.
bool MEDrefreshMethodRows(methodeditor& e)
{
    bool changed = false;
    for (size_t i = 0; i < e.tree.nodes.size(); ++i) {
        MEDtreeNode& n = e.tree.nodes[i];
        if (!n.child || n.id < 1 || size_t(n.id) > e.methodTable.size())
            continue;
        const MEDmethodRow& r = e.methodTable[size_t(n.id - 1)];
        // Both calls may open the class record for this one row, so a refresh costs more with each
        // method in the list.
        const int32_t colour = MEDmethodColour(e, n.id), icon = MEDstatusIcon(e, n.id);
        if (n.text != r.name || n.colour != colour || n.statusIcon != icon) {
            n.text = r.name;
            n.colour = colour;
            n.statusIcon = icon;
            changed = true;
        }
    }
    return changed;
}

int MEDmethodFlag(const methodeditor& e, int row, bool* canCarry)
{
    // Cleared first, so that the early returns below leave the caller a defined answer.
    if (canCarry)
        *canCarry = false;
    int item = 0, method = 0;
    if (!MEDhasClass(e.cls) || !ownMethod(e, row, item, method))
        return 0;
    int error = 0;
    INSTFMT format(e.cls.library, e.cls.number, error);
    if (error || !format.hasRecord())
        return 0;
    if (canCarry)
        *canCarry = format.isPublishable(item, method);
    // The mask keeps the two low bits, so the result fits the four menu lines: a kind of 6 would
    // give 6 & 3 = 2.
    return format.getPublicationKind(item, method, true) & (flagCount - 1);
}

void MEDbuildMethodFlagMenu(methodeditor& e, qmenuref& menu, int row)
{
    bool canCarry = false;
    const int flag = MEDmethodFlag(e, row, &canCarry);
    if (!canCarry) {
        MENUappendLine(menu, MEDcmdFlagMenu, MEDtext(MEDtextNoFlag), {}, false);
        return;
    }
    // The flag's text without its first ampersand, the shortcut mark of a menu line, for use
    // inside the caption.
    const auto name = [](int f) {
        std::string text = MEDtext(MEDtextFlagNames + f);
        if (const size_t amp = text.find('&'); amp != std::string::npos)
            text.erase(amp, 1);
        return text;
    };
    qmenuref sub;
    MENUcreateFresh(sub, MEDtextFlagMenu);
    // Command and text both run in step with the flag: flag 2 is command 8021 with text 22383.
    // MEDsetMethodFlag turns the command back into the flag by the same offset.
    for (int f = 0; f < flagCount; ++f)
        MENUappendLine(sub, MEDcmdFlagNone + f, MEDtext(MEDtextFlagNames + f));
    MENUcheckCommand(sub, MEDcmdFlagNone + flag, true);
    // The line names the flag the method carries.
    std::string caption = MEDtext(MEDtextFlagMenu);
    if (flag > 0)
        caption += " (" + name(flag) + ")";
    MENUappendLine(menu, MEDcmdFlagMenu, caption);
    MENUsetSubmenu(menu, MEDcmdFlagMenu, sub);
    MENUrelease(sub);
}

void MEDsetMethodFlag(methodeditor& e, int32_t command)
{
    // 8021 - 8019 gives flag 2. Command 8019 and any number outside the submenu give 0, so an
    // unrelated command passed here would clear the flag.
    const int flag = command > MEDcmdFlagNone && command <= MEDcmdFlagLast ? int(command - MEDcmdFlagNone) : 0;
    int item = 0, method = 0;
    // The flag goes to the current method, which need not be the row the menu was built for.
    if (e.locked || !MEDhasClass(e.cls) || !ownMethod(e, e.currentMethod, item, method))
        return;
    int error = 0;
    INSTFMT format(e.cls.library, e.cls.number, error);
    if (error || !format.hasRecord() || !format.isPublishable(item, method) ||
        format.getPublicationKind(item, method, true) == flag)
        return;
    format.setPublicationKind(item, method, flag, false);
    e.cls.library->setClassChanged(e.cls.number, true);
    e.savePending = true;
    if (MEDrefreshMethodRows(e) && e.built)
        MEDdrawLists(e);
}
