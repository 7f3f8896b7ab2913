/*
 * Answers questions about notation for callers that hold just a name, a value or an untyped
 * pointer. The functions turn that into a library, object, instance or notation item, check that
 * it exists, and pass the request on to the code that knows it. Failure is reported by false or
 * null rather than by an error. The two questions about the current library reach it through the
 * service table, which may have no function for it.
 */
#include "notation/answers.h"

#include "core/locale.h"
#include "core/strings.h"
#include "core/texts.h"
#include "library/libbase.h"
#include "library/libfile.h"
#include "library/objects.h"
#include "library/openlibs.h"
#include "library/systables.h"
#include "library/basestart.h"
#include "notation/datafileitems.h"
#include "notation/instanceitem.h"
#include "notation/libraryitem.h"
#include "notation/listitems.h"
#include "notation/memberitems.h"
#include "notation/methoditem.h"
#include "library/instfmt.h"
#include "notation/names.h"
#include "notation/objectitem.h"
#include "notation/params.h"
#include "notation/services.h"
#include "rows/qlist.h"
#include "calc/valueref.h"
#include "datafile/dmforwards.h"
#include "library/instance.h"
#include "values/fldval.h"

namespace {

// Notation names are texts from this number on, by id.
constexpr int notationNameTexts = 26000;

}  // namespace

int NOTnameToId(const strxxx& name) { return NOTfindNameId(name.tag(), name.chars(), name.length()); }

void NOTidToName(int id, strxxx& out)
{
    RESloadString(notationNameTexts + id, out);
    // Positions count from 1 and 0 means none: in "abc:x" the colon is at 4, so the length becomes
    // 3.
    if (int colon = out.pos(':', STRtagNeutral))
        out.setLength(colon - 1);
}

qlist* NOTitemListOfRef(const FVALREF& ref)
{
    notationitem* item = ref.getItem();
    if (!item)
        return nullptr;
    // The item's own list comes first; the path is tried only when there is none, and it needs the
    // context held in the reference.
    if (qlist* list = LSTlistOfItem(item, false))
        return list;
    // A data name made from a path (a list column of a row variable) names the list it leads to.
    return LSTlistOfPath(item, ref.context);
}

bool NOTheldListCall(fldval& value, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    qlist* list = value.type() == fftList ? value.getList(false, false, false) : value.getList(false, true, false);
    // False has two causes: the value yields no list, or the list attribute call answers 0.
    return list && LSTlistAttribute(params.item, *list, m1, m2, m3, params, result) != 0;
}

// Appends to out without clearing it, and leaves out the IDE's own library.
void NOTopenLibraryList(std::vector<void*>& out)
{
    libfile* ide = BASEideLibrary();
    for (libfile* l = nullptr; APPlibNext(l, false, nullptr);)
        if (l != ide)
            out.push_back(l);
}

bool NOTlibraryClassList(void* lib, int kind, bool filtered,
                         const std::function<void(const strxxx& name, int kind)>& each)
{
    tqappfile* library = NOTopenLibrary(lib);
    if (!library)
        return false;
    // The number is the walk's cursor: it starts at 0 and is handed back to the library on each
    // step, so it must not be changed in between.
    int32_t number = 0;
    int found = 0;
    str255 name;
    // Kind 0 stands for all kinds, and the callback then gets the kind found for each class;
    // otherwise it gets the kind asked for. A library without matching classes still returns true.
    if (kind == 0)
        while (library->nextClass(number, name, found, !filtered, !filtered))
            each(name, found);
    else
        while (library->nextClassOfKind(number, kind, name, !filtered, !filtered))
            each(name, kind);
    return true;
}

void NOTclassFullName(void* lib, const strxxx& className, strxxx& out)
{
    tqappfile* library = NOTopenLibrary(lib);
    // out is emptied before className is read, so the two must not be the same string. If the
    // library is not open, the result is the separator and the class name.
    out.set("", STRtagInternal);
    if (library)
        out.concat(library->internalName);
    out.concat(char(LOCchars.nameSeparator), STRtagInternal);
    out.concat(className);
}

bool NOTcurrentDateFormat(int n, strxxx& out)
{
    const auto& current = NOTserviceTable().currentLibrary;
    tqappfile* library = NOTopenLibrary(current ? current() : nullptr);
    // With no usable current library, the first open one that can be used stands in. The test of
    // library comes first in the condition, so the walk stops at once when one is found.
    for (libfile* l = nullptr; !library && APPlibNext(l, false, nullptr);)
        library = NOTopenLibrary(l);
    if (!library || n < 1 || n > LIBdateFormatCount(*library))
        return false;
    LIBgetDateFormat(*library, n, out, false);
    return true;
}

