// CLASSREF: a class of an open library, named by {library, class number}; its text form is the
// library's internal name, the library separator (a locale character) and the class name. The
// tests other parts ask of a referenced class: exists, read-only, derived from its kind's root
// class, shown as protected. And classdata, the holder of the data block a class record keeps in
// slot 10.
//
// A reference does not own its library and is valid only while the library is open: holders ask
// CLASSREF::exists, which checks the library in the registry before touching it.
#pragma once

#include <cstdint>
#include <string>

#include "core/strings.h"

class tqappfile;
class libfile;
class crb;

// The state of a file class for the data tools: 3 when it is not available (no file class, no
// variable data, no examiner).
int getFileClassState(tqappfile* library, const void* context, int32_t number, int& state);

struct CLASSREF {
    tqappfile* library = nullptr;
    int32_t number = 0;

    static void clear(CLASSREF& ref) { ref = CLASSREF{}; }
    static bool exists(const CLASSREF& ref);
    // "lib" + separator + "class" names the class of that open library; a text without the
    // separator, or with it first or last, names a class of the default library. A library
    // owned by a task is seen (unless anyOwner) only from a default library of the same task.
    static bool findByName(CLASSREF& out, const strxxx& name, tqappfile* defaultLibrary, bool anyOwner, int* kind);
    // A notation path naming a class, or a method of a class (kind 20, with its member number);
    // for a class, dataFile (when given) gets the data file the path names. False (out null) for
    // any other path.
    static bool fromNotation(CLASSREF& out, const strxxx& text, const void* context, int* kind, int32_t* member,
                             void** dataFile);
    static void fullName(const CLASSREF& ref, strxxx& out);
    // Hidden classes and libraries opened without access (level negative) are read-only.
    static bool isReadOnly(const CLASSREF& ref);
    // With option A on, whether a window, report, menu, toolbar or remote form class descends
    // from the root class of its kind (texts 22500 to 22507).
    static bool isDerivedFromKindRoot(const CLASSREF& ref);
    static bool showsProtectedSign(const CLASSREF& ref);
    // The class record in its packed form (what the clipboard and the notation carry): 0, 1202
    // when the class is not there, or the error of reading it.
    static int copyToHandle(const CLASSREF& ref, std::string& out);
    // Every stored calculation of the class tokenised again from its text (the method layer's
    // work): the first error, the class then not written back, or 0. 1 without the method layer.
    static int recompile(const CLASSREF& ref);
    // Replaces the class record by a packed one of the same class kind: 0; 1 for empty bytes, a
    // missing class or a record of another kind; 1286 for a record of a later format version, 8098
    // for an earlier one; or the error of the replacement.
    static int replaceFromHandle(const CLASSREF& ref, const std::string& bytes);
    // A cache-only class made from a record (taken over): its number goes into ref.
    static int newCacheClass(CLASSREF& ref, crb* record, const CLASSREF* superclass, const CLASSREF* taskClass);
    // The class a file class number names, through the library's linked library when it keeps
    // the class there; otherwise {library, number}.
    static void resolveLinked(tqappfile* library, int32_t number, CLASSREF& out);
};

// A class position: a class reference and the position fields its users keep with it (the root
// object, the debugger and the method editor fill them).
struct CLASSPOS {
    CLASSREF ref;
    int16_t first = 0;
    int16_t second = 0;
    int32_t third = 0;
    uint8_t flags[2] = {};
    int32_t fourth = 0;
    void copy(const CLASSPOS& source) { *this = source; }
};

// The record definition of a file class (1 to 99, 256 to 0x3FFFEFFF; from 0x40000001 the file
// class number + 0x40000000): a copy the caller frees, or null.
class recdef;
recdef* LIBgetRecordDefinition(tqappfile* library, int32_t number);

// Whether the object is an open library.
bool LIBisOpenFile(const void* object);
// Message n with the class name at its "$" becomes the global error text; answers 101.
int FMTclassError(int message, tqappfile* library, int32_t number);
// 1551 when the class must not be changed (read-only), else 0.
int FMTcheckChange(const CLASSREF& ref);

// The data block of a class record's slot 10, read and rewritten through the class cache.
class classdata {
public:
    classdata() = default;
    ~classdata() { close(); }
    classdata(const classdata&) = delete;
    classdata& operator=(const classdata&) = delete;

    // Takes the class record (one use); 0 or the error.
    int open(tqappfile* library, int32_t number);
    // A fresh block when empty: header length + 200 zero bytes, the header byte at 1, the
    // header length at 6, 1 at 12 and 20. 0, or 1109.
    int create(uint8_t headerByte, int16_t headerLength);
    int reserve(int32_t size);
    // Writes the block into slot 10 and the class back.
    int save();
    void close();

    std::string block;

private:
    tqappfile* library_ = nullptr;
    int32_t number_ = 0;
    bool opened_ = false;
};
