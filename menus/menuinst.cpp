// Menu instances: the list of listed instances and their bar positions, filling the platform
// menu from the class's lines, and the chosen line's event. See menuinst.h.
#include "menus/menuinst.h"
#include "menus/services.h"
#include "menus/windowmenu.h"

#include <set>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/errors.h"
#include "core/eventmessage.h"
#include "core/thread.h"
#include "datafile/dmforwards.h"
#include "exec/tasks.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "library/libfile.h"
#include "library/services.h"
#include "menus/menubar.h"
#include "menus/popup.h"
#include "menus/menuclass.h"
#include "menus/menunums.h"
#include "menus/toolinst.h"
#include "menus/windowmenubar.h"
#include "notation/item.h"
#include "values/fldval.h"
#include "windows/winst.h"

namespace {

menuinst* head = nullptr;  // the rightmost menu of the bar
menuinst* tail = nullptr;
int testUserLevel = -2;    // -2: the library says

std::set<const void*>& live()
{
    static std::set<const void*> instances;
    return instances;
}

appinst* currentTask()
{
    const auto& s = LIBserviceTable();
    return s.currentTask ? static_cast<appinst*>(s.currentTask()) : nullptr;
}

bool usable(menuinst* i) { return i && !(i->flags & INSTclosing) && i->isUsableFrom(false, currentTask(), false); }

void unlink(menuinst* i)
{
    (i->previous ? i->previous->next : head) = i->next;
    (i->next ? i->next->previous : tail) = i->previous;
    i->previous = i->next = nullptr;
}

void tellBar(menuinst* i) { MENUsetMenuBarPosition(i->menu, i->position > 0 ? i->position : 0); }

int userLevelOf(const CLASSREF& cls)
{
    if (testUserLevel != -2)
        return testUserLevel;
    if (!cls.library || !libfile::isRegistered(cls.library))
        return -1;
    return cls.library->accessLevel;
}

bool available(int level, uint32_t mask)
{
    if (level < 0)
        return false;
    if (level == 0)
        return true;
    return level > 8 || !(mask & (1u << level));
}

RECREF contextOf(menuinst& i)
{
    RECREF ctx = i.levelContext;
    if (!ctx.owner && i.cls.library)
        ctx.setClass(i.cls.library, i.cls.number);
    return ctx;
}

std::string evaluate(menuinst& i, const MNUcalc& calc)
{
    if (calc.empty())
        return {};
    fldval out;
    RECREF ctx = contextOf(i);
    // Cascades are kept in the text form too (menuclass.cpp).
    const int kind = calc.kind == MNUFMTcalcClassRef ? MNUFMTcalcText : calc.kind;
    if (DMevalCalc(ctx, kind, reinterpret_cast<const uint8_t*>(calc.tokens.data()), int32_t(calc.tokens.size()),
                   fftChar, 0, out) != 0)
        return {};
    str255 text;
    out.getChar(text);
    text.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
}

qkey qkeyOf(const MNUkey& k)
{
    if (k.empty())
        return {};
    if (k.function)
        return qkey::qkeyVirtual(k.key, k.shift, k.alt, k.ctrl);
    return qkey::qkeyChar(k.key, k.shift, k.alt, k.ctrl);
}

// The command factory of an instance's platform menu.
class lineMaker : public menumaker {
public:
    explicit lineMaker(menuinst* i) : instance_(i) {}
    qevent* makeCommand(int32_t command) override
    {
        if (!MNUisLive(instance_))
            return nullptr;
        return new menuLineEvent(instance_, instance_->cls, int16_t(command));
    }

private:
    menuinst* instance_;
};

}  // namespace

bool MNUinstanceValid(void* instance)
{
    return MNUisLive(instance) && !(static_cast<menuinst*>(instance)->flags & INSTclosing);
}

void MNUfillFromInstance(void* instance, qmenuref menu) { MNUbuildLines(*static_cast<menuinst*>(instance), menu); }
menumaker* MNUinstanceFactory(void* instance) { return new lineMaker(static_cast<menuinst*>(instance)); }
bool MNUinstanceHeld(void* instance) { return MNUisLive(instance); }

// ---- the instance ----

