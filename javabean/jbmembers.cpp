// Member tables of beans: see jbmembers.h.
#include "javabean/jbmembers.h"

#include <array>

#include "javabean/jbnums.h"
#include "javabean/jbsupport.h"

namespace {

std::string cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Member texts always carry the Java class: the host object's detail flag is never cleared.
std::string memberText(const std::string& name, const std::string& description, const std::string& javaClass)
{
    std::string t = name;
    t += ':';
    t += description;
    t += " (Java Class " + javaClass + ")";
    return cut(t, JBlongText);
}

std::string returnsPrefix(int type)
{
    int text = 0;
    switch (type) {
    case JBtypeEmpty: text = JBtextTypeVariant; break;
    case JBtypeChar: text = JBtextTypeCharacter; break;
    case JBtypeBool: text = JBtextTypeBoolean; break;
    case JBtypeDate: text = JBtextTypeDate; break;
    case JBtypeNumber: text = JBtextTypeNumber; break;
    case JBtypeInteger: text = JBtextTypeInteger; break;
    default: return {};
    }
    return JBtextWith(JBtextReturns, JBtext(text));
}

bool inheritedClass(const std::string& cls)
{
    return cls.rfind("java.awt.Component", 0) == 0 || cls.rfind("java.lang.", 0) == 0;
}

int32_t offeredFlags(const tBeanMember& m, const JBmemberContext& ctx)
{
    uint32_t flags = m.flags;
    if (!ctx.showAllMethods && (flags & JBflagInherited))
        flags |= JBflagHostAdvanced;
    return int32_t(flags & ~0xFFu);
}

std::string capitalised(std::string s)
{
    if (!s.empty())
        s[0] = JBupper(s.substr(0, 1))[0];
    return s;
}

std::vector<JBmemberRow> memberRows(const tBeanTable<tBeanMember>& table, bool events, const JBmemberContext& ctx)
{
    std::vector<JBmemberRow> rows;
    for (const tBeanMember& m : table.entries) {
        if (m.id == 0 || m.namesakeIndex != 0)
            continue;
        JBmemberRow row;
        row.id = int32_t(m.id);
        if (!events)
            row.text = "$" + m.text;
        else
            row.text = (JBisBuiltInEvent(ctx, JBmemberName(m.text)) ? "X" : "") + m.text;
        row.type = m.returnType;
        row.flags = offeredFlags(m, ctx);
        for (uint16_t i = 0; i < m.filled && i < m.params.size(); ++i)
            row.params.push_back(
                {m.params[i].name, int32_t(m.params[i].typeFlags & 0xFF), int32_t(m.params[i].typeFlags & ~0xFFu)});
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::string JBupper(const std::string& s)
{
    // The OS code page's upper case: ASCII, the accented letters of the top half, and the four
    // letters that Windows-1252 keeps in 0x80..0x9F.
    static const auto table = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c) {
            int u = c;
            if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
                u = c - 0x20;
            else if (c == 0x9A || c == 0x9C || c == 0x9E)
                u = c - 0x10;
            else if (c == 0xFF)
                u = 0x9F;
            t[size_t(c)] = static_cast<unsigned char>(u);
        }
        return t;
    }();
    std::string out = s;
    for (char& c : out)
        c = char(table[static_cast<unsigned char>(c)]);
    return out;
}

std::string JBmemberName(const std::string& text) { return text.substr(0, text.find(':')); }

bool JBisBuiltInEvent(const JBmemberContext& ctx, const std::string& name)
{
    return !name.empty() && ctx.builtInEvents.find("+" + JBupper(name) + "+") != std::string::npos;
}

void JBannounceTable(tBeanComponent& bean, int32_t kind, int32_t count)
{
    switch (kind) {
    case JBkindProperties: bean.properties.announce(count); break;
    case JBkindEvents: bean.events.announce(count); break;
    case JBkindMethods: bean.methods.announce(count); break;
    default: break;
    }
}

void JBaddProperty(tBeanComponent& bean, const std::string& name, const std::string& description,
                   const std::string& javaClass, int32_t type, int32_t flags)
{
    auto& table = bean.properties;
    if (table.fill >= table.entries.size())
        return;
    tBeanProperty& p = table.entries[table.fill];
    p.id = table.fill + 1;
    p.text = memberText(name, description, javaClass);
    p.flags = uint32_t(flags);
    p.type = uint8_t(type);
    p.javaClass = cut(javaClass, JBshortText);
    ++table.fill;
}

void JBaddMember(tBeanComponent& bean, bool event, int32_t javaIndex, const std::string& name,
                 const std::string& description, const std::string& declaringClass, uint32_t typeFlags,
                 int32_t paramCount)
{
    auto& table = event ? bean.events : bean.methods;
    if (table.fill >= table.entries.size())
        return;
    tBeanMember& m = table.entries[table.fill];
    m = tBeanMember{};
    m.id = (event ? JBfirstEventId : JBfirstMethodId) + table.fill + 1;
    m.javaIndex = javaIndex;
    m.returnType = uint8_t(typeFlags & 0xFF);
    std::string desc = (event ? std::string() : returnsPrefix(m.returnType)) + description;
    m.text = memberText(name, desc, declaringClass);
    m.declaringClass = cut(declaringClass, JBshortText);
    m.flags = typeFlags;
    if (inheritedClass(declaringClass))
        m.flags |= JBflagInherited;
    const std::string upper = JBupper(JBmemberName(m.text));
    for (uint32_t i = 0; i < table.fill; ++i)
        if (JBupper(JBmemberName(table.entries[i].text)) == upper) {
            table.entries[i].hasNamesakes = true;
            m.namesakeIndex = uint16_t(i + 1);
            break;
        }
    if (paramCount > 0) {
        m.declared = uint16_t(paramCount > 65535 ? 65535 : paramCount);
        m.params.resize(m.declared);
    }
    ++table.fill;
}

tBeanMember* JBfindByJavaIndex(tBeanComponent& bean, bool event, int32_t javaIndex)
{
    auto& table = event ? bean.events : bean.methods;
    for (uint32_t i = 0; i < table.fill && i < table.entries.size(); ++i)
        if (table.entries[i].javaIndex == javaIndex)
            return &table.entries[i];
    return nullptr;
}

void JBaddParam(tBeanComponent& bean, bool event, int32_t javaIndex, int32_t number, const std::string& name,
                uint32_t typeFlags)
{
    tBeanMember* m = JBfindByJavaIndex(bean, event, javaIndex);
    if (!m || number < 1 || number > m->declared)
        return;
    tBeanParam& p = m->params[size_t(number - 1)];
    p.typeFlags = typeFlags;
    p.name = cut(name, JBshortText);
    ++m->filled;
    if (m->filled > m->declared)
        m->filled = m->declared;
}

std::vector<JBmemberRow> JBpropertyRows(const tBeanComponent& bean)
{
    std::vector<JBmemberRow> rows;
    if (!bean.properties.announced)
        return rows;
    for (const tBeanProperty& p : bean.properties.entries) {
        if (p.id == 0 || !(p.flags & (JBflagRead | JBflagWrite)))
            continue;
        uint32_t flags = p.flags;
        if (flags & JBflagAdvanced)
            flags |= JBflagHostAdvanced;
        rows.push_back({int32_t(p.id), "$" + p.text, p.type, int32_t(flags & ~0xFFu), {}});
    }
    rows.push_back({int32_t(JBidShowAllMethods), JBtext(JBtextShowAllMethods), JBtypeBool, int32_t(JBflagShowAllRow), {}});
    return rows;
}

std::vector<JBmemberRow> JBmethodRows(const tBeanComponent& bean, const JBmemberContext& ctx)
{
    return memberRows(bean.methods, false, ctx);
}

std::vector<JBmemberRow> JBeventRows(const tBeanComponent& bean, const JBmemberContext& ctx)
{
    return memberRows(bean.events, true, ctx);
}

int32_t JBmethodFlags(const tBeanComponent& bean, uint32_t id, const JBmemberContext& ctx)
{
    for (const tBeanMember& m : bean.methods.entries)
        if (m.id != 0 && m.id == id)
            return offeredFlags(m, ctx);
    return 0;
}

bool JBeventMethodText(const tBeanComponent& bean, const JBmemberContext& ctx, std::vector<std::string>& lines)
{
    lines.clear();
    if (!bean.events.announced || bean.events.entries.empty())
        return false;
    for (const tBeanMember& e : bean.events.entries) {
        if (e.id == 0)
            continue;
        std::string name = JBmemberName(e.text);
        if (JBisBuiltInEvent(ctx, name))
            name = "x" + name;
        lines.push_back(JBtextWith(JBtextEventLine, "ev" + capitalised(name)));
        if (e.filled > 0) {
            std::string line = JBtext(JBtextParameters);
            bool firstOnLine = true;
            for (uint16_t i = 0; i < e.filled && i < e.params.size(); ++i) {
                if (!firstOnLine)
                    line += ',';
                line += "p" + capitalised(JBmemberName(e.params[i].name));
                firstOnLine = false;
                if (line.size() > 75 && i + 1 < e.filled) {
                    lines.push_back(line);
                    line = JBtext(JBtextContinuation);
                    firstOnLine = true;
                }
            }
            lines.push_back(line);
        }
        size_t before = lines.size();
        lines.emplace_back();
        if (before + 6 > 240)
            break;
    }
    return true;
}
