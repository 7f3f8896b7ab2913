// Class references and class data blocks: see classref.h.
#include "library/classref.h"

#include "core/byteorder.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/texts.h"
#include "library/classcache.h"
#include "library/classformat.h"
#include "library/classrecords.h"
#include "library/errnums.h"
#include "library/filefmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/prefs.h"
#include "library/services.h"
#include "rows/crb.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Turns names, notation paths and {library, number} pairs into class references, answers questions
// about the class a reference names, and moves class records in and out as packed bytes. A
// reference holds a bare library pointer, so the registry is asked before the code reads through
// it. Name lookups end in tqappfile::findClassByName; record access ends in getClassRecord, whose
// use is given back with releaseClassRecord. classdata stretches that pair over its lifetime: open
// takes the use and copies the slot's bytes, close gives the use back. Work of other layers goes
// through LIBserviceTable entries that may be empty, each with its own answer for that case.
constexpr int textHidden = 1551;
constexpr int settingProtected = 40;

bool openLibrary(const tqappfile* library) { return libfile::isRegistered(library) && LIBisOpenFile(library); }

}  // namespace

bool LIBisOpenFile(const void* object) { return APPlibIsOpen(object); }

// The order of the tests matters: the pointer may outlive its library, so the registry is asked
// before isOpen reads through it. classExists is content with an entry in the class cache, so a
// class without a row in the table can exist too.
bool CLASSREF::exists(const CLASSREF& ref)
{
    if (!ref.library || !libfile::isRegistered(ref.library) || !ref.library->isOpen())
        return false;
    return ref.library->classExists(ref.number);
}

bool CLASSREF::findByName(CLASSREF& out, const strxxx& name, tqappfile* defaultLibrary, bool anyOwner, int* kind)
{
    out = CLASSREF{};
    if (kind)
        *kind = 0;
    str255 text;
    text.set(name.chars(), name.length(), name.tag());
    // Converted before the search, as the separator and both parts cut out below are handled as
    // internal text.
    text.convertCharset(STRtagInternal);
    int p = text.pos(char(LOCchars.nameSeparator), STRtagInternal);
    tqappfile* library = defaultLibrary;
    str255 className;
    // p counts from 1. With "." as the separator, "lib.menu" has p = 4 and length 8: 3 characters
    // of library name, and a class name of 4 characters from offset 4. With p = 0, 1 or 8 the
    // whole text is the class name, separator included.
    if (p > 1 && p < text.length()) {
        str255 libraryName(p - 1, text.chars(), STRtagInternal);
        auto* found = static_cast<tqappfile*>(APPlibFindByName(libraryName, false, nullptr));
        if (!found)
            return false;
        // A library without an owning task is open to every caller. A default library that is no
        // longer registered counts as none, so its owningTask is not read.
        if (!anyOwner && found->owningTask &&
            !(defaultLibrary && libfile::isRegistered(defaultLibrary) &&
              defaultLibrary->owningTask == found->owningTask))
            return false;
        library = found;
        className.set(text.chars() + p, text.length() - p, STRtagInternal);
    } else {
        className = text;
    }
    // Covers both ways to get here: the default library may be null or closed since the caller
    // kept it.
    if (!library || !libfile::isRegistered(library))
        return false;
    int32_t number = 0;
    int k = 0;
    // Asked with show hidden and show all, so a hidden class resolves as well; whether it may be
    // changed is left to FMTcheckChange. out is filled only after this succeeds and stays null on
    // each earlier return.
    if (!library->findClassByName(className, number, k, true, true))
        return false;
    out.library = library;
    out.number = number;
    if (kind)
        *kind = k;
    return true;
}

