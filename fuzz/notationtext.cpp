// Notation written in calculations (method lines, field calculations, texts evaluated at run
// time): the text tokenized in the context of a method of a class, its tokens shown as text as
// the method editor shows them, and that text tokenized again. What the tokenizer accepted must
// show as a text that gives the same tokens, or it is refused when it is written: a path that
// reads back as another path, or not at all, changes what a stored method does once it is edited.
//
// A step that the text did not name (a variable group entered while looking a variable up) is
// stored as a placeholder: shown, it stays unnamed, so the text gives the same tokens again.
// Tokenizing makes the automatic ("%") variables the text names: a text that names one in a
// path before the name that makes it is compared as it tokenizes once the variable is there.
//
// Input: a flag byte (bit 0: the method has a parameter and a local variable; bit 1: the class
// alone is the context), then the text (internal character set).
#include <cstdio>
#include <string>

#include "calc/detokenizer.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "exec/methodcall.h"
#include "library/classref.h"
#include "fuzz/harness.h"

namespace {

// The tokens of a calculation, or the tokenizer's error.
std::string tokenize(const RECREF& ctx, std::string_view text, int& error)
{
    handle h;
    tokbuf buf{&h, 0};
    std::int32_t errorStart = -1, errorEnd = -1;
    error = TOKtokenizeItem(ctx, 1, reinterpret_cast<const std::uint8_t*>(text.data()),
                            static_cast<std::int32_t>(text.size()), errorStart, errorEnd, buf);
    if (error) {
        FUZZcheck(errorStart <= errorEnd);
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(buf.data()), static_cast<std::size_t>(buf.length()));
}

std::string shown(const RECREF& ctx, const std::string& tokens)
{
    handle text;
    CALCtextOut out(text, 0);
    TOKdetokenizeItem(ctx, 1, reinterpret_cast<const std::uint8_t*>(tokens.data()),
                      static_cast<std::int32_t>(tokens.size()), out);
    return std::string(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(text.length()));
}

void report(std::string_view text, const std::string& again, int error)
{
    std::fprintf(stderr, "fuzz: \"%.*s\" shows as \"%s\", which reads back %s %d\n", static_cast<int>(text.size()),
                 text.data(), again.c_str(), error ? "with error" : "as other tokens, error", error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinput in(data, size);
    const std::uint8_t flags = in.byte();
    const std::string_view text = in.rest();

    methodcall* call = FUZZmethodCall(flags & 1);
    // Bit 1: read in the class alone, as a field's calculation is when its class is built.
    RECREF classOnly;
    classOnly.setClass(FUZZcodeClass().library, FUZZcodeClass().number);
    const RECREF& ctx = flags & 2 ? classOnly : call->contextRecord;
    int error = 0;

    std::string tokens = tokenize(ctx, text, error);
    if (!error) {
        std::string again = shown(ctx, tokens);
        std::string tokens2 = tokenize(ctx, again, error);
        if (!error && tokens2 != tokens) {
            // An automatic variable made by this text ("%a.b/%a"): compare with the text as it
            // tokenizes once the variable is there, which must not change again.
            const std::string settled = tokenize(ctx, text, error);
            FUZZcheck(!error);
            if (settled != tokens) {
                FUZZcheck(tokenize(ctx, text, error) == settled && !error);
                tokens = settled;
                again = shown(ctx, tokens);
                tokens2 = tokenize(ctx, again, error);
            }
        }
        if (error || tokens2 != tokens)
            report(text, again, error);
        FUZZcheck(!error && tokens2 == tokens);
    }
    delete call;
    return 0;
}
