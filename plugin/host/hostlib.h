// plugin/host/hostlib: the web client host library of the host program: the KLPW_ functions
// and the connect list that the plug-in links against, resolved from the host when the host
// loads the plug-in. Each web client instance draws the remote form the server sent into a
// window of its own inside the plug-in window, takes typing into its entry fields and sends a
// click on a button to the server as an event request with the changed variables; the reply's
// values and properties are shown at once. A component field of the form shows its web component
// (hostcomponents.h).
//
// The form arrives as the class record of the form class (zlib behind a 32-bit big-endian length
// of the bytes it holds) and the packed values of its variables; the fields are read from the
// record with the program's own class format, so the client draws what the class holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "os/message.h"

class fldval;

struct tKLPWinst;

namespace webhost {

struct componentEvent;

// A field of the form as the client shows it.
struct formField {
    int number = 0;  // the field's number in the class (what events name)
    int kind = 0;    // the class format's field kind
    std::string name;
    std::string text;
    int variable = 0;  // 1-based variable the field shows; 0 none
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    bool enabled = true;  // a disabled field is drawn greyed and takes no typing or clicks
    bool zeroEmpty = false;  // an entry whose number variable holds 0 shows nothing
    std::string library, component;  // a component field's library and component
    // A component field's own properties as its class stores them: the component's number of
    // each and the value it is given when it is made.
    std::vector<std::pair<std::int32_t, std::shared_ptr<fldval>>> settings;
    // Component properties a server method set since the component was last told (the
    // component's number of each and its new value); the host hands them on after the reply.
    std::vector<std::pair<std::int32_t, std::shared_ptr<fldval>>> changedSettings;
};

// What a test or the host asks of an instance.
struct formState {
    std::int32_t formId = 0;
    std::vector<formField> fields;
    std::vector<std::string> names;   // the variables' names, from 1
    std::vector<std::string> values;  // their values as text
    std::vector<std::pair<int, int>> types;  // their types and subtypes, from 1
    std::vector<bool> changed;        // changed by the client since the last request
    int focus = -1;                   // index into fields of the entry being typed into
    std::string status;               // the last error, shown at the foot of the form
};

// The form window's class name (registered once by KLPW_InitInstance).
inline constexpr char HOSTformClass[] = "ZarvoWebForm";
// The event code of a click (the server's evClick).
inline constexpr std::int32_t HOSTeventClick = 5;

// A component of the form sent an event: it goes to the server as an event of its field, by the
// name the component gives it, with the variables the client changed. While a request is under
// way it waits its turn; a second event of the same name and field that comes meanwhile takes the
// waiting one's place (a drag sends many), so that the server hears the latest values.
// A value as UTF-8 text (empty for an empty value).
std::string HOSTvalueText(fldval& v);
void HOSTcomponentEvent(tKLPWinst& inst, int field, const componentEvent& event);

// Reads a connect or event reply into the state; false when the bytes are no list.
bool HOSTreadReply(formState& state, std::int32_t& taskId, std::int32_t& serial, std::string& token,
                   const std::string& bytes);

}  // namespace webhost
