// Scanning one operand of a calculation's token form: see operands.h.
#include "calc/operands.h"

#include "core/byteorder.h"

namespace calcform {

// Splits the next operand out of a calculation's tokens, from p to the operator code after it, and
// fills sc without evaluating anything. Quoted text, digits and plain characters gather in
// sc.text, while references and stored names are recorded as positions in d. The loop ends at the
// end of the data, at a code byte or at the embed end. The caller carries on from p, so the order
// of the byte tests decides what counts as operand and what as code.
void scanOperand(const uint8_t* d, int32_t& p, int32_t end, bool rawNext, Scan& sc)
{
    std::string& text = *sc.text;
    text.clear();
    if (rawNext) {
        int32_t size = TOKitemListSize(d, p, end);
        // A list size that runs past the data is cut to what is left, so the copy stays inside d.
        if (p + size > end)
            size = end - p;
        text.append(reinterpret_cast<const char*>(d + p), size_t(size));
        p += size;
        sc.quoted = true;
    }
    bool inQuotes = false, atStart = !rawNext;
    for (;;) {
        if (p >= end) {
            sc.code = 0;
            sc.codePos = p;
            return;
        }
        uint8_t b = d[p];
        if (inQuotes) {
            if (b != TOKquote) {
                int32_t q = p + 1;
                while (q < end && d[q] != TOKquote)
                    ++q;
                text.append(reinterpret_cast<const char*>(d + p), size_t(q - p));
                p = q;
                continue;
            }
            if (b == TOKquote) {
                // Two quotes in a row inside a quoted part stand for one: 'it''s' gives it's. A
                // single one closes the part, and scanning goes on in the same operand.
                if (p + 1 < end && d[p + 1] == TOKquote) {
                    text += '\'';
                    p += 2;
                    continue;
                }
                inQuotes = false;
                ++p;
                continue;
            }
            text += char(b);
            ++p;
            continue;
        }
        if (b == TOKquote) {
            inQuotes = true;
            sc.quoted = true;
            atStart = false;
            ++p;
            if (p < end && d[p] == 1)
                ++p;
            continue;
        }
        if (b <= 32) {
            sc.code = b;
            sc.codePos = p;
            ++p;
            return;
        }
        if (b >= '0' && b <= '9') {
            atStart = false;
            int32_t q = p + 1;
            while (q < end && ((d[q] >= '0' && d[q] <= '9') || d[q] == '.' || d[q] == ','))
                ++q;
            text.append(reinterpret_cast<const char*>(d + p), size_t(q - p));
            p = q;
            continue;
        }
        if (b >= 126) {
            sc.refPos = p;
            int32_t size = TOKtokenSize(d, p, end, false);
            // A token size of 0 still moves p by one byte, so the loop cannot stall here.
            p += size ? size : 1;
            sc.refEnd = p;
            atStart = false;
            continue;
        }
        if (b == TOKname119 || b == TOKname123) {
            sc.nameKind = b == TOKname119 ? REFkindParameter : REFkindConstant;
            sc.nameLength = p + 1 < end ? d[p + 1] : 0;
            sc.namePos = p + 2;
            // The stored length is cut to the data: with end 10, p 7 and a length byte of 5, the
            // name starts at 9 and keeps 1 byte.
            if (sc.namePos + sc.nameLength > end)
                sc.nameLength = end - sc.namePos > 0 ? end - sc.namePos : 0;
            p += 2 + sc.nameLength;
            if (p > end)
                p = end;
            atStart = false;
            continue;
        }
        if (b == TOKfunction16) {
            sc.code = p + 2 < end ? BYTEgetShortBE(d + p + 1) : 0;
            sc.codePos = p;
            p = p + 3 > end ? end : p + 3;
            return;
        }
        if (b == '.') {
            atStart = false;
            text += '.';
            ++p;
            continue;
        }
        // Unlike the other codes, this byte is not consumed: p stays on it for the caller.
        if (b == TOKembedEnd) {
            sc.code = 0;
            sc.codePos = p;
            return;
        }
        // As the operand's first byte, any other character is itself the code; later on it is
        // text.
        if (atStart) {
            sc.code = b;
            sc.codePos = p;
            ++p;
            return;
        }
        text += char(b);
        ++p;
    }
}

}  // namespace calcform
