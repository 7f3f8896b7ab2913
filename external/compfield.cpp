// The component host field and its component instance: see compfield.h.
#include "external/compfield.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/byteorder.h"
#include "core/keys.h"
#include "external/bytewords.h"
#include "external/compapi.h"
#include "external/compdescribe.h"
#include "external/compinspector.h"
#include "external/compnames.h"
#include "external/compobjects.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "external/services.h"
#include "datafile/dmforwards.h"
#include "notation/params.h"
#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/paint.h"
#include "fields/tree.h"
#include "rows/crb.h"
#include "rows/packedrow.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/windesignhandles.h"
#include "windows/windesignsel.h"
#include "windows/winnums.h"
#include "windows/fieldmake.h"
#include "windows/winst.h"
#include "windows/wrfmt.h"
#include "os/window.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "platform/wndpaint.h"
#include "platform/wndstate.h"

namespace {

// Hosts an external component inside a field. A field is made from the library and component names
// in its record and attached to an extcompinst, or, when the component is not found, keeps the
// names and row to store them back. Creating the window loads the library, constructs the
// component and replays its stored properties. After that, hostEventProc and the mouse and key
// handlers divide messages between base field and component, and EXTFLDdefaultProc uses state left
// in the instance when default handling is asked for. A component call may end the field, so the
// handlers compare its serial afterwards.
constexpr uint32_t hiddenDeferredBits = FLDstyleVisible;

bool baseMessage(uint32_t message, uintptr_t wp)
{
    // Messages matched here stay with the base field even when a component is live. The data
    // messages 1046 to 1049 are in the list too, so EXTFLDpreDispatch has to try the data exchange
    // before it makes this test. Message 1037 counts only with wp 10.
    return message == 0 || message == 161 || message == 256 || message == 257 ||
           (message >= 512 && message <= 518) || (message == 1037 && wp == 10) ||
           (message >= 1046 && message <= 1049);
}

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

crb* rowIn(crb* record, int column, bool forWriting) { return record ? record->heldRow(column, forWriting) : nullptr; }

void readName(crb* record, int column, str80& out)
{
    // The name is emptied first, so a null record, a missing column or a value that is not
    // character data gives an empty name, which findComponent treats as no library.
    out.setLength(0);
    fldval* v = record ? record->getFieldVal(column, false) : nullptr;
    if (v && v->type() == fftChar)
        v->getChar(out);
}

void writeName(crb* record, int column, const std::string& name)
{
    if (fldval* v = record ? record->getFieldVal(column, true) : nullptr)
        v->setCharData(STRtagInternal, name.data(), int32_t(name.size()), 0);
}

// Whether a component data row holds any column: a row read from a class record is still packed
// and reports no columns until one is used, so its packed entries are looked at as well.
bool rowHoldsColumns(crb* row)
{
    if (!row)
        return false;
    if (row->colCount() > 0)
        return true;
    // The first byte tells how many bytes to pass over before the first entry. If it is 3, the
    // entry starts at index 4 and the row needs at least 5 bytes; the end mark at that index means
    // the row holds nothing.
    const unsigned char* bytes = row->rowBytes();
    const int32_t length = row->packedLength();
    return bytes && length > 0 && int32_t(bytes[0]) + 1 < length && bytes[bytes[0] + 1] != PRend;
}

// A copy of a component data row, column by column: the row has no record definition of its own
// (its columns grow as they are written), so a copy by definition would be empty. A packed row
// reports its columns only once they are used, so the copy runs to the last property value the
// directory names.
crb* copyRow(crb* from)
{
    if (!from || !crb::isValid(from))
        return nullptr;
    // With three ids in the directory the copy runs at least to column EXTFLDrowDirectory + 3,
    // even while the packed row still reports no columns. The events column is the lower limit, so
    // it is copied when the directory is empty.
    const int last = std::max({int(EXTFLDrowEvents), EXTFLDrowDirectory + int(EXTFLDreadDirectory(from).size())});
    int error = 0;
    auto* to = new crb(error);
    // An empty source gives an empty row, not null. Null is returned only for a null or invalid
    // source.
    if (!rowHoldsColumns(from))
        return to;
    for (int c = 1; c <= std::max(last, int(from->colCount())); ++c) {
        fldval* v = from->getFieldVal(c, false);
        fldval* at = v ? to->getFieldVal(c, true) : nullptr;
        if (at) {
            // The copy has to outlive the source row, which goes away when the field's record is
            // read again, so each value is made its own.
            at->assign(*v);
            at->makeOwnCopy();
        }
    }
    return to;
}

}  // namespace

// ---- the instance ----------------------------------------------------------------------------------

extcompinst::extcompinst(extcomplib* library, int32_t id, extcompentry* componentEntry, fldbasic* ownerField)
    : componentId(id), lib(library), entry(componentEntry), owner(ownerField)
{
}

// Gives back the one library use noted in used. It does not tell the component that it ends:
// whoever deletes a constructed instance sends eECOmessDestruct first, while the library is still
// held.
extcompinst::~extcompinst()
{
    if (used && lib)
        EXTCOMPfreeLibrary(*lib, false);
}

// The low six bits hold the kind: flags of 0x45 give 5. Zero there means the component names no
// kind, and the plain one is used.
int extcompinst::baseKind() const { return entry && (entry->flags & 0x3f) ? entry->flags & 0x3f : EXTbasePlain; }

// The owner is checked before it is read because it may be gone already. lastWindow serves then,
// and also for the instance EXTFLDprepareStoredProperties makes without an owner.
os::Win extcompinst::window() const { return owner && FLDisField(owner) ? owner->fieldWindow : lastWindow; }

// Sends one message to the component with numbered parameters. The values in params are handed
// over: callers pass new ones and do not touch them afterwards, and without a library they are
// deleted here. returned is changed only when the component gave a value, and got tells that apart
// from the numeric answer, which can be nonzero without one.
int32_t extcompinst::send(uint32_t message, intptr_t wParam, intptr_t lParam,
                          const std::vector<std::pair<int, fldval*>>& params, fldval* returned, bool* got)
{
    if (got)
        *got = false;
    if (!lib) {
        for (const auto& p : params)
            delete p.second;
        return 0;
    }
    EXTCompInfo info;
    ECIinit(info, lib, nullptr, nullptr, componentId);
    for (const auto& [number, value] : params)
        if (EXTParamInfo* p = ECIaddParam(info, nullptr, number, value, nullptr, nullptr))
            p->memberId = number;
    int32_t answer = EXTCOMPsendMessage(*lib, intptr_t(window()), message, wParam, lParam, info);
    if (returned) {
        // A component's value is looked for under ECOparamReturned. Only when the message carried
        // no parameters is the first entry taken instead, since otherwise that entry could be the
        // caller's own argument.
        EXTParamInfo* r = ECIfindParam(info, ECOparamReturned);
        if (!r && params.empty())
            r = info.params;
        if (r && r->value) {
            // The value belongs to the call record, which is freed just below, so the caller's
            // copy must not depend on it.
            returned->assign(*static_cast<fldval*>(r->value));
            returned->makeOwnCopy();
            if (got)
                *got = true;
        }
    }
    ECIfree(info);
    return answer;
}

bool extcompinst::construct(intptr_t wParam)
{
    if (!lib)
        return false;
    // used makes sure this instance loads the library once, matching the single release in the
    // destructor. hostCreateWindow may have loaded it already and set the flag.
    if (!used) {
        if (!EXTCOMPloadLibrary(*lib))
            return false;
        used = true;
    }
    // A library not active yet gets its tables read and its constants and event parameters
    // registered before the component is constructed. Rows in the component's entry are needed
    // right after that, for the value type and the stored properties.
    if (!(lib->flags & ECOflagActive)) {
        EXTCOMPreadTables(*lib, true);
        EXTCOMPregisterConstants(EXTCOMPstore(), lib);
        EXTCOMPregisterEventParams(EXTCOMPstore(), lib);
        FLDbroadcast(EXTnotifyComponents, EXTnotifyComponentsCode, 0);
    }
    send(eECOmessConstruct, wParam, 0);
    // built is set whatever the component answers, and endComponent sends the destruct message
    // only when it is set. The data type is worked out last because it is read from the property
    // rows.
    built = true;
    dataType = EXTCOMPfieldValueType(baseKind(), entry ? EXTCOMPdeclaredValueType(*lib, *entry) : 0);
    return true;
}

