// fields/fieldevent: field events, the records that carry one user or system happening on a field
// (a click, a key, a drag, a focus change, a command) to the field's containers, its event method
// and the window's control methods, and last to the built-in default action of the event.
//
// Delivery (fldevent::deliver) is one state machine that may rewrite the event's code and run its
// steps again, so that one user action runs as a chain of codes (activate the window, then left
// button down, then the click). Before a field gets an event that needs the focus, the focus field
// is offered a forwarding event (code 4 carrying the real code); containers see an event before
// the methods do and may discard it (the shared empty event in the out slot) or replace it.
//
// Invariants:
// - The record's field is held as (pointer, serial) and used only through fldevent::field, which
//   answers null once that field is gone: a field deleted while its event is delivered (by its
//   own click method, say) is never touched again.
// - While an event is delivered to a window, the window's close-deferred flag is set, so the
//   window cannot be destroyed under the delivery.
// - The record owns its follow-up and its character block.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "core/keys.h"
#include "core/queue.h"
#include "fields/field.h"

class evtmessage;
struct EVThandler;
class qappevent;

class fldevent : public qevent {
public:
    fldevent(int32_t code, fldbasic* field, const qpoint* point, const qkey* key, os::Win window, bool toMethods,
             uint32_t message, fldbasic* guardField);
    ~fldevent() override;

    // Delivers once and deletes the record (a queued record's run).
    void run() override;
    qevent* clone() const override;
    void setKey(const qkey& k) override { key = k; }

    // The live field the record names, or null when it is gone.
    fldbasic* field() const;
    void setField(fldbasic* f, os::Win w);
    void setFollowUp(qevent* object);
    void setChars(const std::string& block) { chars = block; }

    // Delivery: true when handled; the out slot then holds null, &EVTemptyEvent (discarded) or a
    // follow-up the caller must queue or run.
    bool deliver(qevent*& out);

    // The classification of the record as a containers' (kind, detail) pair; false when it is not
    // reported at all.
    bool describe(fldbasic* reporting, int32_t& kindOut, int32_t& detailOut, int32_t& fieldNumber, qkey& keyOut,
                  fldbasic*& container);
    // The inverse: re-aims the record from a detail value.
    void applyClassification(int32_t detail, fldbasic* window);

    int32_t code;
    int32_t forwardedCode = 0;
    fldbasic* fieldPtr = nullptr;
    uint32_t fieldSerial = 0;
    os::Win window = 0;
    qpoint point;
    qkey key;
    std::string chars;
    int32_t detail = 0;
    qevent* followUp = nullptr;
    uint32_t message = 0;
    FLDdragRecord* drag = nullptr;
    uint8_t toMethods = 0;
    uint8_t defaultAction = 1;
    uint8_t forwarded = 0;
    uint8_t redispatch = 0;
    uint8_t continueDelivery = 0;
    int32_t value = 0;
    fldbasic* guardField = nullptr;
    uint32_t guardSerial = 0;
    // Shared by a queued set-current (code 109) and the clicks queued behind it: set when the
    // current field refused to be left for the set-current, and the clicks are then dropped.
    std::shared_ptr<bool> setCurrentRefused;

private:
    struct target {
        fldbasic* field = nullptr;
        os::Win window = 0;
        bool needsFocus = false;
        bool takeFocus = false;
    };
    target resolveTarget();
    bool callEventMethod(fldbasic* f, fldbasic* container, qevent*& out);
    void addParameters(int32_t c, evtmessage& m);
    // The default action: 1 go on with the (new) code, 0 return handled.
    int runDefault(fldbasic*& f, os::Win w, qevent*& out);
};

// A text dropped on a field (code 129): the dropped text goes in at a character position of the
// target's text (before it for a negative position, after it for one beyond its end).
class fldtextdropevent : public fldevent {
public:
    fldtextdropevent(fldbasic* target, const fldval& dropped, int32_t position);
    ~fldtextdropevent() override;
    qevent* clone() const override;

    std::unique_ptr<fldval> dropValue;
    fldbasic* targetField = nullptr;
    uint32_t targetSerial = 0;
    int32_t position = 0;
};
// Inserts the dropped text of a text drop event into its target (the default action of code 129).
void FLDinsertDroppedText(fldtextdropevent& drop);

// Whether a pointer is a live field event.
bool EVisFieldEvent(const void* object);
// Ties a queued click (or double click) to the set-current queued before it: the click is dropped
// when the current field refuses to be left for the set-current. Anything but two field events
// is left alone.
void EVtieToSetCurrent(qevent* setCurrent, qevent* click);

