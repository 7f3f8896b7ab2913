// external/compfield: the component host field, a window field that shows one visual component
// of a component library, and the component instance that records which library and component
// the field hosts.
//
// The field is a field like the others for the rest of the program; what it shows and does is the
// component's: the field forwards its window's messages, mouse and keys to the component's
// procedure and answers with the component's answers. Its life, in order: made from its field
// record (library and component by name), its window made and the component constructed
// (0xE0000), the stored properties loaded between two loading messages (0x260000 with 0, then
// 1), shown; destroyed with its window, the component told by 0xF0000 right after WM_DESTROY.
// A field whose library or component is missing has no instance: it acts as its stored base kind
// and keeps its record's names and component data row, so saving the class loses nothing.
//
// The field's record keeps the component data row in column 49: 1 the base kind, 2 the event
// list, 101 the property directory (a big-endian count N, then N big-endian component property
// ids, 4 + 4N bytes; id 0 is the component's whole saved state and always comes first), and 102
// up the stored values, value k with id k. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/valueref.h"
#include "fields/field.h"
#include "rows/crb.h"

struct extcomplib;
struct extcompentry;
class fldval;
class qlist;
class wrfmt;
class handle;
class fldevent;
class notationitem;
struct qkey;
struct RECREF;
struct LIBfontTable;

// Columns of the component data row.
inline constexpr int EXTFLDrowBaseKind = 1;
inline constexpr int EXTFLDrowEvents = 2;
inline constexpr int EXTFLDrowDirectory = 101;
// The field record's column of the component data row.
inline constexpr int EXTFLDcolComponentRow = 49;

// Base kinds (the low 6 bits of a component entry's flags byte).
inline constexpr int EXTbasePlain = 1;
inline constexpr int EXTbasePicture = 2;
inline constexpr int EXTbaseList = 3;
inline constexpr int EXTbasePushButton = 4;
inline constexpr int EXTbaseCheckBox = 5;
inline constexpr int EXTbaseRadio = 6;
inline constexpr int EXTbaseDropList = 7;
inline constexpr int EXTbaseIconArray = 8;

struct extcomplib;
struct extcompentry;
// The value type a component declares for its data: the low byte of the first of its properties
// marked as its value (0x1000), 0 when none is marked or the byte names no value type.
int32_t EXTCOMPdeclaredValueType(extcomplib& lib, const extcompentry& entry);
// The type in which a field of the base kind exchanges its data with the component: a plain
// field's is the declared one, else binary; the other kinds' follow from their base field.
int32_t EXTCOMPfieldValueType(int baseKind, int32_t declared);

// The host's component instance of one hosted component.
struct extcompinst {
    extcompinst(extcomplib* library, int32_t componentId, extcompentry* componentEntry, fldbasic* ownerField);
    ~extcompinst();
    extcompinst(const extcompinst&) = delete;
    extcompinst& operator=(const extcompinst&) = delete;

    int32_t componentId = 0;
    extcomplib* lib = nullptr;
    extcompentry* entry = nullptr;
    uint32_t extra = 0;
    fldbasic* owner = nullptr;
    int32_t dataType = 28;
    bool constructed = false;
    bool used = false;  // the instance holds a use of its library
    bool built = false;      // construct (0xE0000) was sent
    bool destructed = false; // destruct (0xF0000) was sent
    uint8_t forwardState = 0;
    const qkey* forwardKey = nullptr;
    qpoint forwardPoint;
    uint8_t modifiers = 0;
    os::Win lastWindow = 0;  // the field's window while the field itself goes (its destruct names it)