int32_t EXTCOMPdeclaredValueType(extcomplib& lib, const extcompentry& entry)
{
    int32_t first = 0, last = 0;
    EXTCOMPgetMemberRange(entry, EXTmemberProperties, first, last);
    // An empty range starts at 0 and is left at once. The first property flagged as the value
    // decides: if its low byte is none of the types listed, the result is 0 and later properties
    // are not looked at.
    for (int32_t row = first; row >= 1 && row <= last; ++row) {
        const int32_t descriptor = EXTCOMPreadDescriptorEntry(lib, row, 0, nullptr, nullptr);
        if (!(descriptor & EXTpropertyIsValue))
            continue;
        // A component names its type by a byte: one that is no value type declares nothing.
        switch (const int32_t type = descriptor & 0xff) {
        case fftChar:
        case fftBool:
        case fftDate:
        case fftNumber:
        case fftInteger:
        case fftPicture:
        case fftBinary:
        case fftList: return type;
        default: return 0;
        }
    }
    return 0;
}

int32_t EXTCOMPfieldValueType(int baseKind, int32_t declared)
{
    // The base kind wins over the component's declaration: a list kind that declares character
    // data still exchanges a list. The declared type counts only for kinds not listed here, and
    // binary is the fallback.
    switch (baseKind) {
    case EXTbasePicture: return fftPicture;
    case EXTbaseList:
    case EXTbaseDropList:
    case EXTbaseIconArray: return fftList;
    case EXTbasePushButton:
    case EXTbaseCheckBox:
    case EXTbaseRadio: return fftChar;
    default: return declared ? declared : fftBinary;
    }
}

// The whole state first (id 0) when the component gives one; unless the component answered
// that it saved everything so, each property it lets be assigned, in item order.
void extcompinst::storeProperties(crb& row)
{
    if (!entry || !lib)
        return;
    std::vector<int32_t> ids;
    fldval whole;
    bool gotWhole = false;
    // wParam 2 asks for the whole state, and loadProperties hands it back with 3. A nonzero answer
    // means nothing else needs saving, so the loop over the properties does not run.
    int32_t all = send(eECOmessSaveRestore, 2, 0, {}, &whole, &gotWhole);
    if (gotWhole) {
        // The k-th id in the directory belongs to column EXTFLDrowDirectory + k, and id 0 stands
        // for the whole state. With a whole state and properties 7 and 9 the ids are 0, 7, 9 in
        // the three columns after the directory.
        ids.push_back(0);
        fldval* at = row.getFieldVal(EXTFLDrowDirectory + 1, true);
        if (at) {
            at->assign(whole);
            at->makeOwnCopy();
        }
    }
    whole.freeData();
    int32_t first = entry->first[EXTmemberProperties], last = entry->last[EXTmemberProperties];
    for (int32_t item = first; !all && item && item <= last; ++item) {
        int32_t f = EXTCOMPgetItemLong(*lib, item);
        // Properties the component does not let be assigned are left out, because loadProperties
        // could not set them again.
        if (!send(eECOmessCanAssign, 0, 0, {{f, new fldval}}))
            continue;
        fldval got;
        bool gotValue = false;
        send(eECOmessGetProperty, 0, 0, {{f, new fldval}}, &got, &gotValue);
        if (!gotValue)
            continue;
        // The id is added only once a value has come back, and before the column is worked out, so
        // that the number of ids gives the column and no gap arises.
        ids.push_back(f);
        if (fldval* at = row.getFieldVal(EXTFLDrowDirectory + int(ids.size()), true)) {
            at->assign(got);
            at->makeOwnCopy();
        }
        got.freeData();
    }
    // The directory can be written only now that the ids are known. It is written even when there
    // are none, with a count of 0.
    std::string bytes = EXTFLDdirectoryBytes(ids);
    if (fldval* dir = row.getFieldVal(EXTFLDrowDirectory, true))
        dir->setData(fftBinary, bytes.data(), int32_t(bytes.size()), 0);
}

void extcompinst::loadProperties(crb* row)
{
    // A null row gives an empty directory, so the loop does not run and the row is not used.
    // Values go to the component in the order stored, the whole state before single properties.
    std::vector<int32_t> ids = EXTFLDreadDirectory(row);
    for (size_t k = 1; k <= ids.size(); ++k) {
        fldval* stored = row->getFieldVal(EXTFLDrowDirectory + int(k), false);
        // send takes over what it is given, so the component gets a copy and the row keeps its
        // value. A column that is missing is sent as an empty value.
        auto* copy = new fldval;
        if (stored) {
            copy->assign(*stored);
            copy->makeOwnCopy();
        }
        int32_t id = ids[k - 1];
        if (id == 0)
            send(eECOmessSaveRestore, 3, 0, {{0, copy}});
        else
            send(eECOmessSetProperty, 0, 0, {{id, copy}});
    }
}

std::vector<int32_t> EXTFLDreadDirectory(crb* row)
{
    std::vector<int32_t> ids;
    // The directory is read through the row's own entry: a packed row counts no columns yet.
    fldval* dir = row && crb::isValid(row) ? row->getFieldVal(EXTFLDrowDirectory, false) : nullptr;
    if (!dir)
        return ids;
    unsigned char* data = nullptr;
    int32_t length = 0;
    dir->getRaw(data, length);
    if (!data || length < 4)
        return ids;
    // The block is a count and then the ids, four bytes each, high byte first. With a count of 5
    // in 12 bytes, the ids ending at 8 and 12 are read and the third, which would end at 16, stops
    // the loop. The 64-bit sum keeps a huge count from wrapping round.
    uint32_t n = BYTEgetLongBE(data);
    // A count that promises more ids than the bytes hold stops at the end of the data.
    for (uint32_t k = 0; k < n && 4 + 4 * int64_t(k) + 4 <= length; ++k)
        ids.push_back(int32_t(BYTEgetLongBE(data + 4 + 4 * k)));
    return ids;
}

