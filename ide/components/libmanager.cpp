// The component library manager: see libmanager.h.
#include "ide/components/libmanager.h"

#include <string>

#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "external/compapi.h"
#include "external/compdescribe.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "fields/buttons.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/inspector/inspectordesign.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/inspector/inspectorwin.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "listfields/listbase.h"
#include "menus/menucommands.h"
#include "platform/wnd.h"
#include "external/compscan.h"
#include "windows/filechoice.h"
#include "values/fldval.h"
#include "platform/xwnd.h"
#include "windows/messageboxes.h"
#include "windows/standins.h"

namespace {

// Runs a window for one application library that lists the component libraries in a tree and shows
// path, state, version and components of the selected one. A tree line leads through its node's
// serial to a library, and EXTCOMPshowLibrary refreshes the other fields from it. Mode choices
// collect in the window's pending set and take effect only with OK, while adding and removing
// change the shared store at once. Context menu, command message and window fields end in the same
// functions, and these check for read-only themselves.
constexpr int fatalNoLibrary = 1109;
constexpr int txtCannotChange = 1551;
constexpr int txtTitle = 15318, txtReadOnly = 24965;
// The four groups of libraries that are not part of a multi-library file, in the order shown.
constexpr int txtGroupNormal = 15650, txtGroupBackground = 15535, txtGroupNormalSecond = 15536,
              txtGroupBackgroundSecond = 15537;
constexpr int txtPartOf = 24970, txtInactive = 24971, txtActive = 24972, txtAlwaysActive = 24973;
constexpr int txtAskRemove = 24992, txtInUse = 24993, txtNoObjectName = 25020, txtNoSetup = 24997;
// The context menu's lines for commands 1000 to 1004.
constexpr int txtFirstMenuLine = 14821;
// Adding a library: the chooser's line for a file, and the file dialog's title, filter and
// extension.
constexpr int txtFromFile = 24998, txtAddTitle = 25021, txtAddFilter = 25022, txtAddExtension = 25023;
constexpr int32_t iconGroup = 1652, iconBackgroundGroup = 1848, iconActive = 1757;
const char tableName[] = "#EXTCOMPLIBS";
// The class flag of a system table that may not be changed.
constexpr int32_t classLocked = 0x1;

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }


// A text with its first "$" replaced (appended when it has none).
std::string withName(int number, const std::string& name)
{
    std::string t = REStext(number);
    const size_t at = t.find('$');
    if (at == std::string::npos)
        return t + name;
    return t.replace(at, 1, name);
}

void setText(fldbasic* f, const std::string& text)
{
    if (f)
        FLDsetText(f, STRtagInternal, text.data(), int32_t(text.size()), true);
}

// The conversion is done on a copy, so the application library's own name keeps its character set.
std::string libraryName(const tqappfile& library)
{
    str255 n;
    n = library.internalName;
    n.convertCharset(STRtagInternal);
    return plain(n);
}

// Holds at most one window per application library, keyed by the library's address. The map does
// not own the windows: EXTCOMPopenLibraryWindow enters them and their destructor takes them out.
std::map<const tqappfile*, extcomplibwin*>& openWindows()
{
    static std::map<const tqappfile*, extcomplibwin*> all;
    return all;
}

const FLDCREATE* windowRecord()
{
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = EXTlibraryWindowId;
        return c;
    }();
    return &r;
}

// The window's own destructor is the dialog's; the map forgets a window once it is gone.
class libraryWindow : public extcomplibwin {
public:
    using extcomplibwin::extcomplibwin;
    ~libraryWindow() override
    {
        auto& all = openWindows();
        // Searches by window and not by library, so a window whose dialog never opened, and which
        // was therefore never entered, removes nothing. The loop must stop after erase, because
        // the iterator is no longer valid.
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it->second == this) {
                all.erase(it);
                break;
            }
    }
};

void closeWindow(extcomplibwin& w)
{
    if (w.windowObject)
        XWNDclose(w.windowObject, 1, 0);
}

}  // namespace

// ---- the tree

