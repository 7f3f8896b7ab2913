// Stored calculations and notation from elsewhere passed through a link table, as copying methods,
// renumbering variables and relinking file classes do: the token map of a parameter of any kind,
// the mapped rewrite, the rewrite of the whole parameter, and a token group read back into a
// chain whose references are rewritten and whose old ids are converted. A rewrite that succeeds
// leaves bytes that map again; a failed one changes nothing.
//
// Input: the pass's mode, its group kind (an index into the table below), the number of pairs
// (one byte) and each pair (two bytes each), the parameter's kind (an index into the table of
// kinds below, or from 128 the kind plus 128), a flag byte (bit 0 the mapped rewrite is inside a
// list), then the tokens.
#include <string>

#include "calc/valueref.h"
#include "exec/methodcall.h"
#include "fuzz/harness.h"
#include "library/classref.h"
#include "library/linktable.h"
#include "notation/item.h"
#include "notation/remaprefs.h"
#include "notation/tokenreader.h"

namespace {

const int32_t groupKinds[] = {121, 126, 125, 127, 72, 1, 2, 100, 0};
const int paramKinds[] = {0, 1, 2, 3, 14, 16, 28, 44, 60, 63};

template <class T, size_t N>
T pick(const T (&table)[N], int index)
{
    return table[size_t(index) % N];
}

void rewriteChain(const RECREF& ctx, const uint8_t* tokens, int32_t length, klinktab& table)
{
    if (length < 1 || tokens[0] != 126)
        return;
    int32_t end = length;
    notationitem* chain = NOTreadItemTokens(ctx, tokens, 0, end);
    if (!chain)
        return;
    FUZZcheck(end > 0 && end <= length);
    bool changed = false;
    NOTremapChain(chain, ctx, table, changed);
    FUZZcheck(chain != nullptr);
    for (notationitem* item = chain; item; item = item->parent()) {
        int32_t kind = 0, number = 0;
        bool fileClass = false;
        NOTreadChainRef(ctx, item, item->parent(), kind, number, fileClass);
    }
    NOTconvertOldIds(chain, ctx, changed);
    delete chain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    const CLASSREF& cls = FUZZcodeClass();
    FUZZinput in(data, size);
    const int mode = in.byte() % 10;
    klinktab table(mode, pick(groupKinds, in.byte()));
    for (int pairs = in.byte() % 16; pairs > 0; --pairs) {
        const int32_t key = in.u16();
        table.add(key, in.u16());
    }
    table.setSource(table.kind(), 1);
    table.setTarget(REFkindClassVar, 2);
    const int k = in.byte();
    const int kind = k < 128 ? pick(paramKinds, k) : k - 128;
    const bool inList = in.byte() & 1;
    const std::string_view bytes = in.rest();
    const auto* tokens = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = int32_t(bytes.size());

    methodcall* call = methodcall::initForClass(cls.library, cls.number, 0, 0);
    const RECREF& ctx = call->contextRecord;
    std::string map;
    const bool mapped = TOKbuildTokenMap(ctx, kind, tokens, length, map);
    if (mapped) {
        FUZZcheck(map.size() == bytes.size());
        bool changed = false;
        std::string out;
        const int e = CLIPremapMapped(ctx, tokens, length, reinterpret_cast<const uint8_t*>(map.data()), inList, table,
                                      changed, out);
        FUZZcheck(e == 0 || e == CLIPerrDamaged);
        FUZZcheck(e == 0 || !changed);
    }
    bool changed = false;
    std::string out;
    const int e = CLIPremapReferences(ctx, kind, tokens, length, table, changed, out);
    FUZZcheck(e == 0 || e == CLIPerrDamaged);
    if (e != 0 || !changed) {
        FUZZcheck(!changed && out.empty());
    } else if (mode == LINKfindTaskVars) {
        // Finding task variables reports them and alters nothing.
        FUZZcheck(out == bytes);
    } else if (mapped && !CLIPisListKind(kind)) {
        std::string again;
        FUZZcheck(
            TOKbuildTokenMap(ctx, kind, reinterpret_cast<const uint8_t*>(out.data()), int32_t(out.size()), again));
    }
    rewriteChain(ctx, tokens, length, table);
    delete call;
    return 0;
}