std::string EXTFLDdirectoryBytes(const std::vector<int32_t>& ids)
{
    // The counterpart of EXTFLDreadDirectory. The ids 0 and 7 give 12 bytes: 00 00 00 02, 00 00 00
    // 00, 00 00 00 07. The byte order is fixed, so stored rows read the same on any machine.
    std::string bytes(4 + 4 * ids.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    BYTEputLongBE(uint32_t(ids.size()), out);
    for (size_t k = 0; k < ids.size(); ++k)
        BYTEputLongBE(uint32_t(ids[k]), out + 4 + 4 * k);
    return bytes;
}

// ---- the field -------------------------------------------------------------------------------------

extcompfld::extcompfld(const FLDCREATE* record, int baseKind) : extcompvariant<fldbasic>(baseKind, record) {}

extcomphost::extcomphost(int storedKind) : storedBaseKind(storedKind) {}

// Deleting the instance releases its library use but sends the component nothing; endComponent is
// the path that tells it first.
extcomphost::~extcomphost() { delete instance; }

bool extcomphost::live() const { return instance && instance->lib; }

// A field deleted while its window stands takes its window's procedure away before the window
// goes (the field base's destructor), so the component is told of the end here instead.
void extcomphost::endComponent()
{
    // destructed is set before the message goes out, so a destroy message reaching hostEventProc
    // meanwhile does not end the component twice. A component that was never constructed is not
    // told of an end. Since the pointer is cleared below, a second call does nothing.
    if (instance && instance->built && !instance->destructed) {
        instance->destructed = true;
        // The component knows its instance by the field's window, though the field is going.
        instance->lastWindow = hostField().fieldWindow;
        instance->send(eECOmessDestruct, 0, 0);
    }
    delete instance;
    instance = nullptr;
}

extcomphost* EXTFLDhostOf(WNDprocClass* proc)
{
    // The procedure must be known to be a field before the first cast. The dynamic cast then
    // reaches the host part, which is a separate base of the field, and gives null for a field
    // that hosts no component.
    return proc && FLDisField(proc) ? dynamic_cast<extcomphost*>(static_cast<fldbasic*>(proc)) : nullptr;
}

void extcomphost::hostCreateWindow(FLDCREATE& record)
{
    // The visible bit is taken out while the window is made and the properties are loaded, so the
    // field does not appear half set up. It goes back into the record afterwards, and the field is
    // shown at the very end.
    const bool show = record.style & hiddenDeferredBits;
    record.style &= ~hiddenDeferredBits;
    // The library is loaded before the window exists because its background flag decides the
    // window's border and style. Setting used keeps construct from loading it a second time.
    bool usable = instance && instance->lib && (instance->used || EXTCOMPloadLibrary(*instance->lib));
    if (usable)
        instance->used = true;
    // A background component lies behind the other fields: no border of its own, and what the
    // window holds shows through wherever it paints nothing. Its flag is known once it is loaded.
    if (usable && (instance->lib->flags & ECOflagBackground)) {
        record.border = WNDborderStruct{};
        record.exStyle |= WNDflagTransparent | WNDflagInvalidateOnSize;
    }
    if (reportMode != 0)
        record.exStyle |= WNDflagInvalidateOnSize;
    // In report mode 2 no window is made. The component is still constructed, with wParam 1 in
    // place of 0, and is given its properties.
    if (reportMode != 2)
        baseCreateWindow(record);
    record.style |= show ? hiddenDeferredBits : 0;
    if (usable)
        instance->construct(reportMode == 2 ? 1 : 0);
    if (instance && instance->entry) {
        // The two messages, wParam 0 and then 1, bracket the replay of the stored properties.
        // constructed is set only after the replay, so EXTqueryConstructed answers 0 while the
        // component is still being filled.
        instance->send(eECOmessLoadingProperties, 0, 0);
        instance->loadProperties(pendingRow.get());
        instance->constructed = true;
        instance->send(eECOmessLoadingProperties, 1, 0);
    }
    // The row is needed once; a later creation of the window replays nothing unless a new row has
    // been put here.
    pendingRow.reset();
    if (show && reportMode != 2)
        FLDshowWindow(&hostField(), true);
}

bool EXTFLDpreDispatch(extcomphost& field, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag,
                       intptr_t& answer)
{
    // The data exchange comes first because baseMessage matches the same numbers and would send
    // them to the base field. In design, or for a host that exchanges no data, they do go there.
    // False means the message is for the component, and answer is then not set.
    if (field.exchangesData() && field.live() && !field.hostField().inDesign() && message >= EXTmsgSetData &&
        message <= EXTmsgDataSize) {
        answer = field.exchangeData(message, wp, lp, flag);
        return true;
    }
    if (!field.live() || baseMessage(message, wp)) {
        answer = field.baseEventProc(win, message, wp, lp, flag);
        return true;
    }
    return false;
}

intptr_t extcomphost::hostEventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    fldbasic& self = hostField();
    // Queries are tried on the field variant first, then on the common answers. A query whose
    // handler returns false goes on to the base, even when the handler has already done some work.
    if (message == EXTmsgFieldQuery) {
        intptr_t answer = 0;
        if (variantQuery(int(wp), lp, answer) || EXTFLDanswerQuery(*this, int(wp), lp, answer))
            return answer;
        return baseEventProc(win, message, wp, lp, flag);
    }
    intptr_t handled = 0;
    if (EXTFLDpreDispatch(*this, win, message, wp, lp, flag, handled))
        return handled;
    extcompinst* inst = instance;
    // The component may delete the field while it handles the message. The serial is taken
    // beforehand, and unless it still matches neither the field nor inst is touched again.
    const uint32_t serial = FLDserialOf(&self);
    inst->extra = flag;
    // Clearing the state marks this as an ordinary message, so a default call made during it is
    // not taken for part of a mouse or key message around it. The old state is put back for that
    // outer message.
    uint8_t saved = inst->forwardState;
    inst->forwardState = 0;
    intptr_t answer = 0;
    if (message == FLDmPaint && isBackground()) {
        paintBackground(win);
    } else {
        EXTCompInfo info;
        ECIinit(info, inst->lib, nullptr, nullptr, inst->componentId);
        answer = EXTCOMPsendMessage(*inst->lib, intptr_t(win), message, intptr_t(wp), lp, info);
        ECIfree(info);
    }
    if (!FLDisSame(&self, serial))
        return answer;
    inst->forwardState = saved;
    // The component has seen the destroy message itself by now and is told of its end afterwards.
    // Only the field's own window counts, and destructed keeps endComponent from sending the
    // message again.
    if (message == FLDmDestroy && win == self.fieldWindow && !inst->destructed) {
        inst->destructed = true;
        inst->send(eECOmessDestruct, 0, 0);
    }
    return answer;
}

bool extcomphost::isBackground() const { return live() && (instance->lib->flags & ECOflagBackground); }

void extcomphost::paintBackground(os::Win win)
{
    fldbasic& self = hostField();
    const uint32_t serial = FLDserialOf(&self);
    WNDpaintStruct ps;
    WNDbeginPaint(win, &ps);
    qrect client;
    WNDgetClientRect(win, &client);
    // The fields that share its window stand in front of it whatever their order: it paints
    // nothing where an opaque one lies (a transparent one shows it through).
    if (ps.dc)
        if (const os::Win parent = WNDgetParent(win))
            for (os::Win sibling : WND_childrenBottomUp(parent)) {
                // Siblings that are hidden, transparent or without a window record cut nothing
                // out. The rectangle of each of the others is mapped into this window's
                // coordinates before it is taken from the clip.
                const WNDrecord* other = WND_record(sibling);
                if (sibling == win || !other || (other->flags & WNDflagTransparent) || !WNDisWindowVisible(sibling))
                    continue;
                qrect box;
                WNDgetWindowRect(sibling, &box);
                WNDmapWindowRect(0, win, &box);
                GDIexcludeClipRect(ps.dc, &box);
            }
    // The record lives on the stack, so it is valid for the component only during the send.
    ECOdcDrawRecord record{ps.dc, 0, client.left, client.top, client.right, client.bottom};
    instance->send(eECOmessDrawToDC, 0, reinterpret_cast<intptr_t>(&record));
    // In a design its name and its selection show over what it drew, as on any other field.
    if (FLDisSame(&self, serial) && self.inDesign() && ps.dc) {
        // The field is looked at again only after the serial check, since the drawing component
        // may have removed it. WNDendPaint runs in either case, to pair with WNDbeginPaint.
        if (self.designBits & FLDdShowsName)
            FLDMODdrawFieldLabel(&self, ps.dc, client, nullptr, false);
        if (FLDMODisSelected(&self))
            FLDMODdrawHandles(&self, ps.dc);
    }
    WNDendPaint(win, &ps);
}

int32_t EXTFLDsetData(extcompinst& inst, uint32_t textMessage, const void* data, int32_t length)
{
    // Null data counts as length 0 whatever length was passed, so the component receives an empty
    // value of its type.
    auto* v = new fldval;
    if (inst.dataType == fftChar)
        v->setCharData(STRtagOs, data, data ? length : 0, 0);
    else
        v->setData(inst.dataType, data, data ? length : 0, 0);
    return inst.send(textMessage == EXTmsgCompareData ? eECOmessCompareData : eECOmessSetData, 0, 0, {{1, v}});
}

int32_t EXTFLDgetData(extcompinst& inst, handle** out)
{
    fldval got;
    bool gotValue = false;
    // The caller's handle is set only when the component's answer is nonzero. Such an answer
    // without a value gives an empty handle, so the caller still has one to use and free.
    const int32_t answer = inst.send(eECOmessGetData, 0, 0, {}, &got, &gotValue);
    if (out && answer)
        *out = gotValue ? got.makeHandle(true) : ZVnew<handle>();
    got.freeData();
    return answer;
}

