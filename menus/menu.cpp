// menus/menu: the menu table, menu objects and their lines, the line text syntax and the
// building of built-in menus from numbered texts.
//
// Invariants: slots[0] is never used; count is the highest slot handed out, lowered past empty
// top slots whenever a menu goes. A line's owner is its menu, which never moves once made. A
// shown line's place is unique in its menu and the places of the shown lines run 1, 2, ... in
// line order.
#include "menus/menu.h"
#include "menus/services.h"

#include <algorithm>
#include <array>

#include "core/command.h"
#include "core/errors.h"
#include "core/strings.h"
#include "core/texts.h"
#include "menus/helpmenu.h"
#include "menus/menubar.h"
#include "menus/popup.h"
#include "platform/gdifonts.h"
#include "menus/tooldock.h"

namespace {

// Keeps menus in a table of slots and hands them out as slot numbers in counted references.
// References, submenu lines, bar positions and held instances keep a menu in use; one that falls
// out of use is flagged, and MENUfreeUnused destroys it later. Loading a built-in menu leads to
// MENUrebuild, which empties it and refills it from numbered texts or through the service table,
// and a text that names a submenu loads that menu in turn. As such calls can refill or remove
// menus, the building code looks its menu up again by reference after them.
struct MenuTable {
    std::array<qmenu*, MENUslots + 1> slots{};
    int count = 0;
    bool collectPending = false;
    int rebuildNesting = 0;
};

MenuTable& table()
{
    static MenuTable t;
    return t;
}


bool builtinInRange(int32_t builtin, int32_t low, int32_t high) { return builtin >= low && builtin <= high; }
bool isFurther(int32_t builtin) { return builtinInRange(builtin & 0xFFFF, MENUfurtherFirst, MENUfurtherLast); }
bool isStandard(int32_t builtin) { return builtinInRange(builtin, MENUfirstStandard, MENUlastStandard); }

void fatal(int line, int number) { ERRreport("XMENU", line, true, number); }

// Tells whether nothing keeps the menu in use. An instance counts only when the instanceHeld
// service says it is held; without that service an instance keeps nothing.
bool isUnused(const qmenu& m)
{
    if (m.refCount > 0 || m.cascadeCount > 0 || m.barPosition || m.requestedPosition)
        return false;
    return !m.instance || !MNUserviceTable().instanceHeld || !MNUserviceTable().instanceHeld(m.instance);
}

// Finds the first single & and returns the character after it in upper case, with that character's
// index. A doubled && is plain text and is skipped: "R&&D &Save" gives S and index 6. Index 0 can
// stand for no mnemonic, because a marked character has at least the & before it.
uint8_t mnemonicOf(const std::string& text, uint16_t* index)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        if (index)
            *index = uint16_t(i + 1);
        return uint8_t(std::toupper(uint8_t(text[i + 1])));
    }
    if (index)
        *index = 0;
    return 0;
}

// Drops each mark and copies the character after it without looking at it, so "&Save" becomes
// "Save" and "R&&D" becomes "R&D". A lone & at the very end disappears.
std::string withoutMarks(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        out += text[i];
    }
    return out;
}

void recomputeWidest(qmenu& m)
{
    // Starts from zero instead of comparing with the old maximum, since the widest line may be the
    // one just shortened or removed.
    m.widestText = m.widestShortcut = 0;
    for (int i = 1; i <= m.lineCount(); ++i) {
        m.widestText = std::max(m.widestText, m.lines[size_t(i)].textWidth);
        m.widestShortcut = std::max(m.widestShortcut, m.lines[size_t(i)].shortcutWidth);
    }
}

// Keeps the text as given, marks and tab included, and derives the rest from it: for
// "&Save\tCtrl+S" the widths are those of "Save" and "Ctrl+S". Without a measure service both
// widths are 0.
void storeText(qmenu& m, qmenuline& line, const std::string& text)
{
    line.text = text;
    mnemonicOf(text, &line.mnemonic);
    size_t tab = text.find('\t');
    std::string visible = withoutMarks(text.substr(0, tab));
    std::string shortcut = tab == std::string::npos ? std::string() : text.substr(tab + 1);
    const MNUservices& h = MNUserviceTable();
    line.textWidth = h.measure ? h.measure(visible, line.style) : 0;
    line.shortcutWidth = h.measure && !shortcut.empty() ? h.measure(shortcut, line.style) : 0;
    recomputeWidest(m);
}

// The shortcut display joined to the visible part of a text.
std::string textWithShortcut(const std::string& text, const qkey& key)
{
    // Cutting at the tab first removes an earlier shortcut, so a new key replaces the display and
    // does not add a second one.
    std::string out = text.substr(0, text.find('\t'));
    std::string shown = MENUshortcutDisplay(key);
    if (!shown.empty())
        out += "\t" + shown;
    return out;
}

// Takes the lowest empty slot, else the next one above the count. When the table is full and
// collect is set, unused menus are freed and the search runs once more. A table that is still full
// is reported as fatal and answers 0, which the callers take as no menu.
int16_t takeSlot(bool collect, int line)
{
    MenuTable& t = table();
    for (int pass = 0; pass < 2; ++pass) {
        for (int s = 1; s <= t.count; ++s)
            if (!t.slots[size_t(s)])
                return int16_t(s);
        if (t.count < MENUslots)
            return int16_t(++t.count);
        if (!collect || pass == 1)
            break;
        // Raised here so that the collection makes at least one pass even if no release has
        // flagged a menu.
        t.collectPending = true;
        MENUfreeUnused();
    }
    fatal(line, MENUerrTableFull);
    return 0;
}

}  // namespace

qmenu* MENUallocBlock()
{
    auto* m = new qmenu;
    m->lines.reserve(size_t(m->lineRoom) + 1);
    // Entry 0 stands for the menu itself and carries the disabled state of its title, so the real
    // lines start at index 1 and room is reserved for one entry more than the lines need.
    m->lines.emplace_back();
    m->lines[0].owner = m;
    return m;
}

