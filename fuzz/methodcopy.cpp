// Method blocks from elsewhere (the clipboard, another program's copy): a block imported into a
// class that has variables and methods of its own, all methods or one, so that its variables are
// merged and its lines renumbered; every method line then passed through a link table and shown
// as text, the unused variables dropped, and the item exported again. What was imported exports,
// and the export imports into a fresh class.
//
// Input: a flag byte (bit 0 the bytes are the whole block, else the packed record the target
// wraps in a block; bit 1 one method into method 1, else all methods; bit 2 a class without
// instance variables; bits 3-7 the link table's pass, of nine), then the bytes.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/memory.h"
#include "exec/compiler.h"
#include "exec/linereader.h"
#include "exec/methodblock.h"
#include "exec/methodcopy.h"
#include "exec/methodline.h"
#include "fuzz/harness.h"
#include "library/classref.h"
#include "library/instfmt.h"
#include "library/linktable.h"
#include "rows/recdef.h"

namespace {

// The code of two methods of the target class, compiled once.
const std::vector<std::string>& targetMethods()
{
    static const std::vector<std::string> methods = [] {
        std::vector<std::string> out;
        for (const char* text : {"Calculate cTotal as cTotal + 1\rCalculate iCount as len(cName)",
                                 "Calculate cName as 'x'\rCalculate iCount as iCount + cTotal\rQuit method cTotal"}) {
            handle code;
            recdef* variables = nullptr;
            COMPresult result;
            FUZZcheck(INSTFMT2compileForClass(FUZZcodeClass(), nullptr, text, false, code, variables, result) == 0);
            RECDEFdelete(variables);
            out.emplace_back(reinterpret_cast<const char*>(code.data()), size_t(code.size()));
        }
        return out;
    }();
    return methods;
}

// A detached class with the variables of the library's "Obj" and the two methods.
INSTFMT* newTarget(int kind)
{
    const CLASSREF& obj = FUZZcodeClass();
    int error = 0;
    auto* f = new INSTFMT(static_cast<const crb*>(nullptr), obj.library, kind, error);
    FUZZcheck(error == 0 && f->hasRecord());
    INSTFMT source(obj.library, obj.number, error);
    FUZZcheck(error == 0);
    for (int32_t group : {REFkindClassVar, REFkindInstanceVar, REFkindTaskVar})
        if (recdef* def = source.getGroupVars(group, true))
            (*f).setGroupVars(group, def, true, true);
    int m = 0;
    for (const std::string& bytes : targetMethods()) {
        f->setPosition(0, m);
        INSTcode code;
        code.bytes = bytes;
        FUZZcheck(f->setLineData(code, false) == 0);
        f->setMethodName(str255(m == 0 ? "$one" : "$two", STRtagInternal));
        ++m;
    }
    return f;
}

void showLines(INSTFMT& f)
{
    const RECREF ctx = INSTFMTcontext(f);
    const int count = std::min(f.getMethodCount(0), 8);
    for (int m = 0; m < count; ++m) {
        INSTcode code;
        if (!f.readCodeIfAny(0, m, code) || code.bytes.empty())
            continue;
        handle block;
        if (!block.setSize(int32_t(code.bytes.size())))
            continue;
        std::memcpy(block.data(), code.bytes.data(), code.bytes.size());
        int32_t position = 0;
        for (int n = 0; n < 250 && SEQnextLine(block, position); ++n) {
            seqnrec line(block, position);
            std::string text;
            line.lineToText(CLASSREF{}, ctx, text, nullptr, false);
        }
    }
}

std::string packedOf(INSTFMT& f)
{
    const unsigned char* data = nullptr;
    int32_t length = 0;
    f.packedData(data, length);
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string();
}

klinktab* tableFor(int pass)
{
    switch (pass) {
    case 0: {
        auto* t = new klinktab(LINKrenumber, REFkindClassVar);
        t->add(1, 2);
        t->add(2, 300);
        return t;
    }
    case 1: return new klinktab(LINKinstanceToClass, REFkindInstanceVar);
    case 2: return new klinktab(LINKcollectNumbers, REFkindClassVar);
    case 3: return new klinktab(LINKreencode, 0);
    case 4: {
        auto* t = new klinktab(LINKreplace, REFkindClassVar);
        t->setSource(REFkindClassVar, 1);
        t->setTarget(REFkindInstanceVar, 2);
        return t;
    }
    case 5: return new klinktab(LINKconvertOld, 0);
    case 6: {
        auto* t = new klinktab(LINKrenumber, REFkindLocal);
        t->add(1, 3);
        return t;
    }
    case 7: return new klinktab(LINKfindTaskVars, REFkindTaskVar);
    default: return new klinktab(LINKmapFileClasses, 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinput in(data, size);
    const std::uint8_t flags = in.byte();
    const std::string_view bytes = in.rest();
    std::string block;
    if (flags & 1) {
        block.assign(bytes);
    } else {
        const uint32_t n = uint32_t(bytes.size());
        block = std::string("ZVMB\x01", 5);
        for (int shift : {24, 16, 8, 0})
            block.push_back(char(n >> shift));
        block.append(bytes);
    }
    const int kind = (flags & 4) ? 7 : 11;
    std::unique_ptr<INSTFMT> target(newTarget(kind));
    const int method = (flags & 2) ? 1 : -1;
    const int r = INSTFMTimportItem(*target, block, 0, method);
    if (r != 0)
        return 0;
    showLines(*target);
    std::unique_ptr<klinktab> table(tableFor((flags >> 3) % 9));
    const std::string before = packedOf(*target);
    INSTFMTremapReferences(*target, *table, false);
    // Passes that only collect or find leave the class as it was.
    if (table->mode() == LINKcollectNumbers || table->mode() == LINKfindTaskVars)
        FUZZcheck(packedOf(*target) == before);
    showLines(*target);
    for (int32_t group : {REFkindClassVar, REFkindInstanceVar, REFkindTaskVar})
        INSTFMTisVariableUsed(*target, group, 1, 0, 0);
    INSTFMTunbindVariable(*target, REFkindClassVar, 1);
    INSTFMTremoveUnusedVariables(*target, true, true, true, true);
    INSTFMTremoveUnusedLocalVariables(*target, true);
    showLines(*target);

    std::string again;
    FUZZcheck(INSTFMTexportItem(*target, again, 0, -1) == 0);
    std::unique_ptr<INSTFMT> fresh(newTarget(kind));
    FUZZcheck(INSTFMTimportItem(*fresh, again, 0, -1) == 0);
    showLines(*fresh);
    return 0;
}
