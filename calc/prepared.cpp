// The prepared form of a calculation: see evaluator.h. Building it resolves each operand in
// advance (a reference to its kind and number or a bound list cell, a literal to a value of its
// own); copying copies those values, freeing frees them. The evaluator reads it (evaluator.cpp).
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "calc/compiled.h"
#include "calc/evaluator.h"
#include "calc/operands.h"
#include "calc/services.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/memory.h"
#include "core/strings.h"
#include "rows/qlist.h"

using namespace calcform;

namespace {

uint64_t makeKey()
{
    std::random_device device;
    uint64_t k = (uint64_t(device()) << 32) ^ device();
    return k ? k : 0x9e3779b97f4a7c15ull;
}

}  // namespace

const uint64_t calcform::preparedKey = makeKey();

namespace {

const CALCdata& dataOps = CALCdataOps();

bool preparable(int16_t kind)
{
    return (kind >= 3 && kind <= 11) || (kind >= 60 && kind <= 62) || kind == 64 || kind == 65;
}

bool hasBracket(const uint8_t* d, int32_t n) { return n > 0 && std::memchr(d, '[', size_t(n)) != nullptr; }

void writeCode(tokbuf& out, int code)
{
    // Codes that would read as an operand tag take the two-byte form too.
    if (code >= 125 || (code >= '0' && code <= '3')) {
        out.append(TOKfunction16);
        appendHost<uint16_t>(out, uint16_t(code));
    } else
        out.append(uint8_t(code));
}

// Literals are stack entries themselves, so that reading them can take the inline fast path.
calcentry* newLiteral() { return new calcentry; }

// Frees the '2' values of a prepared calculation (or, with copy, replaces each by a new copy).
void walkPrepared(uint8_t* d, int32_t n, bool copy)
{
    int32_t p = 0;
    const int32_t ptr = int32_t(sizeof(void*));
    while (p < n) {
        uint8_t tag = d[p];
        if (tag == '0' && p + 5 <= n)
            p += 5 + readHost<int32_t>(d + p + 1);
        else if (tag == '1')
            p += 7;
        else if (tag == '2' && p + 1 + ptr <= n) {
            calcentry* v = readHost<calcentry*>(d + p + 1);
            if (copy) {
                calcentry* c = newLiteral();
                c->assign(*v);
                c->makeOwnCopy();
                std::memcpy(d + p + 1, &c, sizeof c);
            } else
                delete v;
            p += 1 + ptr;
        } else if (tag == '3')
            p += 7 + ptr;
        if (p >= n)
            return;
        uint8_t code = d[p++];
        if (code == 0)
            return;
        if (code == TOKfunction16)
            p += 2;
    }
}

// Puts the program's address into the trailer of a prepared stream.
void setProgram(uint8_t* d, int32_t n, const cprogram* program)
{
    std::memcpy(d + n - preparedTrailer + 1, &program, sizeof program);
}

// Prepares a calculation into out. contextFree: only what reads the same in every context is
// resolved (a name stored as text is not: the calculation is left to the tokens), and nothing is
// bound.
bool prepareCalculation(const RECREF& ctx, const uint8_t* d, int32_t n, tokbuf& out, bool bind, bool contextFree)
{
    std::string text;
    int32_t p = 0;
    bool rawNext = false;
    const CALCthreadFlags& flags = CALCflags();
    const bool noBinding = flags.stopBindA && flags.stopBindB;
    int32_t mark = out.length();
    auto abandon = [&] {
        out.append(uint8_t(0));
        walkPrepared(out.data() + mark, out.length() - mark, false);
        out.truncate(mark);
        return false;
    };
    for (;;) {
        Scan sc;
        sc.text = &text;
        scanOperand(d, p, n, rawNext, sc);
        rawNext = false;
        // Text beside a reference (only a damaged stream has it) is joined to its value when the
        // tokens run; the prepared form has no such operand, so the tokens stay.
        if ((sc.refPos >= 0 || sc.nameKind) && !text.empty())
            return abandon();
        if (sc.refPos >= 0 && contextFree && d[sc.refPos] == TOKpath) {
            // Read in its context each time it runs, as the tokens read it.
            out.append(uint8_t('0'));
            appendHost<int32_t>(out, sc.refEnd - sc.refPos);
            out.append(d + sc.refPos, sc.refEnd - sc.refPos);
        } else if (sc.refPos >= 0) {
            FVALREF ref;
            int32_t len = n;
            bool read = d[sc.refPos] == 0x80 ? (ref.number = sc.refPos + 1 < n ? d[sc.refPos + 1] : 0, true)
                                             : ref.readTokens(ctx, d, sc.refPos, len);
            qlist* list = nullptr;
            int32_t row = 0;
            int column = 0;
            if (read && ref.getItem() && noBinding)
                return abandon();
            if (bind && !contextFree && !noBinding && read && dataOps.bindListCell &&
                dataOps.bindListCell(ref, list, row, column)) {
                out.append(uint8_t('3'));
                appendHost(out, list);
                appendHost<int32_t>(out, row);
                appendHost<uint16_t>(out, uint16_t(column));
            } else if (d[sc.refPos] == TOKpath) {
                out.append(uint8_t('0'));
                appendHost<int32_t>(out, sc.refEnd - sc.refPos);
                out.append(d + sc.refPos, sc.refEnd - sc.refPos);
            } else {
                out.append(uint8_t('1'));
                appendHost<int32_t>(out, ref.kind);
                appendHost<int16_t>(out, ref.number);
            }
        } else if (sc.nameKind) {
            if (contextFree)
                return abandon();
            str255 name;
            name.set(d + sc.namePos, sc.nameLength, STRtagInternal);
            int16_t number = 0;
            if (!dataOps.findName || !dataOps.findName(ctx, sc.nameKind, name, number))
                return abandon();
            out.append(uint8_t('1'));
            appendHost<int32_t>(out, sc.nameKind);
            appendHost<int16_t>(out, number);
        } else if (sc.quoted || !text.empty()) {
            calcentry* v = newLiteral();
            if (sc.quoted)
                v->setCharData(1, text.data(), int32_t(text.size()), 0);
            else
                setNumberLiteral(*v, text.data(), text.size());
            out.append(uint8_t('2'));
            appendHost(out, v);
        }
        writeCode(out, sc.code);
        if (sc.code == 0) {
            cprogram* program = compilePrepared(out.data() + mark, out.length() - mark);
            appendHost(out, program);
            appendHost(out, preparedKey);
            return true;
        }
        rawNext = (sc.code >= 87 && sc.code <= 91) || sc.code == 100;
    }
}

}  // namespace

