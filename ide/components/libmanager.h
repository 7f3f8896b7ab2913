// The component library manager (window id 6005), one window an application library: a tree of
// the loaded component libraries in their groups, the components and objects of the chosen one,
// its file, state and version, and three radio buttons for its mode (not used, used by every
// application library, used by this one). Choices wait in the window until OK applies them (the
// library's "#EXTCOMPLIBS" table and the libraries' "Components" settings); Cancel drops them.
// The remove button takes a library that is not in use out of the store. A library that cannot
// be changed opens the window read-only.
#pragma once

#include <cstdint>
#include <map>

#include "external/compusedlibs.h"
#include "listfields/tree.h"
#include "windows/dialogfields.h"

class fldbasic;
class fldlist;
class tqappfile;
struct extcomplib;
class extcomplibwin;

inline constexpr int32_t EXTlibraryWindowId = 6005;
// The window's fields.
inline constexpr int32_t EXTlibFieldTree = 1, EXTlibFieldComponents = 2, EXTlibFieldAdd = 3, EXTlibFieldRemove = 5,
                         EXTlibFieldOk = 254, EXTlibFieldCancel = 255, EXTlibFieldName = 990, EXTlibFieldPath = 936,
                         EXTlibFieldState = 937;

// The commands of the tree's context menu: a multi-library file's set-up, remove, and the
// modes not used, this library, every library; they come back as message 1031.
inline constexpr uint32_t EXTlibMsgCommand = 1031;
enum : int32_t {
    EXTlibCmdSetup = 1000,
    EXTlibCmdRemove = 1001,
    EXTlibCmdNotUsed = 1002,
    EXTlibCmdThisLibrary = 1003,
    EXTlibCmdEveryLibrary = 1004
};
// What the context menu shows for the current line: its menu (14820 for a library, 14830 for a
// group or a multi-library file's own line), each command's tick and whether it is enabled, and
// whether remove is there at all.
struct EXTlibMenuStates {
    int32_t menu = 0;
    bool ticked[5] = {};   // commands 1000 to 1004
    bool enabled[5] = {true, true, true, true, true};
    bool hasRemove = true;
};

// The library tree: each line a group or one library of the store.
class extcomplibfield : public fldtree {
public:
    extcomplibfield(const FLDCREATE* record, extcomplibwin* owner);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void currentLineChanged(int32_t now, int32_t before) override;
    EXTlibMenuStates menuStates() const;
    // A command of the context menu: false for one it does not know.
    bool command(int32_t command);
    // The context menu of the line at a point of the field (the current line at -1,-1): the
    // commands with their ticks and states; false when there is no line there.
    bool contextMenu(os::Win win, qpoint at);
    // The library of a node: null for a group line.
    extcomplib* libraryOf(const TREEnode* node) const;
    extcomplib* currentLibrary() const;

    extcomplibwin* manager = nullptr;
    std::map<uint32_t, extcomplib*> libraries;  // by node serial
};

class extcomplibwin : public fldDialogWindow {
public:
    extcomplibwin(tqappfile& library);
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;

    tqappfile* library = nullptr;
    bool readOnly = false;
    extcomplibfield* tree = nullptr;
    fldlist* components = nullptr;
    extcompliblist pending;  // the choices not yet applied, each with its mode
};

// Opens the window for the library, or brings its open one to the front: 0, or 101 when its
// "#EXTCOMPLIBS" class may not be changed (the error text says which).
int EXTCOMPopenLibraryWindow(tqappfile& library);
// The open window of a library (null when none is).
extcomplibwin* EXTCOMPlibraryWindowOf(const tqappfile& library);
void EXTCOMPfillLibraryTree(extcomplibfield& tree);
void EXTCOMPshowLibrary(extcomplibwin& window);
void EXTCOMPchooseMode(extcomplibwin& window, int16_t mode);
// The add button: with multi-library files in the store the developer chooses one of them (its
// set-up) or a file; without, a file straight away. A chosen file is loaded and described as a
// new library of the store. False when nothing was added.
bool EXTCOMPaddLibrary(extcomplibwin& window);
// Asks the library of that name (a multi-library file's) for its set-up (0x150000): a refusal is
// shown, a list of changes applied, and the tree shown again when the store changed.
void EXTCOMPaddLibraryByName(extcomplibwin& window, const std::string& name);
// Takes the chosen library out of the store after asking: false when it is in use or kept.
bool EXTCOMPremoveLibrary(extcomplibwin& window);
// Applies the choices (OK): false when "#EXTCOMPLIBS" could not be written.
bool EXTCOMPapplyModes(extcomplibwin& window);

// The property inspector follows a component that asks it, while it shows the component's field:
// notation id 0 shows the field again (its property list made anew, as when the component's
// members changed), another id redraws that property's row.
void EXTCOMPrefreshInspector(fldbasic& field, int notationId);
