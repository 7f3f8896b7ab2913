// The command pane's lists: the choice lists filled from numbered texts, the class list (field
// 12), the method list (fields 14 and 15: classes and, under the expanded one, its methods) and
// the target list (field 37: the kinds of method-call targets and their methods). See medpane.h.
#include <algorithm>
#include <cctype>

#include "core/locale.h"
#include "core/strings.h"
#include "ide/compstore/compstorewindow.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"

namespace {

// A global of the pane: lists being filled send no change events.
bool filling = false;

constexpr int kindWindow = 2, kindReport = 3, kindMenu = 5, kindCode = 7, kindToolbar = 8, kindRemoteForm = 33;
constexpr int kindRemoteTask = 32;
// The order in which MEDchoiceClassKinds offers the kinds. Kind 13 is absent, so it is not offered
// there.
constexpr int classKindOrder[] = {1, 5, 2, 33, 3, 4, 6, 32, 7, 8, 9, 12, 10, 34, 11};

// Kinds from 32 up use a second text base, to which the whole kind number is still added: 33 reads
// text MEDtextRemoteKindNames + 33. Anything up to the first "$" of the text is cut off.
std::string kindName(int kind)
{
    const int base = kind >= 32 ? MEDtextRemoteKindNames : MEDtextKindNames;
    const std::string t = MEDtext(base + kind);
    const size_t at = t.find('$');
    return at == std::string::npos ? t : t.substr(at + 1);
}

// Whether a class kind is listed for a class list's kind.
bool kindFits(int32_t listKind, int classKind)
{
    // Some list kinds are not class kinds but stand for a set of them: 26, 27, 34 and 5 all list
    // menus, and 39 lists kinds 9, 10 and 12. A number without a case lists the class kind of the
    // same number.
    switch (listKind) {
    case 26:
    case 27:
    case 34:
    case 5: return classKind == kindMenu;
    case 30: return classKind != 13;
    case 38: return classKind != 1 && classKind != 4 && classKind != 9 && classKind != 12 && classKind != 13;
    case 39: return classKind == 9 || classKind == 10 || classKind == 12;
    case 35: return classKind == kindToolbar;
    default: return classKind == listKind;
    }
}

// Gives the text that sets a class of another library apart. cls.library is used unchecked, so it
// must not be null.
std::string libraryPrefix(const CLASSREF& cls)
{
    return MEDplain(cls.library->internalName) + char(LOCchars.nameSeparator);
}

// The classes of a library that are not hidden, in name order.
template <typename Fn>
void forClasses(tqappfile* library, Fn fn)
{
    // nextClass takes number as its cursor and moves it on at each call, so the walk has to begin
    // at 0.
    int32_t number = 0;
    str255 name;
    int kind = 0;
    while (library->nextClass(number, name, kind, true, false))
        fn(number, MEDplain(name), kind);
}

// Collects the application libraries other than that of the edited class. The cast drops libraries
// of other types.
std::vector<tqappfile*> otherLibraries(const methodeditor& e)
{
    std::vector<tqappfile*> out;
    for (libfile* l = nullptr; APPlibNext(l, false, nullptr);) {
        auto* app = dynamic_cast<tqappfile*>(l);
        // The design environment's own libraries hold no classes of the developer's.
        if (app && app != e.cls.library && !CSTisDesignEnvironmentLibrary(app))
            out.push_back(app);
        // A bound on the walk: it stops as soon as more than 4096 libraries have been collected.
        if (out.size() > 4096)
            break;
    }
    return out;
}

// The names of a class format's items (fields of a window, lines of a menu), in their order.
void addItemNames(const CLASSREF& cls, std::vector<MEDpaneRow>& rows)
{
    // Rows are appended and earlier ones kept, so a caller that wants a fresh list must empty it
    // first. Without a class, or if its format can't be opened, nothing is added.
    if (!MEDhasClass(cls))
        return;
    int error = 0;
    INSTFMT format(cls.library, cls.number, error);
    if (error || !format.hasRecord())
        return;
    const int32_t lines = std::min<int32_t>(format.lineCount(false), MEDgroupLastField);
    for (int32_t line = 1; line <= lines; ++line) {
        str255 name;
        format.getLineName(line, name);
        MEDpaneRow r;
        r.text = MEDplain(name);
        r.cls = cls;
        r.line = line;
        if (!r.text.empty())
            rows.push_back(r);
    }
}

// The current and selected entries are row numbers, so they have to go together with the rows they
// point to.
void emptyList(MEDpaneField& f)
{
    f.rows.clear();
    f.current = 0;
    f.selected.clear();
}

void fillTwelve(methodeditor& e, MEDpaneField& f, int32_t kind)
{
    switch (kind) {
    case MEDchoiceFileKinds: MEDfillFromTexts(f.rows, MEDtextFileKinds); return;
    case MEDchoicePorts:
        if (f.rows.empty())
            MEDfillFromTexts(f.rows, MEDtextPorts);
        return;
    case MEDchoiceClassKinds:
        for (int k : classKindOrder) {
            MEDpaneRow r;
            r.text = kindName(k);
            r.kind = k;
            f.rows.push_back(r);
        }
        return;
    case MEDchoiceObjects: {
        // Items are offered only while a group in the field range is being edited, and only for
        // the class kinds listed here. In other cases the list stays empty.
        const bool holds = e.classKind == kindWindow || e.classKind == kindReport || e.classKind == kindRemoteForm ||
                           e.classKind == kindMenu || e.classKind == kindToolbar;
        if (e.group >= 1 && e.group <= MEDgroupLastField && holds)
            addItemNames(e.cls, f.rows);
        return;
    }
    case MEDchoiceFields:
        if (e.classKind == kindWindow || e.classKind == kindRemoteForm)
            addItemNames(e.cls, f.rows);
        return;
    // Any other number is taken as a list kind for kindFits, and the list is filled with classes.
    default: MEDfillClassList(e, f, kind); return;
    }
}

// Zero tells MEDfillChoiceList that the field is not a keyword list, so that it goes on to its
// next test.
int firstTextOf(int field)
{
    switch (field) {
    case 18: return MEDtextKeywordsTop;
    case 19: return MEDtextKeywordsD;
    case 20: return MEDtextKeywordsA;
    case 21: return MEDtextKeywordsB;
    case 22: return MEDtextKeywordsC;
    default: return 0;
    }
}

// The value names of field 17: the part of each text after its "~" (the part before it heads the
// table), ending in the value the name stands for.
void fillValueNames(std::vector<MEDpaneRow>& rows)
{
    // The table has no stored length: the first empty text ends it.
    for (int t = MEDtextListHeads;; ++t) {
        const std::string s = MEDtext(t);
        if (s.empty())
            break;
        const size_t tilde = s.find('~');
        MEDpaneRow r;
        // "Colours~Red 3" gives the row "Red 3", from which rowValue later reads the value 3. The
        // number must therefore stay at the end of the text.
        r.text = tilde == std::string::npos ? s : s.substr(tilde + 1);
        rows.push_back(r);
    }
}

}  // namespace

