// plugin/host/hostcomponents: the web components of a remote form in the web client host. A
// component field of the form names a component library and a component; the host opens the
// library from the webcomponents folder beside it, gives the component a window of its own at the
// field's place in the form window and hands that window's messages to the component with the
// program's call records, so that it draws and answers through the program's callback tables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "os/message.h"

class fldval;

namespace os {
class Dc;
}

struct tKLPWinst;

namespace webhost {

struct hostedComponent;

// What a component tells its form: the event's name as its library writes it and its
// parameters by name, their values as text.
struct componentEvent {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;
};

// Starts the drawing and window layer the components draw through (once).
void HOSTstartComponents(os::Win frame);
// Closes the libraries opened (their components are gone by then).
void HOSTstopComponents();
// A component of the library in a window over the rectangle of the parent; null (nothing shown)
// when the library cannot be opened or has no such component. The events it sends go to the
// form of the owner as events of the field numbered so (HOSTcomponentEvent, hostlib.h). The
// settings are the component's own properties its field keeps, given to it once it is made.
std::unique_ptr<hostedComponent, void (*)(hostedComponent*)>
HOSTshowComponent(const std::string& library, const std::string& component, os::Win parent, std::int32_t left,
                  std::int32_t top, std::int32_t width, std::int32_t height, tKLPWinst* owner = nullptr,
                  int field = 0, const std::vector<std::pair<std::int32_t, std::shared_ptr<fldval>>>& settings = {});
os::Win HOSTcomponentWindow(const hostedComponent& c);
int HOSTcomponentField(const hostedComponent& c);
// A property of a component shown, set while the form shows (a server method assigned it); the
// component redraws.
void HOSTsetComponentProperty(hostedComponent& c, std::int32_t number, const fldval& value);
// A background object (a component that draws only into what lies behind the fields, such as a
// colour wash) has no window of its own to paint: the form draws it before its fields.
bool HOSTisBackground(const hostedComponent& c);
void HOSTdrawBackground(const hostedComponent& c, os::Dc& dc);

}  // namespace webhost