extcomplibfield::extcomplibfield(const FLDCREATE* record, extcomplibwin* owner) : fldtree(record), manager(owner) {}

// The map is keyed by node serial. A group line has no entry and gives null, but the line of a
// multi-library file gives that file, so callers that need an ordinary library must test
// ECOflagMultiLibrary as well.
extcomplib* extcomplibfield::libraryOf(const TREEnode* node) const
{
    if (!node)
        return nullptr;
    auto it = libraries.find(node->serial);
    return it == libraries.end() ? nullptr : it->second;
}

extcomplib* extcomplibfield::currentLibrary() const { return libraryOf(nodeOfRow(const_cast<extcomplibfield*>(this)->listCurrentLine())); }

void extcomplibfield::currentLineChanged(int32_t now, int32_t before)
{
    fldtree::currentLineChanged(now, before);
    // Only the tree that the window holds as its own may refresh the window's fields.
    if (manager && manager->tree == this)
        EXTCOMPshowLibrary(*manager);
}

EXTlibMenuStates extcomplibfield::menuStates() const
{
    constexpr int32_t menuLibrary = 14820, menuGroup = 14830;
    EXTlibMenuStates s;
    extcomplib* lib = currentLibrary();
    if (lib && (lib->flags & ECOflagMultiLibrary))
        lib = nullptr;  // a multi-library file's own line goes as a group line
    const bool readOnly = manager && manager->readOnly;
    s.menu = lib ? menuLibrary : menuGroup;
    s.enabled[0] = !readOnly;
    // For a group line only the set-up state and the tick on the "not used" line are set here; the
    // other states keep the defaults of the struct.
    if (!lib) {
        s.ticked[EXTlibCmdNotUsed - EXTlibCmdSetup] = true;
        return s;
    }
    // The pending choices go into the mode, so the tick follows a choice made in this window
    // before OK applies it.
    const int16_t mode =
        manager ? EXTCOMPlibraryMode(*lib, EXTCOMPusedList(*manager->library), &manager->pending) : int16_t(EXTmodeNotUsed);
    // A mode other than these three gives 0, and then no line is ticked.
    const int32_t tick = mode == EXTmodeNotUsed       ? EXTlibCmdNotUsed
                         : mode == EXTmodeThisLibrary ? EXTlibCmdThisLibrary
                         : mode == EXTmodeEveryLibrary ? EXTlibCmdEveryLibrary
                                                       : 0;
    if (tick)
        s.ticked[tick - EXTlibCmdSetup] = true;
    // A library that is always active cannot have its mode changed, and a read-only window allows
    // no change to any library.
    const bool fixed = (lib->flags & ECOflagAlwaysActive) || readOnly;
    for (int32_t c = EXTlibCmdNotUsed; c <= EXTlibCmdEveryLibrary; ++c)
        s.enabled[c - EXTlibCmdSetup] = !fixed;
    // A library presented by a multi-library file has a parent and can't be removed by itself, so
    // its menu has no such line.
    s.hasRemove = lib->parent == nullptr;
    s.enabled[EXTlibCmdRemove - EXTlibCmdSetup] = s.hasRemove && !readOnly;
    return s;
}

// The answer tells whether the number is one of this menu's commands, not whether anything was
// done: a disabled command gives true and does nothing, a number outside the range gives false and
// is left to the base class. The range is tested first, so the array is never indexed outside the
// commands.
bool extcomplibfield::command(int32_t command)
{
    if (!manager)
        return false;
    const EXTlibMenuStates s = menuStates();
    if (command < EXTlibCmdSetup || command > EXTlibCmdEveryLibrary || !s.enabled[command - EXTlibCmdSetup])
        return command >= EXTlibCmdSetup && command <= EXTlibCmdEveryLibrary;
    switch (command) {
    case EXTlibCmdSetup: {
        // The set-up belongs to the multi-library file the line's library comes from.
        extcomplib* lib = currentLibrary();
        // A multi-library file's line stands for itself, a library below one for its parent. An
        // ordinary library or a group line gives null, and the empty name then makes
        // EXTCOMPaddLibraryByName return without doing anything.
        extcomplib* file = lib && (lib->flags & ECOflagMultiLibrary) ? lib : lib ? lib->parent : nullptr;
        EXTCOMPaddLibraryByName(*manager, file ? plain(file->name) : std::string());
        break;
    }
    case EXTlibCmdRemove: EXTCOMPremoveLibrary(*manager); break;
    case EXTlibCmdNotUsed: EXTCOMPchooseMode(*manager, EXTmodeNotUsed); break;
    case EXTlibCmdThisLibrary: EXTCOMPchooseMode(*manager, EXTmodeThisLibrary); break;
    case EXTlibCmdEveryLibrary: EXTCOMPchooseMode(*manager, EXTmodeEveryLibrary); break;
    default: break;
    }
    return true;
}

