// javabean/jbmembers: the beans of the catalogue and their member tables.
//
// A bean (tBeanComponent) belongs to one bean library (one jar) and has three member tables,
// properties, methods and events, which the Java side fills when it describes the bean: it
// announces each table's size and then reports its entries one by one. Reports beyond an
// announced size, or for a table never announced, are dropped, so a confused Java side can never
// write past a table. The tables are handed to the host as lists, built afresh per request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tBeanLibrary;

struct tBeanProperty {
    uint32_t id = 0;
    std::string text;
    uint32_t flags = 0;
    uint8_t type = 0;
    std::string javaClass;
};

struct tBeanParam {
    std::string name;  // empty when it has none
    uint32_t typeFlags = 0;
};

struct tBeanMember {
    uint32_t id = 0;
    int32_t javaIndex = 0;
    std::string text;
    uint32_t flags = 0;
    std::string declaringClass;
    uint8_t returnType = 0;
    uint16_t filled = 0;
    uint16_t declared = 0;
    bool hasNamesakes = false;
    uint16_t namesakeIndex = 0;
    std::vector<tBeanParam> params;
};

// One member table: null (never announced) until the Java side gives its size.
template <typename Entry>
struct tBeanTable {
    bool announced = false;
    std::vector<Entry> entries;
    uint32_t fill = 0;
    void announce(int32_t count)
    {
        entries.clear();
        fill = 0;
        announced = count >= 1;
        if (announced)
            entries.resize(size_t(count));
    }
};

struct tBeanComponent {
    uint32_t id = 0;
    tBeanComponent* next = nullptr;
    intptr_t icon = 0;
    std::string name;
    std::string className;
    tBeanLibrary* library = nullptr;
    tBeanTable<tBeanProperty> properties;
    tBeanTable<tBeanMember> methods;
    tBeanTable<tBeanMember> events;
};

// The context that shapes member texts and lists: the built-in event names ("+NAME+" each, in
// upper case), and the host's show-all-methods flag.
struct JBmemberContext {
    std::string builtInEvents;
    bool showAllMethods = false;
};

// Reports of the Java side.
void JBannounceTable(tBeanComponent& bean, int32_t kind, int32_t count);
void JBaddProperty(tBeanComponent& bean, const std::string& name, const std::string& description,
                   const std::string& javaClass, int32_t type, int32_t flags);
void JBaddMember(tBeanComponent& bean, bool event, int32_t javaIndex, const std::string& name,
                 const std::string& description, const std::string& declaringClass, uint32_t typeFlags,
                 int32_t paramCount);
void JBaddParam(tBeanComponent& bean, bool event, int32_t javaIndex, int32_t number, const std::string& name,
                uint32_t typeFlags);

// Upper case through the byte table of the OS conversion (entry 0 stays 0).
std::string JBupper(const std::string& s);
// A member's name: its text up to the first ":".
std::string JBmemberName(const std::string& text);
bool JBisBuiltInEvent(const JBmemberContext& ctx, const std::string& name);

// One row of a member list as the host receives it.
struct JBparamRow {
    std::string name;
    int32_t type = 0;
    int32_t flags = 0;
};
struct JBmemberRow {
    int32_t id = 0;
    std::string text;
    int32_t type = 0;
    int32_t flags = 0;
    std::vector<JBparamRow> params;
};

// The rows of the property, method and event lists (no rows for a table never announced).
std::vector<JBmemberRow> JBpropertyRows(const tBeanComponent& bean);
std::vector<JBmemberRow> JBmethodRows(const tBeanComponent& bean, const JBmemberContext& ctx);
std::vector<JBmemberRow> JBeventRows(const tBeanComponent& bean, const JBmemberContext& ctx);
// The flags of the method with this id as the host refreshes them; 0 when there is none.
int32_t JBmethodFlags(const tBeanComponent& bean, uint32_t id, const JBmemberContext& ctx);
// The lines of the event methods' text; false when the event table is missing or empty.
bool JBeventMethodText(const tBeanComponent& bean, const JBmemberContext& ctx, std::vector<std::string>& lines);

// The method or event with this Java index, or null.
tBeanMember* JBfindByJavaIndex(tBeanComponent& bean, bool event, int32_t javaIndex);
