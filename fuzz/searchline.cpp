// Search class lines as library files store them: a line read, written back and read again, then
// the line compiled. Reading never passes the stored bytes; a line read without error writes a
// line that reads the same.
//
// Input: the line kind byte, then the stored value (its kind byte and bytes).
#include <cstring>
#include <vector>

#include "datafile/searchclass.h"
#include "fuzz/harness.h"

namespace {

struct Counter : SRCHqueryBuilder {
    // An operand never reaches past the stored bytes it was read from.
    explicit Counter(size_t stored) : stored(int32_t(stored)) {}
    int32_t stored;
    int depth = 0, calls = 0;
    int release() override { return 0; }
    int call(int op, const FVALREF*, const uint8_t* operand, int32_t length, int) override
    {
        ++calls;
        if (operand)
            FUZZcheck(length >= 0 && length <= stored);
        depth += op == SRCHopOpen ? 1 : op == SRCHopClose ? -1 : 0;
        FUZZcheck(depth >= 0);
        return 0;
    }
    void setFlag(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    if (size < 1)
        return 0;
    srchfmt f;
    f.setLine(1);
    f.lines[0].kind = data[0] % 8;
    f.lines[0].field = FVALREF(5, 1);
    f.lines[0].value.assign(data + 1, data + size);
    f.lines[0].value.shrink_to_fit();
    if (f.lines[0].kind == SRCHcomment)
        f.lines[0].comment = f.lines[0].value;
    srchline line;
    if (f.readLine(line) == 0) {
        FUZZcheck(line.valueLength >= 0 && line.valueLength <= SRCHvalueCapacity);
        srchfmt g;
        g.setLine(1);
        g.writeLine(line);
        srchline again;
        FUZZcheck(g.readLine(again) == 0);
        if (line.kind >= SRCHfirstOperator && line.kind <= SRCHlastOperator && line.valueLength <= SRCHmaxOperand &&
            (line.form == 0 || line.form == 1)) {
            FUZZcheck(again.kind == line.kind);
            FUZZcheck(again.valueLength == line.valueLength);
            FUZZcheck(std::memcmp(again.value, line.value, size_t(line.valueLength)) == 0);
        }
    }
    Counter c(size);
    FUZZcheck(f.compile(c, 0) == 0);
    FUZZcheck(c.depth == 0);
    return 0;
}