namespace {

bool sameName(const strxxx& a, const strxxx& b) { return a.length() == b.length() && a.compare(b, true) == 0; }

bool sameOwnerAs(const menuinst& a, const menuinst& b)
{
    return a.ownerField == b.ownerField && (!a.ownerField || a.ownerSerial == b.ownerSerial);
}

// Whether no other menu of the same owner and task has the name.
bool nameFreeInOwner(const menuinst& self, const strxxx& name)
{
    for (const void* p : live()) {
        const auto* o = static_cast<const menuinst*>(p);
        if (o != &self && o->task == self.task && !(o->flags & INSTclosing) && !o->closePending() &&
            sameOwnerAs(*o, self) && sameName(o->name, name))
            return false;
    }
    return true;
}

// The instance base makes a name unique among every menu of the task; a menu need only be unique
// among its owner's. A name the base numbered ("name_serial", "name_serial_n") because another
// owner's menu had it is given back when this owner has none of that name.
void keepNameWithinOwner(menuinst& i, const strxxx* given)
{
    str255 wanted;
    if (given && given->length())
        wanted = *given;
    else if (i.cls.library)
        i.cls.library->getClassName(i.cls.number, wanted);
    if (wanted.isEmpty() || wanted.chars()[0] == '*')
        return;
    str255 numbered = wanted;
    const std::string suffix = "_" + std::to_string(i.serial);
    numbered.concat(suffix.c_str(), int(suffix.size()), STRtagInternal);
    if (i.name.length() < numbered.length())
        return;
    str255 start;
    start.mid(i.name, 1, numbered.length());
    const bool numberedByBase =
        sameName(start, numbered) && (i.name.length() == numbered.length() || i.name.chars()[numbered.length()] == '_');
    if (numberedByBase && nameFreeInOwner(i, wanted))
        i.name = wanted;
}

}  // namespace

menuinst::menuinst(const CLASSREF& cls, const strxxx* name, appinst* owner, bool construct, bool naming,
                   fldbasic* field)
    : appinst(&cls, name, INSTkindMenu, owner), constructed(construct), cascadeNaming(naming), ownerField(field),
      ownerSerial(field ? FLDserialOf(field) : 0)
{
    live().insert(this);
    keepNameWithinOwner(*this, name);
    MENUopenInstanceMenu(menu, this);
}

menuinst::~menuinst()
{
    flags |= INSTclosing;
    MNUsetInstancePosition(this, MNUunlisted, false, false);
    qmenuref own = menu;
    MENUcloseInstanceMenu(own);
    MENUrelease(menu);
    live().erase(this);
    delete attached;
    attached = nullptr;
}

bool menuinst::isUsableFrom(bool ask, appinst* asking, bool force)
{
    if (useCount >= 1 && !force && asking != task)
        return false;
    return appinst::isUsableFrom(ask, asking, force);
}

void menuinst::close(bool runDestruct) { appinst::close(runDestruct && constructed); }

bool menuinst::rename(const strxxx& given)
{
    if (given.length() == 0 || given.chars()[0] == '*' || given.chars()[0] == '_')
        return setName(&given, false);
    if (!nameFreeInOwner(*this, given))
        return false;
    name = given;
    return true;
}

bool MNUisLive(const void* instance) { return instance && live().count(instance); }

bool MNUsameOwner(const menuinst& i, const fldbasic* owner)
{
    if (!owner)
        return !i.ownerField;
    return i.ownerField == owner && i.ownerSerial == FLDserialOf(owner);
}

fldbasic* MNUliveOwner(const menuinst& i)
{
    return i.ownerField && FLDisSame(i.ownerField, i.ownerSerial) ? i.ownerField : nullptr;
}

// ---- opening and creating ----

bool MNUopenInstance(const CLASSREF& cls, qmenuref& menu, bool construct, bool cascadeNaming, const strxxx* name,
                     appinst* task, fldbasic* ownerField, notationitem* attached, menuinst** made)
{
    if (made)
        *made = nullptr;
    if (!cls.library) {
        MENUloadBuiltin(menu, cls.number, 0);
        return MENUfromRef(menu) != nullptr;
    }
    if (!name || name->length() == 0)
        if (menuinst* found = MNUfindDefault(cls, true, ownerField)) {
            MENUassignRef(menu, found->menu);
            if (made)
                *made = found;
            return true;
        }
    menuinst* i = nullptr;
    if (MNUcreateInstance(cls, name, 0, false, cascadeNaming, nullptr, INSTnoParameters, i, task, ownerField) != 0)
        return false;
    i->attached = attached;
    if (construct) {
        INSTwatcher watch(i);
        i->constructed = true;
        bool ok = i->construct(i->variables, nullptr, INSTnoParameters, nullptr, false);
        if (!watch.alive())
            return false;
        if (!ok) {
            i->close(false);
            return false;
        }
    }
    MENUassignRef(menu, i->menu);
    if (made)
        *made = i;
    return true;
}

