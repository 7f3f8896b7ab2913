// plugin/host/hostcomponents: the web components of a remote form in the web client host. A
// component field of the form names a component library and a component; the host opens the
// library from the webcomponents folder beside it, gives the component a window of its own at the
// field's place in the form window and hands that window's messages to the component with the
// program's call records, so that it draws and answers through the program's callback tables.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "os/message.h"

namespace webhost {

struct hostedComponent;

// Starts the drawing and window layer the components draw through (once).
void HOSTstartComponents(os::Win frame);
// Closes the libraries opened (their components are gone by then).
void HOSTstopComponents();
// A component of the library in a window over the rectangle of the parent; null (nothing shown)
// when the library cannot be opened or has no such component.
std::unique_ptr<hostedComponent, void (*)(hostedComponent*)>
HOSTshowComponent(const std::string& library, const std::string& component, os::Win parent, std::int32_t left,
                  std::int32_t top, std::int32_t width, std::int32_t height);
os::Win HOSTcomponentWindow(const hostedComponent& c);

}  // namespace webhost