// ---- posting and sending
void EVpostFieldEvent(int32_t code, fldbasic* field, const qpoint* point, const qkey* key, os::Win window,
                      bool toMethods, fldbasic* guardField, uint32_t message, bool forwarded);
void EVinsertFieldEvent(int32_t code, fldbasic* field, const qpoint* point, const qkey* key, os::Win window,
                        bool toMethods, fldbasic* guardField, uint32_t message);
bool EVsendFieldEvent(int32_t code, fldbasic* field, const qpoint* point, const qkey* key, os::Win window,
                      bool toMethods, fldbasic* guardField, uint32_t message, bool forwarded, int32_t value);
bool EVsendFieldEventChars(int32_t code, fldbasic* field, const std::string& chars, fldbasic* guardField);
bool EVsendFieldEventToMethods(int32_t code, fldbasic* field, const qkey* key, fldbasic* guardField,
                               const qpoint* point, os::Win window);
// A field event sent to the field's methods with parameters of their kinds; a parameter by
// reference lets the method's assignment reach the value. True unless a method refused it (or
// the send failed: reported); nothing is sent while events are held off or the field takes no input.
struct FLDeventParam {
    int kind;
    fldval* value;
    bool byReference = false;
};
bool FLDsendEventWithParams(fldbasic* field, int32_t code, std::initializer_list<FLDeventParam> params);
// Guards, delivers, runs the follow-up, deletes the record and releases the guard.
bool EVdeliverFieldEvent(fldevent* record, fldbasic* guardField);
// Whether the event methods of a field are hearing an event of the code now.
bool EVmethodsHear(const fldbasic* field, int32_t code);
// A clipboard command of a method sent to a field as its edit event of the code: the field does
// the edit work at once, as its own Edit menu line would, and its methods hear the event first as
// they would then; a method that runs the command while handling that very event has the work
// done without hearing it again.
void FLDcommandFieldEvent(void* field, int code);
// A queued object as a field event: an application command becomes an edit command (1 to 6) or a
// command event (31); a field event is itself; anything else is wrapped in a code-30 event that owns
// it. isNew tells whether a new record was made.
fldevent* EVfieldEventFromQueued(qevent* object, bool& isNew);
// The declared parameter ids of a code, zero-terminated.
const int16_t* EVeventParameterIds(int32_t code);
// Parameter n (1 the code, up to 36) of the event the running method handles; false when it has
// no such parameter or runs for no event.
struct RECREF;
bool EVeventParameter(const RECREF& context, int number, fldval& out);
// Parameter n (2 up to 36) in place in the event's message; null when it has none.
fldval* EVeventParameterPlace(const RECREF& context, int number);

// The field layer's part of the event manager's handler search: the field's event method in its
// window instance, then the control methods of the window instance and its task.
bool FLDeventHandler(evtmessage& message, EVThandler& out, int16_t& stage);
// The nearest field at or above a field that reports events (a class field), for event messages.
fldbasic* FLDeventAncestor(fldbasic* field);
// Whether a live field still sits in a window.
bool FLDhasLiveContainer(fldbasic* field);

// ---- the field events other layers ask for
// A window object's application event becomes a field event of its root field (withField false:
// of no field), at the event's place and with its key and modifiers.
void FLDappEventToField(qappevent& event, int32_t code, bool withField);
// A field event sent at once, through the field's event methods; with no field it goes to the
// focused field, as the field layer resolves a target. The Edit menu's application commands and
// command 8007 (its event 4 once the window's opening is through) send theirs this way, and the
// event manager's default action of a click that waited for its handler sends the click-done.
void FLDfieldEventNow(int32_t code, fldbasic* field);
// The field events of the queued user events: made current (109), entered (108), clicked (110),
// double-clicked (111), clicked with values (112) and scrolled (113) name a field; a key (21, the
// key's code and flags as a line stores them, with the modifier bits) goes where a typed key goes,
// and a command (31, its number) where a chosen menu line's does. Null for other codes.
qevent* FLDqueuedFieldEvent(int code, void* field, int key, int modifiers, int32_t value1, int32_t value2);
// The key of a queued scroll: 23 up, 24 down, 25 left, 26 right, by a page with option 4. A field
// that scrolls only sideways takes up and down as left and right. 0 for a gone field or another
// direction.
int FLDqueuedScrollKey(void* field, int direction, bool byPage);

// Radio buttons.
bool RADIOclearClickFlags(fldbasic* a, fldbasic* b);
bool RADIOsameGroup(fldbasic* a, fldbasic* b);
