// Class and method names that commands take in their first parameter: "class", "library.class",
// "class.method", "library.class.method", "class/12" or "12" (a method of the default class). The
// separator is the locale's notation separator; a method number may also follow a "/".
//
// Results: 0 resolved; 1 nothing named, or a name that can only be known when the method runs;
// 101 an error whose text (8109 no such class, 8110 a class of the wrong kind, 8112 a method
// number too large), followed by the name as written, is the composed error text.
#pragma once

#include <cstdint>
#include <string>

#include "core/strings.h"
#include "library/classref.h"

class seqnrec;
struct FVALREF;
struct RECREF;

inline constexpr int SEQnameResolved = 0;
inline constexpr int SEQnameNone = 1;
inline constexpr int SEQnameError = 101;
inline constexpr int SEQerrNoClass = 8109;
inline constexpr int SEQerrClassKind = 8110;
inline constexpr int SEQerrMethodNumber = 8112;
// Method numbers of a class go up to this; from SEQforeignMethod on a bare number names no class.
inline constexpr int SEQmaxMethodNumber = 30000;
inline constexpr int SEQforeignMethod = 11001;
// The kind a built-in menu found by a "*" name counts as.
inline constexpr int SEQkindBuiltInMenu = 5;

struct SEQclassQuery {
    CLASSREF defaultClass;          // the class a bare method belongs to; its library is searched
    tqappfile* fallback = nullptr;  // searched when the default class has no library
    bool acceptNumber = false;      // trailing digits (after "/", or alone) are a method number
    bool acceptStar = false;        // "*name" may name a built-in menu
    int kinds[3] = {0, 0, 0};       // wanted kinds (first 0 or 20: any kind)
};

// Resolves name (trimmed in place, and cut before a method part) to a class and a method number
// (-1 when none is named).
int SEQresolveClassName(str255& name, const SEQclassQuery& query, CLASSREF& out, int16_t& method);

// The class a name names, of a kind (0: any), looked for as the method running in ctx names
// classes: its own class's library first, else the library of ctx. 0, SEQerrNoClass when the name
// names nothing, or SEQnameError with the composed error text.
int SEQclassFromName(const RECREF& ctx, const strxxx& text, int kind, CLASSREF& out);

// Parameter 0 of a line as a class and method: "12" (0 to 30000) names a method of the default
// class; otherwise up to three parts split from the end (method, class, library; the last
// separator may be "/"), and whatever they do not resolve goes to SEQresolveClassName.
// Parameter 0 is evaluated in the context unless it is plain text or a name without "[".
// A parameter of kind 4 names the method in its head, whose tokens (when their first byte is 2
// or more) are handed back.
int SEQresolveLineMethod(seqnrec& line, const CLASSREF& defaultClass, const RECREF& ctx, CLASSREF& out, int16_t& method,
                         const uint8_t** tokens = nullptr, int32_t* tokenLength = nullptr);

// Parameter 0 of a line as a class name: evaluated in the context (evaluate), or as written, where
// a name holding "[" gives 1 (it is known only when the line runs).
int SEQresolveLineClass(seqnrec& line, bool evaluate, const RECREF& ctx, const SEQclassQuery& query, CLASSREF& out,
                        int16_t& method);

// A class name (without a default class) resolved to the file class the class defines: out names
// it (the class's library as context, the file class number as kind, number 0). False when the
// name names no class or the class defines no file class.
bool SEQresolveFileClass(const RECREF& ctx, const strxxx& name, FVALREF& out, bool withType);

// The name of method number method of a class's own methods (empty when none).
std::string SEQclassMethodName(const CLASSREF& cls, int method);

// Keeps the composed error text as it was while names are resolved only to be shown or tried.
class SEQkeepComposed {
public:
    SEQkeepComposed();
    ~SEQkeepComposed();
    SEQkeepComposed(const SEQkeepComposed&) = delete;
    SEQkeepComposed& operator=(const SEQkeepComposed&) = delete;

private:
    str255 text_;
    int number_;
};