void MEDfillChoiceList(methodeditor& e, int field, int32_t kind, int32_t extra)
{
    MEDpaneField* f = e.pane.field(field);
    if (!f)
        return;
    // The earlier value is put back at the end instead of plain false, so that a fill started
    // inside another one does not end the outer one's state.
    const bool was = filling;
    filling = true;
    // The target list is not emptied here, because MEDfillTargetList decides for itself whether
    // its rows still hold. Emptying it would force a refill each time and lose the chosen row.
    if (field != MEDpTargetList)
        emptyList(*f);
    f->autoHeight = true;
    if (field == MEDpClassList || field == MEDpClassesList)
        fillTwelve(e, *f, kind);
    else if (field == MEDpMethodList || field == MEDpMethodList2)
        MEDfillMethodList(e, *f, extra ? extra : kind);
    else if (field == MEDpValueList)
        fillValueNames(f->rows);
    else if (const int first = firstTextOf(field))
        MEDfillFromTexts(f->rows, first);
    else if (field == MEDpChoiceList && kind == MEDchoiceMatchValue) {
        for (size_t i = 0; i < f->rows.size(); ++i)
            if (f->rows[i].text == f->text)
                f->current = int(i) + 1;
    } else if (field == MEDpTargetList) {
        MEDfillTargetList(e, *f, false);
    }
    filling = was;
}

// Lists the classes that fit the kind: first those of the edited class's library by plain name,
// then those of the other libraries with the library name in front, so that equal names stay
// apart.
void MEDfillClassList(methodeditor& e, MEDpaneField& list, int32_t kind)
{
    emptyList(list);
    if (!MEDhasClass(e.cls))
        return;
    auto add = [&](tqappfile* library, bool qualify) {
        forClasses(library, [&](int32_t number, const std::string& name, int classKind) {
            if (!kindFits(kind, classKind))
                return;
            MEDpaneRow r;
            r.cls = CLASSREF{library, number};
            r.text = qualify ? libraryPrefix(r.cls) + name : name;
            r.kind = classKind;
            list.rows.push_back(r);
        });
    };
    add(e.cls.library, false);
    for (tqappfile* other : otherLibraries(e))
        add(other, true);
}

