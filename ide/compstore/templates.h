// ide/compstore/templates: class templates leaving the component store: the new-class lines of the menu
// and of the list that methods read, the template lists of the chooser's tabs, and the checks the
// chooser makes before it hands a template and a name to the class browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/compstore/compstore.h"

struct CSTnewClassLine {
    int32_t value = 0;  // 24000 + kind, or 24500 - named group
    std::string menuText;  // the line's menu text, "..." appended
    std::string listText;  // the same without mnemonic and shortcut: what the list shows
};

// The new-class lines in menu order; none when the component library is missing.
std::vector<CSTnewClassLine> CSTnewClassLines(tcstore& store);

// True when the command value names a named group (else a class kind).
bool CSTvalueIsNamedGroup(const tcstore& store, int32_t value);
// The template list a command value names, or null.
CSTentryList* CSTvalueList(tcstore& store, int32_t value);

// A row of a template list for a tab.
struct CSTtemplateRow {
    int32_t icon = 0;
    std::string name;
    std::string description;
    int row = 0;  // the source row, 1-based
    int32_t shown = 1;  // whether the class browser shows the class's kind
    CSTlibrary* library = nullptr;
};

// Tab 1: classes of open libraries; 2: component library flag 0x200; 3: flag 0x100, or 0x80
// for the standard kinds with the design option on.
std::vector<CSTtemplateRow> CSTtemplateList(tcstore& store, int32_t value, int tab);

// The chooser's three lists in tab order (flag 0x200, flag 0x100, open libraries); a list
// without rows gets no tab. shownKind answers whether the browser shows a class kind.
struct CSTchooserLists {
    std::vector<CSTtemplateRow> lists[3];
    int tabOf[3] = {};  // the tab number each list got, 0 when none
};
CSTchooserLists CSTchooserSort(tcstore& store, int32_t value, bool (*shownKind)(int kind, void* ctx), void* ctx);

// The default template of a class kind (valid kinds 1 to 13 and 32 to 34): the entry its class
// template group names as its default; false when the kind has no such group.
bool CSTgetDefaultTemplate(tcstore& store, int kind, qdragitem& out);

// The checks of Create: 0 when the template may be made under the name, else the message text.
int CSTchooserCheck(const std::string& name, bool nameExists, const CSTtemplateRow* current);
