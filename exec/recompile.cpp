// Recompiling a class: see recompile.h.
#include "exec/recompile.h"

#include <cstring>
#include <memory>
#include <string>

#include "calc/detokenizer.h"
#include "calc/errnums.h"
#include "calc/paramlists.h"
#include "calc/tokentext.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/strings.h"
#include "core/texts.h"
#include "exec/callvars.h"
#include "exec/lineedit.h"
#include "exec/methodblock.h"
#include "exec/methodcall.h"
#include "exec/methodcopy.h"
#include "library/classformat.h"
#include "library/classref.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/linktable.h"
#include "library/services.h"
#include "notation/item.h"
#include "notation/remaprefs.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int systemTableKind = 13;
constexpr int maxDepth = 16;

struct Walker {
    RECREF ctx;
    int kind = 0;
    int firstError = 0;

    void note(int error)
    {
        if (error && !firstError)
            firstError = error;
    }

    // Tokens of a kind shown as text and tokenised again; out gets the new tokens. A reference
    // whose target is gone would come back as a name that means nothing: it is an error.
    int recompileTokens(int tokenKind, const uint8_t* tokens, int32_t length, handle& out)
    {
        std::string map;
        if (!TOKbuildTokenMap(ctx, tokenKind, tokens, length, map))
            return CLIPerrDamaged;
        for (int32_t i = 0; i < length; ++i) {
            if (map[size_t(i)] != TMAPreference)
                continue;
            handle shown;
            CALCtextOut name(shown, 0);
            int32_t end = length;
            TOKdetokenizeName(ctx, tokens, i, end, name);
            if (shown.length() == 4 && std::memcmp(shown.data(), "#???", 4) == 0)
                return CALCerrBadName;
        }
        handle text;
        TOKdetokenizeParameter(ctx, tokenKind, tokens, length, text);
        int32_t es = 0, ee = 0;
        return TOKtokenizeParameter(ctx, tokenKind, STRtagInternal, text.data(), text.length(), out, es, ee);
    }

    void calculation(fldval& v)
    {
        int itemKind = 0;
        const unsigned char* data = nullptr;
        int32_t length = 0;
        if (!v.getRefItem(itemKind, data, length) || !data || length <= 0)
            return;
        std::string tokens(reinterpret_cast<const char*>(data), size_t(length));
        handle out;
        int e = recompileTokens(itemKind, reinterpret_cast<const uint8_t*>(tokens.data()), length, out);
        note(e);
        if (!e)
            v.setRefItem(itemKind, out.data(), out.length());
    }

    void definition(recdef& def)
    {
        for (int c = 1; c <= RECDEFcolumnCount(&def) && c <= RECDEFmaxColumns; ++c) {
            handle data;
            int tokenKind = 0;
            if (!RECDEFgetColumnData(def, c, data, tokenKind) || data.length() <= 0)
                continue;
            handle out;
            int e = recompileTokens(tokenKind, data.data(), data.length(), out);
            note(e);
            if (!e)
                RECDEFsetColumnData(def, c, out.data(), out.length(), tokenKind);
        }
    }

    // A value by its type; a nested list's column 11 stays when its column 2 holds 72.
    void value(fldval* v, int depth)
    {
        if (!v || depth > maxDepth)
            return;
        switch (v->type()) {
        case fftFieldRef: calculation(*v); return;
        case fftRowDef:
            if (recdef* def = v->getRowDef(false, true))
                definition(*def);
            return;
        case fftItemRef: {
            // The chain is parsed again from its text: every step resolves anew.
            notationitem* chain = v->getItemRef(true, true);
            if (!chain)
                return;
            klinktab again(LINKreencode, 0);
            bool changed = false;
            NOTremapChain(chain, ctx, again, changed);
            if (changed)
                v->setItemRef(chain, true);
            else
                delete chain;
            return;
        }
        case fftList:
        case fftCrb:
            if (qlist* list = v->getList(false, true, false))
                rows(*list, list->colCount(), depth + 1);
            return;
        default: return;
        }
    }

    void rows(qlist& list, int columns, int depth)
    {
        for (int32_t r = 1; r <= list.rowCount(); ++r) {
            fldval* marker = list.getColValRef(r, 2, false);
            bool keep11 = depth > 1 && marker && marker->type() == fftInteger && marker->getLong() == 72;
            for (int c = 1; c <= columns && c <= list.colCount(); ++c)
                if (!(keep11 && c == 11))
                    value(list.getColValRef(r, c, true), depth);
        }
    }

    void record(crb& record, int columns)
    {
        for (int c = 1; c <= columns && c <= record.colCount(); ++c)
            value(record.getFieldVal(c, true), 1);
    }
};

// How many property columns a kind's property record has that hold calculations.
int propertyColumns(int kind)
{
    switch (kind) {
    case 2:
    case 3:
    case 33: return 58;
    case 4: return 6;
    case 5:
    case 32: return 7;
    case 8: return 10;
    case 9: return 4;
    case 12: return 3;
    default: return 10000;
    }
}

int lineListColumns(int kind)
{
    switch (kind) {
    case 2:
    case 3:
    case 33: return 63;
    case 4: return 9;
    case 5: return 16;
    case 8: return 19;
    case 9: return 7;
    case 12: return 4;
    default: return 10000;
    }
}