// ---- the method list

namespace {

// Bit 2 is tested before bit 0x10, so a mode with both lists code classes. A mode with neither
// gives menus.
int methodListKind(int32_t mode) { return (mode & 2) ? kindCode : (mode & 0x10) ? kindRemoteTask : kindMenu; }

// A class without a header is left out altogether, so a mode with none of the bits 1, 2 and 0x10
// gives an empty list.
bool hasHeader(int32_t mode, int classKind)
{
    return (mode & 2) || (mode & 0x10) || ((mode & 1) && classKind == kindMenu);
}

// Numbered rows look like "     12   Open": five spaces, the number, three spaces, the name.
// MEDmethodRowText takes the name out again by these gaps, so both must change together.
std::string entryRowText(int32_t mode, int32_t number, const std::string& name)
{
    if ((mode & 2) || (mode & 0x10))
        return "     " + name;
    return "     " + std::to_string(number) + "   " + name;
}

// Adds the rows under an expanded header. With bit 1 they are the class's named items, otherwise
// its non-empty, named methods.
void addEntries(MEDpaneField& list, const CLASSREF& cls, int32_t mode)
{
    int error = 0;
    INSTFMT format(cls.library, cls.number, error);
    if (error || !format.hasRecord())
        return;
    if (mode & 1) {
        std::vector<MEDpaneRow> items;
        addItemNames(cls, items);
        for (MEDpaneRow& r : items) {
            // For items the line number doubles as the method number, and showMethodRow and
            // MEDmethodRowText read it from there.
            r.method = r.line;
            r.text = entryRowText(mode, r.line, r.text);
            list.rows.push_back(r);
        }
        return;
    }
    // Method numbers start at 0, so a highest number of INSTmaxMethod allows INSTmaxMethod + 1 of
    // them.
    const int32_t count = std::min<int32_t>(format.getMethodCount(0), INSTmaxMethod + 1);
    for (int m = 0; m < count; ++m) {
        if (format.isMethodEmpty(0, m, true))
            continue;
        str255 name;
        format.getMethodName(0, m, name);
        if (name.length() == 0)
            continue;
        // Bit 0x10 lists only the methods whose flag is set.
        if ((mode & 0x10) && !format.getMethodFlag(0, m))
            continue;
        MEDpaneRow r;
        r.cls = cls;
        r.method = m;
        r.text = entryRowText(mode, m, MEDplain(name));
        list.rows.push_back(r);
    }
}

}  // namespace

// Builds the list as one header row per class, with entries under the expanded class only. The
// edited class comes first if it is of the right kind, then the rest of its library, then the
// other libraries.
void MEDfillMethodList(methodeditor& e, MEDpaneField& list, int32_t mode)
{
    emptyList(list);
    if (!MEDhasClass(e.cls))
        return;
    const int kind = methodListKind(mode);
    std::vector<CLASSREF> classes;
    if (e.classKind == kind)
        classes.push_back(e.cls);
    forClasses(e.cls.library, [&](int32_t number, const std::string&, int classKind) {
        if (classKind == kind && number != e.cls.number)
            classes.push_back(CLASSREF{e.cls.library, number});
    });
    for (tqappfile* other : otherLibraries(e))
        forClasses(other, [&](int32_t number, const std::string&, int classKind) {
            if (classKind == kind)
                classes.push_back(CLASSREF{other, number});
        });
    for (const CLASSREF& c : classes) {
        const int classKind = c.library->getClassKind(c.number);
        if (!hasHeader(mode, classKind))
            continue;
        str255 name;
        c.library->getClassName(c.number, name);
        MEDpaneRow head;
        head.cls = c;
        // Method -1 marks a header. Real methods start at 0, so a search by method number can't
        // take a header for one.
        head.method = -1;
        head.text = (c.library == e.cls.library ? std::string() : libraryPrefix(c)) + MEDplain(name) + "...";
        list.rows.push_back(head);
        if (MEDsameClass(c, e.pane.expandedClass))
            addEntries(list, c, mode);
    }
}