    int baseKind() const;
    os::Win window() const;
    // One message to the component with a fresh call record; parameters (number, value) are taken
    // over by the record; a returned value is copied into returned (when not null), and got
    // tells whether there was one.
    int32_t send(uint32_t message, intptr_t wParam, intptr_t lParam,
                 const std::vector<std::pair<int, fldval*>>& params = {}, fldval* returned = nullptr,
                 bool* got = nullptr);
    // Takes a use of the library and sends construct (0xE0000) with wParam; false when the
    // library cannot be used (then nothing is sent). The data value type follows the component.
    bool construct(intptr_t wParam);
    // Columns 101 and up of the component data row from the component, and back.
    void storeProperties(crb& row);
    void loadProperties(crb* row);
    // The field queries the instance answers (the flags of its members asked again, whether the
    // field is a report field): false for a code it does not know.
    bool hostQuery(int code, intptr_t lp, intptr_t& answer, fldbasic* field);
    // The window (report false) or report font table of the field: that of the library of the
    // context record when it names one, else that of the class whose window holds the field;
    // loaded on first use, null when neither is known.
    LIBfontTable* getFontTable(bool report, const RECREF* context) const;
};

// The names of the first 16 entries of a font table as a one-column list, entry i on line i
// (lines of entries without a name stay empty); an empty list without a table.
std::unique_ptr<qlist> EXTFLDfontChoices(const LIBfontTable* table);

// The part of a component field that hosts its component, the same for every variant: the
// variant's base field (the plain field base, a picture, list, button, check box, radio button,
// drop list or icon array field) keeps its own behaviour, and the host sends its component what
// the base field's window receives. The base's own handling is reached through the base* members,
// which the component reaches as the host's default processing.
class extcomphost {
public:
    explicit extcomphost(int storedKind);
    virtual ~extcomphost();
    extcomphost(const extcomphost&) = delete;
    extcomphost& operator=(const extcomphost&) = delete;

    virtual fldbasic& hostField() = 0;
    virtual intptr_t baseEventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) = 0;
    virtual bool baseMouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) = 0;
    virtual bool baseKeyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) = 0;
    virtual bool baseAttribute(int id, int op, fldval* value, fldval& result, notationparams* params) = 0;
    virtual void baseCreateWindow(FLDCREATE& record) = 0;
    // The field queries (message 1025) of the variant itself, asked before the common ones.
    virtual bool variantQuery(int code, intptr_t lp, intptr_t& answer)
    {
        (void)code, (void)lp, (void)answer;
        return false;
    }
    // Only the plain field exchanges its data value with the component through the field text
    // messages; the other variants keep their base's data.
    virtual bool exchangesData() const { return false; }
    virtual intptr_t exchangeData(uint32_t message, uintptr_t wp, intptr_t lp, uint32_t extra)
    {
        (void)message, (void)wp, (void)lp, (void)extra;
        return 0;
    }

    // The common slots: the window's messages, its creation, mouse, keys and properties.
    intptr_t hostEventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag);
    void hostCreateWindow(FLDCREATE& record);
    bool hostMouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag);
    bool hostKeyEvent(os::Win win, uint32_t message, const qkey& key, bool flag);
    bool hostAttribute(int id, int op, fldval* value, fldval& result, notationparams* params);
    // The field becomes the hot one or stops being it (not in a report): the component hears the
    // host event 152 or 153 before the base changes, the plain field asks whether it wants a
    // redraw on hot changes, and after the base the component hears message 28681 (wParam 1 hot,
    // 0 not).
    void hotChanging(bool hot);
    void hotChanged(bool hot);
    // A redraw asked for (not in a report): the component's redraw message and the host event 156,
    // before the base redraws.
    void redrawing(bool asked);
    // Whether the component wants the field repainted when it becomes or stops being hot (the
    // plain field asks it each time the field becomes hot).
    bool hotRedraw = false;

    // The component told of the end (0xF0000) when its window did not tell it, and the instance
    // freed; the variant's destructor calls it before its base goes.
    void endComponent();

    // The properties the field keeps itself: its event list, names and enable flags.
    bool ownAttribute(int id, int op, fldval* value, fldval& result);
    // Calls the component's method of an item row with the notation parameters.
    void callComponentMethod(int32_t row, notationparams* params, fldval& result);
    // The component is there and may be sent messages.
    bool live() const;
    // The component is a background component (its library says so once loaded): the host paints
    // its window, handing the component the context and the client rectangle (0x230000).
    bool isBackground() const;
    void paintBackground(os::Win win);

    // The events the field reports (property 956): one column of event numbers, or none.
    std::unique_ptr<qlist> events;
    uint8_t enableFlags = 3;  // bit 0: usable in entry mode 0, bit 1: in entry mode 1

    extcompinst* instance = nullptr;  // owned; null without library or component
    int storedBaseKind = EXTbasePlain;
    uint8_t reportMode = 0;
    // The component asked to have its parent's background drawn behind it.
    bool drawsParentBackground = false;
    // Names and component data row kept from the record when the component was missing.
    std::string rememberedLibrary, rememberedComponent;
    std::unique_ptr<crb> rememberedRow;
    // The component data row whose stored properties the window's creation loads.
    std::unique_ptr<crb> pendingRow;
};

