// The definitions pane: loading a group into the variable table, its cell texts and drawing, and
// the choice of the in-place editor; see varpanes.h. Changing definitions is vardefedit.cpp.
#include <algorithm>
#include <cctype>
#include <memory>

#include "calc/valueref.h"
#include "core/config.h"
#include "calc/vartable.h"
#include "datafile/dmforwards.h"
#include "exec/methodcopy.h"
#include "ide/fileclasses/fcetypes.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/varpanes.h"
#include "library/libfile.h"
#include "listfields/gridvalues.h"
#include "platform/gdicolours.h"
#include "platform/wnd.h"
#include "windows/dialogfields.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Compared with the editor's classKind in the constructor below: a class of this kind opens on its
// class variables, other kinds on their instance variables.
constexpr int32_t codeClassKind = 7;
// A type whose subtype names a row definition, besides lists and rows.
constexpr int32_t rowDefinitionType = 36;
// System colours of the cells.
constexpr uint32_t greyTextColour = 0x80000011u;
// Setting number under which the text colour of inherited rows is looked up; greyTextColour is
// passed along as the default.
constexpr int inheritedColourSetting = 1010;

using defPtr = VARdefHolder;
defPtr own(recdef* d) { return VARownDef(d); }

// The caller owns the result. Null comes back for a null argument and for a copy that failed,
// whose partial result is deleted here first.
recdef* copyOf(recdef* d)
{
    if (!d)
        return nullptr;
    int error = 0;
    recdef* c = RECDEFinitFrom(*d, error);
    if (error) {
        RECDEFdelete(c);
        return nullptr;
    }
    return c;
}

// The definition of a group in a context (a copy).
recdef* contextDef(const RECREF& ctx, int32_t group)
{
    // DMgetColumnDef reports through this flag whether its result belongs to the caller. A
    // borrowed definition is copied, so callers can delete what they get without asking which case
    // it was.
    bool owned = false;
    recdef* d = DMgetColumnDef(ctx, group, -1, 0, owned);
    if (owned)
        return d;
    return copyOf(d);
}

// The rows of one definition: every named column, the parameters in their order (or only the
// locals that are no parameter).
void addRows(std::vector<VARrow>& rows, recdef& def, const CLASSREF& owner, bool inherited, int32_t group,
             bool parameters)
{
    // Parameters wait here with their position, because their order in the method can differ from
    // the order of the columns. Other rows go straight into the result.
    std::vector<std::pair<int, VARrow>> ordered;
    const int count = RECDEFcolumnCount(&def);
    for (int c = 1; c <= count; ++c) {
        str255 name;
        RECDEFgetColumnName(def, c, name);
        if (name.isEmpty())
            continue;
        // The column number travels with the row, since skipped columns make the two counts drift
        // apart: columns a, unnamed, b become rows 0 and 1 with columns 1 and 3.
        VARrow row{MEDplain(name), inherited, owner, int16_t(c)};
        // A name already in the table hides the inherited one. As VARshowGroup adds the nearest
        // classes first, the nearest definition wins. The comparison is case-sensitive.
        if (inherited && std::any_of(rows.begin(), rows.end(), [&](const VARrow& r) { return r.name == row.name; }))
            continue;
        if (group == REFkindLocal) {
            int flags = 0;
            // A position above 0 marks a parameter, so this test splits one local definition
            // between two views. With positions 2, 0, 1 for columns 1 to 3, the parameter view
            // lists column 3 then column 1, and the other view lists column 2.
            const int position = RECDEFgetColumnAttr(def, c, flags);
            if ((position > 0) != parameters)
                continue;
            if (parameters) {
                ordered.emplace_back(position, row);
                continue;
            }
        }
        rows.push_back(row);
    }
    // The sort is stable, so columns that share a position stay in column order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& o : ordered)
        rows.push_back(o.second);
}

CLASSREF classOf(const RECREF& ctx)
{
    void* library = nullptr;
    int32_t number = 0;
    ctx.getClass(library, number);
    return CLASSREF{static_cast<tqappfile*>(library), number};
}

}  // namespace