int MNUcreateInstance(const CLASSREF& cls, const strxxx* name, int32_t position, bool construct, bool cascadeNaming,
                      fldval* values, int count, menuinst*& out, appinst* task, fldbasic* ownerField)
{
    out = nullptr;
    const strxxx* given = name && name->length() ? name : nullptr;
    auto* i = new menuinst(cls, given, task, construct, cascadeNaming, ownerField);
    MNUsetInstancePosition(i, position, false, false);
    if (construct) {
        INSTwatcher watch(i);
        bool ok = i->construct(i->variables, values, count, nullptr, false);
        if (!watch.alive())
            return 1;
        if (!ok) {
            i->close(false);
            return 1;
        }
        // The construct may have changed what the lines show.
        MNUrebuild(*i);
    }
    out = i;
    return 0;
}

int MENUINSTinstall(const CLASSREF& cls, const strxxx* name, int32_t position, bool keepPlace, fldval* values,
                    int count, menuinst*& out)
{
    const strxxx* given = name && name->length() ? name : nullptr;
    out = given ? MNUfindByName(*given, nullptr) : MNUfindDefault(cls, true, nullptr);
    if (!out)
        return MNUcreateInstance(cls, given, position, true, false, values, count, out, nullptr, nullptr);
    if (!(keepPlace && out->position > 0))
        MNUsetInstancePosition(out, position, false, false);
    MNUrebuild(*out);
    return 0;
}

bool MENUINSTremove(menuinst* i)
{
    if (!MNUisLive(i) || i->position <= 0)
        return false;
    MNUsetInstancePosition(i, 0, true, false);
    MENUfreeUnused();
    return true;
}

// ---- positions ----

void MNUsetInstancePosition(menuinst* i, int32_t position, bool releaseTask, bool noRestore)
{
    if (!i || position == i->position)
        return;
    qlockGuard lock;
    const int32_t old = i->position;
    if (old >= 0)
        unlink(i);
    if (old > 0) {
        i->position = 0;
        tellBar(i);
        if (old > MNUlastBuiltinPlace) {
            for (menuinst* o = head; o; o = o->next)
                if (o->position > old) {
                    --o->position;
                    tellBar(o);
                }
        } else if (!noRestore) {
            APPinstallBuiltinMenu(old);
        }
    }
    if (position >= 1 && position <= MNUlastBuiltinPlace) {
        for (menuinst* o = head; o; o = o->next)
            if (o->position == position) {
                o->position = 0;
                tellBar(o);
            }
        APPremoveBuiltinMenu(position);
    }
    if (position > MNUlastBuiltinPlace) {
        int32_t last = head && head->position > MNUlastBuiltinPlace ? head->position : MNUlastBuiltinPlace;
        if (position > last + 1)
            position = last + 1;
        for (menuinst* o = head; o; o = o->next)
            if (o->position >= position) {
                ++o->position;
                tellBar(o);
            }
    }
    if (position <= 0 && releaseTask && currentTask() == i->task)
        i->flags &= uint8_t(~INSTprivate);
    i->position = position;
    if (position > 0)
        tellBar(i);
    if (position < 0)
        return;
    // From the tail to the first instance whose position is not below; next to it on the head side.
    menuinst* at = tail;
    while (at && at->position < position)
        at = at->previous;
    if (!at) {
        i->next = head;
        if (head)
            head->previous = i;
        head = i;
        if (!tail)
            tail = i;
    } else {
        i->previous = at;
        i->next = at->next;
        (at->next ? at->next->previous : tail) = i;
        at->next = i;
    }
    // Equal positions: the newcomer goes on the tail side of the one already there.
    (void)0;
}

void APPinstallBuiltinMenu(int32_t id) { RTinstallStandardMenu(int(id), int(id)); }

void APPremoveBuiltinMenu(int32_t id) { RTremoveStandardMenu(int(id)); }

// ---- finding ----

menuinst* MNUhead() { return head; }
menuinst* MNUtail() { return tail; }

