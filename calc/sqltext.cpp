// SQL text assembly: a kind-32 parameter (literal SQL, embedded calculations, bind references)
// written through the SQL layer's statement builder. See evaluator.h.
#include <string>

#include "calc/errnums.h"
#include "calc/evaluator.h"
#include "calc/services.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/byteorder.h"
#include "core/memory.h"
#include "core/strings.h"

int CALCassembleSqlText(dmtrans* t, const RECREF& ctx, int16_t kind, const uint8_t* d, int32_t n,
                        CALCsqlBuilder& builder, bool separator)
{
    if (kind != 32)
        return 0;
    if (separator && !builder.isEmpty()) {
        char c = builder.separator();
        builder.appendChar(c ? c : ' ');
    }
    int32_t p = 0;
    while (p + 3 <= n) {
        uint8_t tag = d[p];
        int32_t len = BYTEgetShortBE(d + p + 1);
        const uint8_t* item = d + p + 3;
        if (p + 3 + len > n)
            len = n - p - 3;
        p += 3 + len;
        switch (tag) {
        case 35:
            if (len >= 2 && item[0] == '[' && item[1] == '[')
                builder.appendLiteral(item + 1, len - 1);
            else
                builder.appendLiteral(item, len);
            break;
        case 0: {
            // The value goes in once, as it stands: read again as SQL text, data holding "[...]"
            // or a bind marker would run as a calculation or become SQL. Values that are data
            // belong in bind variables.
            fldvalbuf text;
            CALCparam param{&ctx, 0, item, len};
            if (int err = CALCevaluate(t, param, CALCasProduced, 0, text))
                return err;
            std::string s;
            CALCvalueText(text, s);
            builder.appendText(reinterpret_cast<const uint8_t*>(s.data()), int32_t(s.size()));
            break;
        }
        case 33: {
            FVALREF ref;
            int32_t end = len;
            if (!ref.readTokens(ctx, item, 0, end))
                break;
            int number = builder.addBindVariable(ref);
            str80 placeholder;
            builder.nextPlaceholder(placeholder);
            builder.registerBindVariable(number, placeholder);
            builder.appendPlaceholder(placeholder);
            break;
        }
        case 1:
        case 34: {
            fldvalbuf ignored;
            CALCparam param{&ctx, 1, item, len};
            if (int err = CALCevaluate(t, param, CALCasProduced, 0, ignored))
                return err;
            break;
        }
        default: break;
        }
    }
    return 0;
}