bool extcomplibfield::contextMenu(os::Win win, qpoint at)
{
    // A point of -1, -1 means that no position was given: the current line is used and the menu
    // opens near the field's corner. Otherwise the line under the point counts, and a point on no
    // line is not handled.
    const int32_t line = at.x == -1 && at.y == -1 ? listCurrentLine() : lineAtPoint(at);
    if (line < 1)
        return false;
    // The line has to be current before menuStates() and command() run, since both work on the
    // current line.
    if (line != listCurrentLine())
        setCurrentLine(line, true);
    if (at.x == -1 && at.y == -1)
        at = qpoint{4, 4};
    const EXTlibMenuStates s = menuStates();
    std::vector<FLDpopupLine> lines;
    // Kept in step with lines. Once the remove line is left out, a position in the menu no longer
    // matches the distance from the first command, so the choice is looked up here.
    std::vector<int32_t> commands;
    for (int32_t c = EXTlibCmdSetup; c <= EXTlibCmdEveryLibrary; ++c) {
        if (c == EXTlibCmdRemove && !s.hasRemove)
            continue;
        // The texts are numbered in command order, so command 1004 takes text 14821 + 4 = 14825.
        std::string text = REStext(txtFirstMenuLine + (c - EXTlibCmdSetup));
        if (c == EXTlibCmdThisLibrary && manager)
            if (const size_t dollar = text.find('$'); dollar != std::string::npos)
                text.replace(dollar, 1, libraryName(*manager->library));
        lines.push_back({text, s.ticked[c - EXTlibCmdSetup], !s.enabled[c - EXTlibCmdSetup]});
        commands.push_back(c);
    }
    WNDmapWindowPoint(win, 0, &at);
    const int32_t chosen = MNUtrackFieldLines(lines, at.x, at.y, at.x, at.y);
    // Positions count from 1; a result outside the list runs no command. The menu was shown either
    // way, so the event counts as handled.
    if (chosen >= 1 && chosen <= int32_t(commands.size()))
        command(commands[size_t(chosen - 1)]);
    return true;
}

namespace {

// After a change of the store: the tree again, the library shown, the fields told.
void storeChanged(extcomplibwin& w)
{
    // The tree comes first, because EXTCOMPshowLibrary finds the library through the map that is
    // rebuilt here.
    EXTCOMPfillLibraryTree(*w.tree);
    EXTCOMPshowLibrary(w);
    FLDbroadcast(EXTnotifyComponents, EXTnotifyComponentsCode, 0);
    w.tree->invalidateRect(nullptr);
}

// A library file chosen with the file dialog, loaded and described: false when none was chosen
// or it is no component library (nothing stays of it then).
bool addLibraryFile(extcomplibwin& w)
{
    std::string path;
    if (DLGopenFile(txtAddTitle, txtAddFilter, txtAddExtension, path) != WINfileChosen || path.empty())
        return false;
    // The folder keeps its final slash: "/a/b/c.x" gives "/a/b/" and "c.x". A path without a slash
    // is all file name, and a null folder is passed on.
    const size_t cut = path.find_last_of('/');
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    const std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
    str255 folderText(int(folder.size()), folder.data(), STRtagOs);
    int status = 0;
    extcomplib* lib = EXTCOMPnewLibrary(str80(int(file.size()), file.data(), STRtagOs),
                                        folder.empty() ? nullptr : &folderText, status, 0, nullptr);
    if (!lib)
        return false;
    // A library object can come back together with an error status; it is destroyed here before
    // its constants and event parameters are registered.
    if (status != 0) {
        EXTCOMPdestroyLibrary(lib);
        return false;
    }
    EXTCOMPregisterConstants(EXTCOMPstore(), lib);
    EXTCOMPregisterEventParams(EXTCOMPstore(), lib);
    storeChanged(w);
    return true;
}

}  // namespace

