// The method editor's own menus on its pane bar: see medmenus.h.
#include "ide/methodeditor/medmenus.h"

#include <iterator>

#include "core/strings.h"
#include "core/texts.h"
#include "ide/methodeditor/methodeditor.h"
#include "menus/menu.h"

namespace {

// The Methods menu's title by the class's kind, and the first text of its lines (the lines run
// to the first number without a text).
constexpr int textMethodsTitle = 19200, textFormMethodsTitle = 19210, textWindowMethodsTitle = 19220;
constexpr int textMethodsLines = 19221;
constexpr int textViewTitle = 20180, textViewLines = 20181;
constexpr int kindWindow = 2, kindRemoteForm = 33, kindCode = 7;

// Commands of the menus' lines.
enum : int32_t {
    cmdRunMethod = 2211,
    cmdToggleList = 2205,
    cmdDebugMargin = 2220,
    cmdViewCommands = 2226,
    cmdViewDebugger = 2261,
    cmdMethodIds = 2239,
    cmdWordTips = 2240,
    cmdClassInterface = 2241,
    cmdLineChecking = 2242,
    cmdStatusIcons = 2243,
    cmdCutMethods = 2250,
    cmdPasteMethods = 2252,
    cmdSaveClass = 2253,
    cmdRevertClass = 2254,
    cmdCommentOut = 2221,
    cmdRestore = 2222,
};

// The Options sub-menu of the View menu: each line's command and text.
struct optionLine {
    int32_t command;
    int text;
};
// The order here is the order of the sub-menu's lines. The View menu's own lines come from
// consecutive texts instead.
constexpr optionLine optionLines[] = {
    {cmdMethodIds, 20196}, {cmdWordTips, 20197}, {cmdLineChecking, 20198}, {cmdStatusIcons, 20199}};

// Loads a numbered text into a str255 and converts it to the internal character set before the
// bytes are copied out. The length comes from the str255, so no terminating zero is relied on.
std::string text(int number)
{
    str255 t;
    RESloadString(number, t);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// Rows of the method table count from 1, and the editor holds -1 while no method is current.
bool hasMethod(const methodeditor& e) { return e.currentMethod >= 1; }

}  // namespace

std::string MEDmenuTitle(const methodeditor& e, int32_t menu)
{
    if (menu == MEDmenuView)
        return text(textViewTitle);
    // The Options number serves three purposes: it names the menu, its line within the View menu,
    // and the text of both.
    if (menu == MEDmenuOptions)
        return text(MEDmenuOptions);
    return text(e.classKind == kindWindow       ? textWindowMethodsTitle
                : e.classKind == kindRemoteForm ? textFormMethodsTitle
                                                : textMethodsTitle);
}

// MENUclear comes first because the same menu is filled again at each opening, and its old lines
// would otherwise stay in front of the new ones.
void MEDfillMenu(methodeditor& e, int32_t menu, qmenuref ref, qmenuref options)
{
    MENUclear(ref);
    if (menu == MEDmenuMethods) {
        MENUbuildFromTexts(ref, textMethodsLines, false);
    } else if (menu == MEDmenuView) {
        MENUbuildFromTexts(ref, textViewLines, false);
        if (MENUfromRef(options)) {
            MENUclear(options);
            for (const optionLine& l : optionLines)
                MENUappendLine(options, l.command, text(l.text));
            // The line has to be in the View menu before the sub-menu can be attached to it, since
            // MENUsetSubmenu finds its place by the line's command.
            MENUappendLine(ref, MEDmenuOptions, text(MEDmenuOptions));
            MENUsetSubmenu(ref, MEDmenuOptions, options);
        }
    }
    MEDupdateMenus(e, ref);
    if (menu == MEDmenuView && MENUfromRef(options))
        MEDupdateMenus(e, options);
}

void MEDupdateMenus(methodeditor& e, qmenuref ref)
{
    // This is weaker than the test in medops.cpp, which also wants a current method that is not
    // inherited. An enabled line can therefore still end in a beep.
    const bool editable = !e.readOnly && !e.locked;
    // Methods: the ones that change the class only while it may be changed.
    MENUenableCommand(ref, cmdRunMethod, hasMethod(e));
    for (int32_t c : {int32_t(MEDcmdInsert), int32_t(MEDcmdNewLine), int32_t(cmdPasteMethods)})
        MENUenableCommand(ref, c, editable);
    for (int32_t c : {int32_t(MEDcmdDelete), int32_t(cmdCutMethods), int32_t(cmdCommentOut), int32_t(cmdRestore)})
        MENUenableCommand(ref, c, editable && hasMethod(e));
    // Saving depends on the lock alone, so it stays enabled in a read-only window, while reverting
    // does not.
    MENUenableCommand(ref, cmdSaveClass, !e.locked);
    MENUenableCommand(ref, cmdRevertClass, editable);
    MENUenableCommand(ref, cmdClassInterface, e.classKind != kindCode);
    // View: what is shown, and the options the editors share.
    MENUcheckCommand(ref, cmdToggleList, e.methodListShown);
    MENUcheckCommand(ref, cmdViewCommands, e.view == MEDviewCommands);
    MENUenableCommand(ref, cmdViewCommands, !e.readOnly);
    MENUcheckCommand(ref, cmdViewDebugger, e.view == MEDviewDebugger);
    MENUcheckCommand(ref, cmdDebugMargin, e.debuggerMargin);
    MENUcheckCommand(ref, MEDcmdColouring, e.lineList.colouring);
    MENUcheckCommand(ref, cmdMethodIds, MEDshared().methodIds);
    MENUcheckCommand(ref, cmdWordTips, MEDshared().wordTips);
    MENUcheckCommand(ref, cmdLineChecking, MEDshared().lineChecking);
    MENUcheckCommand(ref, cmdStatusIcons, e.methodStatusIcons);
}

void MEDmenuCommand(methodeditor& e, int32_t command)
{
    if (command == MEDcmdColouring) {
        MEDtogglePane(e, MEDpaneColouring, 2);
        // Colours are part of the filled rows, so each line is built again after the toggle. With
        // no current method there are no lines to fill.
        if (hasMethod(e))
            MEDfillLines(e, 1, MEDmaxLines, 0);
        return;
    }
    MEDlistCommand(e, int(command));
}
