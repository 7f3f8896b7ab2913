// Class and method names in a line's first parameter.
#include "exec/classnames.h"

#include <cstring>
#include <string>

#include "calc/evaluator.h"
#include "calc/paramlists.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/memory.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "exec/services.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "values/fldval.h"

namespace {

char separator() { return char(LOCchars.nameSeparator); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Text n followed by the name becomes the composed error text.
int nameError(int n, const strxxx& name)
{
    str255 text;
    RESloadString(n, text);
    text.convertCharset(STRtagInternal);
    text.concat(' ', STRtagInternal);
    text.concat(name);
    ERRsetComposed(text, n);
    return SEQnameError;
}

tqappfile* openLibrary(void* library)
{
    return library && libfile::isRegistered(library) ? static_cast<tqappfile*>(static_cast<libfile*>(library))
                                                     : nullptr;
}

// Trailing digits as a method number when they are the method part (alone, or after "/"); the
// name is then cut before them. Each digit's share must stay below 30000, so a long run of digits
// is an error rather than a wrapped number. Digits that end a class's own name are left alone.
int readTrailingNumber(str255& name, int16_t& method)
{
    method = -1;
    int end = name.length();
    int start = end;
    while (start > 0 && isDigit(name.chars()[start - 1]))
        --start;
    if (start == end)
        return 0;
    bool alone = start == 0;
    bool afterSlash = start > 0 && name.chars()[start - 1] == '/';
    if (!alone && !afterSlash)
        return 0;
    int64_t value = 0, scale = 1;
    for (int i = end - 1; i >= start; --i) {
        int64_t share = int64_t(name.chars()[i] - '0') * scale;
        if (share > SEQmaxMethodNumber - 1)
            return SEQerrMethodNumber;
        value += share;
        if (scale <= SEQmaxMethodNumber)
            scale *= 10;
    }
    if (value > SEQmaxMethodNumber - 1)
        return SEQerrMethodNumber;
    method = int16_t(value);
    name.setLength(alone ? 0 : start - 1);
    return 0;
}

// The library "name" among the current task's libraries, else among all when it is the task's own
// or the task shares libraries.
tqappfile* findLibrary(const strxxx& name)
{
    const auto& lib = LIBserviceTable();
    const auto& exec = EXECserviceTable().library;
    void* task = lib.currentTask ? lib.currentTask() : nullptr;
    if (libfile* l = APPlibFindByName(name, true, task))
        return openLibrary(l);
    libfile* l = APPlibFindByName(name, false, nullptr);
    if (!l)
        return nullptr;
    void* own = exec.taskLibrary ? exec.taskLibrary(task) : nullptr;
    if (l == own || (exec.taskShares && exec.taskShares(task)))
        return openLibrary(l);
    return nullptr;
}

bool findClass(tqappfile* library, const strxxx& name, bool fromSearched, CLASSREF& out, int& kind)
{
    int32_t number = 0;
    if (!library || !name.length() || !library->findClassByName(name, number, kind, fromSearched, true))
        return false;
    out = CLASSREF{library, number};
    return true;
}

// The class method of that name (-1: none).
int16_t methodByName(const CLASSREF& cls, const strxxx& name)
{
    tqappfile* library = openLibrary(cls.library);
    if (!library || !name.length())
        return -1;
    int error = 0;
    INSTFMT format(library, cls.number, error);
    if (error)
        return -1;
    int32_t m = format.findMethodByName(0, name);
    return m >= 0 && m <= SEQmaxMethodNumber ? int16_t(m) : int16_t(-1);
}

int kindCheck(const SEQclassQuery& q, int kind, const strxxx& written)
{
    int wanted = q.kinds[0];
    if (wanted == 0 || wanted == 20 || kind == wanted || kind == q.kinds[1] || kind == q.kinds[2])
        return SEQnameResolved;
    return nameError(SEQerrClassKind, written);
}

// The class search proper, after any method part has been split off.
bool searchClass(str255& name, tqappfile* searched, const SEQclassQuery& q, str255& methodName, CLASSREF& out,
                 int& kind, int16_t& method)
{
    int p = name.pos(separator(), STRtagInternal);
    if (p > 1 && p < name.length()) {
        str255 libraryName(p - 1, name.chars(), STRtagInternal);
        str255 className(name.length() - p, name.chars() + p, STRtagInternal);
        tqappfile* library = findLibrary(libraryName);
        if (findClass(library, className, library == searched, out, kind))
            return true;
    } else if (findClass(searched, name, true, out, kind)) {
        return true;
    } else if (q.acceptStar && name.length() > 1 && name.chars()[0] == '*') {
        const auto& find = EXECserviceTable().menus.findBuiltIn;
        if (find && find(name, out)) {
            kind = SEQkindBuiltInMenu;
            return true;
        }
    }
    // Last, the general class search over the whole name as written.
    str255 whole = name;
    if (methodName.length()) {
        whole.concat(separator(), STRtagInternal);
        whole.concat(methodName);
    }
    if (CLASSREF::findByName(out, whole, searched, false, &kind)) {
        methodName.setLength(0);  // the "method" part was the class's own name
        return true;
    }
    // A notation path: a class, or a method of a class whose number is then taken.
    int32_t member = 0;
    // The path is read in the searched library, so that "$clib" names it.
    RECREF ctx;
    if (searched)
        ctx.initLibClass(searched, q.defaultClass.library == searched ? q.defaultClass.number : 0);
    if (CLASSREF::fromNotation(out, whole, &ctx, &kind, &member, nullptr)) {
        if (kind == 20) {
            if (q.acceptNumber && method < 0 && member >= 0 && member <= SEQmaxMethodNumber)
                method = int16_t(member);
            methodName.setLength(0);
        }
        return true;
    }
    return false;
}

}  // namespace

int SEQresolveClassName(str255& name, const SEQclassQuery& q, CLASSREF& out, int16_t& method)
{
    out = CLASSREF{};
    method = -1;
    name.convertCharset(STRtagInternal);
    name.trim(true, true);
    if (!name.length())
        return SEQnameNone;
    str255 written = name;
    if (q.acceptNumber && readTrailingNumber(name, method))
        return nameError(SEQerrMethodNumber, written);
    if (!name.length()) {
        if (method < 0)
            return SEQnameNone;
        if (method < SEQforeignMethod)
            out = q.defaultClass;
        return SEQnameResolved;
    }
    tqappfile* searched = openLibrary(q.defaultClass.library);
    if (!searched)
        searched = openLibrary(q.fallback);
    str255 methodName;
    if (q.acceptNumber && method < 0) {
        int last = 0;
        for (int i = name.length(); i > 1; --i)
            if (name.chars()[i - 1] == separator()) {
                last = i;
                break;
            }
        if (last > 1) {
            methodName.set(name.chars() + last, name.length() - last, STRtagInternal);
            name.setLength(last - 1);
        } else if (name.pos(separator(), STRtagInternal) == 0 && CLASSREF::exists(q.defaultClass)) {
            int16_t m = methodByName(q.defaultClass, name);
            if (m >= 0) {
                out = q.defaultClass;
                method = m;
                return SEQnameResolved;
            }
        }
    }
    int kind = 0;
    if (!searchClass(name, searched, q, methodName, out, kind, method)) {
        out = CLASSREF{};
        return nameError(SEQerrNoClass, written);
    }
    if (methodName.length() && method < 0)
        method = methodByName(out, methodName);
    return kindCheck(q, kind, written);
}

namespace {

// Splits text from its end into at most three parts (method, class, library); the last separator
// may also be "/". False when there are more parts, or a part is empty or too long.
bool splitLineName(const std::string& text, std::string parts[3], int& count)
{
    count = 0;
    size_t end = text.size();
    while (true) {
        size_t cut = std::string::npos;
        for (size_t i = end; i > 0; --i) {
            char c = text[i - 1];
            if (c == separator() || (count == 0 && c == '/')) {
                cut = i - 1;
                break;
            }
        }
        size_t start = cut == std::string::npos ? 0 : cut + 1;
        if (count == 3 || end - start == 0 || end - start > 255)
            return false;
        parts[count++] = text.substr(start, end - start);
        if (cut == std::string::npos)
            return true;
        end = cut;
    }
}

bool allDigits(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!isDigit(c))
            return false;
    return true;
}

// The parts resolved from the left: library, class, method (a number up to 30000 or a name).
bool resolveParts(const std::string parts[3], int count, const CLASSREF& defaultClass, CLASSREF& out, int16_t& method)
{
    if (count < 2)
        return false;
    tqappfile* library = openLibrary(defaultClass.library);
    if (count == 3)
        library = openLibrary(
            APPlibFindByName(str255(int(parts[2].size()), parts[2].data(), STRtagInternal), false, nullptr));
    int kind = 0;
    CLASSREF cls;
    if (!findClass(library, str255(int(parts[1].size()), parts[1].data(), STRtagInternal), true, cls, kind))
        return false;
    int16_t m = -1;
    if (allDigits(parts[0])) {
        if (parts[0].size() > 5 || std::stoi(parts[0]) > SEQmaxMethodNumber)
            return false;
        m = int16_t(std::stoi(parts[0]));
    } else {
        m = methodByName(cls, str255(int(parts[0].size()), parts[0].data(), STRtagInternal));
    }
    if (m < 0)
        return false;
    out = cls;
    method = m;
    return true;
}

// Parameter 0's text: as written for plain text and for names without "[", else evaluated.
bool lineText(seqnrec& line, const RECREF& ctx, bool evaluate, str255& out)
{
    if (evaluate)
        return line.getParamText(ctx, out) == 0;
    handle written;
    line.detokenizeParam(0, ctx, false, written);
    out.set(reinterpret_cast<const char*>(written.data()), written.length(), STRtagInternal);
    return true;
}

// A parameter's text: as written (kind 16, or kind 0 without "["), else evaluated.
bool parameterText(const RECREF& ctx, int kind, const uint8_t* data, int32_t length, str255& out)
{
    handle written;
    if (kind == SEQkindText || kind == 0) {
        TOKdetokenizeParameter(ctx, kind, data, length, written);
        if (kind == SEQkindText || !std::memchr(written.data(), '[', size_t(written.length()))) {
            out.set(reinterpret_cast<const char*>(written.data()), written.length(), STRtagInternal);
            return true;
        }
    }
    fldval v;
    if (DMevalCalc(ctx, kind, data, length, CALCasProduced, 255, v))
        return false;
    v.getChar(out);
    return true;
}

}  // namespace

