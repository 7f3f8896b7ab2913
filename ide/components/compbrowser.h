// The component interface browser (window id 6008): the components of every active library in
// an icon array, the kinds of member the chosen one has (properties, events, methods) in a drop
// list, the members of the chosen kind in a list, and the chosen member's syntax with its types,
// parameters and description below. A member whose flags allow it can be handed back to its
// component with the window's button (0x200000). Each request opens another window; a window
// closes with OK or Cancel, and when it stops being the active window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "windows/dialogfields.h"

class fldicons;
class fldlist;
class flddlist;
class fldbasic;
class qlist;
class tqappfile;
struct extcomplib;
struct extcompentry;

inline constexpr int32_t EXTbrowserWindowId = 6008;
// The window's fields.
inline constexpr int32_t EXTbrowserFieldComponents = 1, EXTbrowserFieldMembers = 2, EXTbrowserFieldSelect = 3,
                         EXTbrowserFieldKinds = 4, EXTbrowserFieldSyntax = 900, EXTbrowserFieldOk = 254,
                         EXTbrowserFieldCancel = 255;
// Columns of the component list: no icon, the component's name, its library (one of the window's
// libraries, from 1) and its position in that library (from 1).
inline constexpr int EXTbrowserColIcon = 1, EXTbrowserColName = 2, EXTbrowserColLibrary = 3,
                     EXTbrowserColPosition = 4;
// Member kinds, as the drop list offers them (the item ranges of a component, then the
// library's constants).
enum EXTbrowserKind : int { EXTbrowserProperties = 1, EXTbrowserEvents = 2, EXTbrowserMethods = 3,
                            EXTbrowserConstants = 4 };
// The member flag that lets a member be handed back to its component.
inline constexpr uint32_t EXTmemberSelectable = 0x20000;

class extcompbrowser : public fldDialogWindow {
public:
    explicit extcompbrowser(tqappfile* library);
    ~extcompbrowser() override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;

    // The chosen component (null when none) and its library.
    extcompentry* component() const;
    extcomplib* componentLibrary() const;
    // The item row of the chosen member (0 when none).
    int32_t memberRow() const;

    tqappfile* library = nullptr;
    qlist* components = nullptr;  // the component list, owned
    std::vector<extcomplib*> libraries;  // column 3 of the component list counts in these
    fldicons* componentField = nullptr;
    flddlist* kindField = nullptr;
    fldlist* memberField = nullptr;
    fldbasic* syntaxField = nullptr;
    std::vector<int> kinds;         // the kind of each line of the drop list
    std::vector<int32_t> memberRows;  // the item row of each line of the member list
    int kind = 0;                   // the chosen kind, 0 when none
    std::string syntax;             // what field 900 shows, with its style marks
};

// Opens a new browser window for an application library (null when it cannot be made).
extcompbrowser* EXTCOMPopenBrowser(tqappfile* library);
void EXTCOMPbrowserFillComponents(extcompbrowser& w);
void EXTCOMPbrowserFillKinds(extcompbrowser& w);
void EXTCOMPbrowserFillMembers(extcompbrowser& w);
void EXTCOMPbrowserShowSyntax(extcompbrowser& w);
// The display name of a value type (upper case).
void EXTCOMPtypeName(int32_t type, std::string& out);
// The syntax text of an item row of a library as the browser shows it (type names marked bold,
// the description in its own colour), for a member of the kind.
std::string EXTCOMPbrowserSyntaxOf(extcomplib& lib, int32_t row, int kind);
// The text a member line shows for an item row of the kind.
std::string EXTCOMPbrowserMemberName(extcomplib& lib, int32_t row, int kind);
// Hands the chosen member to its component (0x200000): false when nothing was chosen.
bool EXTCOMPbrowserSelectMember(extcompbrowser& w);