bool EXTCOMPaddLibrary(extcomplibwin& w)
{
    if (w.readOnly)
        return false;
    // With multi-library files the developer chooses one of them, or a file.
    std::vector<std::string> files;
    // Hidden files are left out. With no file to offer, the menu is skipped and the file dialog
    // opens directly.
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
        if ((lib->flags & ECOflagMultiLibrary) && !(lib->flags & ECOflagHidden))
            files.push_back(plain(lib->name));
    if (files.empty())
        return addLibraryFile(w);
    std::vector<FLDpopupLine> lines;
    for (const std::string& f : files)
        lines.push_back({f, false, false});
    lines.push_back({REStext(txtFromFile), false, false});
    // The menu opens at the top left corner of the add button, whose own point 0, 0 is mapped to
    // window 0, the screen.
    qpoint at{0, 0};
    if (fldbasic* add = WNDfieldByNumber(&w, EXTlibFieldAdd))
        WNDmapWindowPoint(add->fieldWindow, 0, &at);
    const int32_t chosen = MNUtrackFieldLines(lines, at.x, at.y, at.x, at.y);
    if (chosen < 1)
        return false;
    // The extra line stands after the files, so with two files a choice of 3 opens the file
    // dialog, while 1 and 2 are files[0] and files[1].
    if (chosen > int32_t(files.size()))
        return addLibraryFile(w);
    EXTCOMPaddLibraryByName(w, files[size_t(chosen - 1)]);
    return true;
}

void EXTCOMPaddLibraryByName(extcomplibwin& w, const std::string& name)
{
    extcomplib* lib = name.empty() ? nullptr : EXTCOMPfindLibrary(str80(int(name.size()), name.data(), STRtagInternal),
                                                                  true, false, true);
    if (!lib || w.readOnly)
        return;
    // A successful use here is matched by EXTCOMPfreeLibrary below. The code between the two has
    // no early return, and a new one would leave the library in use.
    if (!EXTCOMPuseLibrary(*lib))
        return;
    EXTCompInfo info;
    ECIinit(info, lib, nullptr, nullptr, 0);
    const int32_t answer = EXTCOMPsendMessage(*lib, 0, eECOmessSetup, 0, 0, info);
    fldval* changes = ECIreturnedValue(info);
    bool changed = false;
    // An answer of 0 leads to the message that there is no set-up. An answer of 1 counts only with
    // a list as the returned value, and that list is applied to the libraries of this file. Any
    // other answer changes nothing and shows nothing.
    if (answer == 0) {
        str255 t;
        const std::string text = withName(txtNoSetup, name);
        t.set(text.data(), int(text.size()), STRtagInternal);
        MSGokIcon(t, true);
    } else if (answer == 1 && changes && changes->type() == fftList) {
        if (qlist* list = changes->getList(false, true, false))
            changed = EXTCOMPapplySubLibraryList(*lib, *list);
    }
    // The returned value comes from info, so info is freed only after the list has been applied.
    // The tree is rebuilt last, once the library has been released.
    ECIfree(info);
    EXTCOMPfreeLibrary(*lib, false);
    if (changed)
        storeChanged(w);
}

intptr_t extcomplibfield::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // wp carries the command number; one that command() does not know falls through to the base
    // class.
    if (message == EXTlibMsgCommand && command(int32_t(wp)))
        return 1;
    // lp is taken as a pointer to the point, so it is tested for null first, and the message has
    // to be for the field's own window.
    if (message == FLDmContextMenu && win == FLDgetHwnd(this) && lp && contextMenu(win, *reinterpret_cast<qpoint*>(lp)))
        return 1;
    return fldtree::eventProc(win, message, wp, lp, flag);
}

