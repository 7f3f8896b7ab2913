// The properties of a web component by name, read from its library in the webcomponents folder
// beside the program (where the web client host finds it too): for a class source's
// `property $vertical kFalse` and for a server method's `$cinst.$fields.cSlider.$vertical`.
#pragma once

#include <cstdint>
#include <map>
#include <string>

enum class EXTwebLookup { found, noLibrary, noComponent };

// The component's property numbers by their names (lower case, with their "$"); null when the
// library cannot be read or has no such component (why says which). Each library is read once.
const std::map<std::string, int32_t>* EXTCOMPwebComponentProperties(const std::string& library,
                                                                    const std::string& component, EXTwebLookup& why);
