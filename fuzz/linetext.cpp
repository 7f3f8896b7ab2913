// Stored method lines shown as text, as the method editor, the debugger and error reports show
// the lines of a library from elsewhere: every line of a damaged line block turned into its text
// and colour runs (plain and cut to 255 characters), its parts shown one by one as its command's
// layout labels them, its parameter read as text and against the named values, and the line
// commented out. Every run lies inside the text it paints.
//
// Input: a flag byte (bit 0 the comment mark, bit 1 the method has a parameter and a local), then
// the line block (a leading byte, then the lines).
#include <cstring>
#include <string>
#include <vector>

#include "core/strings.h"
#include "exec/lineedit.h"
#include "exec/linereader.h"
#include "exec/linetext.h"
#include "exec/methodcall.h"
#include "exec/methodline.h"
#include "fuzz/harness.h"
#include "library/classref.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Runs are (start, style) pairs; a start lies in the text or just after it (1-based) and a
// length given in the style ends inside it.
void checkRuns(const std::string& text, const std::vector<uint8_t>& runs)
{
    FUZZcheck(runs.size() % 2 == 0);
    for (size_t i = 0; i + 1 < runs.size(); i += 2) {
        const int start = runs[i];
        const int length = runs[i + 1] >> 3;
        FUZZcheck(start >= 1 && size_t(start) <= text.size() + 1);
        FUZZcheck(size_t(start - 1 + length) <= text.size());
    }
}

void showLine(seqnrec& line, const CLASSREF& cls, const RECREF& ctx, bool commentFlag)
{
    std::string text;
    std::vector<uint8_t> runs;
    line.lineToText(cls, ctx, text, &runs, commentFlag);
    checkRuns(text, runs);
    str255 cut, cutRuns;
    SEQlineText(line, cls, ctx, cut, &cutRuns);

    SEQlayout layout;
    SEQcommandLayout(line.command(), line.getParamNumber(ctx), layout);
    for (int part = 5; part <= 7; ++part) {
        std::string shown;
        line.refText(ctx, part, layout, shown);
    }
    int32_t first = 0, second = 0;
    std::string param;
    const uint8_t* tokens = nullptr;
    int32_t length = 0;
    SEQparamToText(line, false, ctx, first, second, param, &tokens, &length);
    int kind = 0;
    line.readParam(0, kind, tokens, length);
    if (tokens && length > 0) {
        std::vector<uint8_t> refRuns;
        SEQlineWithRefs(ctx, tokens, length, text, 1, refRuns);
        checkRuns(text, refRuns);
    }
    int32_t value = 0;
    SEQmatchNamedText(line, ctx, 20461, value);

    seqnrec2 copy;
    copy.copyFrom(line);
    if (SEQcommentOut(copy, cls, ctx) == 0) {
        std::string commented;
        copy.lineToText(cls, ctx, commented, nullptr, commentFlag);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    const CLASSREF& cls = FUZZcodeClass();
    FUZZinput in(data, size);
    const std::uint8_t flags = in.byte();
    const std::string_view bytes = in.rest();
    handle block;
    if (!block.setSize(int32_t(bytes.size()) + 1))
        return 0;
    block.data()[0] = 0;
    std::memcpy(block.data() + 1, bytes.data(), bytes.size());

    methodcall* call = FUZZmethodCall(flags & 2);
    int32_t position = 0;
    for (int n = 0; n < 250 && SEQnextLine(block, position); ++n) {
        seqnrec line(block, position);
        showLine(line, cls, call->contextRecord, flags & 1);
    }
    delete call;
    return 0;
}