void EXTCOMPfillLibraryTree(extcomplibfield& tree)
{
    tree.clearAll();
    // The keys are serials of the nodes just cleared, so the map has to be emptied with them.
    tree.libraries.clear();
    extcompstore& store = EXTCOMPstore();
    auto addLibrary = [&](extcomplib* lib, TREEnode* parent) {
        TREEnode* n = tree.addNode(plain(lib->name), 0, (lib->flags & ECOflagActive) ? iconActive : 0, false, parent, 0,
                                   nullptr, nullptr, true);
        if (n)
            tree.libraries[n->serial] = lib;
    };
    // First come the multi-library files, each with its libraries below it. The libraries of a
    // hidden file appear nowhere: the file is skipped here, and the groups below skip every
    // library with a parent.
    for (extcomplib* file = store.first; file; file = file->next) {
        if ((file->flags & ECOflagHidden) || !(file->flags & ECOflagMultiLibrary))
            continue;
        TREEnode* group = tree.addNode(plain(file->name), 0, 0, false, nullptr, 0, nullptr, nullptr, true);
        if (!group)
            continue;
        tree.libraries[group->serial] = file;
        for (extcomplib* lib = store.first; lib; lib = lib->next)
            if (lib->parent == file && !(lib->flags & ECOflagHidden))
                addLibrary(lib, group);
    }
    struct groupKind {
        int text;
        int32_t icon;
        bool background;
        uint8_t folder;
    };
    constexpr groupKind groups[] = {{txtGroupNormal, iconGroup, false, 0},
                                    {txtGroupBackground, iconBackgroundGroup, true, 0},
                                    {txtGroupNormalSecond, iconGroup, false, 1},
                                    {txtGroupBackgroundSecond, iconBackgroundGroup, true, 1}};
    // Background flag and folder index place each remaining library in exactly one group. The
    // index only counts as zero or not zero, so a background library with folder index 2 goes into
    // the fourth group.
    for (const groupKind& g : groups) {
        TREEnode* group = nullptr;
        for (extcomplib* lib = store.first; lib; lib = lib->next) {
            if ((lib->flags & (ECOflagHidden | ECOflagMultiLibrary)) || lib->parent)
                continue;
            if (((lib->flags & ECOflagBackground) != 0) != g.background || (lib->folderIndex != 0) != (g.folder != 0))
                continue;
            // The group line is made when its first library turns up, so a group without libraries
            // gets no line.
            if (!group)
                group = tree.addNode(REStext(g.text), 0, g.icon, false, nullptr, 0, nullptr, nullptr, true);
            if (group)
                addLibrary(lib, group);
        }
    }
    tree.expandAll(true);
    // A line is selected only when none is current.
    if (tree.getLineCount() > 0 && tree.getCurrentLine() == 0)
        tree.setCurrentLine(1, true);
}

// ---- the window

extcomplibwin::extcomplibwin(tqappfile& lib) : fldDialogWindow(windowRecord()), library(&lib)
{
    pending.activateOnAdd = false;
}

namespace {

// The selected line's library, unless it is a group or a multi-library file's own line.
extcomplib* selectedLibrary(const extcomplibwin& w)
{
    extcomplib* lib = w.tree ? w.tree->currentLibrary() : nullptr;
    return lib && !(lib->flags & ECOflagMultiLibrary) ? lib : nullptr;
}

void showComponents(extcomplibwin& w, extcomplib* lib)
{
    if (!w.components)
        return;
    // Cleared even when there is no library, so a group line leaves the list empty.
    w.components->clearLines();
    if (!lib) {
        w.components->invalidateRect(nullptr);
        return;
    }
    // Counts on through both loops, so the object classes are inserted below the components.
    int32_t line = 0;
    for (extcompentry* e = lib->firstEntry; e; e = e->next)
        w.components->insertLine(++line, plain(e->name));
    if (lib->flags & ECOflagObjects) {
        int32_t first = 0, last = 0;
        EXTCOMPgetObjectRows(*lib, first, last, EXTobjectRowsClasses);
        // A first row of 0 means there are no class rows, and the loop does not start.
        for (int32_t row = first; row > 0 && row <= last; ++row) {
            str255 text;
            EXTCOMPgetItemText(*lib, row, text, true, false);
            std::string name = plain(text);
            // The object's class path comes before its last backslash.
            if (const size_t cut = name.rfind('\\'); cut != std::string::npos)
                name.erase(0, cut + 1);
            // A text such as "A\B\Name" leaves "Name"; one that ends in a backslash leaves nothing
            // and gets the substitute text.
            w.components->insertLine(++line, name.empty() ? REStext(txtNoObjectName) : name);
        }
    }
    if (line > 0)
        w.components->setCurrentLine(1, true);
    w.components->invalidateRect(nullptr);
}

}  // namespace

