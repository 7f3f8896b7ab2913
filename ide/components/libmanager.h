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

class fldlist;
class tqappfile;
struct extcomplib;
class extcomplibwin;

inline constexpr int32_t EXTlibraryWindowId = 6005;
// The window's fields.
inline constexpr int32_t EXTlibFieldTree = 1, EXTlibFieldComponents = 2, EXTlibFieldAdd = 3, EXTlibFieldRemove = 5,
                         EXTlibFieldOk = 254, EXTlibFieldCancel = 255, EXTlibFieldName = 990, EXTlibFieldPath = 936,
                         EXTlibFieldState = 937;

// The library tree: each line a group or one library of the store.
class extcomplibfield : public fldtree {
public:
    extcomplibfield(const FLDCREATE* record, extcomplibwin* owner);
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
// Takes the chosen library out of the store after asking: false when it is in use or kept.
bool EXTCOMPremoveLibrary(extcomplibwin& window);
// Applies the choices (OK): false when "#EXTCOMPLIBS" could not be written.
bool EXTCOMPapplyModes(extcomplibwin& window);