// For these types the subtype cell holds a class name read with RECDEFgetColumnClass; for other
// types it holds the text that TYPEdetailText builds.
bool VARisClassNamedType(int32_t type)
{
    return type == fftList || type == rowDefinitionType || type == fftObject || type == fftObjRef;
}

// Compares byte by byte without regard to case. The sizes are compared first because std::equal
// would otherwise read past the end of a shorter b, and the casts keep negative char values away
// from tolower, where they are undefined.
bool VARsameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The holder deletes the definition when it goes out of scope, so the pointer passed in must be
// one the caller owns, not one borrowed from a library.
VARdefHolder VARownDef(recdef* d) { return VARdefHolder(d, [](recdef* x) { RECDEFdelete(x); }); }

// ---- reading definitions

bool VARgroupEditable(const vargrid& pane, int32_t group)
{
    const methodeditor* e = pane.medit;
    if (!e || !MEDhasClass(e->cls))
        return false;
    // Group 0 stands for the group the pane is showing.
    if (!group)
        group = pane.group;
    // Locals belong to a method, so one must be current; the class alone is not enough.
    if (group == REFkindLocal)
        return e->currentMethod >= 1;
    if (group == REFkindInstanceVar && !INSTFMThasInstanceVars(e->classKind))
        return false;
    // Task variables live in the task class, not in the class being edited, so the group can be
    // edited only when the library yields both a library and a positive class number for it.
    if (group == REFkindTaskVar) {
        libfile* taskLibrary = nullptr;
        int32_t task = 0;
        return e->cls.library->getTaskClass(e->cls.number, taskLibrary, task) && taskLibrary && task > 0;
    }
    return group == REFkindClassVar || group == REFkindInstanceVar;
}

// Gives a definition that the callers in this file take ownership of, or null when the group
// cannot be edited. A group that has no definition yet gets a new empty one, so that a first
// variable has somewhere to go.
recdef* VARgroupRecordDef(const vargrid& pane, int32_t group)
{
    if (!group)
        group = pane.group;
    if (!VARgroupEditable(pane, group))
        return nullptr;
    if (group == REFkindLocal) {
        recdef* d = pane.medit->lines.getVariables(true);
        if (!d) {
            int error = 0;
            d = RECDEFinit(error);
        }
        return d;
    }
    recdef* d = contextDef(MEDclassContext(*pane.medit), group);
    if (!d) {
        int error = 0;
        d = RECDEFinit(error);
    }
    return d;
}

// Local definitions go back to the method through MEDsyncLocalDefinition; the other groups go
// through the class context. Returns an error number, and 0 without storing anything when the pane
// has no editor.
int VARstoreGroupDef(vargrid& pane, recdef& definition)
{
    methodeditor* e = pane.medit;
    if (!e)
        return 0;
    definition.changed = 1;
    if (pane.group == REFkindLocal)
        return MEDsyncLocalDefinition(*e, definition);
    const int error = DMgetRefTypeInfo(MEDclassContext(*e), pane.group, -1, 0, definition);
    // The class is marked as changed only after the definition was accepted, so a failed store
    // leaves the mark as it was.
    if (!error && MEDhasClass(e->cls))
        e->cls.library->setClassChanged(e->cls.number, true);
    return error;
}

// Finds the definition that holds a row's variable, for the caller to own. The index counts from 0
// into pane.rows. The column is filled in even if the definition then turns out to be null, so
// callers test both.
recdef* VARrowColumnDef(const vargrid& pane, int32_t index, int16_t& column)
{
    column = 0;
    if (index < 0 || size_t(index) >= pane.rows.size())
        return nullptr;
    const VARrow& r = pane.rows[size_t(index)];
    column = r.column;
    if (!r.inherited)
        return VARgroupRecordDef(pane);
    // Uses medit untested: VARshowGroup adds inherited rows only for a pane that has an editor.
    RECREF at = MEDclassContext(*pane.medit);
    // Must start from the same class as the walk in VARshowGroup, or the owner recorded in the row
    // might not be met on the way up.
    if (pane.group == REFkindTaskVar)
        at.resolveClass();
    // The step limit ends the walk even if the parents form a loop. The context moves up before
    // the first comparison, so the edited class itself is not considered.
    for (int step = 0; step < 199 && at.toParent(true); ++step)
        if (MEDsameClass(classOf(at), r.owner))
            return contextDef(at, pane.group);
    return nullptr;
}

