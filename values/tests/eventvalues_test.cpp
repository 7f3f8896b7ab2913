// Event parameters as the event manager reads them: copies that outlive the message, converted
// on request, typed and shown as text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/strings.h"
#include "values/eventvalues.h"
#include "values/fldval.h"
#include "values/tests/support.h"

namespace {

std::string parameterText(fldval& v)
{
    str255 s;
    FVALeventValueText(v, s);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

TEST(EventValues, ReadingCopiesAndConvertsOnlyWhenAsked)
{
    std::unique_ptr<fldval> code(FVALnewEventCode(42));
    fldval asIs;
    FVALreadEventValue(*code, asIs, 127, 0);
    int32_t type = 0;
    int subtype = -1;
    FVALeventValueType(asIs, type, subtype);
    EXPECT_EQ(type, fftInteger);
    EXPECT_EQ(parameterText(asIs), "42");

    fldval asText;
    FVALreadEventValue(*code, asText, fftChar, 0);
    FVALeventValueType(asText, type, subtype);
    EXPECT_EQ(type, fftChar);
    EXPECT_EQ(parameterText(asText), "42");

    // The copy is the reader's own: the message's value may go first.
    std::unique_ptr<fldval> text(FVALnewEventText(str255("evOK", STRtagNeutral)));
    fldval copy;
    FVALreadEventValue(*text, copy, 127, 0);
    text.reset();
    EXPECT_EQ(parameterText(copy), "evOK");

    // In place (a table cell read first, then converted).
    fldval cell;
    cell.setLong(7);
    FVALreadEventValue(cell, cell, fftChar, 0);
    EXPECT_EQ(cell.type(), fftChar);
    EXPECT_EQ(parameterText(cell), "7");
}

TEST(EventValues, AMissingParameterReadsAsEmptyCharacter)
{
    fldval out;
    out.setLong(5);
    FVALemptyEventText(out);
    EXPECT_EQ(out.type(), fftChar);
    EXPECT_EQ(parameterText(out), "");
}

}  // namespace
