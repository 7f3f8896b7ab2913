// The system's event-log source: see eventlog.h. Texts go to os/'s log in UTF-8.
#include "core/eventlog.h"

#include <string_view>
#include <vector>

#include "core/strings.h"
#include "core/textcatalog.h"
#include "os/eventlog.h"

namespace {

// Passes the program's event-log calls on to the operating-system layer, turning each text into
// UTF-8 on the way. The conversion works on a copy, so the caller's text keeps its own character
// set, and a null text becomes an empty field.
std::string textField(const strxxx* s)
{
    if (!s)
        return {};
    str255 copy(*s);
    copy.convertCharset(STRtagOs);
    return TXTosToUtf8(std::string(reinterpret_cast<const char*>(copy.chars()), size_t(copy.length())));
}

}  // namespace

std::string EVLOGpath() { return os::eventLogPath(); }

bool EVLOGopen() { return os::eventLogOpen("zarvo", "events"); }

void EVLOGclose() { os::eventLogClose(); }

bool EVLOGisOpen() { return os::eventLogIsOpen(); }

int EVLOGreport(uint16_t type, uint16_t category, uint32_t eventId, const strxxx* t1, const strxxx* t2,
                const strxxx* t3, const strxxx* t4)
{
    const strxxx* texts[4] = {t1, t2, t3, t4};
    int count = 4;
    // Only trailing nulls are dropped, since fields are told apart by position: a first and a
    // third text alone give three fields, the second one empty.
    while (count > 0 && !texts[count - 1])
        --count;
    std::vector<std::string> fields;
    for (int i = 0; i < count; ++i)
        fields.push_back(textField(texts[i]));
    return os::eventLogWrite(type, category, eventId, fields) ? 1 : 0;
}