int32_t EXTFLDgetDataSize(extcompinst& inst, intptr_t lParam) { return inst.send(eECOmessGetDataSize, 0, lParam); }

int32_t EXTFLDsendSimple(extcompinst& inst, uint32_t message, intptr_t wParam) { return inst.send(message, wParam, 0); }

int32_t EXTFLDsendRedraw(extcompinst& inst) { return inst.send(eECOmessRedraw, 0, 0); }

extcompinst* EXTFLDinstanceOf(fldbasic* field)
{
    extcomphost* host = field && FLDisField(field) ? EXTFLDhostOf(field) : nullptr;
    return host ? host->instance : nullptr;
}

void extcomphost::hotChanging(bool hot)
{
    if (!live() || reportMode != 0)
        return;
    // The component may end during this message, which is why live is asked again. The low bit of
    // its next answer is kept in hotRedraw for hotChanged. It is asked only when the field becomes
    // hot, so the same answer holds when the field stops being hot.
    instance->send(eECOmessHostEvent, hot ? EXThostEventHot : EXThostEventNotHot, 0);
    if (hot && exchangesData() && live())
        hotRedraw = (instance->send(eECOmessWantsHotRedraw, 0, 0) & 1) != 0;
}

void extcomphost::hotChanged(bool hot)
{
    if (!live() || reportMode != 0)
        return;
    instance->send(EXTmsgHotChanged, hot ? 1 : 0, 0);
    if (hotRedraw)
        hostField().invalidateRect(nullptr);
}

void extcomphost::redrawing(bool asked)
{
    if (!asked || !live() || reportMode != 0)
        return;
    // As in hotChanging, the first message may end the component, so the second is sent only if it
    // is still there.
    instance->send(eECOmessRedraw, 0, 0);
    if (live())
        instance->send(eECOmessHostEvent, EXThostEventRedraw, 0);
}

void EXTFLDnotifyEvent(extcomphost& field, const fldevent& event)
{
    if (!field.live())
        return;
    int32_t code = 0;
    // Only these two field events have a counterpart for the component; others are dropped here
    // and still take their normal way to the owner.
    switch (event.code) {
    case FLDevFocused: code = EXThostEventFocused; break;
    case FLDevForward: code = EXThostEventLeft; break;
    default: return;
    }
    field.instance->send(eECOmessHostEvent, code, 0);
}

// The field's data value to and from the component: 1046 sets it, 1048 compares it (wParam 0:
// lParam is a memory handle; 1: lParam points at the data and the extra argument is its
// length), 1047 gets it into a new memory handle (wParam 0; made with ZVnew, the caller frees it
// with ZVdelete), 1049 asks its size.
intptr_t extcompfld::exchangeData(uint32_t message, uintptr_t wp, intptr_t lp, uint32_t extra)
{
    extcompinst& inst = *instance;
    if (message == EXTmsgSetData || message == EXTmsgCompareData) {
        const void* data = nullptr;
        int32_t length = 0;
        // Any other form, or a null lParam, leaves data null and length 0, which sets or compares
        // an empty value.
        if (wp == 0 && lp) {
            auto* block = reinterpret_cast<handle*>(lp);
            data = block->data();
            length = block->length();
        } else if (wp == 1 && lp) {
            data = reinterpret_cast<const void*>(lp);
            length = int32_t(extra);
        }
        return EXTFLDsetData(inst, message, data, length);
    }
    // The forms that fill a caller's buffer or value are left to the field base's fall-back: the
    // caller passes no buffer size with them.
    if (message == EXTmsgGetData)
        return EXTFLDgetData(inst, wp == 0 && lp ? reinterpret_cast<handle**>(lp) : nullptr);
    return EXTFLDgetDataSize(inst, lp);
}

// Character data reach the component in the OS character set, other data in the instance's data
// value type.
void extcompfld::refreshData(bool)
{
    if (inDesign() || !instance || !instance->lib)
        return;
    // send takes over the value. A field without a data name sends an empty value of the right
    // type instead of nothing, which clears what the component showed before.
    auto* v = new fldval;
    if (dataRef.isNull()) {
        v->setEmpty(instance->dataType, 0);
    } else {
        DMgetFieldVal(dataRef, 0, 0, *v);
        if (instance->dataType == fftChar)
            v->convCharset(STRtagOs);
        else if (v->type() != instance->dataType)
            v->conv(instance->dataType, 0);
    }
    instance->send(eECOmessSetData, 0, 0, {{1, v}});
}

bool extcompfld::sendEventToOwner(fldevent& event, qevent*& result)
{
    // The component hears of the event before any data move, and the owner gets it last. So when
    // the field is left, the owner already finds the new value in the data field.
    EXTFLDnotifyEvent(*this, event);
    if (event.code == FLDevFocused) {
        refreshData(true);
    } else if (event.code == FLDevForward && instance && instance->lib && !dataRef.isNull() &&
               !FLDisDisabled(this)) {
        fldval got;
        bool gotValue = false;
        instance->send(eECOmessGetData, 0, 0, {}, &got, &gotValue);
        // The value goes back in the internal character set, the reverse of the conversion in
        // refreshData. The refresh after it runs whether or not a value came, so the component
        // shows what the data field now holds. A disabled field or one without a data name writes
        // nothing.
        if (gotValue) {
            if (got.type() == fftChar)
                got.convCharset(STRtagInternal);
            DMputFieldValFlagged(dataRef, got);
        }
        got.freeData();
        refreshData(true);
    }
    return fldbasic::sendEventToOwner(event, result);
}

void extcompfld::updateState()
{
    if (inDesign())
        return fldbasic::updateState();
    bool gate = false;
    const int32_t mode = FLDwindowEntryMode(this, gate);
    // Bit 1 allows entry in mode 0 and bit 2 in mode 1; in other modes the flags disable nothing.
    // With enableFlags 2 the field is disabled in mode 0 and enabled in mode 1.
    bool disabledByMode = false;
    if (mode == 0)
        disabledByMode = !(enableFlags & 1);
    else if (mode == 1)
        disabledByMode = !(enableFlags & 2);
    FLDapplyEntryRule(this, disabledByMode);
}

bool extcomphost::hostMouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (!live())
        return baseMouseEvent(win, message, key, point, flag);
    fldbasic& self = hostField();
    extcompinst* inst = instance;
    const uint32_t serial = FLDserialOf(&self);
    uint8_t saved = inst->forwardState;
    inst->modifiers = uint8_t(key.flags & 0xff);
    inst->forwardState = 1;
    // The pointer refers to the caller's key, so it is valid only during this call and is cleared
    // afterwards. The state and the modifiers are what EXTFLDdefaultProc needs to rebuild the
    // event for the base field.
    inst->forwardKey = &key;
    inst->forwardPoint = point;
    // x goes in the low 16 bits and y in the high 16. The point (10, -1) becomes 0xFFFF000A, and
    // reading each half back as a signed 16-bit number restores -1.
    intptr_t packed = intptr_t(uint32_t(uint16_t(point.x)) | uint32_t(uint16_t(point.y)) << 16);
    EXTCompInfo info;
    ECIinit(info, inst->lib, nullptr, nullptr, inst->componentId);
    int32_t answer = EXTCOMPsendMessage(*inst->lib, intptr_t(win), message, 0, packed, info);
    ECIfree(info);
    if (FLDisSame(&self, serial)) {
        inst->forwardState = saved;
        inst->forwardKey = nullptr;
    }
    return uint8_t(answer) != 0;
}