// The component told of its field's events (0x180000 with the host event: 117 the field got
// the focus, 116 it was left).
void EXTFLDnotifyEvent(extcomphost& field, const fldevent& event);

// A component field on a base field: the common slots go to the host, the rest is the base's.
template <class Base>
class extcompvariant : public Base, public extcomphost {
public:
    template <class... Args>
    explicit extcompvariant(int storedKind, Args&&... baseArgs)
        : Base(std::forward<Args>(baseArgs)...), extcomphost(storedKind)
    {
        this->kind = WNDkindComponentField;
    }
    ~extcompvariant() override { endComponent(); }

    fldbasic& hostField() override { return *this; }
    intptr_t baseEventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        return Base::eventProc(win, message, wp, lp, flag);
    }
    bool baseMouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        return Base::mouseEvent(win, message, key, point, flag);
    }
    bool baseKeyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override
    {
        return Base::keyEvent(win, message, key, flag);
    }
    bool baseAttribute(int id, int op, fldval* value, fldval& result, notationparams* params) override
    {
        return Base::attribute(id, op, value, result, params);
    }
    void baseCreateWindow(FLDCREATE& record) override { Base::createWindow(record); }

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override
    {
        return hostEventProc(win, message, wp, lp, flag);
    }
    void createWindow(FLDCREATE& record) override { hostCreateWindow(record); }
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override
    {
        return hostMouseEvent(win, message, key, point, flag);
    }
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override
    {
        return hostKeyEvent(win, message, key, flag);
    }
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override
    {
        return hostAttribute(id, op, value, result, params);
    }
    bool sendEventToOwner(fldevent& event, qevent*& result) override
    {
        EXTFLDnotifyEvent(*this, event);
        return Base::sendEventToOwner(event, result);
    }
    void becomeHot() override
    {
        hotChanging(true);
        Base::becomeHot();
        hotChanged(true);
    }
    void loseHot() override
    {
        hotChanging(false);
        Base::loseHot();
        hotChanged(false);
    }
    void redraw(bool flag) override
    {
        redrawing(flag);
        Base::redraw(flag);
    }
};

// The plain component field: the field base under the component, whose data value the component
// holds.
class extcompfld : public extcompvariant<fldbasic> {
public:
    extcompfld(const FLDCREATE* record, int storedBaseKind);

    void updateState() override;
    const FVALREF* getDataRef() override { return dataRef.isNull() ? nullptr : &dataRef; }
    // The data reference's value goes to the component as the field's data; a field event 4 (the
    // field is left) writes the component's data back through the reference.
    void refreshData(bool redraw) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    bool exchangesData() const override { return true; }
    // The field text messages of the data value, exchanged with the component.
    intptr_t exchangeData(uint32_t message, uintptr_t wp, intptr_t lp, uint32_t extra) override;

    FVALREF dataRef;  // the variable or column the field shows (column 9)
};

// What a field's window message meets before the component: the data text messages (1046 to
// 1049) of a field that exchanges its data, and everything while there is no component or that
// only the base handles; true with the answer when it was dealt with here.
bool EXTFLDpreDispatch(extcomphost& field, os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag,
                       intptr_t& answer);
