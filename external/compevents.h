// external/compevents: events that components raise through the host's event service.
//
// The store remembers the current event (library, component entry, event id, its item row and
// the delivery flag) after each delivery, so that the event manager can name an event message of
// code 99 while it makes it. Delivery flag 1 runs the event at once and answers its result; 2
// queues it on the calling thread's execution context, any other flag posts it ahead; both
// answer 1, and the event's parameter values are copies that outlive the component's call
// record. UI thread only.
#pragma once

#include <cstdint>

#include "external/compapi.h"
#include "os/message.h"

struct extcomplib;
struct extcompentry;
class strxxx;

// Field events the two standard event ids stand for (minus the id).
inline constexpr int32_t EXTeventStandardClick = -5;
inline constexpr int32_t EXTeventStandardDouble = -6;

uint8_t EXTCOMPdeliverEvent(os::Win win, EXTCompInfo* info, int32_t eventId, int32_t flag);
void EXTCOMPcurrentEvent(extcomplib*& lib, extcompentry*& entry, int32_t& eventId);
// The current event's item text, qualified and cut before its colon; empty without one.
void EXTCOMPcurrentEventName(strxxx& out);