// Turns a chosen row into the text for the line: the bare name for a named method of the edited
// class, otherwise the class, a "/" and the name or number.
std::string MEDmethodRowText(const methodeditor& e, int32_t command, int32_t mode, const MEDpaneRow& row)
{
    std::string name;
    if (MEDcallsClassMethod(command) || ((mode & 1) && row.line >= 1)) {
        name = row.text;
        const size_t start = name.find_first_not_of(' ');
        name = start == std::string::npos ? std::string() : name.substr(start);
        if (!((mode & 2) || (mode & 0x10))) {
            // "number   name" rows: the name after the number.
            const size_t gap = name.find("   ");
            // "12   Open" has its gap at 2, so the name starts at 2 + 3 = 5 and "Open" is left. A
            // row without a gap yields no name, and the number is used instead.
            name = gap == std::string::npos ? std::string() : name.substr(gap + 3);
        }
    }
    if (row.method < 0)
        name.clear();
    const std::string what = name.empty() ? std::to_string(row.method) : name;
    // The bare form needs a name. An unnamed method of the edited class still gets the class in
    // front of its number.
    if (MEDsameClass(row.cls, e.cls) && !name.empty())
        return name;
    if (!MEDhasClass(row.cls))
        return what;
    str255 className;
    row.cls.library->getClassName(row.cls.number, className);
    std::string cls = MEDplain(className);
    if (row.cls.library != e.cls.library)
        cls = libraryPrefix(row.cls) + cls;
    return cls + "/" + what;
}

// ---- the target list

namespace {

std::string targetName(int32_t kind) { return MEDtext(26000 + kind); }

void addTargetMethods(MEDpaneField& list, const CLASSREF& cls, int item, int32_t kind)
{
    if (!MEDhasClass(cls))
        return;
    MEDforEachMethod(cls, item, [&](int m, const std::string& name) {
        MEDpaneRow r;
        r.kind = kind;
        r.method = m;
        r.text = "     " + targetName(kind) + char(LOCchars.nameSeparator) + name;
        list.rows.push_back(r);
    });
}

}  // namespace

void MEDfillTargetList(methodeditor& e, MEDpaneField& list, bool force)
{
    MEDpane& p = e.pane;
    // The rows depend on the edited class and group, so both are remembered. If neither has
    // changed and no refill was asked for, the rows and the chosen row stay as they are.
    const bool same = MEDsameClass(p.targetClass, e.cls) && p.targetGroup == e.group;
    if (same && !p.targetRefill && !force && !list.rows.empty())
        return;
    // The expanded kind belonged to the former class or group, so the list starts again with
    // headers alone.
    if (!same)
        p.expandedTarget = 0;
    p.targetClass = e.cls;
    p.targetGroup = e.group;
    p.targetRefill = false;
    emptyList(list);
    std::vector<int32_t> kinds;
    if (e.group >= 1 && e.group <= MEDgroupLastField)
        kinds.push_back(MEDtargetGroup);
    kinds.push_back(MEDtargetOwn);
    kinds.push_back(MEDtargetTask);
    for (int32_t kind : kinds) {
        MEDpaneRow head;
        head.kind = kind;
        head.method = -1;
        head.text = targetName(kind) + "...";
        list.rows.push_back(head);
        // At most one kind is expanded; the others show just their header.
        if (kind != p.expandedTarget)
            continue;
        if (kind == MEDtargetOwn)
            addTargetMethods(list, e.cls, 0, kind);
        else if (kind == MEDtargetGroup)
            addTargetMethods(list, e.cls, MEDitemOfGroup(e.group), kind);
        else if (MEDhasClass(e.cls)) {
            // The task class may live in another library, so getTaskClass hands back the library
            // as well as the number. Both its result and the library are checked before the
            // methods are read.
            libfile* taskLibrary = nullptr;
            int32_t task = 0;
            if (e.cls.library->getTaskClass(e.cls.number, taskLibrary, task) && taskLibrary)
                addTargetMethods(list, CLASSREF{static_cast<tqappfile*>(taskLibrary), task}, 0, kind);
        }
    }
}

void MEDselectTarget(methodeditor& e, int32_t kind, int32_t method)
{
    MEDpaneField* list = e.pane.field(MEDpTargetList);
    if (!list)
        return;
    // The refill has to be forced: class and group are unchanged at this point, so
    // MEDfillTargetList would otherwise keep the rows of the old expansion.
    if (e.pane.expandedTarget != kind) {
        e.pane.expandedTarget = kind;
        MEDfillTargetList(e, *list, true);
    }
    int first = 0;
    for (size_t i = 0; i < list->rows.size(); ++i) {
        const MEDpaneRow& r = list->rows[i];
        if (r.kind != kind)
            continue;
        if (r.method == method) {
            list->current = int(i) + 1;
            return;
        }
        // Remembers the first method numbered above 0 in case the wanted one is not listed.
        // Headers (-1) and method 0 are passed over. If there is none, current ends as 0.
        if (!first && r.method > 0)
            first = int(i) + 1;
    }
    list->current = first;
}