// Messages to the component of a field: the data value (set or compare by the text message),
// the data into a new memory handle, its size, a message with lParam 0, a redraw.
int32_t EXTFLDsetData(extcompinst& instance, uint32_t textMessage, const void* data, int32_t length);
int32_t EXTFLDgetData(extcompinst& instance, handle** out);
int32_t EXTFLDgetDataSize(extcompinst& instance, intptr_t lParam);
int32_t EXTFLDsendSimple(extcompinst& instance, uint32_t message, intptr_t wParam);
int32_t EXTFLDsendRedraw(extcompinst& instance);
// The instance of a field that hosts a component; null for any other field.
extcompinst* EXTFLDinstanceOf(fldbasic* field);

// The component host of a field, null for a field that hosts no component.
extcomphost* EXTFLDhostOf(WNDprocClass* proc);
// The answer to a field query (message 1025) of the codes every component field answers, and
// whether the code was one of them; a variant asks its own codes first.
bool EXTFLDanswerQuery(extcomphost& field, int code, intptr_t lp, intptr_t& answer);
// Hides every other visible window of a window instance, or shows every hidden one again and
// brings the top window to the front.
void EXTFLDshowOtherWindows(const fldbasic* own, bool show);
// The names of the field's library and component written into the field record (columns 45 and
// 46); nothing without an instance.
void EXTFLDstoreNames(crb* record, const extcompinst* instance);

// The field of a component: looked up by library and component name among the loaded component
// libraries; without them, a field of the stored base kind without instance.
extcompfld* EXTFLDmake(FLDCREATE& record, const strxxx& library, const strxxx& component, int storedBaseKind);
// The field of the component's base kind (a variant, or the plain field), made as EXTFLDmake
// makes the plain one.
extcomphost* EXTFLDmakeHost(FLDCREATE& record, const strxxx& library, const strxxx& component, int storedBaseKind);
// Its window, the component constructed and the stored properties of the row loaded between the
// two loading messages; the field is shown afterwards when the record's style asked for it.
void EXTFLDopen(extcomphost& field, FLDCREATE& record, crb* componentRow);
// The variant of a base kind from 2 to 8 on its base field (compvariants.cpp), its base's own
// columns of the window class format read; null for kind 1 and kinds not known.
fldbasic* EXTFLDmakeVariant(int baseKind, wrfmt* format, FLDCREATE& record, fldbasic* container);
// The field of the current field record of a window class format (kind 14), and its columns
// written back: names, base kind and stored properties; a field without instance writes none of
// them, so the record keeps what it was made from.
fldbasic* EXTFLDcreate(wrfmt& format, FLDCREATE& record, fldbasic* container);
bool EXTFLDstore(fldbasic* field, wrfmt& format);
// The base kind (1 to 8) that the component named by the current field record of a window class
// format declares, among the loaded libraries; -1 when the library or the component is not there.
int EXTFLDcomponentDataType(wrfmt& format);
// The stored properties of the current field record of a class that is not open: when its
// component data row is missing or empty and it names a library and component that are there,
// the component is built on a hidden window, its properties stored into a new row (with the base
// kind) and the component ended again. False when nothing was stored.
bool EXTFLDprepareStoredProperties(wrfmt& format);

// The event list of an event list text: comma-separated pieces, each a catalogue constant from 900
// to 1049 (stored negated) or the name of one of the component's events (its component id); null
// when nothing is named.
std::unique_ptr<qlist> EXTFLDparseEventNames(extcompinst* instance, const std::string& text);

// The property directory of a component data row: the ids in order (an empty or short row
// gives none), and the bytes for a list of ids.
std::vector<int32_t> EXTFLDreadDirectory(crb* row);
std::string EXTFLDdirectoryBytes(const std::vector<int32_t>& ids);

// The notation id of a component member named under a component field's notation item (minus
// the property's row, or a method id); 0 when the item is no such field or the name no member.
int EXTFLDmemberId(notationitem* item, const fldval& name);

// The window table's default processing of a component field's messages (installed with
// CALLBACKsetComponentFieldProc).
intptr_t EXTFLDdefaultProc(uint32_t win, WNDprocClass* proc, uint32_t message, uintptr_t wp, intptr_t lp);
