// Calculation text from outside (methods typed or imported, texts evaluated at run time): text
// tokenized in the form of an item kind. A calculation that tokenizes shows as text that
// tokenizes to the same tokens, or (where showing revealed implicit steps) to tokens that show
// and tokenize as themselves.
//
// Input: a kind byte (an index into the table below), then the text (internal character set).
#include <string>

#include "calc/detokenizer.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "fuzz/harness.h"

namespace {

const int kinds[] = {1, 0, 14, 2, 28, 3, 60};

std::string tokenize(const RECREF& ctx, int kind, std::string_view text, int& error)
{
    handle h;
    tokbuf buf{&h, 0};
    std::int32_t errorStart = -1, errorEnd = -1;
    error = TOKtokenizeItem(ctx, kind, reinterpret_cast<const std::uint8_t*>(text.data()),
                            static_cast<std::int32_t>(text.size()), errorStart, errorEnd, buf);
    if (error) {
        FUZZcheck(errorStart <= errorEnd);
        FUZZcheck(errorEnd <= static_cast<std::int32_t>(text.size()));
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(buf.data()), static_cast<std::size_t>(buf.length()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinput in(data, size);
    const int kind = kinds[in.byte() % (sizeof kinds / sizeof kinds[0])];
    const std::string_view text = in.rest();
    RECREF ctx;
    int error = 0;
    const std::string tokens = tokenize(ctx, kind, text, error);
    if (error)
        return 0;
    handle shown;
    CALCtextOut out(shown, 0);
    TOKdetokenizeItem(ctx, kind, reinterpret_cast<const std::uint8_t*>(tokens.data()),
                      static_cast<std::int32_t>(tokens.size()), out);
    if (kind != 1)
        return 0;
    const std::string_view again(reinterpret_cast<const char*>(shown.data()), static_cast<std::size_t>(shown.length()));
    int error2 = 0;
    const std::string tokens2 = tokenize(ctx, kind, again, error2);
    FUZZcheck(error2 == 0);
    if (tokens2 == tokens)
        return 0;
    // A member stored by its number shows the steps above it that were implicit: what is shown
    // then is entered again as it was first shown.
    handle shownAgain;
    CALCtextOut outAgain(shownAgain, 0);
    TOKdetokenizeItem(ctx, kind, reinterpret_cast<const std::uint8_t*>(tokens2.data()),
                      static_cast<std::int32_t>(tokens2.size()), outAgain);
    const std::string_view third(reinterpret_cast<const char*>(shownAgain.data()),
                                 static_cast<std::size_t>(shownAgain.length()));
    int error3 = 0;
    FUZZcheck(third == again && tokenize(ctx, kind, third, error3) == tokens2 && error3 == 0);
    return 0;
}