namespace {

qmenu* makeMenu(int16_t slot, int32_t builtin, const std::string& title)
{
    qmenu* m = MENUallocBlock();
    // The slot goes into the high byte and leaves the low byte for a line's place: slot 3 has the
    // identifier 768, and its fifth shown line gets 773.
    m->ownId = uint16_t(slot << 8);
    m->builtin = builtin;
    m->lines[0].itemId = m->ownId;
    m->title = title;
    m->titleMnemonic = mnemonicOf(title, nullptr);
    const MNUservices& h = MNUserviceTable();
    m->modeBits = h.builtinModeBits ? h.builtinModeBits(builtin) : MENUallModes;
    table().slots[size_t(slot)] = m;
    return m;
}

void releaseHeld(qmenuref& ref)
{
    if (ref.slot)
        MENUrelease(ref);
}

void hold(qmenuref& ref, int16_t slot)
{
    ref.slot = slot;
    if (qmenu* m = MENUinSlot(slot))
        ++m->refCount;
}

// Moves the cascade counts along with the link, as they keep a submenu in use when no reference to
// it is left. A submenu that falls out of use is only flagged, so it still exists when this
// returns. Slot 0 just cuts the link.
void setLineSubmenu(qmenuline& line, int16_t slot)
{
    if (line.submenu) {
        if (qmenu* old = MENUinSlot(line.submenu)) {
            --old->cascadeCount;
            if (isUnused(*old))
                table().collectPending = true;
        }
    }
    line.submenu = slot;
    if (qmenu* sub = MENUinSlot(slot))
        ++sub->cascadeCount;
}

void removeLine(qmenu& m, int index)
{
    qmenuline& line = m.lines[size_t(index)];
    // The place is read and the submenu let go before the erase; afterwards this reference would
    // no longer mean the removed line.
    uint8_t place = line.place();
    setLineSubmenu(line, 0);
    if (line.separator)
        --m.separatorCount;
    m.lines.erase(m.lines.begin() + index);
    // Closes the gap in the places: removing place 2 from 1, 2, 3 turns 3 into 2. A hidden line
    // has place 0, so nothing moves for it.
    if (place)
        for (size_t i = 1; i < m.lines.size(); ++i)
            if (m.lines[i].place() > place)
                m.lines[i].itemId = uint16_t(m.lines[i].itemId - 1);
    recomputeWidest(m);
}

void removeAllLines(qmenu& m)
{
    // Works from the end, so the lines that remain neither move nor change their place.
    while (m.lineCount() > 0)
        removeLine(m, m.lineCount());
    m.separatorCount = 0;
}

void destroyMenu(int slot)
{
    MenuTable& t = table();
    qmenu* m = t.slots[size_t(slot)];
    if (!m)
        return;
    if (m->barPosition)
        MENUtakeOutOfBar(*m);
    // The lines go while the menu is still in the table, which gives back the cascade counts of
    // its submenus and may flag those for collection.
    removeAllLines(*m);
    m->factory.reset();
    t.slots[size_t(slot)] = nullptr;
    // One destroyed menu can lower the count by several: with menus in slots 1, 2 and 5,
    // destroying the one in 5 takes it from 5 to 2.
    while (t.count > 0 && !t.slots[size_t(t.count)])
        --t.count;
    delete m;
}

// The pointer leads into the menu's line vector, so it must not be kept across adding or removing
// a line. Of several lines with the same command the first is found.
qmenuline* lineOf(qmenuref ref, int32_t command)
{
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return nullptr;
    int i = MENUlineOfCommand(*m, command);
    return i ? &m->lines[size_t(i)] : nullptr;
}

// Adds a line at index (1 .. line count + 1) and gives it its place in the item list.
int addLine(qmenu& m, int index, int32_t command, const std::string& text, const qkey& key, bool enabled,
            bool checked, bool hidden, uint32_t icon)
{
    // Room grows by MENUgrowBy lines at a time, which spares moving the whole vector for every
    // line added; the extra entry is for entry 0.
    if (m.lineCount() + 1 > m.lineRoom) {
        m.lineRoom = m.lineCount() + MENUgrowBy;
        m.lines.reserve(size_t(m.lineRoom) + 1);
    }
    m.lines.emplace(m.lines.begin() + index);
    qmenuline& line = m.lines[size_t(index)];
    line.owner = &m;
    // Item identifiers keep the place in one byte: lines past the 255th shown one stay hidden.
    if (!hidden && m.itemCount() < 255) {
        // The place follows the nearest shown line above, skipping hidden ones, or is 1 when there
        // is none. A line put between places 2 and 3 gets 3, and the old 3 and all after it go up
        // by one.
        uint8_t place = 1;
        for (int i = index - 1; i >= 1; --i)
            if (m.lines[size_t(i)].place()) {
                place = uint8_t(m.lines[size_t(i)].place() + 1);
                break;
            }
        for (size_t i = 1; i < m.lines.size(); ++i)
            if (int(i) != index && m.lines[i].place() >= place)
                m.lines[i].itemId = uint16_t(m.lines[i].itemId + 1);
        line.itemId = uint16_t(m.ownId | place);
    }
    line.command = command;
    line.key = key;
    line.checked = checked;
    line.disabled = !enabled;
    line.icon = icon;
    std::string shown = text;
    // A text that brings its own tab keeps its own shortcut display, and an empty text must stay
    // empty to become a separator.
    if (shown.find('\t') == std::string::npos && !shown.empty())
        shown = textWithShortcut(shown, key);
    storeText(m, line, shown);
    // A line that exists only for its key also has an empty text and counts as a separator, but it
    // has a command and so is not disabled here.
    if (text.empty()) {
        line.separator = 1;
        ++m.separatorCount;
        if (command == 0)
            line.disabled = 1;
    }
    return index;
}

}  // namespace

