// ide/compstore/storelibrary: see storelibrary.h.
#include "ide/compstore/storelibrary.h"

#include "core/file.h"
#include "core/texts.h"
#include "ide/idenums.h"
#include "library/errnums.h"
#include "library/idetable.h"
#include "library/libfile.h"
#include "library/openlibs.h"

namespace {

// The design environment's task: the receiver of the numbered service operations.
constexpr int designTaskEntry = 9;

// Works on a copy, since convertCharset changes the text in place; the length is read after the
// conversion because the byte count may differ.
std::string storeText(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

}  // namespace

// The pointer held here can outlast the open library, so each use asks APPlibIsOpen again; the
// other methods go through this instead of reading file_.
tqappfile* CSTappLibrary::file() const { return file_ && APPlibIsOpen(file_) ? file_ : nullptr; }

std::vector<CSTclassInfo> CSTappLibrary::classes()
{
    std::vector<CSTclassInfo> out;
    tqappfile* lib = file();
    if (!lib)
        return out;
    int32_t number = 0;
    str255 name;
    int kind = 0;
    while (lib->nextClass(number, name, kind, true, true)) {
        // The library's own record and cache-only numbers come up in the walk but are no classes
        // to offer, so they are passed over.
        if (number == LIBlibraryRecord || tqappfile::isCacheOnlyNumber(number))
            continue;
        CSTclassInfo c;
        c.number = number;
        c.name = storeText(name);
        c.kind = kind;
        c.flags = lib->getClassFlags(number);
        str255 description;
        lib->getClassDescription(number, description);
        c.description = storeText(description);
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<CSTfieldInfo> CSTappLibrary::fields(int32_t, int) { return {}; }

bool CSTappLibrary::boundToTask()
{
    tqappfile* lib = file();
    return lib && lib->owningTask;
}

tqappfile* CSTopenTemplateLibrary()
{
    // Only the design environment uses templates: a program run without it leaves the file alone.
    if (!BASEfindIdeObject(designTaskEntry))
        return nullptr;
    str255 name;
    RESloadStringConv(CSTtxtComponentLibrary, name, STRtagOs);
    if (name.isEmpty())
        return nullptr;
    FILEprogramRelative(name);
    // A missing file ends here, before any attempt to open it.
    if (!FILEexists(name))
        return nullptr;
    str255 internal;
    RESloadStringConv(CSTtxtComponentLibraryName, internal, STRtagInternal);
    LIBopenOptions options;
    options.internalName = &internal;
    tqappfile* library = nullptr;
    // A non-zero result is a failure; a null library is treated the same.
    if (APPopenLibrary(library, name, FILEfolder(), options) || !library)
        return nullptr;
    // The binding is what boundToTask later reports for this library.
    library->owningTask = BASEfindIdeObject(designTaskEntry);
    return library;
}


tqappfile* CSTitemLibrary(const qdragitem& item)
{
    // The cast gives null both for no library and for a CSTlibrary of another type, so such items
    // yield null.
    auto* from = dynamic_cast<CSTappLibrary*>(item.subclassLibrary ? item.subclassLibrary : item.library);
    return from ? from->file() : nullptr;
}

CLASSREF CSTtemplateClassRef(const qdragitem& item)
{
    // Takes the item's own library even when it has a subclass library, unlike CSTitemLibrary.
    auto* from = dynamic_cast<CSTappLibrary*>(item.library);
    return CLASSREF{from ? from->file() : nullptr, item.classNumber};
}