void EXTCOMPshowLibrary(extcomplibwin& w)
{
    extcomplib* lib = selectedLibrary(w);
    showComponents(w, lib);
    // These stay empty for a group or multi-library line, and writing them below clears the fields
    // of what the last library left there.
    std::string path, state, name;
    if (lib) {
        str255 p;
        EXTCOMPgetLibraryPath(*lib, p, false, false);
        path = plain(p);
        if (lib->parent)
            state = withName(txtPartOf, plain(lib->parent->name)) + ", ";
        // The always-active flag is tested first, as it would otherwise be hidden behind the plain
        // active state.
        state += REStext((lib->flags & ECOflagAlwaysActive) ? txtAlwaysActive
                        : (lib->flags & ECOflagActive)     ? txtActive
                                                           : txtInactive);
        name = plain(lib->name);
        // Only a library without a parent shows its version: major 2 and minor 1 turn "Abc" into
        // "Abc (2.1)".
        if (!lib->parent) {
            int major = 0, minor = 0;
            EXTCOMPgetVersion(*lib, major, minor);
            name += " (" + std::to_string(major) + "." + std::to_string(minor) + ")";
        }
    }
    setText(WNDfieldByNumber(&w, EXTlibFieldPath), path);
    setText(WNDfieldByNumber(&w, EXTlibFieldState), state);
    setText(WNDfieldByNumber(&w, EXTlibFieldName), name);
    const int16_t mode = lib ? EXTCOMPlibraryMode(*lib, EXTCOMPusedList(*w.library), &w.pending) : int16_t(EXTmodeNone);
    const bool off = !lib || mode == EXTmodeNone || w.readOnly;
    // The three mode values serve as the numbers of their radio buttons too, so neither can change
    // without the other. Without a library the buttons are disabled.
    for (int16_t m : {EXTmodeNotUsed, EXTmodeEveryLibrary, EXTmodeThisLibrary}) {
        fldbasic* f = WNDfieldByNumber(&w, m);
        if (fldradio* r = FLDasRadio(f))
            r->setTicked(m == mode);
        if (f)
            FLDsetDisabled(f, off);
    }
    // A library of a multi-library file goes with its file.
    if (fldbasic* remove = WNDfieldByNumber(&w, EXTlibFieldRemove))
        FLDshowWindow(remove, !(lib && lib->parent));
}

void EXTCOMPchooseMode(extcomplibwin& w, int16_t mode)
{
    extcomplib* lib = selectedLibrary(w);
    if (!lib || w.readOnly || (lib->flags & ECOflagAlwaysActive))
        return;
    // The choice is only noted in pending. EXTCOMPshowLibrary reads the mode with pending
    // included, so the buttons show the new choice at once although nothing has been applied yet.
    EXTCOMPrecordChoice(w.pending, lib->name, mode);
    EXTCOMPshowLibrary(w);
}

