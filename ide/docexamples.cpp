// ide/docexamples: the example section of a function or command page, taken from a method of
// the sample library. Reading the method's lines is not built yet: the section is left out, as
// for a page whose example class or method does not exist.
#include <cctype>

#include "ide/docreference.h"

std::string DOCexampleClassName(const std::string& group, bool command)
{
    std::string out = command ? "ccmd_" : "cfunc_";
    for (char c : group)
        if (std::isalnum(uint8_t(c)))
            out += char(std::tolower(uint8_t(c)));
    return out;
}

void DOCwriteExample(docpage& /*f*/, const std::string& /*group*/, const std::string& /*name*/,
                     const std::string* /*commandText*/, int /*depth*/)
{
}