handle* calcform::prepareTokens(const uint8_t* stream, int32_t length)
{
    if (length <= 0 || isShortReference(stream, length))
        return nullptr;
    auto out = std::make_unique<handle>();
    tokbuf b{out.get(), 0};
    if (!prepareCalculation(RECREF{}, stream, length, b, false, true))
        return nullptr;
    return out.release();
}

bool CALCprepare(const RECREF& ctx, int16_t kind, const uint8_t* data, int32_t length, int16_t& newKind, handle*& out,
                 bool bind)
{
    out = nullptr;
    newKind = kind;
    if (kind == 0 && !hasBracket(data, length)) {
        out = new handle;
        tokbuf b{out, 0};
        b.append(data, length);
        newKind = 16;
        return true;
    }
    if (kind == 1) {
        if (isShortReference(data, length))
            return false;
        out = new handle;
        tokbuf b{out, 0};
        if (!prepareCalculation(ctx, data, length, b, bind, false)) {
            delete out;
            out = nullptr;
            return false;
        }
        newKind = 37;
        return true;
    }
    if (!preparable(kind))
        return false;
    int count = TOKitemCount(data, length);
    out = new handle;
    tokbuf list{out, 0};
    list.append(uint8_t(0));
    bool any = false;
    for (int i = 1; i <= count; ++i) {
        int itemKind;
        int32_t offset, n;
        TOKgetItem(i, data, length, false, false, itemKind, offset, n);
        int16_t preparedKind;
        handle* prepared = nullptr;
        bool made = CALCprepare(ctx, int16_t(itemKind), data + offset, n, preparedKind, prepared, bind);
        if (made && prepared->length() < 65536) {
            TOKappendItem(preparedKind, prepared->data(), prepared->length(), list);
            any = true;
        } else {
            // Too long for an item: what it owns goes with it.
            if (made)
                CALCfreePrepared(preparedKind, prepared->data(), prepared->length(), false);
            TOKappendItem(itemKind, data + offset, n, list);
        }
        delete prepared;
    }
    if (!any) {
        CALCfreePrepared(kind, out->data(), out->length(), false);
        delete out;
        out = nullptr;
        return false;
    }
    return true;
}

void CALCprepareParam(bool prepare, const RECREF& ctx, int16_t kind, const uint8_t* data, int32_t length,
                      int16_t& kindOut, uint8_t*& dataOut, int32_t& lengthOut, bool bind)
{
    handle* h = nullptr;
    int16_t k = kind;
    const uint8_t* from = data;
    int32_t n = length;
    if (prepare && CALCprepare(ctx, kind, data, length, k, h, bind)) {
        from = h->data();
        n = h->length();
    }
    kindOut = k;
    lengthOut = n;
    dataOut = static_cast<uint8_t*>(MEMallocZeroed(size_t(n > 0 ? n : 1)));
    if (n > 0)
        std::memcpy(dataOut, from, size_t(n));
    delete h;
}

void CALCfreePrepared(int16_t kind, uint8_t* data, int32_t length, bool freeBlock)
{
    if (data && length > 0) {
        if (kind == 37 && isPrepared(data, length)) {
            walkPrepared(data, length, false);
            delete programOf(data, length);
            setProgram(data, length, nullptr);
        } else if (preparable(kind) || kind == 63) {
            int count = TOKitemCount(data, length);
            for (int i = 1; i <= count; ++i) {
                int itemKind;
                int32_t offset, n;
                if (TOKgetItem(i, data, length, false, false, itemKind, offset, n))
                    CALCfreePrepared(int16_t(itemKind), data + offset, n, false);
            }
        }
    }
    if (freeBlock)
        MEMfree(data);
}

void CALCcopyPrepared(int16_t kind, const uint8_t* data, int32_t length, uint8_t*& copy, int32_t& copyLength,
                      bool copyBlock)
{
    copyLength = length;
    if (copyBlock) {
        copy = static_cast<uint8_t*>(MEMallocZeroed(size_t(length > 0 ? length : 1)));
        if (length > 0)
            std::memcpy(copy, data, size_t(length));
    } else
        copy = const_cast<uint8_t*>(data);
    if (!copy || length <= 0)
        return;
    if (kind == 37 && isPrepared(copy, length)) {
        walkPrepared(copy, length, true);
        if (const cprogram* program = programOf(copy, length))
            setProgram(copy, length, copyProgram(*program));
    } else if (preparable(kind) || kind == 63) {
        int count = TOKitemCount(copy, length);
        for (int i = 1; i <= count; ++i) {
            int itemKind;
            int32_t offset, n;
            if (TOKgetItem(i, copy, length, false, false, itemKind, offset, n)) {
                uint8_t* inner;
                int32_t innerLength;
                CALCcopyPrepared(int16_t(itemKind), copy + offset, n, inner, innerLength, false);
            }
        }
    }
}