// Only keys for the field's own window go to the component; a key counts as handled when the
// component answers 0.
bool extcomphost::hostKeyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    fldbasic& self = hostField();
    if (!live() || win != self.fieldWindow)
        return baseKeyEvent(win, message, key, flag);
    extcompinst* inst = instance;
    const uint32_t serial = FLDserialOf(&self);
    uint8_t saved = inst->forwardState;
    inst->modifiers = uint8_t(key.flags & 0xff);
    // State 2 makes EXTFLDdefaultProc hand the key to the base field. It answers 0 for a key the
    // base handled, which is the sense tested at the end here.
    inst->forwardState = 2;
    inst->forwardKey = &key;
    EXTCompInfo info;
    ECIinit(info, inst->lib, nullptr, nullptr, inst->componentId);
    int32_t answer = EXTCOMPsendMessage(*inst->lib, intptr_t(win), message, 0, reinterpret_cast<intptr_t>(&key), info);
    ECIfree(info);
    if (FLDisSame(&self, serial)) {
        inst->forwardState = saved;
        inst->forwardKey = nullptr;
    }
    return answer == 0;
}

// The field's own properties first; then component properties, whose ids are negative (minus
// their item row); a property of the field base goes to the component only when it says it
// handles it (0x430000).
void extcomphost::callComponentMethod(int32_t row, notationparams* params, fldval& result)
{
    // The caller has checked that the row lies among the component's methods and that the instance
    // has a library. The request only points at the caller's parameters and result, so it is not
    // kept after the call.
    EXTnotationRequest r;
    r.lib = instance->lib;
    r.componentId = instance->componentId;
    r.window = intptr_t(instance->window());
    r.row = row;
    r.rowIsMethod = true;
    r.op = EXTnotGet;
    r.params = params;
    r.item = params ? params->item : nullptr;
    r.result = &result;
    EXTCOMPobjectRequest(r);
}

bool extcomphost::hostAttribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    if (op == FLDopAssign)
        FLDmarkChanged(&hostField(), true);
    if (ownAttribute(id, op, value, result))
        return true;
    if (!instance || !instance->lib || !instance->entry || id == 0)
        return baseAttribute(id, op, value, result, params);
    // Component methods have ids counted down from EXTfirstMethodId: the id three below it is row
    // 3. They are sorted out before the general negative form, in which the row is simply minus
    // the id. The test on first is needed because 0 means the component has no methods, and row 0
    // would otherwise fit.
    if (id <= EXTfirstMethodId) {
        const int32_t row = EXTfirstMethodId - id;
        const int32_t first = instance->entry->first[EXTmemberMethods];
        const int32_t last = instance->entry->last[EXTmemberMethods];
        if (row < first || row > last || !first)
            return false;
        if (op == EXTopDescription) {
            std::string text = EXTCOMPparamSignature(*instance->lib, row);
            result.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
        } else if (op == FLDopCanAssign) {
            result.setBool(0, 0);
        } else if (op == FLDopGet) {
            callComponentMethod(row, params, result);
        }
        return true;
    }
    int32_t member = -id;
    if (id < 0) {
        const int32_t row = -id;
        const extcompentry& e = *instance->entry;
        const bool property = e.first[EXTmemberProperties] && row >= e.first[EXTmemberProperties] &&
                              row <= e.last[EXTmemberProperties];
        const bool method = e.first[EXTmemberMethods] && row >= e.first[EXTmemberMethods] &&
                            row <= e.last[EXTmemberMethods];
        if (!property && !method)
            return false;
        // From here on member is the number the component itself uses. The row was only needed to
        // find it.
        member = EXTCOMPgetItemLong(*instance->lib, row);
        // The inspector's two actions are methods: they can be assigned, and nothing else does
        // anything.
        if (member == EXTinspectorAction1 || member == EXTinspectorAction2) {
            if (op == FLDopCanAssign)
                result.setBool(fvbYes, 0);
            return true;
        }
        if (!property)
            return false;
        // A font property offers the names of the font table without asking the component.
        if (op == EXTopChoices && (uint32_t(EXTCOMPgetItemNumber(*instance->lib, row)) & EXTpropertyIsFont)) {
            const std::string block = EXTCOMPgetItemDescriptor(*instance->lib, row);
            // The block is bytes without a promised alignment, so the number is copied out. A
            // block too short for it leaves 0, and then the report mode alone chooses the table.
            int32_t extended = 0;
            if (block.size() >= sizeof extended)
                std::memcpy(&extended, block.data(), sizeof extended);
            const bool report = reportMode != 0 || (extended & EXTfontReportTable) != 0;
            LIBfontTable* table = instance->getFontTable(report, params ? params->context : nullptr);
            result.setList(EXTFLDfontChoices(table).release(), true, false);
            return true;
        }
    } else if (!instance->send(eECOmessHandlesStdProperty, 0, 0, {{member, new fldval}})) {
        return baseAttribute(id, op, value, result, params);
    }
    switch (op) {
    case FLDopGet:
    case EXTopDisplay:
        instance->send(eECOmessGetProperty, 0, 0, {{member, new fldval}}, &result);
        return true;
    case EXTopSecondRead:
        instance->send(eECOmessGetPropertyAlt, 0, 0, {{member, new fldval}}, &result);
        return true;
    case EXTopChoices: {
        fldval returned;
        bool got = false;
        const int32_t answer = instance->send(eECOmessGetPropertyValues, 0, 0, {{member, new fldval}}, &returned, &got);
        // The list is passed on only when it really is one, while the result of the call follows
        // the component's numeric answer.
        if (got && returned.type() == fftList)
            result.assign(returned);
        return answer != 0;
    }
    case FLDopCanAssign:
        result.setBool(instance->send(eECOmessCanAssign, 0, 0, {{member, new fldval}}) != 0 ? fvbYes : fvbNo, 0);
        return true;
    case FLDopAssign: {
        if (!value)
            return false;
        // The caller keeps its value and send takes over what it is given, so a separate copy goes
        // to the component.
        auto* copy = new fldval;
        copy->assign(*value);
        copy->makeOwnCopy();
        result.setBool(instance->send(eECOmessSetProperty, 0, 0, {{member, copy}}) != 0 ? fvbYes : fvbNo, 0);
        return true;
    }
    case EXTopDescription:
        if (id < 0) {
            std::string text;
            EXTCOMPgetNotationDescription(instance, id, text);
            result.setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
            return true;
        }
        return false;
    default: return false;
    }
}

bool extcomphost::ownAttribute(int id, int op, fldval* value, fldval& result)
{
    switch (id) {
    case EXTpropEventList:
        if (op == FLDopGet) {
            // The field goes on owning its list; only reading it does not hand it over.
            if (events)
                result.setList(events.get(), false, false);
            else
                result.setEmptyChar(0);
        } else if (op == FLDopAssign && value) {
            // Text is parsed into event numbers, a list is taken as it is and an empty value
            // clears the events. Any other type is refused, and the list held before stays.
            std::unique_ptr<qlist> made;
            bool ok = true;
            if (value->type() == fftChar) {
                str255 text;
                value->getChar(text);
                text.convertCharset(STRtagOs);
                made = EXTFLDparseEventNames(instance, textOf(text));
            } else if (value->type() == fftList) {
                if (qlist* l = value->getList(true, false, false))
                    made.reset(l);
            } else if (!value->isEmpty()) {
                ok = false;
            }
            if (ok) {
                // A list without rows is kept as no list, so code that tests events does not meet
                // an empty one.
                if (made && made->rowCount() == 0 && !made->isRow())
                    made.reset();
                events = std::move(made);
            }
            result.setBool(ok ? fvbYes : fvbNo, 0);
        } else if (op == FLDopCanAssign) {
            result.setBool(fvbYes, 0);
        } else {
            return false;
        }
        return true;
    case EXTpropEnableEntry0:
    case EXTpropEnableEntry1: {
        const uint8_t bit = id == EXTpropEnableEntry0 ? 1 : 2;
        if (op == FLDopGet) {
            result.setBool(enableFlags & bit ? fvbYes : fvbNo, 0);
        } else if (op == FLDopAssign && value) {
            bool ok = false;
            const bool on = value->getLongConv(ok) != 0;
            const uint8_t before = enableFlags;
            enableFlags = on ? uint8_t(enableFlags | bit) : uint8_t(enableFlags & ~bit);
            // The field's state depends on these bits, so it is worked out again, but only when
            // the bit really changed.
            if (enableFlags != before)
                hostField().updateState();
            result.setBool(fvbYes, 0);
        } else if (op == FLDopCanAssign) {
            result.setBool(fvbYes, 0);
        } else {
            return false;
        }
        return true;
    }
    case EXTpropLibraryName:
    case EXTpropComponentName:
        if (op == FLDopGet) {
            // Without an instance the names kept by attach are given, so a field whose component
            // is not there can still tell what it was made from.
            std::string name;
            if (instance)
                name = id == EXTpropLibraryName ? textOf(instance->lib->name)
                                                : (instance->entry ? textOf(instance->entry->name) : std::string());
            else
                name = id == EXTpropLibraryName ? rememberedLibrary : rememberedComponent;
            result.setCharData(STRtagOs, name.data(), int32_t(name.size()), 0);
        } else if (op == FLDopCanAssign) {
            result.setBool(0, 0);
        } else {
            return false;
        }
        return true;
    case EXTpropHasComponent:
        if (instance || (op != FLDopGet && op != FLDopCanAssign))
            return false;
        result.setBool(0, 0);
        return true;
    default:
        return false;
    }
}

