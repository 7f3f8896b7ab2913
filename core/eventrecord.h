// The event record: what the running event carries besides its parameters (its codes, the field
// it concerns, the key that caused it and an error text).
//
// An event message embeds one (eventmessage.h); the root application object keeps a default one
// for the times no execution context supplies its own. The hash variables of the running event
// read and set these fields.
#pragma once

#include <cstdint>

#include "core/keys.h"
#include "core/strings.h"

struct qeventrecord {
    str255 text;                // the event text, or an error text
    int32_t furtherNumber = 1;  // 1 after a reset
    int32_t secondCode = 1;     // 1 after a reset
    int32_t code = 0;
    int32_t fieldNumber = 0;  // the field concerned and the instance that holds it
    void* fieldInstance = nullptr;
    int32_t values[2] = {0, 0};
    qkey key;  // the key (and modifiers) that caused the event
    int32_t otherFieldNumber = 0;
    void* otherFieldInstance = nullptr;
    uint8_t flag = 0;
    uint8_t secondFlag = 0;

    void reset() { *this = qeventrecord{}; }
};
