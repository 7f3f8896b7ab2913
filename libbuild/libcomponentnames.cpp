// The properties of a web component by name, so that a class source can write
// `property $vertical kFalse`: the component's library is read where the program reads it.
#include "libbuild/libsource.h"

#include <cctype>

#include "external/webcompnames.h"

int32_t LScomponentPropertyNumber(const std::string& library, const std::string& component, const std::string& name,
                                  std::string& message)
{
    EXTwebLookup why = EXTwebLookup::found;
    const auto* properties = EXTCOMPwebComponentProperties(library, component, why);
    if (why == EXTwebLookup::noLibrary) {
        message = "the component library \"" + library + "\" is not in the webcomponents folder beside the builder, so " +
                  name + " cannot be looked up: give the property by its number in the component, negative";
        return 0;
    }
    if (!properties) {
        message = "the component library \"" + library + "\" has no component \"" + component + "\"";
        return 0;
    }
    std::string sought = name;
    for (char& c : sought)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    auto found = properties->find(sought);
    if (found == properties->end() || found->second <= 0) {
        std::vector<std::string> names;
        for (const auto& [n, id] : *properties)
            names.push_back(n);
        message = "the component " + component + " has no property " + name + LSnearestText(name, names);
        return 0;
    }
    return found->second;
}