std::unique_ptr<qlist> EXTFLDparseEventNames(extcompinst* instance, const std::string& text)
{
    std::vector<int32_t> numbers;
    size_t at = 0;
    while (at <= text.size()) {
        size_t comma = text.find(',', at);
        std::string piece = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // After the last piece the position is set one past the end, which stops the loop. In "a,
        // ,b" the middle piece is empty once its spaces are gone and is skipped.
        at = comma == std::string::npos ? text.size() + 1 : comma + 1;
        while (!piece.empty() && piece.front() == ' ')
            piece.erase(piece.begin());
        while (!piece.empty() && piece.back() == ' ')
            piece.pop_back();
        if (piece.empty())
            continue;
        fldval constant;
        bool ok = false;
        // A catalog constant goes before an event of the component with the same name. Its number
        // is always stored negative: 5 and -5 both become -5.
        if (constant.setConstByName(str255(int(piece.size()), piece.data(), STRtagOs))) {
            constant.getConst(EXTfirstEventConstant, EXTlastEventConstant, ok);
            if (ok) {
                int32_t v = constant.getConstValue(EXTfirstEventConstant, EXTlastEventConstant, ok);
                numbers.push_back(v > 0 ? -v : v);
                continue;
            }
        }
        if (!instance || !instance->lib || !instance->entry)
            continue;
        extcomplib& lib = *instance->lib;
        // The first event whose name fits gives its number. A name found neither here nor among
        // the constants is left out without an error, and if no name is found the result is null.
        for (int32_t row = instance->entry->first[EXTmemberEvents];
             row && row <= instance->entry->last[EXTmemberEvents]; ++row) {
            str255 name;
            EXTCOMPgetItemText(lib, row, name, true, false);
            name.convertCharset(STRtagOs);
            if (name.compare(str255(int(piece.size()), piece.data(), STRtagOs), true) == 0) {
                numbers.push_back(EXTCOMPgetItemLong(lib, row));
                break;
            }
        }
    }
    if (numbers.empty())
        return nullptr;
    auto list = std::make_unique<qlist>();
    fftdesc type;
    type.type = fftInteger;
    int column = 0;
    list->defineColumn(column, nullptr, &type, nullptr, nullptr, false);
    for (int32_t n : numbers) {
        int32_t row = 0;
        list->addRow(&row);
        fldval v;
        v.setLong(n);
        list->putColVal(row, 1, v);
    }
    return list;
}

void EXTFLDshowOtherWindows(const fldbasic* own, bool show)
{
    for (wininst* w = WINSTnextListed(nullptr); w; w = WINSTnextListed(w)) {
        // The component's own window is left alone, and so are windows already in the wanted
        // state.
        if (!w->window || w->window == own)
            continue;
        xwnd* frame = w->window->frame();
        if (!frame || (XWNDisVisible(frame) != 0) == show)
            continue;
        XWNDshow(frame, show ? 1 : 0);
        if (show)
            XWNDbringToFront(frame, 0, 0);
    }
    if (xwnd* top = show ? XWNDtopWindow() : nullptr)
        XWNDbringToFront(top, 1, 0);
}

bool EXTFLDanswerQuery(extcomphost& field, int code, intptr_t lp, intptr_t& answer)
{
    fldbasic* self = &field.hostField();
    extcompinst* instance = field.instance;
    // Returning true means the query is settled with answer; false lets hostEventProc pass it to
    // the base field. The edit menu and design drawing queries do their work here and still return
    // false. Codes not listed are left to the instance, if there is one.
    switch (code) {
    case EXTqueryHelpText: {
        // A status text (OS characters) for the help pane of the window.
        answer = 0;
        fldbasic* top = FLDgetTopParent(self);
        if (lp && top && top != self) {
            str255 text;
            text.set(reinterpret_cast<const char*>(lp), STRtagOs);
            top->eventProc(FLDgetHwnd(top), FLDmTip, 1, reinterpret_cast<intptr_t>(&text), 0);
        }
        return true;
    }
    case EXTqueryChanged:
        FLDmarkChanged(self, lp != 0);
        answer = 0;
        return true;
    case EXTqueryInstance: answer = reinterpret_cast<intptr_t>(instance); return true;
    case EXTqueryBaseKind: answer = instance && instance->entry ? instance->baseKind() : field.storedBaseKind; return true;
    case EXTqueryDesign: answer = self->inDesign() ? 1 : 0; return true;
    case EXTqueryEnabled: answer = FLDisDisabled(self) ? 0 : 1; return true;
    case EXTqueryHot: answer = !self->inDesign() && FLDglobals().hot == self ? 1 : 0; return true;
    case EXTqueryConstructed: answer = instance && instance->constructed && self->hasWindow() ? 1 : 0; return true;
    case EXTqueryTopWindow: {
        fldbasic* top = FLDgetTopParent(self);
        answer = top && top != self && XWNDtopWindowField() == top ? 1 : 0;
        return true;
    }
    case EXTquerySelected: answer = self->inDesign() && FLDMODisSelected(self) ? 1 : 0; return true;
    case EXTqueryOtherWindows:
        // A component that takes over the screen (a full-screen player) hides the program's other
        // windows and shows them again afterwards.
        EXTFLDshowOtherWindows(FLDgetTopParent(self), lp == 1);
        answer = 0;
        return true;
    case EXTqueryDesignFlags: answer = self->designBits; return true;
    case EXTqueryShowsName: answer = (self->designBits & FLDdShowsName) ? 1 : 0; return true;
    case EXTqueryEditMenu:
        // The edit commands the menu offers follow what the component now holds.
        EVsendFieldEvent(FLDevEditMenu, self, nullptr, nullptr, 0, false, nullptr, 0, false, 0);
        answer = 0;
        return false;
    case EXTqueryDrawNameLabel:
    case EXTqueryDrawBoxedLabel:
    case EXTqueryDrawDesignLook:
    case EXTqueryDrawHandles: {
        answer = 0;
        auto* dc = reinterpret_cast<os::Dc*>(lp);
        if (!dc || !self->inDesign() || !FLDgetHwnd(self))
            return false;
        if (code == EXTqueryDrawHandles) {
            if (FLDMODisSelected(self))
                FLDMODdrawHandles(self, dc);
        } else if (code == EXTqueryDrawDesignLook) {
            FLDMODdrawLabels(self, dc, nullptr);
        } else if (self->designBits & FLDdShowsName) {
            qrect client;
            WNDgetClientRect(FLDgetHwnd(self), &client);
            FLDMODdrawFieldLabel(self, dc, client, nullptr, code == EXTqueryDrawBoxedLabel);
        }
        return false;
    }
    case EXTquerySelectionColours:
        // The colours the field's own selection is drawn in: active or inactive as the base decides.
        if (lp) {
            // The caller's block must hold eight bytes: the background colour in the first four
            // and the highlight colour in the next four.
            BYTEputLong(reinterpret_cast<void*>(lp), FLDhighlightBackground(self), 1);
            BYTEputLong(reinterpret_cast<uint8_t*>(lp) + 4, self->getHighlightColour(), 1);
        }
        answer = 0;
        return true;
    default: return instance && instance->hostQuery(code, lp, answer, self);
    }
}