// Every parameter of every line of a method's code.
void methodCode(Walker& w, INSTFMT& format, int item, int method)
{
    format.setPosition(item, method);
    INSTcode code;
    format.readCode(code, true);
    if (code.variables)
        w.definition(*code.variables);
    // The lines name the method's own parameters and locals too: they are shown and read again
    // as the method sees them, else every such name would read as one that means nothing.
    void* library = nullptr;
    int32_t classNumber = 0;
    w.ctx.getClass(library, classNumber);
    std::unique_ptr<methodcall> shown(methodcall::initForClass(library, classNumber, int16_t(item), int16_t(method)));
    int defError = 0;
    shown->setVariables(code.variables ? RECDEFinitFrom(*code.variables, defError) : RECDEFinit(defError));
    EXECmakeCallVariables(*shown);
    const RECREF classContext = w.ctx;
    w.ctx = shown->contextRecord;
    seqnrecbuf buffer;
    buffer.load(code.bytes, nullptr);
    bool changed = false;
    for (int n = 1; n <= buffer.lineCount(); ++n) {
        seqnrec2 line;
        if (!buffer.getEditLine(n, line) || line.dataLength() <= 0)
            continue;
        bool lineChanged = false;
        for (int p = 0; p <= 8; ++p) {
            int kind = 0;
            const uint8_t* data = nullptr;
            int32_t length = 0;
            line.readParam(p, kind, data, length);
            if (!data || length <= 0 || kind == 16)
                continue;
            std::string tokens(reinterpret_cast<const char*>(data), size_t(length));
            handle out;
            int e = w.recompileTokens(kind, reinterpret_cast<const uint8_t*>(tokens.data()), length, out);
            w.note(e);
            if (!e && (out.length() != length || std::memcmp(out.data(), tokens.data(), size_t(length)) != 0)) {
                line.setParam(p, kind, out.data(), out.length());
                lineChanged = true;
            }
        }
        if (lineChanged) {
            buffer.putLine(n, line);
            changed = true;
        }
    }
    w.ctx = classContext;
    if (changed || code.variables) {
        code.bytes.assign(reinterpret_cast<const char*>(buffer.block.data()),
                          size_t(buffer.block.size() > 0 ? buffer.block.size() : 0));
        format.setLineData(code, true);
    }
}

void walkClass(Walker& w, INSTFMT& format)
{
    int error = 0;
    if (fldval* props = format.getSlot(FMTslotProperties, true, error))
        if (crb* record = props->getCrb(false))
            w.record(*record, propertyColumns(w.kind));
    for (int slot : {FMTslotLines, FMTslotSecondLines, FMTslotOverrides}) {
        fldval* v = format.getSlot(slot, true, error);
        qlist* list = v ? v->getList(false, true, false) : nullptr;
        if (!list)
            continue;
        for (int32_t r = 1; r <= list->rowCount(); ++r) {
            w.value(list->getColValRef(r, 2, true), 1);
            w.value(list->getColValRef(r, 9, true), 1);
            if (fldval* nested = list->getColValRef(r, 5, true))
                if (qlist* rows = nested->getList(false, true, false))
                    w.rows(*rows, lineListColumns(w.kind), 2);
        }
    }
    for (int item : {0}) {
        for (int m = 0; m < format.getMethodCount(item); ++m)
            methodCode(w, format, item, m);
    }
    for (int32_t r = 1; r <= format.lineCount(false) && r < FMToverrideBase; ++r)
        for (int m = 0; m < format.getMethodCount(int(r)); ++m)
            methodCode(w, format, int(r), m);
    for (int slot : {6, 7, 15, 17}) {
        fldval* v = format.getSlot(slot, true, error);
        if (v && v->type() == fftRowDef)
            if (recdef* def = v->getRowDef(false, true))
                w.definition(*def);
    }
    if (fldval* v = format.getSlot(19, true, error))
        if (qlist* list = v->getList(false, true, false))
            w.rows(*list, 15, 1);
    if (fldval* v = format.getSlot(23, true, error))
        w.value(v, 1);
}

void reportFailure(tqappfile* library, int32_t number, int error)
{
    str255 line, name, text;
    RESloadStringConv(RECOMPILEtextFailed, line, STRtagInternal);
    library->getClassName(number, name);
    RESloadStringConv(error, text, STRtagInternal);
    line.concat(' ', STRtagInternal);
    line.concat(name);
    line.concat(": ", 2, STRtagInternal);
    line.concat(text);
    if (const auto& trace = LIBserviceTable().traceLine)
        trace(line);
}

}  // namespace

int CLASSREFrecompile(const CLASSREF& ref)
{
    if (!CLASSREF::exists(ref))
        return FMTerrNoRecord;
    int error = 0;
    INSTFMT live(ref.library, ref.number, error);
    if (error || !live.hasRecord())
        return error ? error : FMTerrNoRecord;
    int kind = live.getClassKind();
    Walker w;
    w.ctx.initLibClass(ref.library, ref.number);
    w.kind = kind;
    str255 name;
    ref.library->getClassName(ref.number, name);
    bool walks = kind != systemTableKind || name.compare("#STYLES", STRtagInternal, true) == 0 ||
                 name.compare("#ICONS", STRtagInternal, true) == 0;
    if (walks) {
        // The walk changes a copy; the class takes it only when everything compiled.
        INSTFMT copy(live.record(), ref.library, kind, error);
        if (error || !copy.hasRecord())
            return error ? error : FMTerrNoRecord;
        if (kind == systemTableKind) {
            crb* record = copy.record();
            w.record(*record, record->colCount());
        } else {
            walkClass(w, copy);
        }
        if (w.firstError) {
            reportFailure(ref.library, ref.number, w.firstError);
            return w.firstError;
        }
        const unsigned char* data = nullptr;
        int32_t length = 0;
        copy.packedData(data, length);
        if (data && length > 0)
            if (int e = live.loadPacked(data, length))
                return e;
    }
    return live.saveClass(true);
}