bool EXTCOMPremoveLibrary(extcomplibwin& w)
{
    // Takes the tree's library directly and not through selectedLibrary(), because a multi-library
    // file may be removed as well. A library with a parent is refused: it goes only with its file.
    extcomplib* lib = w.tree ? w.tree->currentLibrary() : nullptr;
    if (!lib || w.readOnly || lib->parent)
        return false;
    // Copied now, since the name is still needed after the library has been destroyed.
    const std::string name = plain(lib->name);
    // A library that is in use is refused with a message before the developer is asked to confirm.
    if (lib->useCount > 0) {
        str255 t;
        const std::string text = withName(txtInUse, name);
        t.set(text.data(), int(text.size()), STRtagInternal);
        MSGokIcon(t, true);
        return false;
    }
    str255 ask;
    const std::string question = withName(txtAskRemove, name);
    ask.set(question.data(), int(question.size()), STRtagInternal);
    if (!MSGyesNo(ask, false))
        return false;
    // Read before the library is destroyed; fields are notified below only if it was active.
    const bool wasActive = (lib->flags & ECOflagActive) != 0;
    // A multi-library file goes with the libraries it presents.
    extcompstore& store = EXTCOMPstore();
    for (extcomplib* child = store.first; child;) {
        // The successor is read first, because child may be gone by the end of this round. The
        // children go before their file, as their parent pointer refers to it.
        extcomplib* next = child->next;
        if (child->parent == lib) {
            EXTCOMPunlinkLibrary(child);
            EXTCOMPdestroyLibrary(child);
        }
        child = next;
    }
    EXTCOMPfreeLibrary(*lib, true);
    EXTCOMPunlinkLibrary(lib);
    EXTCOMPdestroyLibrary(lib);
    // Without this, OK would still try to apply a mode chosen for a library that is gone.
    w.pending.remove(str80(int(name.size()), name.data(), STRtagInternal));
    if (wasActive)
        FLDbroadcast(EXTnotifyComponents, EXTnotifyComponentsCode, 0);
    // The map in the tree still holds the destroyed pointer until it is filled again, so this must
    // come before EXTCOMPshowLibrary.
    EXTCOMPfillLibraryTree(*w.tree);
    EXTCOMPshowLibrary(w);
    w.tree->invalidateRect(nullptr);
    return true;
}

bool EXTCOMPapplyModes(extcomplibwin& w)
{
    // Nothing to apply counts as success, so the caller may close the window.
    if (w.readOnly)
        return true;
    const int error = EXTCOMPapplyChoices(*w.library, w.pending);
    // The choices are dropped whether applying them worked or not. On an error the message is
    // shown and false keeps the window open.
    w.pending.clear();
    if (error != 0) {
        ERRreportNoLocation(false, error);
        return false;
    }
    return true;
}