namespace {

void refreshInspector(fldbasic* field, int notationId)
{
    if (field && EXTserviceTable().refreshInspector)
        EXTserviceTable().refreshInspector(*field, notationId);
}

}  // namespace

bool extcompinst::hostQuery(int code, intptr_t lp, intptr_t& answer, fldbasic* field)
{
    switch (code) {
    case EXTqueryRefreshPropertyFlags:
    case EXTqueryRefreshMethodFlags: {
        answer = 0;
        if (!lib || !entry)
            return true;
        const bool properties = code == EXTqueryRefreshPropertyFlags;
        const EXTmemberKind kind = properties ? EXTmemberProperties : EXTmemberMethods;
        bool changed = false;
        for (int32_t row = entry->first[kind]; row && row <= entry->last[kind]; ++row) {
            const int32_t id = EXTCOMPgetItemLong(*lib, row);
            const int32_t flags = EXTCOMPgetItemNumber(*lib, row);
            const int32_t asked =
                send(properties ? eECOmessRefreshPropertyFlags : eECOmessRefreshMethodFlags, 0, id);
            // The value type in the low byte stays; the component gives the flags above it.
            const int32_t now = (asked & ~0xFF) | (flags & 0xFF);
            if (now != flags) {
                EXTCOMPsetItemNumber(*lib, row, now);
                changed = true;
            }
        }
        // The inspector's list follows the flags: it is made again when next asked for.
        if (changed)
            EXTCOMPfreeInspectorIds(*entry);
        refreshInspector(field, 0);
        return true;
    }
    case EXTqueryRefreshInspector: {
        answer = 0;
        // A negative lp is turned into a positive notation id: -12 gives 12. A positive one is a
        // component property number; if that property is in row 12, the id is -12. Zero passes 0
        // on, and an unknown property refreshes nothing.
        int notationId = lp < 0 ? int(-lp) : 0;
        if (lp > 0) {
            // A component property is shown under the notation id of its item.
            if (!lib || !entry)
                return false;
            for (int32_t row = entry->first[EXTmemberProperties];
                 row && row <= entry->last[EXTmemberProperties] && !notationId; ++row)
                if (EXTCOMPgetItemLong(*lib, row) == lp)
                    notationId = -row;
            if (!notationId)
                return false;
        }
        refreshInspector(field, notationId);
        return true;
    }
    case EXTqueryReportField: {
        extcomphost* host = field ? EXTFLDhostOf(field) : nullptr;
        answer = host && host->reportMode != 0 ? 1 : 0;
        return true;
    }
    case EXTquerySetParentBackground: {
        extcomphost* host = field ? EXTFLDhostOf(field) : nullptr;
        if (host)
            host->drawsParentBackground = (lp & 1) != 0;
        answer = 0;
        return host != nullptr;
    }
    case EXTqueryDrawParentBackground:
        // Tab panes draw no themed background here (no visual styles): nothing is drawn for the
        // component, which then paints its own.
        answer = 0;
        return true;
    default: return false;
    }
}

// ---- making and storing ----------------------------------------------------------------------------

namespace {

// The component of a library and component name among the loaded libraries, and the base kind
// its field takes: the component's own, else the one stored.
// The low bits of a component's flags byte that hold its base kind.
constexpr int baseKindBits = 0x3f;

// The result of a lookup by name. entry can be null while lib is set, when the library is there
// but the component is not, so callers test entry. baseKind always holds a kind that can be used
// to make a field.
struct foundComponent {
    extcomplib* lib = nullptr;
    int32_t id = 0;
    extcompentry* entry = nullptr;
    int baseKind = EXTbasePlain;
};

foundComponent findComponent(const strxxx& library, const strxxx& component, int storedBaseKind)
{
    foundComponent f;
    f.lib = library.isEmpty() ? nullptr : EXTCOMPfindLibrary(library, true, false, false);
    f.entry = f.lib && EXTCOMPfindComponentByName(*f.lib, component, f.id) ? EXTCOMPgetComponent(*f.lib, f.id, false, true)
                                                                          : nullptr;
    // The component's own kind goes first, then the stored one, then the plain one. With no kind
    // of its own and 3 stored the field takes 3; with 0 stored it is plain. A missing component
    // thus still gets the field it was stored with.
    f.baseKind = f.entry && (f.entry->flags & baseKindBits) ? f.entry->flags & baseKindBits : storedBaseKind;
    if (!f.baseKind)
        f.baseKind = EXTbasePlain;
    return f;
}

void attach(extcomphost& host, const foundComponent& f, const strxxx& library, const strxxx& component)
{
    // This has to run before the window is made, because hostCreateWindow works on the instance.
    // Without an entry the names are kept so that EXTFLDstore can write them back.
    host.storedBaseKind = f.baseKind;
    if (f.entry) {
        host.instance = new extcompinst(f.lib, f.id, f.entry, &host.hostField());
    } else {
        host.rememberedLibrary = textOf(library);
        host.rememberedComponent = textOf(component);
    }
}

}  // namespace

extcompfld* EXTFLDmake(FLDCREATE& record, const strxxx& library, const strxxx& component, int storedBaseKind)
{
    const foundComponent found = findComponent(library, component, storedBaseKind);
    auto* field = new extcompfld(&record, found.baseKind);
    attach(*field, found, library, component);
    return field;
}

extcomphost* EXTFLDmakeHost(FLDCREATE& record, const strxxx& library, const strxxx& component, int storedBaseKind)
{
    const foundComponent found = findComponent(library, component, storedBaseKind);
    // A kind other than the plain one gets its own field class where EXTFLDmakeVariant has one. If
    // it makes nothing, the plain component field takes its place with the same kind, whereas
    // EXTFLDmake always makes the plain class.
    fldbasic* made = found.baseKind != EXTbasePlain ? EXTFLDmakeVariant(found.baseKind, nullptr, record, nullptr)
                                                    : nullptr;
    if (!made)
        made = new extcompfld(&record, found.baseKind);
    extcomphost* field = EXTFLDhostOf(made);
    attach(*field, found, library, component);
    return field;
}

int EXTFLDcomponentDataType(wrfmt& format)
{
    crb* fieldRecord = WRFMTcurrentFieldRecord(format);
    str80 library, component;
    readName(fieldRecord, WRfldComponentLibrary, library);
    readName(fieldRecord, WRfldComponentName, component);
    const foundComponent found = findComponent(library, component, 0);
    // -1 means the component was not found. That differs from 0, a component that is there but
    // names no base kind.
    return found.entry ? found.entry->flags & baseKindBits : -1;
}

void EXTFLDopen(extcomphost& field, FLDCREATE& record, crb* componentRow)
{
    // The row must be in place before createWindow, which loads the properties from it and then
    // lets it go. It is a copy, so the caller's row stays as it was.
    field.pendingRow.reset(copyRow(componentRow));
    field.hostField().setDefaults();
    field.hostField().createWindow(record);
}