bool CLASSREF::fromNotation(CLASSREF& out, const strxxx& text, const void* context, int* kind, int32_t* member,
                            void** dataFile)
{
    out = CLASSREF{};
    if (kind)
        *kind = 0;
    if (member)
        *member = 0;
    if (dataFile)
        *dataFile = nullptr;
    const auto& resolve = LIBserviceTable().classFromNotation;
    if (!resolve || !text.length())
        return false;
    str255 path;
    path.set(text.chars(), text.length(), text.tag());
    path.convertCharset(STRtagInternal);
    libfile* library = nullptr;
    int32_t number = 0, m = 0;
    int k = 0;
    void* file = nullptr;
    // The resolver gets a place for the data file only when the caller wants one. Its library is
    // checked in the registry before it is cast and used.
    if (!resolve(path, context, library, number, k, m, dataFile ? &file : nullptr) || !library ||
        !libfile::isRegistered(library))
        return false;
    auto* lib = static_cast<tqappfile*>(library);
    out = CLASSREF{lib, number};
    // Kind 20 is kept as the resolver gave it, since it names a method and not the class. For
    // anything else the kind is read from the class itself. Member and data file exclude each
    // other: the first is filled for kind 20 only, the second for the other kinds only.
    if (k != 20)
        k = lib->getClassKind(number);
    if (kind)
        *kind = k;
    if (member && k == 20)
        *member = m;
    if (dataFile && k != 20)
        *dataFile = file;
    return true;
}

int getFileClassState(tqappfile* library, const void* context, int32_t number, int& state)
{
    // The answer is both returned and put in state. 3 stands until the examiner replaces it, so a
    // null or closed library, a number getFileClassNumber turns into 0 and an empty service entry
    // all give 3.
    state = 3;
    if (!library || !libfile::isRegistered(library) || !library->getFileClassNumber(number))
        return state;
    const auto& examine = LIBserviceTable().fileClassState;
    if (examine)
        state = examine(*library, context, number);
    return state;
}

void CLASSREF::fullName(const CLASSREF& ref, strxxx& out)
{
    out.set("", STRtagInternal);
    // A library that is gone gives an empty text. A class that cannot be found still gives the
    // library name and the separator, with nothing after them.
    if (!libfile::isRegistered(ref.library))
        return;
    out.set(ref.library->internalName.chars(), ref.library->internalName.length(), ref.library->internalName.tag());
    out.concat(char(LOCchars.nameSeparator), STRtagInternal);
    str255 name;
    ref.library->getClassName(ref.number, name);
    out.concat(name);
}

bool CLASSREF::isReadOnly(const CLASSREF& ref)
{
    // Doubt counts as read-only: a library that is gone answers true here, and getClassFlags
    // answers LIBflagHidden for a class it cannot read, which the next test turns into true.
    if (!libfile::isRegistered(ref.library))
        return true;
    if (ref.library->getClassFlags(ref.number) & LIBflagHidden)
        return true;
    return ref.library->accessLevel < 0;
}

bool CLASSREF::isDerivedFromKindRoot(const CLASSREF& ref)
{
    if (!APPlibOptionFlag() || !exists(ref))
        return false;
    int kind = ref.library->getClassKind(ref.number);
    int text = kind == LIBkindWindow       ? 22500
               : kind == LIBkindReport     ? 22507
               : kind == LIBkindMenu       ? 22505
               : kind == LIBkindToolbar    ? 22506
               : kind == LIBkindRemoteForm ? 22501
                                           : 0;
    // Kinds outside the five have no root text and are never derived from one.
    if (!text)
        return false;
    CLASSREF top = ref;
    bool any = false;
    // Climbs one superclass at a time, across libraries, until there is none to be had. The limit
    // of 64 steps ends a chain that leads back to itself.
    for (int depth = 0; depth < 64; ++depth) {
        libfile* owner = nullptr;
        int32_t super = 0;
        if (!top.library->getSuperclass(top.number, owner, super, nullptr) || !libfile::isRegistered(owner))
            break;
        top = CLASSREF{static_cast<tqappfile*>(owner), super};
        any = true;
    }
    // A class without a superclass is not derived, even when it is the root class itself.
    if (!any)
        return false;
    str255 root, name;
    RESloadString(text, root);
    top.library->getClassName(top.number, name);
    // The top is matched by its name alone, not by its library. An empty root text matches
    // nothing, so a top without a name does not pass.
    return root.length() && name.compare(root, true) == 0;
}

bool CLASSREF::showsProtectedSign(const CLASSREF& ref)
{
    if (!exists(ref) || tqappfile::isCacheOnlyNumber(ref.number) || PREFS().noProtectedSign)
        return false;
    str255 setting;
    ref.library->readSettingText(settingProtected, setting);
    // The text in slot 40 belongs to the whole library; flag 0x20 takes a single class out of it.
    return setting.length() && !(ref.library->getClassFlags(ref.number) & 0x20);
}