void extcomplibwin::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    // Number 0 stands for an event without a child and goes to the base class through the default
    // case.
    const int32_t number = child ? child->number : 0;
    if (event.code == FLDevClick) {
        switch (number) {
        case EXTlibFieldTree: EXTCOMPshowLibrary(*this); break;
        case EXTlibFieldRemove: EXTCOMPremoveLibrary(*this); break;
        case EXTlibFieldAdd: EXTCOMPaddLibrary(*this); break;
        case EXTmodeNotUsed:
        case EXTmodeEveryLibrary:
        // The number of the radio button is the mode itself, so it is passed on unchanged.
        case EXTmodeThisLibrary: EXTCOMPchooseMode(*this, int16_t(number)); break;
        case EXTlibFieldOk:
            if (EXTCOMPapplyModes(*this))
                closeWindow(*this);
            break;
        // Cancel discards the pending modes simply by not applying them; libraries added or
        // removed meanwhile stay so.
        case EXTlibFieldCancel: closeWindow(*this); break;
        default: fldDialogWindow::handleChildEvent(child, event, result); return;
        }
        result = &EVTemptyEvent;
        return;
    }
    if (event.code == FLDevOk) {
        if (EXTCOMPapplyModes(*this))
            closeWindow(*this);
        result = &EVTemptyEvent;
        return;
    }
    if (event.code == FLDevClose || event.code == FLDevCancel) {
        closeWindow(*this);
        result = &EVTemptyEvent;
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

extcomplibwin* EXTCOMPlibraryWindowOf(const tqappfile& library)
{
    auto& all = openWindows();
    auto it = all.find(&library);
    return it == all.end() ? nullptr : it->second;
}

int EXTCOMPopenLibraryWindow(tqappfile& library)
{
    if (!libfile::isRegistered(&library))
        ERRreport("EXTLIBWIN", __LINE__, true, fatalNoLibrary);
    str80 table(tableName, STRtagInternal);
    int32_t number = 0;
    int kind = 0;
    // number is looked at only when the class was found. A locked system table ends the call with
    // an error before any window is opened or brought forward.
    if (library.findClassByName(table, number, kind, true, true) && (library.getClassFlags(number) & classLocked))
        return FMTclassError(txtCannotChange, &library, number);
    // A second request for the same library brings its window to the front and leaves its pending
    // choices as they are.
    if (extcomplibwin* open = EXTCOMPlibraryWindowOf(library)) {
        XWNDbringToFront(open->windowObject, 1, 0);
        return 0;
    }
    auto* w = new libraryWindow(library);
    xwnd* o = WNDopenDialog(w, uint32_t(EXTlibraryWindowId));
    if (!o)
        return 0;
    o->id = EXTlibraryWindowId;
    // Entered only after the dialog has opened; the window's destructor takes the entry out again.
    openWindows()[&library] = w;
    w->readOnly = library.readOnly;
    const qrect place = WNDretireStandIn(w, EXTlibFieldTree, qrect{4, 4, 200, 300});
    // The tree is built by hand because its constructor also takes the window it belongs to.
    FLDCREATE rec;
    rec.initFromParent(w, nullptr);
    rec.kind = FLDkindTree;
    rec.number = EXTlibFieldTree;
    rec.rect = place;
    rec.style |= FLDstyleVisible | FLDstyleScrollBars;
    w->tree = new extcomplibfield(&rec, w);
    w->tree->setDefaults();
    w->tree->createWindow(rec);
    w->components = WNDmakeInPlaceOf<fldlist>(w, EXTlibFieldComponents, qrect{210, 4, 500, 160}, FLDstyleVisible | FLDstyleVScroll);
    // Filled once both tree and component list exist, because selecting the first line can already
    // call EXTCOMPshowLibrary.
    EXTCOMPfillLibraryTree(*w->tree);

    const std::string name = libraryName(library);
    std::string title = withName(txtTitle, name);
    if (w->readOnly)
        title = REStext(txtReadOnly) + title;
    str255 t;
    t.set(title.data(), int(title.size()), STRtagInternal);
    XWNDsetTitle(o, t);
    if (fldbasic* own = WNDfieldByNumber(w, EXTmodeThisLibrary)) {
        str255 current;
        FLDgetText(own, current);
        std::string text = plain(current);
        // The button's label has a "$" where the application library's name goes; a label without
        // one is left as it is.
        if (const size_t at = text.find('$'); at != std::string::npos)
            setText(own, text.replace(at, 1, name));
    }
    // In a read-only window these are disabled, while Cancel still works.
    for (int32_t f : {EXTlibFieldOk, EXTlibFieldAdd, EXTlibFieldRemove})
        if (fldbasic* b = WNDfieldByNumber(w, f))
            FLDsetDisabled(b, w->readOnly);
    WNDcenterOnWorkArea(o);
    EXTCOMPshowLibrary(*w);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDinvalidateTree(w, true, true, true);
    return 0;
}

void EXTCOMPrefreshInspector(fldbasic& field, int notationId)
{
    PRPgrid* grid = PRPcurrent();
    if (!grid)
        return;
    // A field that the inspector isn't showing needs no refresh, and neither does any field when
    // there is no grid.
    bool shown = false;
    for (const PRPentry& entry : grid->entries)
        shown = shown || entry.field == &field;
    if (!shown)
        return;
    // A notation id other than 0 names the one property that changed, so only that is passed on; 0
    // leads to the wider refresh below.
    if (notationId != 0) {
        PRPpropertyChanged(notationId, false);
        return;
    }
    // A field shown alone is inspected afresh (its property list again); one of a selection keeps
    // the selection and only has its lines drawn again.
    if (grid->entries.size() == 1 && field.inDesign())
        PRPinspectDesign(&field, true);
    else
        PRPwindowChanged();
}
