// ide/compstore/compstore: the component store catalogue, the design environment's palette of templates.
//
// One tcstore holds every template in groups (the palette's tabs) of five group kinds: field,
// background and toolbar groups (1), class-template groups (2), the subwindow group (3) and the
// component groups for windows (4) and for reports (5). Its content comes from five builders
// (compstorebuild.cpp) that read the component library, the open libraries and the loaded
// component libraries through CSTenvironment, so that the catalogue never reaches past the
// interfaces it is given.
//
// Invariants: the fourteen class-template lists and the named-group lists belong to the store
// and are shared with the groups of kind 2 that show them; every other group owns its list;
// every bitmap the store made is in `bitmaps` and is deleted when the content is freed; entries
// of open libraries name their library in `owner` and leave when that library closes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ide/idenums.h"

// A class of a library as the store reads it from the class table.
struct CSTclassInfo {
    int32_t number = 0;
    std::string name;
    int kind = 0;
    int32_t flags = 0;
    int32_t icon = 0;  // class-table column 14
    std::string description;
};

// A field (or toolbar line) of a template class, read through its class format.
struct CSTfieldInfo {
    int32_t number = 0;  // field number, or the toolbar line number
    int type = 0;
    std::string name;
    int32_t property22 = 0;
    std::string componentLibrary;  // the hosted component's library internal name, if any
    std::string componentName;
};

// A library the store reads classes from: the component library or an open library.
class CSTlibrary {
public:
    virtual ~CSTlibrary() = default;
    virtual std::vector<CSTclassInfo> classes() = 0;  // in the library's class order
    virtual std::vector<CSTfieldInfo> fields(int32_t classNumber, int kind) = 0;
    virtual bool boundToTask() = 0;
};

struct CSTcomponent {
    std::string name;
    int32_t flags = 0;  // CSTcompWindows, CSTcompReports
    bool hasPicture = false;  // at least 8 bytes of store picture data
    int32_t bitmap = 0;
    int32_t icon = 0;
};

// A loaded component library (one link of the component manager's chain).
struct CSTcomplib {
    const void* object = nullptr;
    std::string internalName;
    int32_t flags = 0;
    bool secondFolder = false;
    std::string groupName;  // its own store group name
    std::string parentGroupName;
    std::string parentInternalName;
    int32_t bitmap = 0;
    int32_t parentBitmap = 0;
    std::vector<CSTcomponent> components;
};

// What the store needs from the rest of the program. Empty members answer as the comment says.
struct CSTenvironment {
    std::function<std::string(int id)> text;  // empty: every text is empty
    std::function<bool()> libOptionFlag;  // empty: off
    std::function<std::string(int kind)> classKindName;  // empty: no name
    std::function<std::vector<CSTlibrary*>()> openLibraries;  // empty: none
    std::function<std::vector<CSTcomplib>()> componentLibraries;  // empty: none
    std::function<int32_t(int icon, int background)> makeBitmap;  // empty: 0
    std::function<void(int32_t bitmap)> deleteBitmap;  // empty: nothing
    std::function<int32_t(int id, int32_t def)> setting;  // store settings 1100, 1101; empty: def
    std::function<void()> redrawWindows;  // open store windows redraw their templates
    std::function<void()> rebuildNewClassMenu;
};


// An entry row (14 columns).
struct CSTentry {
    std::string name;
    int32_t icon = 0;
    std::string description;
    int32_t type = 0;
    int32_t mask = 0;
    bool newField = false;
    CSTlibrary* owner = nullptr;
    bool component = false;
    int32_t bitmap = 0;
    bool pointer = false;
    int32_t fieldNumber = 0;
    int32_t classNumber = 0;
    const CSTcomplib* componentLibrary = nullptr;  // the store's copy of it
    int32_t drawFlags = 0;
};
using CSTentryList = std::vector<CSTentry>;

