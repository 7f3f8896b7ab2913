// The clipboard commands. One handler serves the five numbers; the copy half of a cut decides
// whether its clear half runs.
#include "exec/clipcommands.h"

#include "calc/valueref.h"
#include "core/clipboard.h"
#include "core/errnums.h"
#include "core/strings.h"
#include "datafile/dmforwards.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/services.h"
#include "library/libbase.h"
#include "library/openlibs.h"
#include "values/fldval.h"

namespace {

constexpr int encodingOs = 2;

const EXECfields& fields() { return EXECserviceTable().fields; }

void setFlag(qcontext& context, bool on) { context.record.flag = on ? 1 : 0; }

// The type test: lists and booleans fail but may still be offered as a link; binary values fail.
struct TypeTest {
    bool pass = false;
    bool linkOnly = false;
    int32_t type = 0;
    int subtype = 0;
};

TypeTest typeOf(const FVALREF& ref)
{
    fldval v;
    DMgetFieldVal(ref, 0, 0, v);
    TypeTest t;
    t.type = v.type();
    t.subtype = v.subtype();
    t.linkOnly = t.type == fftList || t.type == fftBool;
    t.pass = !t.linkOnly && t.type != fftBinary;
    return t;
}

void putLink(const RECREF& ctx, const FVALREF& ref, bool replace)
{
    str255 topic, item;
    if (ctx.owner && APPlibIsOpen(ctx.owner)) {
        const str255& name = static_cast<libfile*>(ctx.owner)->internalName;
        int n = 0;
        while (n < name.length() && name.chars()[n] != '.')
            n++;
        topic.set(name.chars(), n, name.tag());
    }
    fldval nameValue;
    DMgetRefValue(ref, 1, nameValue);
    nameValue.getChar(item);
    DDEputLinkOnClipboard(topic, item, replace);
}

// Copy, or the first half of a cut: true when the data is on the clipboard.
bool copy(const RECREF& ctx, const FVALREF& ref, bool cut)
{
    TypeTest t = typeOf(ref);
    if (!t.pass) {
        if (!cut && t.linkOnly) {
            putLink(ctx, ref, true);
            return true;
        }
        return false;
    }
    fldval v;
    DMgetFieldVal(ref, 0, 0, v);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int type = CLIPtypePicture;
    if (t.type == fftPicture) {
        unsigned char* raw = nullptr;
        v.getRaw(raw, length);
        data = raw;
    } else {
        type = CLIPtypeText;
        v.getCharData(encodingOs, data, length);
    }
    bool ok = length <= 0 || CLIPputData(type, data, length, true) == 0;
    if (ok && !cut)
        putLink(ctx, ref, false);
    return ok;
}

// Clear, or the second half of a cut.
bool clear(const FVALREF& ref)
{
    TypeTest t = typeOf(ref);
    if (!t.pass)
        return false;
    fldval empty;
    empty.setEmpty(t.type, t.subtype);
    DMputFieldVal(ref, empty);
    return true;
}

bool paste(const FVALREF& ref)
{
    TypeTest t = typeOf(ref);
    int type = t.type == fftPicture ? CLIPtypePicture : CLIPtypeText;
    if (!t.pass || !CLIPhasData(type))
        return false;
    clear(ref);  // the old value goes first, even when the data then is missing
    handle data;
    if (CLIPget(type, data) != 0)
        return false;
    fldval v;
    if (t.type == fftPicture)
        v.setData(fftPicture, data.data(), data.length(), t.subtype);
    else
        v.setCharData(encodingOs, data.data(), data.length(), 0);
    DMputFieldVal(ref, v);
    return true;
}

bool test(const FVALREF& ref)
{
    if (ref.isNull())
        return false;
    TypeTest t = typeOf(ref);
    return t.pass && CLIPhasData(t.type == fftPicture ? CLIPtypePicture : CLIPtypeText);
}

int clipboardCommand(seqnrec& line, RECREF& ctx, qcontext& context)
{
    setFlag(context, true);
    FVALREF ref;
    line.readRefA(ctx, ref);
    int command = line.command();
    if (ref.isNull()) {
        // No reference: the focused field, which does the work itself while it is enabled.
        void* field = fields().focusedField ? fields().focusedField() : nullptr;
        bool shows = field && fields().fieldDataRef && fields().fieldDataRef(field, ref);
        if (command == MCMDtestClipboard) {
            setFlag(context, shows && test(ref));
            return EXECgoOn;
        }
        if (!field) {
            setFlag(context, false);
            return EXECgoOn;
        }
        if (!fields().fieldDisabled || !fields().fieldDisabled(field)) {
            if (fields().sendFieldEvent) {
                if (command == MCMDcutToClipboard || command == MCMDcopyToClipboard)
                    fields().sendFieldEvent(field, EVcopy);
                if (command == MCMDpasteFromClipboard)
                    fields().sendFieldEvent(field, EVpaste);
                if (command == MCMDcutToClipboard || command == MCMDclearData)
                    fields().sendFieldEvent(field, EVclear);
            }
            return EXECgoOn;
        }
        if (!shows) {
            setFlag(context, false);
            return EXECgoOn;
        }
    }
    bool ok = false;
    switch (command) {
    case MCMDcutToClipboard: ok = copy(ctx, ref, true) && clear(ref); break;
    case MCMDcopyToClipboard: ok = copy(ctx, ref, false); break;
    case MCMDpasteFromClipboard: ok = paste(ref); break;
    case MCMDclearData: ok = clear(ref); break;
    default: ok = test(ref); break;
    }
    // Redrawing the fields that show the reference (options 1 and 2) belongs to the window layer.
    setFlag(context, ok);
    return EXECgoOn;
}

}  // namespace

void CLIPCMDcontribute()
{
    for (int command = MCMDcutToClipboard; command <= MCMDtestClipboard; ++command)
        CMDsetHandler(command, clipboardCommand);
}
