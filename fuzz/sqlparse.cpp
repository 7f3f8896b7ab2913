// SQL text as the built-in SQL module receives it from a method: parsed into a statement tree,
// which must hold its own size and kind, link only inside itself, and come out the same for the
// same text.
//
// Input: the statement text.
#include <string>

#include "dams/sqlnative/sqlparse.h"
#include "fuzz/harness.h"
#include "sql/sqltree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    std::string text(reinterpret_cast<const char*>(data), size);
    SQLPresult first;
    bool parsed = SQLPparse(text, first);
    FUZZcheck(parsed == first.error.empty());
    if (!parsed) {
        FUZZcheck(first.tree.empty() && first.errorAt >= 0 && size_t(first.errorAt) <= size);
        return 0;
    }
    SQLtreeReader r = SQLtreeReader::ofMessage(first.tree.data());
    FUZZcheck(!r.failed && r.size() == first.tree.size() && first.tree[0] == first.kind);
    static const uint32_t places[] = {SQLmsgDelete, SQLmsgInsert, SQLmsgSelect, SQLmsgUpdate, SQLmsgUpdateCurrent,
                                      SQLmsgDefinition};
    int used = 0;
    for (uint32_t at : places)
        if (r.link(0, at))
            ++used;
    FUZZcheck(used == 1 && !r.failed);
    SQLPresult again;
    FUZZcheck(SQLPparse(text, again) && again.tree == first.tree);
    return 0;
}
