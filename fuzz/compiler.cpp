// Method texts from outside (pasted, read from a library's source files): a text compiled in the
// context of an object class with class, instance and task variables, strictly or keeping bad
// lines, with or without local variables of the method; every line stored is read back as text
// and that text compiled again, line by line in both modes. In keep-bad-lines mode every line of
// the text becomes a stored line.
//
// Input: a flag byte (bit 0 keep bad lines, bit 1 the method has a parameter and a local, bit 2
// the text also compiles into a class of the library's class cache), then the text.
#include <string>
#include <vector>

#include "exec/compiler.h"
#include "exec/lineedit.h"
#include "exec/linereader.h"
#include "exec/methodblock.h"
#include "exec/methodcall.h"
#include "fuzz/harness.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Every stored line shown as text, and the text parsed again in both modes.
void readBack(const CLASSREF& cls, const handle& code, const recdef* variables)
{
    methodcall* call = methodcall::initForClass(cls.library, cls.number, 0, 0);
    int error = 0;
    call->setVariables(variables ? RECDEFinitFrom(*variables, error) : RECDEFinit(error));
    const RECREF& ctx = call->contextRecord;
    seqnrecbuf buffer;
    buffer.block.copyFrom(code);
    buffer.indexLines();
    const int count = buffer.lineCount();
    for (int n = 1; n <= count && n <= 300; ++n) {
        seqnrec2 line;
        if (!buffer.getEditLine(n, line))
            continue;
        std::string text;
        std::vector<uint8_t> runs;
        line.lineToText(cls, ctx, text, &runs, true);
        FUZZcheck(runs.size() % 2 == 0);
        for (int strict : {0, 1}) {
            seqnrec2 again;
            std::string errorText;
            const int r = INSTFMT2parseLine(ctx, text, again, errorText, strict);
            FUZZcheck(r == 0 || r == 1109);
        }
    }
    delete call;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    const CLASSREF& cls = FUZZcodeClass();
    FUZZinput in(data, size);
    const std::uint8_t flags = in.byte();
    const bool keepBadLines = flags & 1;
    const std::string text(in.rest());

    recdef* locals = (flags & 2) ? FUZZmethodVariables() : nullptr;
    handle code;
    recdef* variables = nullptr;
    COMPresult result;
    const int r = INSTFMT2compileForClass(cls, locals, text, keepBadLines, code, variables, result);
    FUZZcheck(r == 0 || r == 1 || r == COMPerrTooManyLines || r == 1109);
    FUZZcheck(result.lines >= 0 && result.errorLine >= 0 && result.sourceLine >= 0);
    if (r == 0)
        FUZZcheck(result.errorText.empty() || keepBadLines);
    readBack(cls, code, variables ? variables : locals);
    RECDEFdelete(variables);
    RECDEFdelete(locals);

    if (flags & 4) {
        CLASSREF made;
        COMPresult again;
        const int e =
            INSTFMT2compileText(cls.library, STRtagInternal, text, made, again, &cls, nullptr, nullptr, keepBadLines);
        // Without the method's own variables both ways see the same names.
        FUZZcheck(e == r || (flags & 2) || e == 1109 || r == 1109);
        if (made.number != 0)
            cls.library->dropClass(made.number);
    }
    return 0;
}
