// Method lines of older libraries: see lineupgrade.h.
#include "exec/lineupgrade.h"

#include <cstring>

#include "calc/paramlists.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "exec/classnames.h"
#include "exec/errnums.h"
#include "exec/lineedit.h"
#include "exec/methodblock.h"
#include "library/libfile.h"

namespace {

constexpr const char* moduleTag = "SEQUPGRADE";

constexpr int oldComment = 147;
constexpr int callSameClass = 496;
constexpr int textOldComment = 9189;
constexpr int oldMaxMethod = 500;

bool namesMethodByNumber(int c)
{
    return c == MCMDsetControlMethod || c == MCMDcallMethod || c == MCMDsetWindowMainFile || c == MCMDsetTimerMethod ||
           c == MCMDsetStartupMethod || c == MCMDsetErrorHandler || c == MCMDnoteErrorHandler;
}

// The new text of a parameter that names a method by its number: the method's name, after the
// class name and "/" when the class is another one. Empty when it names no method so.
std::string byName(const std::string& text, const CLASSREF& cls, bool& sameClass)
{
    size_t digits = text.size();
    while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9')
        --digits;
    if (digits == text.size() || text.size() - digits > 3 || (digits > 0 && text[digits - 1] != '/'))
        return std::string();
    int number = std::stoi(text.substr(digits));
    if (number > oldMaxMethod)
        return std::string();
    std::string className = digits > 0 ? text.substr(0, digits - 1) : std::string();
    CLASSREF target = cls;
    if (!className.empty()) {
        str255 name(int(className.size()), className.data(), STRtagInternal);
        SEQclassQuery q;
        q.defaultClass = cls;
        int16_t ignored = -1;
        SEQkeepComposed keep;
        if (SEQresolveClassName(name, q, target, ignored) != SEQnameResolved)
            return std::string();
    }
    std::string method = SEQclassMethodName(target, number);
    if (method.empty())
        return std::string();
    sameClass = target.library == cls.library && target.number == cls.number;
    return sameClass ? method : className + "/" + method;
}

}  // namespace

bool SEQupgradeMethodCode(std::string& code, const CLASSREF& cls)
{
    if (code.size() <= 1)
        return false;
    seqnrecbuf b;
    if (!b.block.setSize(int32_t(code.size())))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::memcpy(b.block.data(), code.data(), code.size());
    b.indexLines();
    RECREF ctx;
    ctx.owner = cls.library ? static_cast<libfile*>(cls.library) : nullptr;
    bool any = false;
    for (int n = 1; n <= b.lineCount(); ++n) {
        seqnrec2 line;
        if (!b.getEditLine(n, line))
            continue;
        uint16_t c = line.command();
        if (c == oldComment) {
            str255 text;
            RESloadStringConv(textOldComment, text, STRtagInternal);
            seqnrec2 replaced(MCMDcomment);
            replaced.setParam(0, SEQkindText, text.chars(), text.length());
            b.putLine(n, replaced);
            any = true;
            continue;
        }
        if (!namesMethodByNumber(c))
            continue;
        int kind;
        const uint8_t* d;
        int32_t length;
        line.readParam(0, kind, d, length);
        if (!d || length <= 0)
            continue;
        handle shown;
        line.detokenizeParam(0, ctx, false, shown);
        std::string text(reinterpret_cast<const char*>(shown.data()), size_t(shown.length() > 0 ? shown.length() : 0));
        bool sameClass = false;
        std::string named = byName(text, cls, sameClass);
        if (named.empty() ||
            line.setParamFromText(0, ctx, reinterpret_cast<const uint8_t*>(named.data()), int32_t(named.size()), kind))
            continue;
        if (c == MCMDcallMethod && sameClass)
            line.setCommand(callSameClass);
        b.putLine(n, line);
        any = true;
    }
    if (any)
        code.assign(reinterpret_cast<const char*>(b.block.data()), size_t(b.block.size()));
    return any;
}