menuinst* MNUfindAtPosition(int32_t position)
{
    for (menuinst* i = tail; i; i = i->previous)
        if (i->position == position)
            return i;
    return nullptr;
}

bool MNUnextListed(menuinst*& cursor, bool includeZero, bool includeBuiltinPlaces)
{
    for (cursor = cursor ? cursor->next : head; cursor; cursor = cursor->next) {
        if (cursor->position == 0 && !includeZero)
            continue;
        if (cursor->position >= 1 && cursor->position <= MNUlastBuiltinPlace && !includeBuiltinPlaces)
            continue;
        return true;
    }
    return false;
}

menuinst* MNUnextOfClass(menuinst* cursor, const CLASSREF& cls)
{
    for (menuinst* i = cursor ? cursor->next : head; i; i = i->next)
        if (i->cls.library == cls.library && i->cls.number == cls.number)
            return i;
    return nullptr;
}

menuinst* MNUfindByName(const strxxx& name, const fldbasic* owner)
{
    for (menuinst* i = head; i; i = i->next)
        if (usable(i) && MNUsameOwner(*i, owner) && sameName(i->name, name))
            return i;
    return nullptr;
}

menuinst* MNUfindDefault(const CLASSREF& cls, bool matchName, const fldbasic* owner)
{
    str255 className;
    if (matchName && cls.library)
        cls.library->getClassName(cls.number, className);
    for (menuinst* i = head; i; i = i->next) {
        if (i->cls.library != cls.library || i->cls.number != cls.number || !usable(i) || !MNUsameOwner(*i, owner))
            continue;
        if (!matchName || i->name.compare(className, true) == 0)
            return i;
    }
    return nullptr;
}

int MNUbarPlace(void* instance)
{
    if (!MNUisLive(instance))
        return 0;
    auto* i = static_cast<menuinst*>(instance);
    // A menu of a window's own bar counts its place there.
    if (fldwininst* window = WINSTof(MNUliveOwner(*i)))
        if (auto* bar = dynamic_cast<fldwindowmenubar*>(window->menuBar()))
            if (int title = bar->findMenu(i->menu))
                return title;
    return i->position > MNUlastBuiltinPlace ? i->position - MNUlastBuiltinPlace : i->position;
}

// ---- lines ----

bool MNUisLineEnabled(menuinst& i, int line)
{
    menufmt f(i, nullptr);
    return f.isEnabled(line);
}

bool MNUisLineChecked(menuinst& i, int line)
{
    menufmt f(i, nullptr);
    return f.isChecked(line);
}

void MNUsetLineEnabled(menuinst& i, int line, bool on)
{
    {
        int e = 0;
        menufmt f(i, &e);
        if (e)
            return;
        f.setEnabled(line, on);
    }
    MENUenableCommand(i.menu, line, on);
}

void MNUsetLineChecked(menuinst& i, int line, bool on)
{
    {
        int e = 0;
        menufmt f(i, &e);
        if (e)
            return;
        f.setChecked(line, on);
    }
    MENUcheckCommand(i.menu, line, on);
}

void MNUrebuild(menuinst& i)
{
    if (MENUfromRef(i.menu))
        MENUrebuild(i.menu);
}

void MNUrefreshLine(menuinst& i, int line)
{
    if (line == 0) {
        MNUrebuild(i);
        return;
    }
    int e = 0;
    menufmt f(i, &e);
    if (e)
        return;
    MNUlineState s = f.readLineState(line);
    std::string text = evaluate(i, s.text);
    if (text.empty()) {
        // A line that turns into a separator (or back) changes the menu's shape.
        MNUrebuild(i);
        return;
    }
    MENUsetText(i.menu, line, text);
    MENUsetKey(i.menu, line, qkeyOf(s.key));
    MENUsetLineStyle(i.menu, 0, line, s.style);
}

void MNUrefreshCascade(menuinst& i, int)
{
    // Cascades are hung while the lines are filled: the menu is filled again, unless rebuilds are
    // held back.
    if (!i.deferRebuild)
        MNUrebuild(i);
}

void MNUrefreshAvailability(menuinst& i, int line)
{
    int e = 0;
    menufmt f(i, &e);
    if (e)
        return;
    MNUlineState s = f.readLineState(line);
    qmenu* m = MENUfromRef(i.menu);
    int at = line == 0 ? 0 : m ? MENUlineOfCommand(*m, line) : 0;
    if (line == 0 || at)
        MENUsetLineState(i.menu, at, s.checked, !s.enabled, available(userLevelOf(i.cls), s.levelMask));
}