int SEQresolveLineMethod(seqnrec& line, const CLASSREF& defaultClass, const RECREF& ctx, CLASSREF& out, int16_t& method,
                         const uint8_t** tokens, int32_t* tokenLength)
{
    out = CLASSREF{};
    method = -1;
    if (tokens)
        *tokens = nullptr;
    if (tokenLength)
        *tokenLength = 0;
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(0, kind, data, length);
    if (!data || length <= 0)
        return SEQnameNone;
    if (kind == 4) {
        // The head of the parameter holds the name; its tokens go back to the caller.
        int headKind;
        const uint8_t* head;
        int32_t headLength;
        if (!SEQnameHead(kind, data, length, headKind, head, headLength) || headLength <= 0)
            return SEQnameNone;
        kind = headKind;
        data = head;
        length = headLength;
        if (data[0] >= 2) {
            if (tokens)
                *tokens = data;
            if (tokenLength)
                *tokenLength = length;
        }
    }
    str255 text;
    if (!parameterText(ctx, kind, data, length, text))
        return SEQnameNone;
    text.convertCharset(STRtagInternal);
    std::string s(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    // Spaces around a calculated name are not part of it: " Main/$report " names what
    // "Main/$report" names.
    s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
    s.erase(s.find_last_not_of(' ') + 1);
    if (allDigits(s) && s.size() <= 5 && std::stoi(s) <= SEQmaxMethodNumber) {
        out = defaultClass;
        method = int16_t(std::stoi(s));
        return SEQnameResolved;
    }
    std::string parts[3];
    int count = 0;
    if (splitLineName(s, parts, count) && resolveParts(parts, count, defaultClass, out, method))
        return SEQnameResolved;
    SEQclassQuery q;
    q.defaultClass = defaultClass;
    q.acceptNumber = true;
    return SEQresolveClassName(text, q, out, method);
}

int SEQresolveLineClass(seqnrec& line, bool evaluate, const RECREF& ctx, const SEQclassQuery& query, CLASSREF& out,
                        int16_t& method)
{
    out = CLASSREF{};
    method = -1;
    str255 text;
    if (!lineText(line, ctx, evaluate, text))
        return SEQnameNone;
    if (!evaluate && text.pos('[', STRtagInternal))
        return SEQnameNone;
    return SEQresolveClassName(text, query, out, method);
}

bool SEQresolveFileClass(const RECREF& ctx, const strxxx& name, FVALREF& out, bool withType)
{
    (void)withType;
    out.reset(ctx);
    str255 text;
    text.set(name.chars(), name.length(), name.tag());
    SEQclassQuery q;
    CLASSREF cls;
    int16_t method = -1;
    int r;
    {
        // Only a failure here leaves a composed error behind; the caller answers false instead.
        SEQkeepComposed keep;
        r = SEQresolveClassName(text, q, cls, method);
    }
    if (r != SEQnameResolved || !CLASSREF::exists(cls))
        return false;
    int32_t fileClass = cls.library->getFileClassNumber(cls.number);
    if (!fileClass)
        return false;
    out.context.owner = static_cast<libfile*>(cls.library);
    out.kind = fileClass;
    out.number = 0;
    return true;
}

SEQkeepComposed::SEQkeepComposed() : text_(ERRcomposedText), number_(ERRcomposedNumber()) {}
SEQkeepComposed::~SEQkeepComposed() { ERRsetComposed(text_, number_); }

std::string SEQclassMethodName(const CLASSREF& cls, int method)
{
    if (!CLASSREF::exists(cls) || method < 0)
        return std::string();
    int error = 0;
    INSTFMT format(cls.library, cls.number, error);
    if (error)
        return std::string();
    str255 name;
    format.getMethodName(0, method, name);
    name.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
}

int SEQclassFromName(const RECREF& ctx, const strxxx& text, int kind, CLASSREF& out)
{
    SEQclassQuery query;
    if (methodcall* call = EXECcallOf(ctx); call && libfile::isRegistered(call->classRef.library))
        query.defaultClass = CLASSREF{static_cast<tqappfile*>(call->classRef.library), call->classRef.classNumber};
    if (auto* library = static_cast<tqappfile*>(ctx.owner); libfile::isRegistered(library))
        query.fallback = library;
    query.kinds[0] = kind;
    str255 name(text);
    int16_t method = -1;
    if (int r = SEQresolveClassName(name, query, out, method))
        return r == SEQnameNone ? SEQerrNoClass : r;
    return 0;
}