// A group row (9 columns).
struct CSTgroup {
    std::string name;
    int32_t icon = 0;
    std::string description;
    std::shared_ptr<CSTentryList> entries;
    std::string defaultTemplate;
    int32_t classKind = 0;
    bool defaultsGroup = false;
    int32_t mask = 0;
    bool ownBitmap = false;
};

// What a design window or the class browser receives from an entry.
struct qdragitem {
    int16_t kind = 0;
    std::string name;
    int32_t icon = 0;
    std::string secondName;
    CSTlibrary* library = nullptr;  // the component library
    int32_t itemType = 0;
    uint8_t newClass = 0;
    CSTlibrary* subclassLibrary = nullptr;
    int32_t bitmap = 0;
    uint8_t component = 0;
    uint8_t pointer = 0;
    int32_t fieldNumber = 0;
    int32_t classNumber = 0;
    const void* componentLibrary = nullptr;
};

struct CSTnamedGroup {
    std::shared_ptr<CSTentryList> entries;
    std::string name;
    int32_t icon = 0;
};

class tcstore {
public:
    // componentLibrary: the opened component library, or null when opening it failed.
    tcstore(CSTenvironment env, CSTlibrary* componentLibrary);
    ~tcstore();
    tcstore(const tcstore&) = delete;
    tcstore& operator=(const tcstore&) = delete;

    // Frees every list and bitmap; the store stays usable and empty.
    void release();

    CSTenvironment env;
    CSTlibrary* library = nullptr;
    bool editing = false;  // the component library is in edit mode
    bool sortFlag = false;
    bool allKinds = true;

    std::vector<CSTgroup> groups[CSTgroupKinds];
    bool groupDefined[CSTgroupKinds] = {};
    int cursor[CSTgroupKinds] = {1, 1, 1, 1, 1};
    bool componentsPresent = false;
    std::shared_ptr<CSTentryList> kindLists[CSTkindListCount];
    CSTnamedGroup named[CSTmaxNamedGroups];
    int namedCount = 0;
    std::vector<int32_t> bitmaps;
    std::vector<std::unique_ptr<CSTcomplib>> complibs;  // as builder 5 last read them
    CSTentryList hiddenType20;
    int hiddenType20Row = 0;

    std::string text(int id) const;
    void freeContent();
};

// The list index (0..13) of a class kind's template list, or -1 when the kind has none.
int CSTkindIndex(int kind);

// Builds the catalogue (compstorebuild.cpp).
void CSTbuildStore(tcstore& store, bool atStartUp);
void CSTbuildComponents(tcstore& store);  // builder 5

void CSTaddLibrary(tcstore& store, CSTlibrary& library, bool redrawMenu);
void CSTremoveLibrary(tcstore& store, CSTlibrary& library, bool redrawMenu);
void CSTclassChanged(tcstore& store, CSTlibrary& library, int32_t classNumber, bool force);
void CSTrefreshWindows(tcstore& store);

// The template list of a kind, or of the named group that the class's description names.
CSTentryList* CSTkindList(tcstore& store, int kind, const CSTclassInfo* cls);

// Group iteration: kinds 1, 32 and 64 walk group kind 1, 2 to 5 their own collections.
bool CSTnextGroup(tcstore& store, int groupKind, CSTgroup& out, bool first);

bool CSTfindFieldTemplate(tcstore& store, int32_t mask, int32_t type, qdragitem& out);
bool CSTfindFormFieldComponent(tcstore& store, int32_t type, qdragitem& out);
// row is 1-based.
bool CSTfillDragItem(tcstore& store, const CSTentryList& list, int row, qdragitem& out);

// A numbered text from the text module, for CSTenvironment::text.
std::string CSTtextFromModule(int id);

// Splits a "name:description" text at its first ":".
void CSTsplitNameText(const std::string& text, std::string& name, std::string& description);
// The description without its group prefix (up to and including the first "~").
std::string CSTstripGroupPrefix(const std::string& description);