// Returns false, leaving type and subtypeText untouched, when the row has no variable behind it,
// as with the empty last row.
bool VARrowTypeInfo(const vargrid& pane, int32_t index, fftdesc& type, std::string& subtypeText)
{
    int16_t column = 0;
    defPtr def = own(VARrowColumnDef(pane, index, column));
    if (!def || !column)
        return false;
    RECDEFgetColumnType(def.get(), column, type);
    if (VARisClassNamedType(type.type)) {
        str255 cls;
        RECDEFgetColumnClass(*def, column, cls, true);
        subtypeText = MEDplain(cls);
    } else {
        TYPEdetailText(subtypeText, type, pane.medit ? pane.medit->cls.library : nullptr, false);
    }
    return true;
}

bool VARisInheritedRow(const vargrid& pane, int32_t index)
{
    return index >= 0 && size_t(index) < pane.rows.size() && pane.rows[size_t(index)].inherited;
}

// The result counts from 1, with 0 for no match. As the heading takes grid row 1, a result of 1
// means grid row 2. Names must match in case, unlike in VARsameName.
int32_t VARfindRowByName(const vargrid& pane, const std::string& name, bool withInherited)
{
    for (size_t i = 0; i < pane.rows.size(); ++i)
        if (pane.rows[i].name == name && (withInherited || !pane.rows[i].inherited))
            return int32_t(i) + 1;
    return 0;
}

// Inherited rows are passed over because their column numbers count within another class's
// definition and could equal the one sought.
int32_t VARfindRowByColumn(const vargrid& pane, int16_t column)
{
    for (size_t i = 0; i < pane.rows.size(); ++i)
        if (!pane.rows[i].inherited && pane.rows[i].column == column)
            return int32_t(i) + 1;
    return 0;
}

// ---- loading a group

void VARshowGroup(vardefgrid& pane, int32_t group, bool parameters)
{
    if (!pane.reloadAllowed)
        return;
    // Moving to the heading row before anything is loaded matters: VARendCellEdit below commits
    // only when the current row is past 1, so text left in an open editor is not written into the
    // newly shown group.
    pane.currentRow = 1;
    pane.currentColumn = 1;
    pane.group = group;
    pane.parameters = group == REFkindLocal && parameters;
    pane.taskWarningAnswered = false;
    pane.rows.clear();
    pane.rowCount = 1;
    if (pane.medit && VARgroupEditable(pane)) {
        if (defPtr def = own(VARgroupRecordDef(pane)))
            addRows(pane.rows, *def, pane.medit->cls, false, group, pane.parameters);
        // The class's own rows are already in, and parents follow from nearest to farthest.
        // addRows relies on this order when it drops overridden names.
        if (group != REFkindLocal) {
            RECREF at = MEDclassContext(*pane.medit);
            if (group == REFkindTaskVar)
                at.resolveClass();
            for (int step = 0; step < 199 && at.toParent(true); ++step)
                if (defPtr def = own(contextDef(at, group)))
                    addRows(pane.rows, *def, classOf(at), true, group, false);
        }
        // Two rows more than there are variables: the heading and the empty last row where a new
        // one is typed. Three variables give 5 rows, with the empty one at row 5. A group that
        // cannot be edited keeps the heading alone.
        pane.rowCount = int32_t(pane.rows.size()) + 2;
    }
    VARendCellEdit(pane);
    if (pane.hasWindow()) {
        pane.layoutPanes();
        pane.updateScrollRanges();
        pane.invalidateRect(nullptr);
    }
    VARopenOrphanWindow(pane, false);
}

// ---- the pane

vardefgrid::vardefgrid(const FLDCREATE* record, methodeditor* e)
    : vargrid(record, e, VARtxtDefinitionHeadings, VARdefinitionColumns)
{
    fixedColumns = 1;
    firstEditColumn = VARcolType;
    if (e)
        group = e->classKind == codeClassKind ? REFkindClassVar : REFkindInstanceVar;
}