int CLASSREF::newCacheClass(CLASSREF& ref, crb* record, const CLASSREF* superclass, const CLASSREF* taskClass)
{
    // The caller gives up the record whatever the answer is: the failures below delete it, and
    // after success it stays with the cache entry. ref.library must be set on entry, and
    // ref.number changes only on success.
    if (!record)
        return LIBerrNoMemory;
    if (!libfile::isRegistered(ref.library) || !ref.library->isOpen()) {
        delete record;
        return LIBerrNotOpen;
    }
    LIBcacheEntry* entry = nullptr;
    int error = ref.library->addCacheClass(record, entry, superclass ? superclass->library : nullptr,
                                           superclass ? superclass->number : 0,
                                           taskClass ? taskClass->library : nullptr, taskClass ? taskClass->number : 0);
    if (error) {
        delete record;
        return error;
    }
    ref.number = entry->number;
    return 0;
}

int FMTclassError(int message, tqappfile* library, int32_t number)
{
    str255 text;
    RESloadString(message, text);
    str255 name;
    if (libfile::isRegistered(library))
        library->getClassName(number, name);
    // A message without a place for the name gets it at the end. With a library that is gone the
    // name is empty, but the message is still set.
    if (!text.insertstr(name))
        text.concat(name);
    ERRsetComposed(text, message);
    return LIBerrComposed;
}

int FMTcheckChange(const CLASSREF& ref)
{
    // A refusal comes back as LIBerrComposed with text 1551 already set as the error text, so a
    // caller can pass the answer straight on.
    return CLASSREF::isReadOnly(ref) ? FMTclassError(textHidden, ref.library, ref.number) : 0;
}

void CLASSREF::resolveLinked(tqappfile* library, int32_t number, CLASSREF& out)
{
    // The fallback is set first; only a file class of the same name in the linked library replaces
    // it. A class of another kind with that name leaves the fallback standing.
    out = CLASSREF{library, number};
    if (!libfile::isRegistered(library) || !libfile::isRegistered(library->linkedLibrary))
        return;
    auto* linked = static_cast<tqappfile*>(library->linkedLibrary);
    str255 name;
    library->getClassName(number, name);
    int32_t found = 0;
    int kind = 0;
    if (name.length() && linked->findClassByName(name, found, kind, true, true) && kind == LIBkindFile)
        out = CLASSREF{linked, found};
}

recdef* LIBgetRecordDefinition(tqappfile* library, int32_t number)
{
    // 0x40000005 becomes 5. 0x40000000 itself is not reduced and fails the range test below, as do
    // 100 to 255.
    if (number > 0x40000000)
        number -= 0x40000000;
    bool fileClassNumber = (number >= 1 && number <= 99) || (number >= 256 && number <= 0x3FFFEFFF);
    if (!fileClassNumber || !libfile::isRegistered(library))
        return nullptr;
    CLASSREF ref;
    CLASSREF::resolveLinked(library, number, ref);
    // The range does not prove the kind, so the class itself is asked, after the linked library
    // has had its say.
    if (!libfile::isRegistered(ref.library) || ref.library->getClassKind(ref.number) != LIBkindFile)
        return nullptr;
    // Through the file class format, so the definition names the file classes it connects to.
    int error = 0;
    filefmt f(ref.library, ref.number, &error);
    return error ? nullptr : f.getRecordDefinition(true);
}

// ---- class data blocks ----

int classdata::open(tqappfile* library, int32_t number)
{
    // Gives back the use of an earlier open, so one object can be opened for class after class.
    close();
    if (!openLibrary(library) && !(libfile::isRegistered(library) && library->isOpen()))
        return LIBerrNotOpen;
    crb* record = nullptr;
    // The use taken here is held until close. opened_ is set only after it, so a failed open
    // leaves nothing to give back.
    if (int e = library->getClassRecord(number, record, false))
        return e;
    library_ = library;
    number_ = number;
    opened_ = true;
    block.clear();
    fldval* v = record->getFieldVal(FMTslotTableBlock, false);
    unsigned char* data = nullptr;
    int32_t length = 0;
    // A missing, empty or non-binary slot leaves the block empty and is no error; create can then
    // fill it. Otherwise the bytes are copied, so the block can grow without touching the record.
    if (v && v->type() == fftBinary)
        v->getRaw(data, length);
    if (data && length > 0)
        block.assign(reinterpret_cast<const char*>(data), size_t(length));
    return 0;
}