fldbasic* EXTFLDcreate(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    crb* fieldRecord = WRFMTcurrentFieldRecord(format);
    str80 library, component;
    readName(fieldRecord, WRfldComponentLibrary, library);
    readName(fieldRecord, WRfldComponentName, component);
    crb* row = rowIn(fieldRecord, EXTFLDcolComponentRow, false);
    int storedKind = rowHoldsColumns(row) ? row->getLong(EXTFLDrowBaseKind) : EXTbasePlain;
    const foundComponent found = findComponent(library, component, storedKind);
    fldbasic* made = found.baseKind != EXTbasePlain ? EXTFLDmakeVariant(found.baseKind, &format, record, container)
                                                    : nullptr;
    extcompfld* plain = nullptr;
    if (!made) {
        plain = new extcompfld(&record, found.baseKind);
        made = plain;
    }
    extcomphost& field = *EXTFLDhostOf(made);
    attach(field, found, library, component);
    row = rowIn(WRFMTcurrentFieldRecord(format), EXTFLDcolComponentRow, false);  // making the field read records
    if (fldval* held = rowHoldsColumns(row) ? row->getFieldVal(EXTFLDrowEvents, false) : nullptr;
        held && held->type() == fftList)
        if (qlist* l = held->getList(true, false, false); l && l->rowCount() > 0)
            field.events.reset(l);
    const uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
    // Without this mark the record has no stored enable bits, and the field keeps its defaults.
    // With the first bit clear and the second set the flags become 2.
    if (flags & (1u << EXTbitEnableFlagsKept))
        field.enableFlags = uint8_t((flags >> EXTbitEnable0 & 1) | (flags >> EXTbitEnable1 & 1) << 1);
    if (plain)
        WRFMTreadDataRef(format, WRFMTfieldContext(format, container), plain->dataRef);
    // Reading the flags and the data name reads the field's record again: the row read before is
    // gone, and the properties would be lost with it.
    row = rowIn(WRFMTcurrentFieldRecord(format), EXTFLDcolComponentRow, false);
    field.pendingRow.reset(copyRow(row));
    // A second copy is needed because pendingRow is dropped once the window is made. EXTFLDstore
    // writes this one back when the component is missing.
    if (!field.instance)
        field.rememberedRow.reset(copyRow(row));
    return made;
}

namespace {

// The owner of the hidden window a class field's component is built on to store its properties:
// the platform's default handling for every message.
class storeWindowOwner : public WNDprocClass {
public:
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t) override
    {
        return os::winDefProc(win, message, wp, lp);
    }
};

}  // namespace

bool EXTFLDprepareStoredProperties(wrfmt& format)
{
    crb* record = WRFMTcurrentFieldRecord(format);
    if (!record)
        return false;
    // A record that already has component data is left untouched; only one without it gets the
    // component's initial properties.
    if (rowHoldsColumns(rowIn(record, EXTFLDcolComponentRow, false)))
        return false;
    str80 library, component;
    readName(record, WRfldComponentLibrary, library);
    readName(record, WRfldComponentName, component);
    if (library.isEmpty() || component.isEmpty())
        return false;
    const foundComponent found = findComponent(library, component, EXTbasePlain);
    if (!found.entry)
        return false;
    // The owner is on the stack and must outlive its window, which is destroyed before this
    // function returns.
    storeWindowOwner owner;
    const qrect place{0, 0, 99, 39};
    const os::Win win = WNDcreateWindow(WND_state().mainWindow, EXTstoreWindowStyle, EXTstoreWindowFlags, &owner,
                                        &place, nullptr);
    // The instance has no owner field, so lastWindow must be set before construct, or the
    // component would be called without a window.
    auto inst = std::make_unique<extcompinst>(found.lib, found.id, found.entry, nullptr);
    inst->lastWindow = win;
    bool stored = false;
    if (inst->construct(0)) {
        record = WRFMTfieldRecordAt(format, true);  // the record locked for change
        // A fresh row replaces whatever the column held, and is then fetched for writing so the
        // kind and the properties can be put into it.
        if (fldval* held = record ? record->getFieldVal(EXTFLDcolComponentRow, true) : nullptr) {
            int error = 0;
            held->setCrb(new crb(error), true);
        }
        if (crb* row = rowIn(record, EXTFLDcolComponentRow, true)) {
            row->setLong(EXTFLDrowBaseKind, inst->baseKind());
            inst->storeProperties(*row);
            stored = true;
        }
        // The component is ended first, then the instance gives back its library use, and the
        // window goes last, so it exists for as long as the component does.
        inst->send(eECOmessDestruct, 0, 0);
    }
    inst.reset();
    if (win)
        WNDdestroyWindow(win);
    return stored;
}

void EXTFLDstoreNames(crb* record, const extcompinst* instance)
{
    if (!record || !instance || !instance->lib)
        return;
    writeName(record, WRfldComponentLibrary, textOf(instance->lib->name));
    writeName(record, WRfldComponentName, instance->entry ? textOf(instance->entry->name) : std::string());
}

// Names, the base kind and the stored properties; without an instance the names and the row the
// field was made from go back unchanged.
bool EXTFLDstore(fldbasic* f, wrfmt& format)
{
    extcomphost* field = EXTFLDhostOf(f);
    if (!field)
        return false;
    if (const FVALREF* ref = f->getDataRef())
        WRFMTstoreDataName(format, *ref);
    crb* record = WRFMTfieldRecordAt(format, true);
    if (!record)
        return true;
    if (!field->instance) {
        writeName(record, WRfldComponentLibrary, field->rememberedLibrary);
        writeName(record, WRfldComponentName, field->rememberedComponent);
        if (field->rememberedRow)
            if (fldval* held = record->getFieldVal(EXTFLDcolComponentRow, true))
                held->setCrb(copyRow(field->rememberedRow.get()), true);
        return true;
    }
    extcompinst& inst = *field->instance;
    EXTFLDstoreNames(record, &inst);
    // Starting from a new row drops columns of an earlier store, which could otherwise remain
    // beyond the end of the new directory.
    if (fldval* held = record->getFieldVal(EXTFLDcolComponentRow, true)) {
        int error = 0;
        held->setCrb(new crb(error), true);
    }
    crb* row = rowIn(record, EXTFLDcolComponentRow, true);
    if (!row)
        return true;
    row->setLong(EXTFLDrowBaseKind, inst.baseKind());
    if (fldval* held = row->getFieldVal(EXTFLDrowEvents, true)) {
        if (field->events) {
            // The list still belongs to the live field, so the record's value is turned into a
            // copy of its own.
            held->setList(field->events.get(), false, false);
            held->makeOwnCopy();
        } else {
            held->setEmpty(fftList, 0);
        }
    }
    inst.storeProperties(*row);
    // The third bit marks the other two as stored; EXTFLDcreate ignores them without it.
    WRFMTsetFieldFlagBit(format, WRfldFlags, EXTbitEnable0, field->enableFlags & 1);
    WRFMTsetFieldFlagBit(format, WRfldFlags, EXTbitEnable1, (field->enableFlags & 2) != 0);
    WRFMTsetFieldFlagBit(format, WRfldFlags, EXTbitEnableFlagsKept, true);
    return true;
}

// ---- the window table's default processing ---------------------------------------------------------

// Inside a forwarded mouse message or key the base field's own handling of it answers, with the
// modifiers the component may have changed; other messages go to the base's event procedure.
intptr_t EXTFLDdefaultProc(uint32_t win, WNDprocClass* proc, uint32_t message, uintptr_t wp, intptr_t lp)
{
    extcomphost* field = EXTFLDhostOf(proc);
    if (!field)
        return 0;
    extcompinst* inst = field->instance;
    uint8_t state = inst ? inst->forwardState : 0;
    if (state == 1 && inst->forwardKey) {
        // The key is copied so the caller's stays unchanged. Its low byte is replaced by the
        // instance's modifiers: flags 0x104 with modifiers 0x02 give 0x102.
        qkey key = *inst->forwardKey;
        key.flags = (key.flags & ~0xffu) | inst->modifiers;
        qpoint p{int16_t(lp & 0xffff), int16_t((lp >> 16) & 0xffff)};
        return field->baseMouseEvent(win, message, key, p, true) ? 1 : 0;
    }
    if (state == 2 && inst->forwardKey) {
        qkey key = *inst->forwardKey;
        return field->baseKeyEvent(win, message, key, true) ? 0 : 1;
    }
    // The default call carries no extra argument, so the one hostEventProc noted for the current
    // message is used.
    return field->baseEventProc(win, message, wp, lp, inst ? inst->extra : 0);
}
