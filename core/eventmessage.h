// Event messages and the event manager.
//
// An event message (kind 19, tag "DECQ") carries a field event or an instance event to the
// application's methods. Sending it (evtmessage::send) searches the handler methods in a fixed
// order, through the layers that own them: for an instance event the instance's class (event
// method 300 of the method number, then the class's control method 301); for a field event the
// window instance (the field's event method, then the control methods of its containers, the
// window instances and the task). Each handler found runs as a method call pushed at the head of
// the current execution context, and what it did decides whether the search goes on (it passed
// the event on), stops (it handled it, or discarded it), or waits (the handler is still running,
// held in a modal operation). Codes 5, 23, 24, 25 and 42 have a default action that runs once the
// handlers are done and did not discard the event.
//
// The message holds up to 20 parameters (values of the value layer, fldval) with a kind number
// each; parameter 0 is the event code (or the event's text). The running event's parameters are
// read through EVTgetParameter and its kin, from the first event message of the current context.
//
// The targets are held as (pointer, serial) and checked in the live-object registry before every
// use, so a field or instance deleted while a handler runs ends the search. Everything the manager
// needs of the layers above (handlers, method calls, values, windows) goes through SVCevents
// (services.h); with a layer missing, no handler is found and the event goes ahead.
//
// The method commands that handlers use to steer the search (event-selection lines 257 and 258,
// quitting the handler 259, processing the event now 1833) are EVTcommand.
#pragma once

#include <cstdint>
#include <vector>

#include "core/errnums.h"
#include "core/eventrecord.h"
#include "core/queue.h"
#include "core/registry.h"
#include "core/strings.h"
#include "core/threadrec.h"

class fldbasic;
class fldval;

constexpr uint32_t EVTtag = REGtag("DECQ");
constexpr uint32_t EVTinstanceTag = REGtag("INST");
constexpr int EVTmaxParameters = 20;
// What a method command answers to leave the method.
constexpr int EVTleaveMethod = 11;

// Results of a search.
enum : uint8_t { EVTresultNone = 0, EVTresultHandled = 1, EVTresultDiscarded = 2 };

// A handler method the search found: the class and method to call, and what the layer that found
// it wants to keep with it (the instance the method runs for, the field number, its own data).
struct EVThandler {
    THRVclassRef classRef;
    int16_t methodId = 0;  // 300 event method, 301 control method
    int16_t line = 0;
    void* instance = nullptr;
    int16_t fieldNumber = 0;
    void* method = nullptr;
};

class evtmessage : public qevent {
public:
    // A field event: the field's nearest ancestor flagged to receive events is the target. Without
    // a key the current modifier keys are taken; parameter 0 is the text when given and not empty,
    // else the code (for code 99 the external component manager's current name).
    evtmessage(int32_t code, fldbasic* field, const qkey* key = nullptr, const strxxx* text = nullptr);
    // An instance event for the method id of an instance; modifiers: 1 Shift, 2 Ctrl, 4 Alt.
    evtmessage(int32_t code, void* instance, int16_t methodId, const strxxx* text, uint8_t modifiers);
    ~evtmessage() override;

    void run() override;
    bool isReady() override { return !inSearch; }
    qevent* clone() const override;
    qeventrecord* eventRecord() override { return &record; }
    bool isDeliveryPending() const override { return deliveryPending != 0; }
    void finishDelivery(bool discard, int32_t value) override { complete(discard, false, value); }

    // The event manager: true when the event's default action may go ahead, false when the event
    // was discarded or waits for a handler that is still running (stillRunning).
    bool send(bool& stillRunning, int& error, strxxx& errorText);
    // Process-event-and-continue and the finishing of waiting events.
    void complete(bool discard, bool keepWaiting, int32_t value);
    // Told by the method layer when a handler that was still running at the end of a send ends.
    void handlerFinished(int32_t returnValue);

    // The target: the field (field events) or instance (instance events), null when it is gone.
    fldbasic* liveField() const;
    void* liveInstance() const;
    bool isFieldEvent() const { return fieldEvent != 0; }
    // The notation item of the target, made on first request (null without the notation layer).
    void* targetItem();
    // Parameter 0's text for code 99 (empty otherwise): what event-selection lines compare.
    void eventName(strxxx& out) const;

    int32_t code;
    fldbasic* field = nullptr;
    void* instance = nullptr;
    int16_t methodNumber = 0;
    uint32_t ownerSerial = 0;
    void* item = nullptr;
    int16_t paramCount = 1;
    fldval* params[EVTmaxParameters] = {};
    uint8_t owned[EVTmaxParameters] = {};
    uint8_t paramKind[EVTmaxParameters] = {};
    qeventrecord record;