int classdata::create(uint8_t headerByte, int16_t headerLength)
{
    // A block that open has read is kept as it is.
    if (!block.empty())
        return 0;
    // 24 is the least that holds the fields set below, as the last starts at 20 and takes 4 bytes.
    // A headerLength of 10 thus becomes 24, and the block 224 bytes.
    if (headerLength < 24)
        headerLength = 24;
    block.assign(size_t(headerLength) + 200, '\0');
    auto* p = reinterpret_cast<unsigned char*>(block.data());
    p[1] = headerByte;
    BYTEputShortBE(uint16_t(headerLength), p + 6);
    BYTEputLongBE(1, p + 12);
    BYTEputLongBE(1, p + 20);
    return 0;
}

int classdata::reserve(int32_t size)
{
    // Refused before the cast, which would turn a negative size into a huge one. The block only
    // grows, and the added bytes are zero.
    if (size < 0)
        return LIBerrNoMemory;
    if (size_t(size) > block.size())
        block.resize(size_t(size), '\0');
    return 0;
}

int classdata::save()
{
    if (!opened_ || !libfile::isRegistered(library_))
        return LIBerrNotOpen;
    crb* record = nullptr;
    // A second use beside the one open took. It is given back below whether or not the write
    // succeeds, while the one from open stays until close.
    if (int e = library_->getClassRecord(number_, record, false))
        return e;
    LIBwriteSlotBytes(*record, FMTslotTableBlock, reinterpret_cast<const unsigned char*>(block.data()),
                      int32_t(block.size()));
    library_->setClassChanged(number_, true);
    int error = library_->writeBackClass(number_, nullptr);
    library_->releaseClassRecord(number_);
    return error;
}

void classdata::close()
{
    // The library may have been closed in between, and then there is nothing to give back. The
    // block keeps its bytes after close, and a second close does nothing.
    if (opened_ && libfile::isRegistered(library_))
        library_->releaseClassRecord(number_);
    opened_ = false;
    library_ = nullptr;
}

int CLASSREF::recompile(const CLASSREF& ref)
{
    const auto& compile = LIBserviceTable().recompileClass;
    return compile ? compile(ref) : 1;
}

int CLASSREF::copyToHandle(const CLASSREF& ref, std::string& out)
{
    out.clear();
    if (!exists(ref))
        return LIBerrNotOpen;
    int error = 0;
    APPFMT format(ref.library, ref.number, error);
    if (error)
        return error;
    const unsigned char* data = nullptr;
    int32_t length = 0;
    format.packedData(data, length);
    // Copied while format is alive; out was emptied first, so an error leaves no old bytes in it.
    if (data && length > 0)
        out.assign(reinterpret_cast<const char*>(data), size_t(length));
    return 0;
}

int CLASSREF::replaceFromHandle(const CLASSREF& ref, const std::string& bytes)
{
    if (bytes.empty() || !exists(ref))
        return 1;
    const int kind = ref.library->getClassKind(ref.number);
    int error = 0;
    APPFMT replacement(static_cast<const crb*>(nullptr), ref.library, kind, error);
    if (error)
        return error;
    // The record must be a whole record of the class's own kind, in this program's format.
    if (replacement.loadPacked(reinterpret_cast<const unsigned char*>(bytes.data()), int32_t(bytes.size())) != 0 ||
        replacement.getClassKind() != kind)
        return 1;
    // A record without a version slot, or with one that cannot be read, is compared as version 0.
    fldval* version = replacement.getSlot(FMTslotVersion, false, error);
    const int32_t v = version && !error ? version->getLong() : 0;
    if (v > LIBrecordVersion)
        return LIBerrRecordTooNew;
    if (v < LIBrecordVersion)
        return LIBerrRecordTooOld;
    // The class is read for update (so that it is in the class cache) while its record is
    // replaced.
    crb* held = nullptr;
    if (int e = ref.library->getClassRecord(ref.number, held, true))
        return e;
    // The answer is kept so that the use taken above is given back on failure too.
    int answer = ref.library->replaceClassRecord(ref.number, *replacement.record());
    ref.library->releaseClassRecord(ref.number);
    return answer;
}
