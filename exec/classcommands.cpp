// The design commands of methods that act on classes: make a class of a kind or a subclass (380),
// rename (381), duplicate (383), describe (382) and delete (384) a class, write a class record back now (420), and
// let a class go of the class cache (427). Each sets the flag to its success.
//
// The line's text names the class; 380 to 383 take "first/second", split at the last "/" that is
// not doubled. A class is changed by the notation layer's class actions, as `$name`, `$desc`,
// `$add` and `$remove` change it. Only the main context runs them, but for 420 and 427.
#include "exec/classcommands.h"

#include "core/locale.h"
#include "core/strings.h"
#include "exec/classnames.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "library/classcache.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/classitem.h"

namespace {

// Every occurrence of the locale's notation prefix (names never hold it).
void removePrefix(str255& s)
{
    const std::string& prefix = LOCchars.prefix;
    if (prefix.empty())
        return;
    std::string t(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
    for (size_t at; (at = t.find(prefix)) != std::string::npos;)
        t.erase(at, prefix.size());
    s.set(t.data(), int(t.size()), STRtagInternal);
}

// Splits at the last "/" that is not doubled; a doubled one stands for itself.
void splitNames(const str255& text, str255& first, str255& second)
{
    const uint8_t* c = text.chars();
    const int n = text.length();
    int at = 0;
    for (int i = n; i >= 1; --i) {
        if (c[i - 1] != '/')
            continue;
        if (i > 1 && c[i - 2] == '/') {
            --i;
            continue;
        }
        at = i;
        break;
    }
    std::string a, b;
    auto take = [&](int from, int to, std::string& out) {
        for (int i = from; i <= to; ++i) {
            out.push_back(char(c[i - 1]));
            if (c[i - 1] == '/' && i < to && c[i] == '/')
                ++i;
        }
    };
    take(1, at ? at - 1 : n, a);
    if (at)
        take(at + 1, n, b);
    first.set(a.data(), int(a.size()), STRtagInternal);
    second.set(b.data(), int(b.size()), STRtagInternal);
    first.trim(true, true);
    second.trim(true, true);
}

// The class kind a name (singular or plural, case aside) stands for, or 0.
int kindOfName(const str255& name)
{
    for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 32, 33, 34})
        for (bool plural : {false, true}) {
            str255 k;
            APPFMTkindName(kind, plural, false, k);
            if (k.length() && k.length() == name.length() && k.compare(name, true) == 0)
                return kind;
        }
    return 0;
}

tqappfile* libraryOf(const RECREF& ctx)
{
    auto* library = static_cast<tqappfile*>(ctx.owner);
    return libfile::isRegistered(library) ? library : nullptr;
}

// 380: "kind/name" makes a class of that kind, "class/name" a subclass of that class; a library
// name and the name separator before the new name put it in that library.
int newClass(const RECREF& ctx, str255& first, str255& second, qcontext& context)
{
    tqappfile* target = nullptr;
    int dot = second.pos(LOCchars.nameSeparator, STRtagInternal);
    if (dot > 1) {
        str255 libName;
        libName.set(second.chars(), dot - 1, STRtagInternal);
        target = static_cast<tqappfile*>(APPlibFindByName(libName, true, context.record.currentTask));
        if (target) {
            str255 rest;
            rest.set(second.chars() + dot, second.length() - dot, STRtagInternal);
            second = rest;
        }
    }
    tqappfile* home = libraryOf(ctx);
    if (int kind = kindOfName(first)) {
        tqappfile* into = target ? target : home;
        CLASSREF made;
        return NOTclassAction(NOTactionCreate + kind, into, 0, &second, kind, false, &made);
    }
    CLASSREF super;
    int kind = 0;
    if (!CLASSREF::findByName(super, first, home, false, &kind))
        return CLASSerrNoSuperclass;
    CLASSREF made{target, 0};
    return NOTclassAction(NOTactionMakeSubclass, super.library, super.number, &second, kind, target != nullptr,
                          &made);
}

int onClass(int command, const RECREF& ctx, const str255& first, const str255& second)
{
    CLASSREF cls;
    if (int r = SEQclassFromName(ctx, first, 0, cls))
        return r;
    switch (command) {
    case MCMDrenameClass:
        // Option 1 (the references renamed too) is the design environment's work: the class is
        // renamed either way.
        return NOTclassAction(NOTactionRename, cls.library, cls.number, &second, 0, false, nullptr);
    case MCMDduplicateClass: {
        CLASSREF made;
        return NOTclassAction(NOTactionDuplicate, cls.library, cls.number, &second, 0, false, &made);
    }
    case MCMDdescribeClass:
        return NOTclassAction(NOTactionDescribe, cls.library, cls.number, &second, 0, false, nullptr);
    case MCMDdeleteClass: return NOTclassAction(NOTactionDelete, cls.library, cls.number, nullptr, 0, false, nullptr);
    case MCMDwriteBackClass: return cls.library->writeBackClass(cls.number, nullptr);
    default:  // MCMDrefreshClass: no editor of it is open here, so the cache lets it go
        APPclassCacheRemove(cls.library, cls.number);
        return 0;
    }
}

int classCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    const int command = line.command();
    context.record.flag = 0;
    if (command != MCMDwriteBackClass && command != MCMDrefreshClass && &context != CTXmain())
        return LIBerrNotMainContext;
    str255 text;
    if (int e = EXECcommandText(line, ctx, text))
        return e;
    str255 first = text, second;
    const bool twoNames = command == MCMDnewClass || command == MCMDrenameClass || command == MCMDdescribeClass ||
                          command == MCMDduplicateClass;
    if (twoNames) {
        splitNames(text, first, second);
        removePrefix(command == MCMDnewClass ? first : second);
        if (command != MCMDdescribeClass && second.isEmpty())
            return CLASSerrNoNewName;
    }
    int error = command == MCMDnewClass ? newClass(ctx, first, second, context)
                                        : onClass(command, ctx, first, second);
    if (error == 1)  // an action that could not be done: the flag says so
        error = 0;
    else if (!error)
        context.record.flag = 1;
    return error;
}

}  // namespace

int EXECcommandText(seqnrec& line, RECREF& ctx, str255& text)
{
    if (int e = line.getParamText(ctx, text))
        return e;
    text.convertCharset(STRtagInternal);
    text.trim(true, true);
    return text.isEmpty() ? CLASSerrNoName : 0;
}


void EXECcontributeClassCommands()
{
    for (int command : {MCMDnewClass, MCMDrenameClass, MCMDduplicateClass, MCMDdescribeClass, MCMDdeleteClass, MCMDwriteBackClass,
                        MCMDrefreshClass})
        CMDsetHandler(command, classCommand);
}