    uint8_t result = EVTresultNone;
    uint8_t passOn = 0;
    uint8_t handled = 0;
    uint8_t finished = 0;
    uint8_t waiting = 0;
    uint8_t inSearch = 0;
    uint8_t deliveryPending = 0;
    uint8_t fieldEvent = 0;
    int32_t completionValue = 0;
    int16_t stage = 0;

private:
    evtmessage(int32_t code);  // for clone
    void setParameterZero(const strxxx* text);
    bool targetAlive() const;
    bool runHandler(const EVThandler& handler, bool first, bool& stillRunning, int& error, strxxx& errorText);
    void afterHandler(int32_t returnValue);
    void defaultAction();

    // The handler left running by the last send: its call, until it has finished.
    qevent* runningCall_ = nullptr;
    uint32_t runningCallSerial_ = 0;
    uint8_t resumeSearch_ = 0;
};

// Whether a pointer is a live event message.
bool EVTisEventMessage(const void* object);

// Appends a parameter when fewer than 20 are held; answers the count. With copy the value is
// copied into a new value the message owns; without, the pointer is kept as it stands.
int16_t EVTaddParameter(evtmessage& message, int kind, fldval* value, bool copy);
// Replaces every parameter the message does not own by an owned copy (before the message
// outlives its sender).
void EVTownParameters(evtmessage& message);

// Parameters of the running event: the first event message of the current context. Missing
// parameters answer EVTerrNoParameter (and an empty character value), a missing kind 18 of a
// table field is its current cell. Kinds 0 and 1 cannot be set.
int EVTgetParameter(int kind, fldval& out, int32_t type, int subtype);
int EVTsetParameter(int kind, fldval& value, bool asReference);
bool EVTparameterType(int kind, int32_t& type, int& subtype);
// The value of a parameter in place in the running event's message (a list a method changes
// line by line); null when the event carries none.
fldval* EVTparameterValue(int kind);
bool EVTbindParameterReference(int kind, void* valueReference);
// Every parameter as text, separated by the list separator and a blank.
void EVTparametersText(strxxx& out);
// The event message the running event's parameters come from, or null.
evtmessage* EVTcurrentMessage();

// What the event layer's method commands read of the running method and its line; the method
// executor implements it.
class EVTmethodLine {
public:
    virtual ~EVTmethodLine() = default;
    // The running method call's event message, or null when it runs for no event.
    virtual evtmessage* callEvent() = 0;
    virtual bool inNestedBlock() = 0;
    // Whether an event-selection line of the running method has matched already, and noting one.
    virtual bool selectionMatched() = 0;
    virtual void setSelectionMatched() = 0;
    // Whether the current event-selection line lists the code (or, for code 99, the name).
    virtual bool listHas(int32_t code, const strxxx& name) = 0;
    // Moves to the next event-selection line after the current one (the method's index of them,
    // or its following lines): false when there is none; other is set for a 258 line.
    virtual bool nextSelectionLine(bool& other) = 0;
    // Option n of the line: 259 has 1 discard and 2 pass on, 1833 has 1 discard.
    virtual bool hasOption(int n) = 0;
    // The running method's return value (ignored when the method has none).
    virtual void setReturnValue(int32_t value) = 0;
};

// Runs command 257, 258, 259 or 1833: 0 to go on with the next line, EVTleaveMethod to leave
// the method, or an error number.
int EVTcommand(EVTmethodLine& line, int command);

// Fixed-size records in blocks: an allocation copies a record in and answers its index (a freed
// index first), -1 without memory; a freed record is cleared and its index reused.
class EVTrecordPool {
public:
    EVTrecordPool(int recordSize, int blockCount);
    ~EVTrecordPool();
    EVTrecordPool(const EVTrecordPool&) = delete;
    EVTrecordPool& operator=(const EVTrecordPool&) = delete;

    int32_t allocate(const void* record);
    void release(int32_t index);
    // The record at an index, or null for an index never handed out.
    void* address(int32_t index) const;
    int recordSize() const { return size_; }
    int blockCount() const { return perBlock_; }

private:
    int size_;
    int perBlock_;
    int32_t next_ = 0;
    std::vector<uint8_t*> blocks_;
    std::vector<int32_t> free_;
};

// The text the external code layer keeps its location records under.
extern const str15 EVTlocText;