// The index counts from 0, so grid row 2 is index 0. The icon is cleared first and set only for
// subtypes that name a class. Indexes outside the rows, including that of the empty last row, give
// empty text.
std::string vardefgrid::cellText(int32_t index, int32_t column, int32_t* icon)
{
    if (icon)
        *icon = 0;
    if (index < 0 || size_t(index) >= rows.size())
        return std::string();
    if (column == VARcolNumber)
        return std::to_string(index + 1);
    if (column == VARcolName)
        return rows[size_t(index)].name;
    int16_t c = 0;
    // The definition is fetched again for each cell beyond number and name, and released on
    // return; nothing from it may be kept.
    defPtr def = own(VARrowColumnDef(*this, index, c));
    if (!def || !c)
        return std::string();
    fftdesc type;
    RECDEFgetColumnType(def.get(), c, type);
    std::string out;
    switch (column) {
    case VARcolType: TYPEname(out, type, false); return out;
    case VARcolSubtype:
        if (VARisClassNamedType(type.type)) {
            str255 cls;
            RECDEFgetColumnClass(*def, c, cls, true);
            // An object reference borrows the icon of a plain object.
            if (icon)
                *icon = NEWFMODsubtypeIcon(nullptr, type.type == fftObjRef ? fftObject : type.type);
            referenceSubtype = type.type == fftObjRef;
            return MEDplain(cls);
        }
        TYPEdetailText(out, type, medit ? medit->cls.library : nullptr, false);
        return out;
    case VARcolInitial: {
        // A reference takes no initial value; the cell says so with a fixed text, and chooseEditor
        // disables its editor.
        if (type.type == fftReference)
            return MEDtext(VARtxtNoDetail);
        handle tokens, text;
        int kind = 0;
        // Initial values are stored as tokens, so they must be turned back into text in the
        // context of the edited class. If that is not possible, the cell stays empty.
        if (!RECDEFgetColumnInit(*def, c, tokens, kind) || tokens.size() <= 0 || !medit)
            return std::string();
        if (!DMdetokenize(MEDclassContext(*medit), 1, tokens.data(), tokens.size(), text))
            return std::string();
        return std::string(reinterpret_cast<const char*>(text.data()), size_t(std::max<int32_t>(text.size(), 0)));
    }
    case VARcolDescription: {
        str255 d;
        RECDEFgetColumnDesc(*def, c, d);
        return MEDplain(d);
    }
    default: return std::string();
    }
}

uint32_t vardefgrid::cellTextColour(int32_t index, int32_t column)
{
    fftdesc type;
    std::string subtype;
    const bool typed = VARrowTypeInfo(*this, index, type, subtype);
    const std::string text = cellText(index, column, nullptr);
    // This test comes before the inherited one, so these cells are grey whatever colour is
    // configured for inherited rows. The literal is two backslashes, looked for anywhere in the
    // text.
    if ((column == VARcolSubtype && typed && type.type == fftObjRef) ||
        text.find("\\\\") != std::string::npos)
        return greyTextColour;
    if (VARisInheritedRow(*this, index)) {
        int32_t colour = 0;
        CFGget(0, inheritedColourSetting, colour, int32_t(greyTextColour));
        return uint32_t(colour);
    }
    return textSpec.colour;
}

void vardefgrid::paintCell(os::Dc* dc, const qrect& r, int32_t row, int32_t column, bool skip)
{
    if (skip || !dc)
        return;
    const int32_t index = row - 2;
    int32_t icon = 0;
    std::string text = cellText(index, column, &icon);
    const char separator = FCElibrarySeparator();
    // A class from another library is written as separator, library, separator, class. If the
    // separator were #, #lib#cls would show as cls, while #cls, without a second separator, would
    // stay whole.
    if (!text.empty() && text[0] == separator)
        if (const size_t next = text.find(separator, 1); next != std::string::npos)
            text = text.substr(next + 1);
    paintBodyCell(dc, r, row, column, text, cellTextColour(index, column), icon ? 20 : 1);
}