bool NOTcurrentCenturyBase(int& year)
{
    const auto& current = NOTserviceTable().currentLibrary;
    tqappfile* library = NOTopenLibrary(current ? current() : nullptr);
    // Unlike the date formats, this does not fall back to another library. A century year of 0 or
    // less counts as not set, and year is then left alone.
    if (!library || library->centuryYear <= 0)
        return false;
    year = library->centuryYear;
    return true;
}

bool NOTobjectValueCall(objinst* object, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    // The pointer is resolved again before use, and the call fails if no object comes back.
    objinst* live = OBJfromLevel(object);
    return live && NOTobjectAttribute(*live, m1, m2, m3, params, result) != 0;
}

bool NOTobjectLevelCall(void* level, notationitem*, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    objinst* object = OBJfromLevel(level);
    return object && NOTobjectAttribute(*object, m1, m2, m3, params, result) != 0;
}

notationitem* NOTnewClassMemberItem(const RECREF& ctx, const CLASSREF& cls, int memberKind, int32_t member,
                                    int32_t item, void* instance, bool byNumber, notationitem* parent)
{
    if (memberKind == NOTkindMethod) {
        // The numbers are narrowed to int16_t below, so they are checked first: an item of 40000
        // would otherwise become -25536.
        if (member < 0 || member > INSTmaxMethod || item < INT16_MIN || item > INT16_MAX)
            return nullptr;
        // An instance takes precedence, and cls is then not looked at; without one the class must
        // exist.
        notationitem* made =
            instance ? NOTnewOwnerMethodItem(ctx, instance, int16_t(item), int16_t(member), parent, 0)
                     : (CLASSREF::exists(cls)
                            ? NOTnewMethodItem(ctx, cls.library, cls.number, int16_t(item), int16_t(member), parent, 0)
                            : nullptr);
        if (made)
            static_cast<methoditem*>(made)->setByNumber(byNumber);
        return made;
    }
    // The kind asked for must be the one that belongs to the class's own kind, so a member item
    // cannot be made for the wrong sort of class. The instance and item arguments play no part
    // from here on.
    if (!cls.library || member < 0 || member > INT16_MAX ||
        memberKind != NOTmemberItemKind(cls.library->getClassKind(cls.number)))
        return nullptr;
    auto* made =
        new classfielditem(cls.library, cls.number, cls.library->getClassKind(cls.number), int16_t(member), parent, 0);
    made->setByNumber(byNumber);
    return made;
}

bool NOTmemberItemTarget(notationitem* item, CLASSREF& cls, int& memberKind, int32_t& member, int32_t& itemNumber)
{
    if (NOTisItem(item) && item->kind() == NOTkindMethod) {
        auto* method = static_cast<methoditem*>(item);
        // Must come before the reads below, which take the library, class and method numbers from
        // the relocated item.
        NOTrelocateMethod(*method);
        cls = CLASSREF{method->library(), method->classNumber()};
        memberKind = NOTkindMethod;
        member = method->methodNumber();
        itemNumber = method->itemNumber();
        return true;
    }
    auto* m = NOTisItem(item) ? dynamic_cast<classfielditem*>(item) : nullptr;
    // The outputs are written only on success; with any other item they keep what the caller put
    // there.
    if (!m)
        return false;
    cls = m->ref();
    memberKind = m->kind();
    member = m->member();
    // A class field has no item number of its own to report, so 0 is given.
    itemNumber = 0;
    return true;
}

notationitem* NOTdataFileItemOf(void* file, notationitem* parent)
{
    auto* ref = static_cast<DMfileRef*>(file);
    // The file is checked to be open before an item is made for it; otherwise the answer is null.
    return DMisOpenFile(ref) ? NOTnewDataFileItem(RECREF{}, ref, parent, 0) : nullptr;
}

notationitem* NOTinstanceItemOf(void* instance)
{
    // Validity is tested before the cast pointer is used to make the item.
    return instance && INSTisValid(instance, 0) ? INSTnewItemRef(static_cast<instlevel*>(instance), nullptr, 0)
                                                : nullptr;
}

notationitem* NOTmemberNameItem(const fldval& name) { return new membernameitem(name); }

bool NOTcallParameter(void* parameters, int n, fldval& out)
{
    // Missing parameters give false, the same answer as a failed get.
    return parameters && static_cast<notationparams*>(parameters)->get(n, out);
}
