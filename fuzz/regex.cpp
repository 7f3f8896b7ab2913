// Regular expressions from methods and web clients: a pattern compiled and searched for in a text.
//
// Input: the pattern's length (one byte), the pattern, then the text.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/regex.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinput in(data, size);
    const std::string pattern(in.take(in.byte()));
    const std::string text(in.rest());
    regexp* program = regcomp(pattern.c_str());
    if (!program)
        return 0;
    const char* begin = text.c_str();
    const char* end = begin + std::strlen(begin);
    if (regexec(program, begin)) {
        FUZZcheck(program->start[0] && program->end[0]);
        for (int i = 0; i < REGmaxSubexp; ++i) {
            if (!program->start[i])
                continue;
            FUZZcheck(program->start[i] >= begin && program->start[i] <= end);
            FUZZcheck(program->end[i] >= program->start[i] && program->end[i] <= end);
        }
    }
    std::free(program);
    return 0;
}