namespace {

// The instances whose lines are being filled, outermost first. A new instance fills its lines
// before it is listed, so a cascade that names a menu being filled above it finds it here rather
// than making another, whose cascade would make another again, and so on.
std::vector<menuinst*>& beingFilled()
{
    static std::vector<menuinst*> chain;
    return chain;
}

menuinst* filledAbove(const CLASSREF& cls, const std::string& instanceName)
{
    for (menuinst* o : beingFilled()) {
        if (!MNUisLive(o) || (o->flags & INSTclosing) || o->cls.library != cls.library || o->cls.number != cls.number)
            continue;
        str255 name(instanceName.c_str(), STRtagOs);
        if (instanceName.empty() || o->name.compare(name, true) == 0)
            return o;
    }
    return nullptr;
}

// The submenu of a line: the menu class its cascade calculation names ("class/instance"), as an
// instance found by name, the class's default instance, or a new one at position 0.
void buildCascade(menuinst& i, qmenuref menu, int32_t line, const MNUcalc& calc)
{
    std::string text = evaluate(i, calc);
    std::string className = text, instanceName;
    if (size_t slash = text.rfind('/'); slash != std::string::npos) {
        className = text.substr(0, slash);
        instanceName = text.substr(slash + 1);
    }
    if (i.cascadeNaming && instanceName.empty())
        instanceName = "*";
    CLASSREF cls;
    int kind = 0;
    if (className.empty() || !i.cls.library ||
        !CLASSREF::findByName(cls, str255(className.c_str(), STRtagOs), i.cls.library, false, &kind) ||
        kind != INSTkindMenu)
        return;
    str255 name(instanceName.c_str(), STRtagOs);
    // A window's cascades are that window's menus.
    fldbasic* owner = MNUliveOwner(i);
    if (i.ownerField && !owner)
        return;
    menuinst* sub = instanceName.empty() ? MNUfindDefault(cls, false, owner) : MNUfindByName(name, owner);
    // A cascade back to a menu being filled above this one hangs nothing under the line, as a
    // cascade to the menu itself does.
    if (!sub && filledAbove(cls, instanceName))
        return;
    if (!sub) {
        if (MNUcreateInstance(cls, instanceName.empty() ? nullptr : &name, 0, false, i.cascadeNaming, nullptr,
                              INSTnoParameters, sub, i.task, i.ownerField) != 0 ||
            !sub)
            return;
        sub->cascade = true;
        // A constructed menu constructs the menus that hang under it, and theirs.
        if (i.constructed) {
            INSTwatcher watch(sub);
            MNUconstructTree(*sub, nullptr, INSTnoParameters);
            if (!watch.alive())
                return;
        }
    }
    if (sub != &i)
        MENUsetSubmenu(menu, line, sub->menu);
}

}  // namespace

bool MNUconstructTree(menuinst& i, fldval* values, int count)
{
    if (i.constructed)
        return true;
    i.constructed = true;
    INSTwatcher watch(&i);
    // The menus under the lines first, depth first, each without parameters. Flagged before the
    // walk, a menu that hangs under its own cascade is constructed once.
    std::vector<menuinst*> under;
    if (const qmenu* m = MENUfromRef(i.menu))
        for (const qmenuline& line : m->lines)
            if (line.submenu)
                if (void* owner = MENUgetInstance(qmenuref{line.submenu}); owner != &i && MNUisLive(owner))
                    under.push_back(static_cast<menuinst*>(owner));
    for (menuinst* sub : under)
        if (MNUisLive(sub) && (!MNUconstructTree(*sub, nullptr, INSTnoParameters) || !watch.alive()))
            return false;
    const bool done = i.construct(i.variables, values, count, nullptr, false);
    return done && watch.alive();
}

bool MENUlineHelpText(void* instance, int line, std::string& help)
{
    help.clear();
    // A closing instance has no help to give: its class may already be gone.
    if (!MNUinstanceValid(instance))
        return false;
    auto* i = static_cast<menuinst*>(instance);
    int e = 0;
    menufmt f(*i, &e);
    if (e || line < 0 || line > f.lineCountOf())
        return false;
    const MNUcalc calc = f.getHelpCalc(line);
    help = evaluate(*i, calc);
    return true;
}