std::vector<std::string> vardefgrid::dropLines()
{
    FCEchoiceList list;
    if (currentColumn == VARcolType) {
        NEWFMODfillTypeList(list, true);
        return list.lines;
    }
    fftdesc type;
    std::string subtype;
    // The empty last row has no type and so no choices.
    if (!VARrowTypeInfo(*this, currentRow - 2, type, subtype))
        return {};
    int entry = 0, subEntry = 0;
    TYPEtoMenu(type, entry, subEntry);
    NEWFMODfillSubtypeList(list, entry, medit ? medit->cls.library : nullptr, &subtype, true);
    // Keeps the list from being empty for a typed row whose type offers no subtypes.
    if (list.lines.empty())
        list.lines.push_back(MEDtext(VARtxtNoDetail));
    return list.lines;
}

// Decides which editor serves the current cell and whether it is disabled. It must run before
// startEditing, which loads whichever editor is active.
void vardefgrid::chooseEditor()
{
    activeEditor = editor;
    referenceSubtype = false;
    const int32_t index = currentRow - 2;
    const bool readOnly = medit && medit->readOnly;
    auto entryField = [&](bool disabled, bool digits) {
        activeEditor = editor;
        if (auto* e = static_cast<varcelledit*>(editor)) {
            e->digitsOnly = digits;
            FLDsetDisabled(e, disabled);
        }
    };
    // Without a drop list the cell falls back to the entry field rather than having no editor.
    auto dropField = [&](int32_t width) {
        if (!dropList) {
            entryField(readOnly, false);
            return;
        }
        activeEditor = dropList;
        dropList->minimumDropWidth = width;
        FLDsetDisabled(dropList, readOnly);
    };
    // An inherited variable belongs to another class, so its cells can be looked at but not
    // changed here.
    if (VARisInheritedRow(*this, index)) {
        entryField(true, false);
        return;
    }
    fftdesc type;
    std::string subtype;
    const bool typed = VARrowTypeInfo(*this, index, type, subtype);
    int entry = 0, subEntry = 0;
    if (typed)
        TYPEtoMenu(type, entry, subEntry);
    switch (currentColumn) {
    case VARcolType:
        if (typed)
            dropField(VARtypeDropWidth);
        else
            entryField(true, false);
        break;
    case VARcolSubtype:
        if (!typed) {
            // The numbers are the menu entries that TYPEtoMenu gives for the type. Entries 1 and 2
            // take typed digits, the listed ones a choice, and the rest have no subtype to edit.
            entryField(true, false);
        } else if (entry == 1 || entry == 2) {
            entryField(readOnly, true);
        } else if (entry == 3 || entry == 5 || entry == 8 || entry == 9 || entry == 10 || entry == 13) {
            dropField(VARsubtypeDropWidth);
            referenceSubtype = type.type == fftObjRef;
            // For entries 10 and 13 the drop list opens the class chooser in place of its own
            // lines; see varcelllist::dropDown.
            if (dropList)
                dropList->classChoice = entry == 10 || entry == 13;
        } else {
            entryField(true, false);
        }
        break;
    case VARcolInitial: entryField(!typed || readOnly || type.type == fftReference, false); break;
    // The name can be typed on the empty last row, which is how a variable begins; the other cells
    // stay disabled until the row has a type.
    default: entryField(readOnly || (currentColumn != VARcolName && !typed), false); break;
    }
    // When the pane is already hot, the editor just chosen has to take that over from the previous
    // one.
    if (activeEditor && activeEditor->fieldWindow && (stateFlags & FLDsHot))
        activeEditor->becomeHot();
}

// Null when the window has no such field or the field is of another class.
vardefgrid* VARdefinitionsPane(methodeditor& editor)
{
    return dynamic_cast<vardefgrid*>(WNDfieldByNumber(&editor, VARdefinitionsPaneId));
}

varvaluegrid* VARvaluesPane(methodeditor& editor)
{
    return dynamic_cast<varvaluegrid*>(WNDfieldByNumber(&editor, VARvaluesPaneId));
}