int qmenu::itemCount() const
{
    int n = 0;
    for (size_t i = 1; i < lines.size(); ++i)
        n += lines[i].place() != 0;
    return n;
}

// Widths measure the visible text (before the tab, without the mnemonic marks) in the menu font.
int32_t MENUmeasureText(const std::string& text, uint8_t style)
{
    if (GDImenuBarHeight <= 0)
        return 0;  // the drawing layer has not read the system fonts yet
    qfnt f = GDImenuFont;
    f.style = uint8_t(GDImenuFontStyle | style);
    return GDItextWidth(text.data(), uint16_t(std::min<size_t>(text.size(), 0xFFFF)), &f);
}

std::string MENUsystemText(int id)
{
    str255 s;
    RESloadString(id, s);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

void MENUsystemCommandState(int32_t command, bool& disabled, bool& hidden, bool& checked)
{
    uint8_t d = 0, u = 0, c = 0;
    CMDstate(command, d, u, c);
    disabled = d, hidden = u, checked = c;
}

// ---- the table ----

qmenu* MENUinSlot(int slot) { return slot >= 1 && slot <= MENUslots ? table().slots[size_t(slot)] : nullptr; }
qmenu* MENUfromRef(qmenuref ref) { return MENUinSlot(ref.slot); }
int MENUtableCount() { return table().count; }
bool MENUcollectPending() { return table().collectPending; }

// Goes through the slots downwards, as destroying a menu can lower the count. It can also cut the
// last link to a submenu and raise the flag again, so passes repeat until one leaves the flag
// down. A menu whose instance is not usable at the moment is passed over and stays.
int MENUfreeUnused()
{
    MenuTable& t = table();
    const MNUservices& h = MNUserviceTable();
    int destroyed = 0;
    while (t.collectPending) {
        t.collectPending = false;
        for (int s = t.count; s >= 1; --s) {
            qmenu* m = t.slots[size_t(s)];
            if (!m || m->closing || !isUnused(*m))
                continue;
            if (m->instance && h.instanceUsable && !h.instanceUsable(m->instance))
                continue;
            // Marked before the instance is closed: MENUrelease and MENUcloseInstanceMenu turn
            // back early on a closing menu, so calls made during the close neither flag nor empty
            // it.
            m->closing = 1;
            if (m->instance && h.instanceClose)
                h.instanceClose(m->instance);
            m->factory.reset();
            destroyMenu(s);
            ++destroyed;
        }
    }
    return destroyed;
}

void MENUdestroy(int slot) { destroyMenu(slot); }

// Destroys parents before their submenus: a menu goes only when no line opens it, and its going
// lowers the counts of the menus it opened, which this pass or the next then takes. Menus that
// open each other in a ring keep their counts and remain.
void MENUshutDown()
{
    MenuTable& t = table();
    for (bool any = true; any;) {
        any = false;
        for (int s = t.count; s >= 1; --s)
            if (qmenu* m = t.slots[size_t(s)]; m && m->cascadeCount == 0) {
                destroyMenu(s);
                any = true;
            }
    }
}

void MENUdestroyAll()
{
    MENUshutDown();
    MenuTable& t = table();
    // What is left here still has a cascade count, as the menus of a ring do, so it goes without
    // regard to that count.
    for (int s = t.count; s >= 1; --s)
        if (qmenu* m = t.slots[size_t(s)]) {
            for (qmenuline& line : m->lines)
                line.submenu = 0;  // the rest goes in this pass as well
            destroyMenu(s);
        }
    t.count = 0;
    t.collectPending = false;
    t.rebuildNesting = 0;
    MENUresetBar();
}

// ---- creation and references ----

bool MENUcreate(qmenuref& ref, int32_t builtin, const std::string& title)
{
    // Class menus all share one number, so each is made anew; any other number is looked up first.
    // True means the menu was already there, while false covers both a new menu and a full table,
    // so a caller that needs the menu has to check the reference.
    if (builtin != MENUclassMenu && MENUselect(ref, builtin))
        return true;
    releaseHeld(ref);
    int16_t slot = takeSlot(true, 1767);
    if (!slot)
        return false;
    makeMenu(slot, builtin, title);
    ref.slot = slot;
    return false;
}

bool MENUselect(qmenuref& ref, int32_t builtin)
{
    // A reference already on this menu is left alone and not counted twice. Otherwise the menu it
    // held is released before the search, so it ends up empty when nothing is found.
    if (qmenu* m = MENUfromRef(ref); m && m->builtin == builtin)
        return true;
    releaseHeld(ref);
    MenuTable& t = table();
    for (int s = 1; s <= t.count; ++s)
        if (qmenu* m = t.slots[size_t(s)]; m && m->builtin == builtin) {
            hold(ref, int16_t(s));
            return true;
        }
    return false;
}

void MENUloadBuiltin(qmenuref& ref, int32_t builtin, int32_t textNumber)
{
    qmenuref existing;
    if (MENUselect(existing, builtin)) {
        if (qmenu* m = MENUfromRef(existing))
            removeAllLines(*m);
        // Released with keep, so the emptied menu is not flagged for collection just before
        // MENUcreate below finds it again.
        MENUrelease(existing, false, true);
    }
    // For these menus the text number comes from the table of bases and the caller's number is
    // ignored; it matters only for other menus.
    if (isStandard(builtin) || isFurther(builtin))
        textNumber = MENUbuiltinTextBase(builtin);
    std::string title = "???";
    if (textNumber) {
        const auto& text = MNUserviceTable().text;
        std::string t = text ? text(textNumber) : std::string{};
        size_t tilde = t.find('~');
        title = tilde == std::string::npos ? t : t.substr(tilde + 1);
    }
    MENUcreate(ref, builtin, title);
    if (qmenu* m = MENUfromRef(ref)) {
        m->baseText = textNumber;
        MENUrebuild(ref);
    }
}

void MENUcreateFresh(qmenuref& ref, int32_t builtin)
{
    MenuTable& t = table();
    for (int s = t.count; s >= 1; --s)
        if (qmenu* m = t.slots[size_t(s)]; m && m->builtin == builtin) {
            // The caller's own reference is emptied here, or the release after the loop would act
            // on a slot whose menu is gone.
            if (ref.slot == s)
                ref.slot = 0;
            destroyMenu(s);
        }
    releaseHeld(ref);
    // Asks for a slot without collecting, so no menu with another number is freed on the way.
    int16_t slot = takeSlot(false, 1735);
    if (!slot)
        return;
    makeMenu(slot, builtin, "???");
    ref.slot = slot;
}

void MENUopenInstanceMenu(qmenuref& ref, void* instance)
{
    if (MENUfindByInstance(ref, instance))
        return;
    MENUcreate(ref, MENUclassMenu, "???");
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return;
    const MNUservices& h = MNUserviceTable();
    // The instance has to be set before the rebuild, because a class menu is filled from its
    // instance and the rebuild leaves it as it is without one.
    m->instance = instance;
    m->modeBits = h.instanceModeBits ? h.instanceModeBits(instance) : MENUallModes;
    m->factory.reset(h.instanceFactory ? h.instanceFactory(instance) : nullptr);
    MENUrebuild(ref);
}

bool MENUfindByInstance(qmenuref& ref, void* instance)
{
    if (qmenu* m = MENUfromRef(ref); m && m->instance == instance)
        return true;
    releaseHeld(ref);
    MenuTable& t = table();
    // A null instance matches nothing in this search; without that test it would match the first
    // menu that has no instance.
    for (int s = 1; s <= t.count; ++s)
        if (qmenu* m = t.slots[size_t(s)]; m && instance && m->instance == instance) {
            hold(ref, int16_t(s));
            return true;
        }
    return false;
}

bool MENUfindCommandMenu(qmenuref& ref, int32_t command)
{
    MenuTable& t = table();
    for (int s = 1; s <= t.count; ++s) {
        qmenu* m = t.slots[size_t(s)];
        // Searches only the menus that the last rebuild marked as standard ones. If none has the
        // command, the reference keeps what it held.
        if (!m || !m->builtinFilled || !MENUlineOfCommand(*m, command))
            continue;
        if (ref.slot != s) {
            releaseHeld(ref);
            hold(ref, int16_t(s));
        }
        return true;
    }
    return false;
}

void MENUassignRef(qmenuref& ref, qmenuref other)
{
    // The old count goes down before the new one goes up. The other reference came by value, so
    // assigning a reference to itself leaves the count unchanged.
    if (qmenu* m = MENUfromRef(ref))
        --m->refCount;
    ref.slot = 0;
    hold(ref, other.slot);
}

void MENUrelease(qmenuref& ref, bool rebuild, bool keep)
{
    qmenu* m = MENUfromRef(ref);
    // Emptied first, so the caller's reference is empty on every path. With keep, an unused menu
    // is not flagged, but a rebuild that was asked for still takes place.
    ref.slot = 0;
    if (!m)
        return;
    --m->refCount;
    if (m->closing)
        return;
    if (!keep && isUnused(*m)) {
        table().collectPending = true;
    } else if (rebuild) {
        // The caller's reference is already empty, so the rebuild gets a temporary one that is not
        // counted.
        qmenuref r{m->slot()};
        MENUrebuild(r);
    }
}

bool MENUsameMenu(qmenuref ref, qmenuref other) { return ref.slot && other.slot && ref.slot == other.slot; }

void* MENUgetInstance(qmenuref ref)
{
    qmenu* m = MENUfromRef(ref);
    return m ? m->instance : nullptr;
}

void MENUcloseInstanceMenu(qmenuref ref)
{
    qmenu* m = MENUfromRef(ref);
    if (!m || m->closing)
        return;
    if (m->instance) {
        m->instance = nullptr;
        m->factory.reset();
        MENUtakeOutOfBar(*m);
        // A requested position alone would keep the menu in use, so it is cleared along with the
        // place in the bar. The menu itself stays in its slot for references still held.
        m->requestedPosition = 0;
    }
    removeAllLines(*m);
}

// ---- lines ----

int MENUlineOfCommand(const qmenu& m, int32_t command)
{
    for (int i = 1; i <= m.lineCount(); ++i)
        if (m.lines[size_t(i)].command == command)
            return i;
    // 0 can mean not found, because entry 0 is the menu itself and not a line.
    return 0;
}

int MENUappendLine(qmenuref ref, int32_t command, const std::string& text, const qkey& key, bool enabled,
                   bool checked, bool hidden, uint32_t icon)
{
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return 0;
    return addLine(*m, m->lineCount() + 1, command, text, key, enabled, checked, hidden, icon);
}

int MENUinsertLine(qmenuref ref, int32_t afterCommand, int32_t command, const std::string& text, const qkey& key,
                   bool enabled, bool checked, bool hidden)
{
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return 0;
    int index = 1;
    if (afterCommand) {
        int after = MENUlineOfCommand(*m, afterCommand);
        index = after ? after + 1 : m->lineCount() + 1;
    }
    return addLine(*m, index, command, text, key, enabled, checked, hidden, 0);
}

void MENUdeleteCommand(qmenuref ref, int32_t command)
{
    qmenu* m = MENUfromRef(ref);
    if (int i = m ? MENUlineOfCommand(*m, command) : 0)
        removeLine(*m, i);
}

void MENUclear(qmenuref ref)
{
    if (qmenu* m = MENUfromRef(ref)) {
        removeAllLines(*m);
        // Cleared together with the lines, or a later MENUsetSubmenu could still see a cycle
        // through links that are gone.
        m->submenus.clearAll();
    }
}

int MENUgetLineCount(qmenuref ref, bool fromItems)
{
    qmenu* m = MENUfromRef(ref);
    return !m ? 0 : fromItems ? m->itemCount() : m->lineCount();
}

int32_t MENUcommandOfLine(qmenuref ref, int line)
{
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return 0;
    if (line == 0)
        return m->builtin;
    return line >= 1 && line <= m->lineCount() ? m->lines[size_t(line)].command : 0;
}

bool MENUnextCommand(qmenuref ref, int32_t& command)
{
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return false;
    int from = 1;
    if (command != 0) {
        int at = MENUlineOfCommand(*m, command);
        if (at) {
            from = at + 1;
        } else {
            from = m->lineCount() + 1;
            for (int i = 1; i <= m->lineCount(); ++i)
                if (m->lines[size_t(i)].command > command) {
                    from = i;
                    break;
                }
        }
    }
    for (int i = from; i <= m->lineCount(); ++i)
        if (m->lines[size_t(i)].command != 0) {
            command = m->lines[size_t(i)].command;
            return true;
        }
    return false;
}

std::string MENUgetText(qmenuref ref, int32_t command, bool /*stored: the bar shows the stored title*/)
{
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return {};
    if (command == 0)
        return m->title;
    qmenuline* line = lineOf(ref, command);
    return line ? line->text : std::string();
}

void MENUsetText(qmenuref ref, int32_t command, const std::string& text, bool isTitle)
{
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return;
    if (isTitle) {
        m->title = text;
        return;
    }
    qmenuline* line = lineOf(ref, command);
    // A hidden line has no place and keeps its text, and an unchanged text is not measured again.
    if (!line || !line->place() || line->text == text)
        return;
    // The mark and the count follow the text both ways: a separator given a text becomes a normal
    // line, and a line given an empty text becomes a separator.
    if (line->separator != text.empty()) {
        line->separator = text.empty();
        m->separatorCount = int16_t(m->separatorCount + (text.empty() ? 1 : -1));
    }
    storeText(*m, *line, text);
}

void MENUsetTitle(qmenuref ref, const std::string& text)
{
    qmenu* m = MENUfromRef(ref);
    if (!m || m->title == text)
        return;
    m->title = text;
    m->titleMnemonic = mnemonicOf(text, nullptr);
    if (m->barPosition) {
        // Kept in a local across the removal, so that the menu returns to the same position with
        // its new title.
        int32_t position = m->barPosition;
        MENUtakeOutOfBar(*m);
        MENUputIntoBar(*m, position);
        MENUflagBarChanged();
    }
}

void MENUsetCommand(qmenuref ref, int32_t command, int32_t newCommand)
{
    if (qmenuline* line = lineOf(ref, command))
        line->command = newCommand;
}

void MENUsetLineTextNumber(qmenuref ref, int32_t command, uint16_t textNumber)
{
    if (qmenuline* line = lineOf(ref, command))
        line->textNumber = textNumber;
}

void MENUsetIcon(qmenuref ref, int32_t command, uint32_t icon)
{
    if (qmenuline* line = lineOf(ref, command))
        line->icon = icon & 0x0FFFFFFF;
}

void MENUsetLineStyle(qmenuref ref, int line, int32_t command, uint8_t style)
{
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return;
    // A line number takes precedence; 0 means the line is found by its command. Storing the same
    // text again below measures it in the new style.
    int i = line ? line : MENUlineOfCommand(*m, command);
    if (i >= 1 && i <= m->lineCount()) {
        m->lines[size_t(i)].style = style;
        storeText(*m, m->lines[size_t(i)], m->lines[size_t(i)].text);
    }
}

uint8_t MENUgetStyle(qmenuref ref, int32_t command)
{
    qmenuline* line = lineOf(ref, command);
    return line ? line->style : 0;
}

qkey MENUgetKey(qmenuref ref, int32_t command)
{
    qmenuline* line = lineOf(ref, command);
    return line ? line->key : qkey{};
}

void MENUsetKey(qmenuref ref, int32_t command, const qkey& key)
{
    qmenuline* line = lineOf(ref, command);
    if (!line)
        return;
    line->key = key;
    // The old display is cut off as the new one is joined. A key with no display form leaves the
    // text without a tab.
    storeText(*line->owner, *line, textWithShortcut(line->text, key));
}

menumaker* MENUgetItemObject(qmenuref ref, int32_t command)
{
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return nullptr;
    if (command == 0)
        return m->factory.get();
    qmenuline* line = lineOf(ref, command);
    return line ? line->attached.get() : nullptr;
}

void MENUsetItemObject(qmenuref ref, int32_t command, menumaker* object)
{
    qmenu* m = MENUfromRef(ref);
    // Ownership is taken at once, so the object is deleted when there is no such menu or line.
    std::unique_ptr<menumaker> owned(object);
    if (!m)
        return;
    if (command == 0) {
        m->factory = std::move(owned);
        return;
    }
    if (qmenuline* line = lineOf(ref, command))
        line->attached = std::move(owned);
}

void MENUgetSubmenu(qmenuref ref, int32_t command, qmenuref& out)
{
    releaseHeld(out);
    if (qmenuline* line = lineOf(ref, command))
        hold(out, line->submenu);
}

void MENUsetSubmenu(qmenuref ref, int32_t command, qmenuref submenu)
{
    qmenu* m = MENUfromRef(ref);
    qmenuline* line = lineOf(ref, command);
    if (!m || !line)
        return;
    // An empty reference takes the submenu away. Otherwise the other menu's set of submenus, which
    // reaches through deeper levels, is asked for this menu's slot: if B opens A, a line of A may
    // not open B.
    qmenu* sub = MENUfromRef(submenu);
    if (!sub) {
        setLineSubmenu(*line, 0);
    } else if (sub != m && !sub->submenus.test(m->slot())) {
        setLineSubmenu(*line, sub->slot());
    } else {
        // A menu inside itself would open without end: the cycle menu stands in its place.
        qmenuref cycle;
        MENUloadBuiltin(cycle, MENUcycle, MENUtextCycle);
        setLineSubmenu(*line, cycle.slot);
        // The line's cascade count now keeps the cycle menu in use, so this release does not flag
        // it.
        MENUrelease(cycle);
    }
    MENUrebuildSubmenuSet(*m);
}

void MENUsetLineState(qmenuref ref, int line, bool checked, bool disabled, bool available)
{
    qmenu* m = MENUfromRef(ref);
    if (!m || line < 1 || line > m->lineCount())
        return;
    qmenuline& l = m->lines[size_t(line)];
    l.checked = checked;
    l.unavailable = !available;
    l.disabled = disabled;
}

void MENUenableCommand(qmenuref ref, int32_t command, bool enable)
{
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return;
    if (command != 0) {
        if (qmenuline* line = lineOf(ref, command))
            line->disabled = !enable;
        return;
    }
    // Command 0 means the menu itself, whose state is kept in entry 0.
    m->lines[0].disabled = !enable;
    MENUapplyTitleState(*m);
    // Bar menus that cascade to this one show its state only once they are built again.
    int left = m->cascadeCount;
    for (int16_t s = MENUbarFirst(); s && left > 0;) {
        qmenu* b = MENUinSlot(s);
        if (!b)
            break;
        // Read before the rebuild below, so the walk does not depend on what the rebuild does to
        // this menu.
        int16_t next = b->nextInBar;
        if (b != m && std::any_of(b->lines.begin() + 1, b->lines.end(),
                                  [&](const qmenuline& l) { return l.submenu == m->slot(); })) {
            qmenuref r{s};
            MENUrebuild(r);
            --left;
        }
        s = next;
    }
}

void MENUcheckCommand(qmenuref ref, int32_t command, bool check)
{
    if (qmenuline* line = lineOf(ref, command))
        line->checked = check;
}

bool MENUisCommandEnabled(qmenuref ref, int32_t command)
{
    qmenu* m = MENUfromRef(ref);
    if (!m)
        return false;
    if (command == 0)
        return !m->lines[0].disabled;
    qmenuline* line = lineOf(ref, command);
    // A line can also be disabled through disabledByField, which MENUenableCommand does not clear.
    return line && !line->disabled && !line->disabledByField;
}

bool MENUisChecked(qmenuref ref, int32_t command)
{
    qmenuline* line = lineOf(ref, command);
    return line && line->checked;
}

uint16_t MENUgetModeBits(qmenuref ref)
{
    qmenu* m = MENUfromRef(ref);
    return m ? m->modeBits : 0;
}

void MENUsetModeBits(qmenuref ref, uint16_t bits)
{
    if (qmenu* m = MENUfromRef(ref))
        m->modeBits = bits;
}

// ---- the line text syntax ----

std::string MENUshortcutDisplay(const qkey& key)
{
    std::string letters;
    if (key.isCtrl())
        letters += 'c';
    if (key.isShift())
        letters += 's';
    if (key.isAlt())
        letters += 'a';
    // Only characters and the virtual codes 1 to 16, shown as F1 to F16, have a display form. Any
    // other key gives an empty string even when it has modifiers.
    std::string tail;
    if (key.isCharacter() && key.code) {
        tail = std::string(1, char(std::toupper(key.code)));
    } else if (key.isVirtual() && key.code >= 1 && key.code <= 16) {
        tail = "F" + std::to_string(key.code);
    } else {
        return {};
    }
    std::string out;
    const MNUservices& h = MNUserviceTable();
    for (char c : letters)
        if (h.text)
            out += h.text(c == 'c' ? MENUtextCtrl : c == 's' ? MENUtextShift : MENUtextAlt);
    return out + tail;
}

std::string MENUshortcutText(const qkey& key)
{
    std::string modifiers;
    if (key.isCtrl())
        modifiers += 'c';
    if (key.isShift())
        modifiers += 's';
    if (key.isAlt())
        modifiers += 'a';
    // Ctrl+Shift+S gives \csS and a plain A gives just A, as a character needs the backslash only
    // to introduce modifiers. A function key has it in any case: \F5.
    if (key.isCharacter() && key.code)
        return (modifiers.empty() ? std::string() : "\\" + modifiers) + char(std::toupper(key.code));
    if (key.isVirtual() && key.code >= 1 && key.code <= 16)
        return "\\" + modifiers + "F" + std::to_string(key.code);
    return {};
}

// Takes the parts off in a fixed order: the prefix before the tilde, the command number at the
// end, then style and shortcut, which may stand at the end only once the number is gone. The text
// is left with its visible part, and an empty one means a separator or a line without words.
void MENUparseLineText(bool parseNumber, std::string& text, MENUparsed& out, bool wantSubmenu)
{
    out = MENUparsed{};
    size_t tilde = text.find('~');
    if (tilde != std::string::npos) {
        std::string prefix = text.substr(0, tilde);
        size_t bang = prefix.find('!');
        if (wantSubmenu && bang != std::string::npos) {
            std::string before = prefix.substr(0, bang);
            size_t p = before.find('p');
            if (p != std::string::npos) {
                std::string digits = before.substr(p + 1);
                size_t percent = digits.find('%');
                if (percent != std::string::npos) {
                    const MNUservices& h = MNUserviceTable();
                    bool second = h.libOptionFlag && h.libOptionFlag();
                    // Two submenu numbers may be given with a percent sign between them:
                    // "p115%116!" opens 116 when the option flag is set and 115 otherwise.
                    digits = second ? digits.substr(percent + 1) : digits.substr(0, percent);
                }
                out.submenu = int32_t(std::strtol(digits.c_str(), nullptr, 10));
            }
        }
        out.help = bang == std::string::npos ? prefix : prefix.substr(bang + 1);
        text = text.substr(tilde + 1);
    }
    if (parseNumber) {
        if (text.empty())
            return;
        if (uint8_t(text.back()) < '0') {
            text.clear();
        } else {
            // The scan leaves the first two characters alone and stops at the first character that
            // is not a digit. In "&Find \F5 1020" the space keeps the 5 out of the number; without
            // it the scan would run on into the key.
            size_t start = text.size();
            while (start > 2 && std::isdigit(uint8_t(text[start - 1])))
                --start;
            // A text that does not end in a number is emptied here and becomes a separator,
            // whatever words it had.
            if (start == text.size()) {
                text.clear();
            } else {
                uint32_t n = 0;
                for (size_t i = start; i < text.size(); ++i)
                    n = n * 10 + uint32_t(text[i] - '0');
                // Keeps 16 bits and reads them as signed, so 40000 comes out as -25536.
                out.command = int16_t(uint16_t(n));
                // A star before the number makes the command its own icon number as well:
                // "Print*2005" gives 2005 for both and leaves "Print".
                if (start > 2 && text[start - 1] == '*') {
                    out.iconCommand = out.command;
                    --start;
                }
                text.resize(start);
                while (text.size() > 2 && uint8_t(text.back()) <= ' ')
                    text.pop_back();
            }
        }
    }
    size_t lt = text.rfind('<');
    if (lt != std::string::npos && lt >= 1 && lt + 1 < text.size()) {
        char s = char(std::toupper(uint8_t(text[lt + 1])));
        // "Bold<B" gives style 1 and leaves "Bold". Another letter gives no style, yet it is
        // removed with its < all the same.
        out.style = s == 'B' ? 1 : s == 'I' ? 2 : s == 'U' ? 4 : 0;
        text.erase(lt, 2);
    }
    size_t slash = text.rfind('\\');
    if (text.size() >= 3 && slash != std::string::npos && slash >= 1 && slash + 1 < text.size()) {
        str255 line;
        // The shortcut is read from a string of at most 255 characters, so a longer text with a
        // backslash is cut to that length.
        line.set(text.data(), int(std::min<size_t>(text.size(), 255)), STRtagOs);
        out.key = MENUshortcutFromLine(line);
        text.assign(reinterpret_cast<const char*>(line.chars()), size_t(line.length()));
    }
    if (!text.empty() && text[0] == '-')
        text.clear();
}

// ---- building ----

int32_t MENUbuiltinTextBase(int32_t builtin)
{
    static const std::pair<int32_t, int32_t> bases[] = {
        {101, 8},         {102, 100},       {103, 190},       {104, 125},       {105, 165},       {106, 21100},
        {107, 8020},      {108, 20140},     {109, 20520},     {110, 270},       {111, 23000},     {113, 210},
        {114, 272},       {115, 21120},     {116, 185},       {117, 29050},     {1530, 15142},    {21000, 15150},
        {21001, 15170},   {21002, 15190},   {21003, 15210},   {21004, 15250},   {21005, 15280},   {21006, 15330},
        {21007, 15344},   {21008, 16500},   {21009, 15440},   {21010, 15470},   {21011, 15450},   {21012, 21000},
        {21013, 14220},   {21014, 3080},    {21015, 3100},    {21016, 6050},    {21017, 6020},    {21018, 14330},
        {21019, 14570},   {21020, 14590},   {21021, 14610},   {21024, 14650},   {21025, 14700},   {21026, 14720},
        {21027, 14860},   {21028, 20710},   {21029, 16220},   {21030, 14690},   {21050, 15500},   {21051, 15530},
        {21100, 14400},   {21101, 14420},   {21102, 14440},   {21103, 14460},   {21110, 15915},   {21111, 15924},
        {21112, 15951},   {21113, 15960},   {21114, 15963},   {21115, 15933},   {21116, 15936},   {21120, 17100},
        {21121, 18100},   {21150, 20880},
    };
    // Further menus are listed by their low word alone, so numbers that differ only in the high
    // word share one set of texts. A number that is not listed gives 0, which MENUrebuild takes as
    // no texts to build from.
    int32_t key = isFurther(builtin) ? (builtin & 0xFFFF) : builtin;
    for (const auto& [number, base] : bases)
        if (number == key)
            return base;
    return 0;
}

// Joins each direct submenu and that submenu's own set, so one test covers deeper levels too. This
// relies on the sets of the submenus being up to date already.
void MENUrebuildSubmenuSet(qmenu& m)
{
    m.submenus.clearAll();
    for (int i = 1; i <= m.lineCount(); ++i)
        if (qmenu* sub = MENUinSlot(m.lines[size_t(i)].submenu)) {
            m.submenus.unite(sub->submenus);
            m.submenus.set(sub->slot());
        }
}

void MENUbuildFromTexts(qmenuref ref, int32_t firstText, bool askStates)
{
    const MNUservices& h = MNUserviceTable();
    bool pendingSeparator = false;
    for (int32_t id = firstText;; ++id) {
        // Looked up again for each text, because loading a submenu in the pass before may have
        // changed the table.
        qmenu* m = MENUfromRef(ref);
        if (!m)
            return;
        std::string text = h.text ? h.text(id) : std::string{};
        // The texts of a menu are numbered without gaps, and the first empty one ends it.
        if (text.empty())
            break;
        MENUparsed p;
        MENUparseLineText(true, text, p, true);
        if (p.command == MENUcmdNothing && text.empty())
            continue;
        if (p.command != 0 && text.empty()) {
            // A command reached only through its key.
            int line = addLine(*m, m->lineCount() + 1, p.command, "", p.key, true, false, true, 0);
            m->lines[size_t(line)].textNumber = uint16_t(id);
            continue;
        }
        bool disabled = false, hidden = false, checked = false;
        if (askStates && h.commandState)
            h.commandState(p.command, disabled, hidden, checked);
        // A hidden command gets no line at all, and a separator waiting before it goes on waiting,
        // so the separators on both sides of it become one.
        if (hidden)
            continue;
        if (text.empty()) {
            // Held back until another line follows: several separators in a row give one, and one
            // after the last line gives none.
            pendingSeparator = true;
            continue;
        }
        if (pendingSeparator) {
            addLine(*m, m->lineCount() + 1, 0, "", {}, false, false, false, 0);
            pendingSeparator = false;
        }
        int line = addLine(*m, m->lineCount() + 1, p.command, text, p.key, !disabled, checked, false,
                           uint32_t(uint16_t(p.iconCommand)));
        m->lines[size_t(line)].textNumber = uint16_t(id);
        m->lines[size_t(line)].style = p.style;
        if (p.submenu) {
            // A further menu passes its high word on to its submenus: a menu numbered 131072 + N
            // whose text names S opens 131072 + S, so the submenu belongs to the same group.
            int32_t number = p.submenu;
            if (isFurther(m->builtin))
                number += int32_t(uint32_t(m->builtin) & 0xFFFF0000u);
            // A text that names its own menu would empty the menu being built: the cycle menu
            // stands in for it, as for any cycle.
            qmenuref sub;
            MENUloadBuiltin(sub, number == m->builtin ? MENUcycle : number,
                            number == m->builtin ? MENUtextCycle : number);
            // Loading the submenu may have rebuilt or removed this menu, so both are looked up
            // afresh and the line is used only if the menu still has that many.
            qmenu* again = MENUfromRef(ref);
            qmenu* child = MENUfromRef(sub);
            if (again && child && line <= again->lineCount()) {
                if (child == again || child->submenus.test(again->slot())) {
                    qmenuref cycle;
                    MENUloadBuiltin(cycle, MENUcycle, MENUtextCycle);
                    setLineSubmenu(again->lines[size_t(line)], cycle.slot);
                    MENUrelease(cycle);
                } else {
                    setLineSubmenu(again->lines[size_t(line)], sub.slot);
                }
            }
            // Released after linking: the line's cascade count already keeps the submenu in use,
            // so it is not flagged here.
            MENUrelease(sub);
        }
    }
    if (qmenu* m = MENUfromRef(ref))
        MENUrebuildSubmenuSet(*m);
}

void MENUreinstallBuiltin(int menu)
{
    qmenuref ref;
    // A menu that is not in the table is not made here; only one that exists is filled again.
    if (!MENUselect(ref, menu))
        return;
    MENUrebuild(ref);
    MENUrelease(ref);
}

void MENUrebuild(qmenuref ref)
{
    MenuTable& t = table();
    // Filling a menu can load submenus, which rebuild in turn. The counter goes up on each entry,
    // a call beyond the limit returns without touching its menu, and a rebuild that runs to its
    // end sets it back to zero.
    if (++t.rebuildNesting > MENUmaxRebuildNesting)
        return;
    qmenu* m = MENUfromRef(ref);
    const MNUservices& h = MNUserviceTable();
    auto fill = [&](int32_t builtin) { return h.fillBuiltin ? h.fillBuiltin(ref, builtin) : false; };
    if (m && m->builtin == MENUclassMenu) {
        if (!m->closing && m->instance && h.instanceValid && h.instanceValid(m->instance)) {
            removeAllLines(*m);
            m->lines[0].disabled = 0;
            if (h.fillFromInstance)
                h.fillFromInstance(m->instance, ref);
            // The instance's own code has run in between, so the menu is looked up again before
            // its submenu set is rebuilt.
            if ((m = MENUfromRef(ref)))
                MENUrebuildSubmenuSet(*m);
        }
    } else if (m) {
        removeAllLines(*m);
        m->lines[0].disabled = 0;
        int32_t builtin = m->builtin;
        // MENUfindCommandMenu goes by this mark, so it finds commands in standard menus only.
        m->builtinFilled = isStandard(builtin);
        if (builtin == MENUsystem || builtin == MENUempty110) {
            // the system's own lines, or none
        } else if (builtin == MENUhelp) {
            WNDbuildHelpMenu(ref);
        } else if (builtin == MENUsystemTables || builtin == MENUcoreCommands) {
            fill(builtin);
        } else if (builtin == MENUcomponentStore) {
            m->baseText = MENUbuiltinTextBase(builtin);
            fill(builtin);
        } else if (m->baseText) {
            // The base text is the title, so the lines start after it: menu 115 has base 21120 and
            // is filled from 21121 on. Only standard menus have the states of their commands asked
            // for.
            MENUbuildFromTexts(ref, m->baseText + 1, isStandard(builtin));
        }
        if ((m = MENUfromRef(ref)) && isStandard(builtin)) {
            bool disabled = false, hidden = false, checked = false;
            if (h.commandState)
                h.commandState(builtin, disabled, hidden, checked);
            // The menu's own number is asked about as if it were a command. Its title is not
            // removed here, so a hidden answer disables it just as a disabled one does.
            if (disabled || hidden)
                m->lines[0].disabled = 1;
        }
        if ((m = MENUfromRef(ref)) && builtin == MENUwindow && !fill(builtin))
            m->lines[0].disabled = 1;
        if (builtin == 21000 || builtin == 21019 || builtin == 21103)
            fill(builtin);
    }
    t.rebuildNesting = 0;
}

// The menus go, then the docking manager with its areas and floating toolbars.
void MENUandToolbarsShutDown()
{
    MENUshutDown();
    TOOLDOCKdestroy();
}