bool MENUlineHelpTopic(void* instance, int line, std::string& topic, void*& library)
{
    topic.clear();
    library = nullptr;
    if (!MNUinstanceValid(instance))
        return false;
    auto* i = static_cast<menuinst*>(instance);
    int e = 0;
    menufmt f(*i, &e);
    if (e || line < 0 || line > f.lineCountOf())
        return false;
    for (int32_t at : {int32_t(line), int32_t(0)}) {
        fldvalbuf value;
        f.getHelpTopic(at, value);
        str255 text;
        value.getChar(text);
        topic.assign(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
        if (!topic.empty())
            break;
    }
    library = i->cls.library;
    return !topic.empty();
}

void MNUbuildLines(menuinst& i, qmenuref menu)
{
    if (i.building)
        return;
    i.building = true;
    beingFilled().push_back(&i);
    ++i.rebuilds;
    int e = 0;
    {
        menufmt f(i, &e);
        if (!e) {
            const int level = userLevelOf(i.cls);
            MNUlineState title = f.readLineState(0);
            std::string t = evaluate(i, title.text);
            MENUsetTitle(menu, t.empty() ? "???" : t);
            MENUsetLineState(menu, 0, false, !title.enabled, available(level, title.levelMask));
            bool separatorPending = false;
            const int32_t count = f.lineCountOf();
            for (int32_t line = 1; line <= count; ++line) {
                MNUlineState s = f.readLineState(line);
                std::string text = evaluate(i, s.text);
                if (text.empty()) {
                    separatorPending = true;
                    continue;
                }
                if (separatorPending)
                    MENUappendLine(menu, 0, std::string());
                separatorPending = false;
                int at = MENUappendLine(menu, line, text, qkeyOf(s.key), s.enabled, s.checked);
                if (s.style)
                    MENUsetLineStyle(menu, at, line, s.style);
                if (s.hasCascade)
                    buildCascade(i, menu, line, f.getCascadeCalc(line));
                MENUsetLineState(menu, at, s.checked, !s.enabled, available(level, s.levelMask));
            }
        }
    }
    beingFilled().pop_back();
    i.building = false;
}

// ---- choosing a line ----

void MNUlineChosen(menuinst& i, int line) { MNUsendLineClick(i, line); }

void MNUsendLineClick(appinst& i, int line)
{
    // The event method of the line (event 5, the line as parameter 21).
    auto* message = new evtmessage(MENUeventClick, &i, int16_t(line), nullptr, 0);
    fldval value;
    value.setLong(line);
    EVTaddParameter(*message, MENUparamLine, &value, true);
    bool stillRunning = false;
    int error = 0;
    str255 errorText;
    message->send(stillRunning, error, errorText);
    if (error)
        ERRreportNoLocation(false, error, &errorText);
    if (!stillRunning)
        delete message;
}

menuLineEvent::menuLineEvent(menuinst* i, const CLASSREF& c, int16_t l) : qevent(8), instance(i), cls(c), line(l)
{
    if (i) {
        instanceSerial = i->serial;
        ++i->useCount;
    }
}

menuLineEvent::~menuLineEvent()
{
    if (MNUisLive(instance) && instance->serial == instanceSerial && instance->useCount > 0)
        --instance->useCount;
}

bool MNUopenLineMethods(menuinst* i, const CLASSREF& cls, int line, const qkey& key)
{
    const auto& open = MNUserviceTable().openLineMethods;
    const uint8_t vchar = key.isVirtual() ? key.getVChar() : 0;
    const bool functionKey = vchar >= MENUfirstFunctionKey && vchar <= MENUlastFunctionKey;
    if (!open || !key.isShift() || key.isCtrl() || key.isAlt() || functionKey || line < 0)
        return false;
    // The line's methods may come from a superclass: the editor opens at the class defining them.
    CLASSREF where = cls;
    int definingLine = line;
    if (i && line > 0) {
        instlevel* level = nullptr;
        i->resolveMethod(line, level, definingLine, false);
        if (level && CLASSREF::exists(level->cls))
            where = level->cls;
        else
            definingLine = line;
    }
    if (!CLASSREF::exists(where) || FMTcheckChange(where) != 0 || where.library->isPrivateToTask())
        return false;
    open(where.library, where.number, definingLine);
    return true;
}

void menuLineEvent::run()
{
    bool alive = MNUisLive(instance) && instance->serial == instanceSerial;
    if (!testOnly && cls.library && line >= 0 && MNUopenLineMethods(alive ? instance : nullptr, cls, line, key)) {
        dispose();
        return;
    }
    if (!testOnly && cls.library && line >= 0 && alive) {
        // Held for the run: a line's method may close the menu.
        menuinst* i = instance;
        INSTwatcher watch(i);
        MNUlineChosen(*i, line);
    }
    dispose();
}

qevent* menuLineEvent::clone() const
{
    auto* copy = new menuLineEvent(MNUisLive(instance) ? instance : nullptr, cls, line);
    copy->key = key;
    copy->testOnly = testOnly;
    return copy;
}

void menuLineEvent::setCommand(int32_t commandId, void*, int32_t) { line = int16_t(commandId); }

void menuLineEvent::setKey(const qkey& k) { key = k; }

// ---- the host, shut-down and tests ----

void MNUcloseAll()
{
    while (tail) {
        menuinst* i = tail;
        unlink(i);
        i->position = MNUunlisted;
        i->close(false);
    }
}

void MNUsetUserLevelForTests(int level) { testUserLevel = level; }

bool MNUshowTaskInstance(void* instance, bool show)
{
    if (!MNUisLive(instance))
        return TOOLshowForTask(instance, show);
    // A task-local menu leaves the bar while its task is inactive and comes back to its place.
    auto* i = static_cast<menuinst*>(instance);
    if (i->rememberedPosition <= 0 || (i->flags & INSTclosing))
        return false;
    if (show) {
        MNUsetInstancePosition(i, i->rememberedPosition, false, false);
    } else {
        i->rememberedPosition = i->position > 0 ? i->position : MNUbarEnd;
        MNUsetInstancePosition(i, 0, false, false);
    }
    return false;
}

// ---- the handlers of instance events ----

bool MNUinstanceEventHandler(void* target, int32_t, int16_t methodNumber, EVThandler& out, int16_t& stage)
{
    auto* instance = static_cast<appinst*>(target);
    // Stage 0: the event method of the line the event names; 1: the class's control method.
    while (instance && stage < 2) {
        const int line = stage == 0 ? methodNumber : 0;
        const int method = stage == 0 ? INSTmethodEvent : INSTmethodControl;
        ++stage;
        // An empty method (a new line's default one) handles nothing: the search goes on.
        auto hits = instance->hasMethod(line, method, true) ? instance->findMethod(line, method, false)
                                                            : std::vector<appinst::methodHit>{};
        if (hits.empty())
            continue;
        out.classRef = THRVclassRef{hits[0].cls.library, hits[0].cls.number};
        out.methodId = int16_t(method);
        out.line = int16_t(hits[0].line);
        out.instance = hits[0].level;
        out.fieldNumber = int16_t(line);
        return true;
    }
    stage = 6;
    return false;
}

// ---- menus of a window's own menu bar ----

namespace {

// A menu instance of a class of the library of the window a field lies in, named as given, with
// the window's field as its owner and the window's task as its task.
bool openForWindowOf(fldbasic* field, const std::string& className, const std::string& instanceName, qmenuref& out)
{
    fldbasic* top = field ? FLDgetTopParent(field) : nullptr;
    fldwininst* window = WINSTof(top);
    wininst* owner = window ? window->windowInstance() : nullptr;
    if (!owner || !owner->cls.library)
        return false;
    appinst* task = MNUtaskForField(field);
    CLASSREF cls;
    int kind = 0;
    if (!CLASSREF::findByName(cls, str255(className.c_str(), STRtagInternal), owner->cls.library, false, &kind) ||
        kind != INSTkindMenu)
        return false;
    str255 name(instanceName.c_str(), STRtagInternal);
    return MNUopenInstance(cls, out, true, false, &name, task, top, nullptr) && MENUfromRef(out);
}

}  // namespace

appinst* MNUtaskForField(fldbasic* field)
{
    fldbasic* top = field ? FLDgetTopParent(field) : nullptr;
    if (fldwininst* window = WINSTof(top))
        if (wininst* owner = window->windowInstance())
            return owner->task;
    // A design window's menus belong to no task.
    if (top && top->kind == FLDkindDesignWindow)
        return nullptr;
    return TASKdefault();
}

// Each window has instances of its own, named after the class.
bool MNUopenForWindow(fldbasic* bar, const std::string& className, qmenuref& out)
{
    return openForWindowOf(bar, className, className, out);
}

std::string MNUclassNameOf(void* instance)
{
    if (!MNUisLive(instance))
        return {};
    auto* i = static_cast<menuinst*>(instance);
    str255 name;
    if (i->cls.library)
        i->cls.library->getClassName(i->cls.number, name);
    return std::string(name.cstring(STRtagInternal), size_t(name.length()));
}

namespace {

// The cascades of a window's menus that no menu of that window reaches through its lines any
// more close: only the window's bar and popup menu fields could show them, and they went.
void closeStrandedCascades(const fldbasic* owner, uint32_t serial)
{
    auto ofOwner = [&](const menuinst* i) {
        return i->ownerField == owner && i->ownerSerial == serial && !(i->flags & INSTclosing) && !i->closePending();
    };
    std::vector<menuinst*> walk;
    for (const void* p : live())
        if (auto* i = static_cast<menuinst*>(const_cast<void*>(p)); ofOwner(i) && !i->cascade)
            walk.push_back(i);
    std::set<const menuinst*> reached(walk.begin(), walk.end());
    while (!walk.empty()) {
        menuinst* i = walk.back();
        walk.pop_back();
        const qmenu* m = MENUfromRef(i->menu);
        if (!m)
            continue;
        for (const qmenuline& line : m->lines)
            if (void* under = line.submenu ? MENUgetInstance(qmenuref{line.submenu}) : nullptr; MNUisLive(under))
                if (auto* sub = static_cast<menuinst*>(under); ofOwner(sub) && reached.insert(sub).second)
                    walk.push_back(sub);
    }
    std::vector<menuinst*> stranded;
    for (const void* p : live())
        if (auto* i = static_cast<menuinst*>(const_cast<void*>(p)); ofOwner(i) && i->cascade && !reached.count(i))
            stranded.push_back(i);
    for (menuinst* i : stranded)
        if (MNUisLive(i) && !(i->flags & INSTclosing))
            i->close(true);
}

// A window's own instance closes, and the cascades only it reached go with it.
void closeWindowMenu(menuinst* i)
{
    const fldbasic* owner = i->ownerField;
    const uint32_t serial = i->ownerSerial;
    i->close(true);
    closeStrandedCascades(owner, serial);
}

}  // namespace

void MNUcloseWindowInstance(void* instance)
{
    if (!MNUisLive(instance))
        return;
    auto* i = static_cast<menuinst*>(instance);
    if (i->ownerField && !(i->flags & INSTclosing))
        closeWindowMenu(i);
}

// ---- the menus of popup menu fields ----

bool MNUopenForField(fldbasic* field, const std::string& className, const std::string& instanceName, int16_t& menu)
{
    // The field keeps the reference (as a slot) until it gives it back.
    qmenuref ref;
    if (!openForWindowOf(field, className, instanceName, ref))
        return false;
    menu = ref.slot;
    return true;
}

std::string MNUfieldMenuText(int16_t menu, int32_t command, bool ofCommand)
{
    qmenu* m = MENUfromRef(qmenuref{menu});
    if (!m)
        return {};
    if (!ofCommand)
        return m->title;
    std::string text = MENUgetText(qmenuref{menu}, command);
    return text.substr(0, text.find('\t'));
}

qevent* MNUtrackFieldMenu(int16_t menu, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    qmenuref ref{menu};
    if (!MENUfromRef(ref))
        return nullptr;
    const os::Rect field{left, top, right, bottom};
    return MENUpopupForField(ref, 0, field, field);
}

qevent* MNUfieldMenuKey(int16_t menu, const qkey& key) { return MENUfindKey(qmenuref{menu}, key); }

void MNUrebuildFieldMenu(int16_t menu) { MENUrebuild(qmenuref{menu}); }

void MNUreleaseFieldMenu(int16_t& menu)
{
    qmenuref ref{menu};
    menu = 0;
    // The field's own instance closes with it.
    if (void* instance = MENUgetInstance(ref); MNUisLive(instance)) {
        auto* i = static_cast<menuinst*>(instance);
        if (i->ownerField && !(i->flags & INSTclosing)) {
            MENUrelease(ref);
            closeWindowMenu(i);
            return;
        }
    }
    MENUrelease(ref);
}

void* MNUfieldMenuInstance(int16_t menu)
{
    void* instance = MENUgetInstance(qmenuref{menu});
    return MNUisLive(instance) ? instance : nullptr;
}
