// The class store over the open libraries: see libstore.h.
#include "ide/search/libstore.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <vector>

#include "calc/valueref.h"
#include "core/threadrec.h"
#include "exec/compiler.h"
#include "exec/lineedit.h"
#include "exec/linereader.h"
#include "exec/methodblock.h"
#include "exec/methodcache.h"
#include "exec/methodcall.h"
#include "ide/compstore/compstorewindow.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/search/searchengine.h"
#include "library/classref.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "rows/recdef.h"

namespace {

}  // namespace

// Compares byte by byte in lower case, so "abc" and "ABC" are equal and neither comes before the
// other. It is a strict order, as std::sort requires, and a name that begins another sorts ahead
// of it.
bool FARbeforeByName(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The cast keeps bytes above 127 from reaching tolower as negative values, for which its
        // result is undefined.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

namespace {

// Classes of this kind hold nothing the search reads.
constexpr int kindSkipped = 13;
// Items past this one are not field items.
constexpr int32_t lastFieldItem = 8191;
// Compile lines strictly: a line that fits no command is refused.
constexpr int strictParse = 1;

tqappfile* libraryOf(void* library)
{
    // The open check must come before the cast: a handle kept in a position can outlive its
    // library, and dynamic_cast reads the object it is given.
    if (!library || !APPlibIsOpen(library))
        return nullptr;
    // Null also for an open library of another type, so callers test this one result for null,
    // closed and wrong type alike.
    return dynamic_cast<tqappfile*>(static_cast<libfile*>(library));
}

// A method's lines and the context in which they print and parse: the class, with a call that
// names the method's own variables.
struct methodLines {
    CLASSREF cls;
    RECREF context;
    seqnrecbuf lines;
    // Owns the call that context.methodCall points to as a raw pointer, so the context is usable
    // only while this object lives.
    std::unique_ptr<methodcall> naming;

    // Opens the class, reads the code of one method and builds the context for it. Must succeed
    // before text or parse is called, as both work on what it leaves here.
    bool read(tqappfile* library, int32_t number, int item, int method)
    {
        int error = 0;
        INSTFMT format(library, number, error);
        if (error || !format.hasRecord())
            return false;
        cls.library = library;
        cls.number = number;
        format.setPosition(item, method);
        INSTcode code;
        format.readCode(code, true);
        recdef* variables = code.variables;
        // The definition passes to lines; clearing the pointer leaves code without it when code is
        // destroyed at the end of this method.
        code.variables = nullptr;
        lines.load(code.bytes, variables);
        context.clear();
        context.initLibClass(library, number);
        if (recdef* own = lines.getVariables(true)) {
            naming = std::make_unique<methodcall>(nullptr, library, number, 0, 0, 0);
            naming->setVariables(own);
            context.methodCall = naming.get();
        }
        return true;
    }

    // Line n counts from 1. A line that cannot be read or has no command gives an empty string, so
    // the lines after it keep their numbers in the image.
    std::string text(int n)
    {
        std::string out;
        seqnrec reader;
        if (lines.getLine(n, reader) && reader.command())
            reader.lineToText(cls, context, out, nullptr, false);
        return out;
    }

    // false when the text fits no command.
    bool parse(const std::string& text, seqnrec2& out)
    {
        std::string errorText;
        // Two signs of refusal are checked: a result other than 0, and an error text left behind
        // although the result was 0.
        if (INSTFMT2parseLine(context, text, out, errorText, strictParse) != 0)
            return false;
        return errorText.empty();
    }
};

// Own groups count from 0 and field groups from FINDfieldGroupBase, each with its own counter. For
// an image of the class's group and two field groups the positions are 0, FINDfieldGroupBase and
// FINDfieldGroupBase + 1. Null when no group has the position.
const FARmethodGroup* groupAt(const FARclassImage& image, int32_t position)
{
    int own = 0, field = 0;
    for (const FARmethodGroup& g : image.methodGroups)
        if ((g.fieldGroup ? FINDfieldGroupBase + field++ : own++) == position)
            return &g;
    return nullptr;
}

void readMethods(tqappfile* library, int32_t number, INSTFMT& format, int item, FARmethodGroup& group)
{
    // Free places stay in the list (with no name and no lines) so that a method's place in the
    // list is its number in the item, as positions give it to the editors.
    const int32_t count = format.getMethodCount(item);
    for (int32_t m = 0; m < count; ++m) {
        FARmethod method;
        method.number = m;
        str255 name;
        format.getMethodName(item, m, name);
        method.name = MEDplain(name);
        methodLines reader;
        // A method whose code cannot be read is still added, with its name and no lines, so the
        // places after it do not shift.
        if (reader.read(library, number, item, m)) {
            // Lines past FINDmaxLine stay out of the image. A store does not lose them, because it
            // reads the method afresh and puts in only the changed lines.
            const int lines = std::min(reader.lines.lineCount(), int(FINDmaxLine));
            for (int n = 1; n <= lines; ++n)
                method.lines.push_back(reader.text(n));
        }
        group.methods.push_back(std::move(method));
    }
}

// What one changed method is to become.
struct methodChange {
    int item = 0;
    int method = 0;
    bool renamed = false;
    std::string name;
    // Held by pointer, so the lines and the context built for them stay at one address while the
    // list of changes grows.
    std::unique_ptr<methodLines> lines;  // null when no line changed
};

}  // namespace

// Goes through all method editors and has those on this class write their lines to it. The current
// line is set again before the storing, so the order of the two calls matters.
void FARstoreOpenEditors(void* library, uint32_t number)
{
    MEDforEachEditor([&](methodeditor& e) {
        if (e.cls.library == library && e.cls.number == int32_t(number)) {
            MEDsetCurrentLine(e, e.currentLine, true);
            MEDstoreLines(e);
        }
        return true;
    });
}

// Fills only the kind, the name and the method groups; the other parts of the image stay empty.
// The image is reset once the class has been opened, so an earlier error leaves the caller's image
// as it was.
int FARlibraryStore::load(void* library, uint32_t number, FARclassImage& out)
{
    tqappfile* lib = libraryOf(library);
    if (!lib || !lib->classExists(int32_t(number)))
        return FARerrNoClass;
    // What an open editor holds of the class goes into it first, so that the search sees it and
    // a replacement does not write over it.
    FARstoreOpenEditors(library, number);
    int error = 0;
    INSTFMT format(lib, int32_t(number), error);
    if (error || !format.hasRecord())
        return error ? error : FARerrNoClass;
    out = FARclassImage();
    out.kind = lib->getClassKind(int32_t(number));
    str255 name;
    lib->getClassName(int32_t(number), name);
    out.name = MEDplain(name);
    // The class's own group is added first and even without methods, so a position with method
    // group 0 finds a group.
    FARmethodGroup own;
    own.item = 0;
    readMethods(lib, int32_t(number), format, 0, own);
    out.methodGroups.push_back(std::move(own));
    const int32_t items = std::min<int32_t>(format.lineCount(false), lastFieldItem);
    for (int32_t item = 1; item <= items; ++item) {
        // Items without methods get no group and take no position. FARitemOfGroup skips the same
        // items, and the two must agree or a position would lead to the wrong field.
        if (format.getMethodCount(item) <= 0)
            continue;
        FARmethodGroup g;
        g.item = item;
        g.fieldGroup = true;
        str255 itemName;
        format.getLineName(item, itemName);
        g.name = MEDplain(itemName);
        readMethods(lib, int32_t(number), format, item, g);
        out.methodGroups.push_back(std::move(g));
    }
    return 0;
}

// Works by difference: the class is loaded again and compared with the given image, and only
// methods with a new name or a changed line are written. Groups are matched by item and methods by
// number, not by their place in the lists.
int FARlibraryStore::store(void* library, uint32_t number, const FARclassImage& image)
{
    tqappfile* lib = libraryOf(library);
    if (!lib || !lib->classExists(int32_t(number)))
        return FARerrNoClass;
    FARclassImage before;
    // This load also takes in what open editors hold at this moment, so the comparison is with the
    // present class and not with the image the search began from.
    if (const int error = load(library, number, before); error != 0)
        return error;
    // Every change is made ready (and every changed line parsed) before the class is touched.
    std::vector<methodChange> changes;
    for (const FARmethodGroup& g : image.methodGroups) {
        const auto was = std::find_if(before.methodGroups.begin(), before.methodGroups.end(),
                                      [&](const FARmethodGroup& b) { return b.item == g.item; });
        if (was == before.methodGroups.end())
            return FARerrNoClass;
        for (const FARmethod& m : g.methods) {
            const auto old = std::find_if(was->methods.begin(), was->methods.end(),
                                          [&](const FARmethod& b) { return b.number == m.number; });
            if (old == was->methods.end())
                return FARerrNoClass;
            methodChange c;
            c.item = g.item;
            c.method = m.number;
            // The comparison heeds case, so a change from "total" to "Total" is a rename.
            c.renamed = old->name != m.name;
            c.name = m.name;
            // Only line numbers present in both images are compared, so lines added to or missing
            // from the new image change nothing.
            for (size_t n = 0; n < m.lines.size() && n < old->lines.size(); ++n) {
                if (m.lines[n] == old->lines[n])
                    continue;
                // The method is read at its first changed line and kept, so later changes to it
                // gather in the same buffer.
                if (!c.lines) {
                    c.lines = std::make_unique<methodLines>();
                    if (!c.lines->read(lib, int32_t(number), g.item, m.number))
                        return FARerrNoClass;
                }
                seqnrec2 line;
                if (!c.lines->parse(m.lines[n], line))
                    return FARerrRefused;
                c.lines->lines.putLine(int(n + 1), line);
            }
            if (c.renamed || c.lines)
                changes.push_back(std::move(c));
        }
    }
    // Without a change the class is not marked as changed, and neither the method cache nor the
    // editors are told.
    if (changes.empty())
        return 0;
    int error = 0;
    INSTFMT format(lib, int32_t(number), error);
    if (error || !format.hasRecord())
        return error ? error : FARerrNoClass;
    for (methodChange& c : changes) {
        // The name and the lines are both written to the method set here, so the position has to
        // come first in each round.
        format.setPosition(c.item, c.method);
        if (c.renamed && (error = format.setMethodName(MEDstr(c.name))) != 0)
            return error;
        if (c.lines) {
            c.lines->lines.trim();
            INSTcode code;
            // The block is copied as raw bytes, since it may hold zeros; a size below 0 counts as
            // empty.
            code.bytes.assign(reinterpret_cast<const char*>(c.lines->lines.block.data()),
                              size_t(std::max<int32_t>(c.lines->lines.block.size(), 0)));
            if ((error = format.setLineData(code, false)) != 0)
                return error;
        }
    }
    lib->setClassChanged(int32_t(number), true);
    // Running instances must not go on with the old lines, nor the editors show them.
    THRVclassRef ref;
    ref.library = lib;
    ref.classNumber = int32_t(number);
    MCACHEdiscardClass(ref);
    MEDbroadcastClassChange(CLASSREF{lib, int32_t(number)}, 0, 0);
    return 0;
}

bool FARlibraryStore::isLocked(void* library, uint32_t number)
{
    tqappfile* lib = libraryOf(library);
    // A library that is closed or of another type counts as locked, so the caller sees a class
    // that may not be changed.
    if (!lib)
        return true;
    CLASSREF ref;
    ref.library = lib;
    ref.number = int32_t(number);
    return CLASSREF::isReadOnly(ref);
}

// Tries a text against the stored method without changing it: the parsed line is local and is only
// printed back. The printed form may differ from the text given. When parsing fails, printed keeps
// its former content.
bool FARlibraryStore::parseLine(const FARclassImage& image, const FINDPOS& at, const std::string& text,
                                std::string& printed)
{
    tqappfile* lib = libraryOf(at.classLibrary);
    const FARmethodGroup* g = groupAt(image, at.methodGroup);
    // The position's method is a place in the group's list and is checked against both ends before
    // it is used; the number found there then names the method in the class.
    if (!lib || !g || at.method < 0 || size_t(at.method) >= g->methods.size())
        return false;
    methodLines reader;
    if (!reader.read(lib, int32_t(at.classNumber), g->item, g->methods[size_t(at.method)].number))
        return false;
    seqnrec2 line;
    if (!reader.parse(text, line))
        return false;
    printed.clear();
    line.lineToText(reader.cls, reader.context, printed, nullptr, false);
    return true;
}

std::string FARlibraryStore::libraryName(void* library)
{
    tqappfile* lib = libraryOf(library);
    return lib ? MEDplain(lib->internalName) : std::string();
}

// Turns a position's group number back into an item by counting the items that have methods. If
// items 1 and 3 have methods and item 2 has none, FINDfieldGroupBase gives 1 and
// FINDfieldGroupBase + 1 gives 3.
int32_t FARitemOfGroup(void* library, uint32_t number, int32_t group)
{
    if (group < FINDfieldGroupBase)
        return 0;
    tqappfile* lib = libraryOf(library);
    if (!lib)
        return -1;
    int error = 0;
    INSTFMT format(lib, int32_t(number), error);
    if (error || !format.hasRecord())
        return -1;
    int32_t field = FINDfieldGroupBase;
    const int32_t items = std::min<int32_t>(format.lineCount(false), lastFieldItem);
    for (int32_t item = 1; item <= items; ++item)
        if (format.getMethodCount(item) > 0 && field++ == group)
            return item;
    return -1;
}

std::string FARmethodNameAt(const FINDPOS& at)
{
    tqappfile* lib = libraryOf(at.classLibrary);
    const int32_t item = FARitemOfGroup(at.classLibrary, at.classNumber, at.methodGroup);
    // The item alone does not prove that the library is open, as the class's own group gives 0
    // without looking at it; hence the separate test.
    if (!lib || item < 0 || at.method < 0)
        return std::string();
    int error = 0;
    INSTFMT format(lib, int32_t(at.classNumber), error);
    if (error || !format.hasRecord())
        return std::string();
    str255 name;
    format.getMethodName(item, at.method, name);
    return MEDplain(name);
}

std::string FARgroupNameAt(const FINDPOS& at)
{
    tqappfile* lib = libraryOf(at.classLibrary);
    const int32_t item = FARitemOfGroup(at.classLibrary, at.classNumber, at.methodGroup);
    // Item 0, the class's own methods, has no field name and gives an empty string, just as a
    // missing group does.
    if (!lib || item < 1)
        return std::string();
    int error = 0;
    INSTFMT format(lib, int32_t(at.classNumber), error);
    if (error || !format.hasRecord())
        return std::string();
    str255 name;
    format.getLineName(item, name);
    return MEDplain(name);
}

std::string FARclassNameOf(void* library, uint32_t number)
{
    tqappfile* lib = libraryOf(library);
    if (!lib || !lib->classExists(int32_t(number)))
        return std::string();
    CLASSREF ref;
    ref.library = lib;
    ref.number = int32_t(number);
    str255 name;
    CLASSREF::fullName(ref, name);
    return MEDplain(name);
}

int FARclassKindOf(void* library, uint32_t number)
{
    tqappfile* lib = libraryOf(library);
    return lib && lib->classExists(int32_t(number)) ? lib->getClassKind(int32_t(number)) : 0;
}

FARlibraryStore& FARopenLibraries()
{
    // Made on the first call and shared by later ones. It keeps no class data between calls; each
    // call finds its library anew.
    static FARlibraryStore store;
    return store;
}

// Builds the scope afresh from the libraries open now. Positions refer to classes by their row
// here, so the sorted order is also the order of the walk.
FINDscope FARscopeOfOpenLibraries()
{
    FINDscope scope;
    libfile* at = nullptr;
    while (APPlibNext(at, false, nullptr)) {
        tqappfile* lib = dynamic_cast<tqappfile*>(at);
        // The design environment's own libraries (its library, the store's templates) are not the
        // developer's to search or change.
        if (!lib || lib->isPrivateToTask() || CSTisDesignEnvironmentLibrary(lib))
            continue;
        FINDscopeLibrary row;
        row.name = MEDplain(lib->internalName);
        row.library = lib;
        int32_t number = 0;
        str255 name;
        int kind = 0;
        while (lib->nextClass(number, name, kind, false, false)) {
            CLASSREF ref;
            ref.library = lib;
            ref.number = number;
            const std::string plain = MEDplain(name);
            // The name is tested in its plain form, the one that would be shown and sorted.
            if (kind == kindSkipped || plain.empty() || CLASSREF::isReadOnly(ref))
                continue;
            row.classes.push_back({plain, uint32_t(number), false});
        }
        std::sort(row.classes.begin(), row.classes.end(),
                  [](const FINDscopeClass& a, const FINDscopeClass& b) { return FARbeforeByName(a.name, b.name); });
        // A library is listed even when none of its classes passed the tests.
        scope.push_back(std::move(row));
    }
    std::sort(scope.begin(), scope.end(),
              [](const FINDscopeLibrary& a, const FINDscopeLibrary& b) { return FARbeforeByName(a.name, b.name); });
    return scope;
}
