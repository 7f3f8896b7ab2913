// external/objchooser: the popup window where the design environment picks an object class: a
// tree of the object classes of the open libraries and of the non-visual objects of the component
// libraries. The chosen entry goes back to the asking field as a text in the class-name form:
//   a class of the asking library      its name (with the qualify box set: library.name)
//   a class of another library         library.name
//   a component object                 .componentlibrary.path (path parts joined by "\", the
//                                      object's class path followed by its name)
// ("." standing for the library separator). A name beginning with the separator therefore always
// denotes a component object. One chooser window is shared unless a separate one is asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/classref.h"
#include "listfields/tree.h"
#include "windows/dialogfields.h"

class strxxx;
class tqappfile;
struct extcomplib;

inline constexpr uint32_t EXTchooserWindowId = 6009;
// The fields of the window: the tree and the qualify box.
inline constexpr int32_t EXTchooserTreeField = 1, EXTchooserQualifyField = 2;
// The answer sent to the asking field: message 1025 with wParam 1 and the chosen name (a
// const strxxx*) in lParam, or lParam 0 when the choice was abandoned.
inline constexpr uint32_t EXTmChooserAnswer = 1025;
inline constexpr uintptr_t EXTchooserAnswerCode = 1;
// The window's own requests: message 1031 with 1012 saves its rectangle, with 1013 rebuilds.
inline constexpr uint32_t EXTmChooserRequest = 1031;
inline constexpr uintptr_t EXTchooserSaveRect = 1012, EXTchooserRebuild = 1013;
// The configuration group of the window's rectangle.
inline constexpr int EXTchooserRectGroup = 41;

// Node values: the none node, groups and path parts, classes, a sub-object; an object's value is
// minus (its item row + 1).
enum : int32_t { EXTnodeNone = -3, EXTnodeGroup = 0, EXTnodeClass = -1, EXTnodeSubObject = 1 };
inline constexpr int32_t EXTiconObjects = 1652, EXTiconClasses = 1712;

// The tree: its nodes' libraries (an application library for a class node, a component library
// for an object or sub-object node) and tooltips with a class's description or an object's text
// after its first colon.
class extobjtreefield : public fldtree {
public:
    explicit extobjtreefield(const FLDCREATE* record);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void* libraryOf(const TREEnode* node) const;
    void setLibrary(const TREEnode* node, void* library);
    // The tip for a node; empty when it has none.
    std::string tipOf(const TREEnode* node) const;
    void forget();

private:
    std::unordered_map<const TREEnode*, void*> libraries_;
};

class extobjchooser : public fldDialogWindow {
public:
    explicit extobjchooser(bool separate);
    ~extobjchooser() override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;

    extobjtreefield* tree = nullptr;
    tqappfile* library = nullptr;  // the asking library
    fldbasic* asker = nullptr;
    uint32_t askerSerial = 0;
    std::unique_ptr<std::string> textCopy;  // the separate form's given text
    CLASSREF leaveOut;
    bool separate = false;
    bool withSubObjects = false;
    // The texts of the nodes a fill expands, with their levels.
    std::vector<std::pair<std::string, int32_t>> expanded;
    int32_t initialWidth = 0;
    // The qualify box: whether it can be changed, its state, and the choice remembered for later.
    bool qualifyEnabled = false, qualifyChecked = false, qualifyRemembered = false;
};

// The shared chooser (null while there is none).
extobjchooser* EXTCOMPsharedChooser();

// Opens or reuses the chooser for the asking library and field with the current text. x and y:
// -1 and -1 keep the window where it is, 0 and 0 centre it on the work area, others move it there
// (pulled back into the work area). A null library is fatal error 1109. Answers 0.
int EXTCOMPchooseObjectClass(tqappfile* library, fldbasic* asker, const strxxx& current, int32_t x, int32_t y,
                             const CLASSREF* leaveOut, bool separate, bool withSubObjects);

// What a fill puts into the tree.
struct EXTobjectTreeFill {
    tqappfile* library = nullptr;
    bool headings = true;   // each library's classes under a group node
    bool noneNode = false;  // a first "none" line
    bool noIcons = false;
    const CLASSREF* leaveOut = nullptr;
    const std::string* libraryFilter = nullptr;  // only this component library's objects, no classes
    bool withSubObjects = false;
    extobjchooser* saved = nullptr;  // keeps and restores the expanded nodes
};
// Fills the tree: the none node, the class groups of the open libraries (the asking library
// first), the component objects. Answers the number of class nodes.
int32_t EXTCOMPfillObjectTree(extobjtreefield& tree, const EXTobjectTreeFill& fill);
// The object classes of the open libraries as class nodes (the asking library's first).
int32_t EXTCOMPlistObjectClasses(extobjtreefield& tree, const EXTobjectTreeFill& fill);
// The name of a node in the class-name form (separate: an object's path alone, quoted when it
// holds a "."); qualify gives a class of the asking library its library name. Empty for the none
// node and for nodes that name nothing.
void EXTCOMPobjectNodeName(extobjtreefield& tree, const TREEnode* node, tqappfile* library, bool qualify,
                           bool separate, strxxx& out);
// Makes the node of a name the current line (expanding what leads to it); false when none matches.
bool EXTCOMPselectObjectName(extobjtreefield& tree, const strxxx& name, const std::string* separateText);
// A component library going: the open shared chooser collapses the library's object nodes.
void EXTCOMPcollapseLibraryObjects(extcomplib* library);
// The answer: the current node's name sent to the asking field; the separate window closes, the
// shared one hides. False when the current node names nothing that can be chosen.
bool EXTCOMPanswerChooser(extobjchooser& chooser);
// The choice abandoned: the asking field is told with a null answer.
void EXTCOMPabandonChooser(extobjchooser& chooser);
