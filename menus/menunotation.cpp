// Menu instances in the notation: the properties of a running menu, its lines group and the line
// items, and the root's group of menu instances. Design properties go to the class format;
// what differs at run time is answered here, and the platform menu follows every change.
#include "menus/menunotation.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "exec/tasks.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "menus/menuclass.h"
#include "menus/menuinst.h"
#include "menus/menunums.h"
#include "menus/toolfmt.h"
#include "menus/toolinst.h"
#include "menus/windowgroups.h"
#include "menus/windowmenubar.h"
#include "notation/answers.h"
#include "notation/childlists.h"
#include "notation/classitem.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/itemmakers.h"
#include "notation/libraryitem.h"
#include "notation/memberitems.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/winst.h"

namespace {

constexpr int opGet = 0, opText = 2, opSet = 9, opCanAssign = 10;
constexpr int opGroup = 0, opByName = 40, opByNumber = 41, opFirst = 42, opCount = 53, opAdd = 44,
              opInsertBefore = 45, opInsertAfter = 46, opNext = 47, opRemove = 49;
constexpr int32_t kindLine = 59;

menuinst* menuOf(void* level)
{
    if (!MNUisLive(level))
        return nullptr;
    auto* i = static_cast<menuinst*>(level);
    return (i->flags & INSTclosing) ? nullptr : i;
}

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// One line of a menu instance: by id, so that it follows inserted lines, unless made by number.
class menuLineItem : public notationitem {
public:
    menuLineItem(menuinst* i, int32_t line, int32_t ident, bool fixed, notationitem* parent, int16_t id = 0)
        : notationitem(kindLine, parent, id, NOTfullChildList()), instance_(i), serial_(i ? i->serial : 0),
          line_(line), ident_(ident), fixed_(fixed)
    {
    }

    menuinst* instance() const { return MNUisLive(instance_) && instance_->serial == serial_ ? instance_ : nullptr; }

    // The line as it stands now; 0 when it is gone.
    int32_t currentLine()
    {
        menuinst* i = instance();
        if (!i)
            return 0;
        int e = 0;
        menufmt f(*i, &e);
        if (e)
            return 0;
        if (fixed_)
            return line_ >= 1 && line_ <= f.lineCountOf() ? line_ : 0;
        if (f.lineIdent(line_) != ident_)
            line_ = f.lineFromRef(ident_);
        return line_;
    }

    notationitem* duplicate(uint32_t*) override
    {
        auto* d = new menuLineItem(instance(), line_, ident_, fixed_, nullptr);
        return d;
    }

    bool isSameItem(const RECREF&, notationitem* other) override
    {
        auto* o = dynamic_cast<menuLineItem*>(other);
        return o && o->instance() == instance() && o->currentLine() == currentLine();
    }

    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;

    // A live line takes any member name: the methods of its line.
    bool getObjectRef(void** instance, CLASSREF*, bool) override { return !instance && currentLine() > 0; }

    // The line's methods group stands for the line itself, so a method named under it runs the
    // line's method as it does named on the line.
    notationitem* makeChild(const RECREF& ctx, int16_t id) override
    {
        if (id == NOTidMethods && currentLine() > 0)
            return new menuLineItem(instance(), line_, ident_, fixed_, this, id);
        return notationitem::makeChild(ctx, id);
    }

private:
    menuinst* instance_;
    uint32_t serial_;
    int32_t line_;
    int32_t ident_;
    bool fixed_;
};

notationitem* lineItem(menuinst* i, int32_t line, bool fixed)
{
    if (!i || line < 1)
        return nullptr;
    int e = 0;
    int32_t ident = 0;
    {
        menufmt f(*i, &e);
        if (e || line > f.lineCountOf())
            return nullptr;
        ident = f.lineIdent(line);
    }
    return new menuLineItem(i, line, ident, fixed, nullptr);
}

void giveLine(fldval& result, notationitem* item)
{
    if (item)
        result.setItemRef(item, true);
    else
        NOTsetEmptyRef(result);
}

// The line a parameter's line item names now (0: not a line of this menu). The item belongs to
// the parameter's value, so it is read before that value goes.
int32_t lineOfParameter(const notationparams& params, int n, menuinst* owner)
{
    fldvalbuf v;
    params.getItem(n, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    auto* line = it && NOTisItem(it) ? dynamic_cast<menuLineItem*>(it) : nullptr;
    return line && line->instance() == owner ? line->currentLine() : 0;
}

// $assign of a line with a line of a menu class or of another menu instance: that line (text,
// properties and method) is copied into this line of the class record the instance uses. The
// call answers false whatever happened, as the notation's $assign of a line does.
void copyLineFromParameter(menuinst& i, int32_t line, const notationparams& params)
{
    fldvalbuf v;
    params.getItem(1, v);
    notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
    if (!it || !NOTisItem(it) || line < 1)
        return;
    int error = 0;
    std::unique_ptr<menufmt> source;
    int32_t sourceLine = 0;
    if (auto* other = dynamic_cast<menuLineItem*>(it); other && MNUisLive(other->instance())) {
        source = std::make_unique<menufmt>(*other->instance(), &error);
        sourceLine = other->currentLine();
    } else {
        CLASSREF cls;
        int memberKind = 0;
        int32_t member = 0, itemNumber = 0;
        if (!NOTmemberItemTarget(it, cls, memberKind, member, itemNumber) || memberKind != NOTkindMenuLine ||
            !CLASSREF::exists(cls))
            return;
        source = std::make_unique<menufmt>(cls.library, cls.number, &error);
        sourceLine = member;
    }
    if (error || !source || sourceLine < 1 || sourceLine > source->lineCountOf())
        return;
    menufmt target(i, &error);
    if (error || line > target.lineCountOf())
        return;
    if (target.copyLine(line, *source, sourceLine, true)) {
        source.reset();
        // Choosing the line now runs the method copied into the instance, not its class's.
        i.holdLineMethods(line);
        MNUrefreshLine(i, line);
    }
}

// After a property of a line changed: what the platform menu must show again.
void afterLineChange(menuinst& i, int line, int id)
{
    switch (id) {
    case MENUpropTag:
    case MENUpropTag2:
    case MENUpropText:
    case MENUpropStyle:
    case MENUpropKey:
    case MENUpropModifiers:
    case MENUpropKey0:
    case MENUpropKey1:
    case MENUpropKey2: MNUrefreshLine(i, line); break;
    case MENUpropCascade: MNUrefreshCascade(i, line); break;
    case MENUpropLevels: MNUrefreshAvailability(i, line); break;
    default: break;
    }
}

// An owned item reference to a menu instance, under the root's menus group (empty for none).
void giveInstance(fldval& result, menuinst* i)
{
    if (MNUisLive(i))
        result.setItemRef(INSTnewItemRef(i, NOTnewPlainItem(int16_t(NOTidMenus), NOTnewItem()), 0), true);
    else
        NOTsetEmptyRef(result);
}

int menuLineItem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    menuinst* i = instance();
    const int32_t line = currentLine();
    const bool asked = m2 == opGet && m3 == 0;
    if (i && MNUasksGroup(m1, m2, m3))
        return MNUanswerGroup(NOTnewPlainItem(int16_t(MENUpropLines), INSTnewItemRef(i, nullptr, 0)), m2, m3, params,
                              result);
    if (i && m1 == MENUpropCascadeInstance && (asked || NOTfollowsReference(m2))) {
        // The instance the line cascades to, when one hangs under it; a name after it is its own.
        qmenuref sub;
        MENUgetSubmenu(i->menu, line, sub);
        void* owner = MENUgetInstance(sub);
        MENUrelease(sub);
        fldval reference;
        giveInstance(asked ? result : reference, static_cast<menuinst*>(owner));
        return asked ? 1 : NOTcallReferred(reference, m2, m3, params, result);
    }
    if (i && line && m1 == NOTidClass && m3 == 0 && (m2 == opGet || NOTfollowsReference(m2))) {
        // The class that defines the line: the superclass level its methods resolve to.
        instlevel* level = nullptr;
        int definingLine = 0;
        i->resolveMethod(int(line), level, definingLine, false);
        const CLASSREF cls = level && CLASSREF::exists(level->cls) ? level->cls : i->cls;
        RECREF ctx;
        ctx.setClass(cls.library, cls.number);
        notationitem* own = APPFMTnewClassItem(ctx, cls.library, cls.number, LIBkindMenu, nullptr, 0);
        if (m2 != opGet)
            return NOTaskMadeItem(own, m2, m3, params, result);
        result.setItemRef(own, true);
        return 1;
    }
    if (!i || m3 != 0)
        return notationitem::callMethod(m1, m2, m3, params, result);
    if (id() == NOTidMethods && m1 == NOTidFindName && m2 == opGet)
        return MNUlineMethodByName(*this, params, result);
    if (m1 == MENUpropCopyLine && m2 == opGet) {
        copyLineFromParameter(*i, line, params);
        NOTsetBool(result, false);
        return 1;
    }
    if (m1 == NOTidEvent && m2 == opGet && MNUrunLineEvent(this, params, result))
        return 1;
    if ((m1 == 0 || m1 == NOTidDefinition) && m2 == 0) {
        giveLine(result, lineItem(i, line, fixed_));
        return 1;
    }
    if (m1 == MENUpropIsLine && m2 == opGet) {
        NOTsetBool(result, true);
        return 1;
    }
    if (m1 == MENUpropEnabled || m1 == MENUpropChecked) {
        const bool enabled = m1 == MENUpropEnabled;
        if (m2 == opGet) {
            NOTsetBool(result, line && (enabled ? MNUisLineEnabled(*i, line) : MNUisLineChecked(*i, line)));
            return 1;
        }
        if (m2 == opCanAssign) {
            NOTsetBool(result, line != 0);
            return 1;
        }
        if (m2 == opSet) {
            fldvalbuf v;
            bool ok = line && params.get(1, v);
            if (ok) {
                if (enabled)
                    MNUsetLineEnabled(*i, line, v.getBool() == fvbYes);
                else
                    MNUsetLineChecked(*i, line, v.getLong() != 0);
            }
            NOTsetBool(result, ok);
            return 1;
        }
    }
    int e = 0;
    bool answered = false;
    {
        menufmt f(*i, &e);
        if (!e) {
            f.quiet = true;
            answered = f.lineProperty(nullptr, line, m1, m2, 0, m2 == opSet ? &params : nullptr, result);
        }
    }
    if (!answered)
        return notationitem::callMethod(m1, m2, m3, params, result);
    if (m2 == opSet && line)
        afterLineChange(*i, line, m1);
    return 1;
}

// ---- the lines group ----

// A new line before row `before` (0: at the end) from the parameters from firstParam on: its text,
// then whether it is enabled and checked. The new line's number; 0 when the menu is full.
int32_t addFormatLine(menufmt& f, int32_t before, notationparams& params, int firstParam)
{
    const int32_t line = f.addLine(before);
    if (!line)
        return 0;
    fldvalbuf text, enabled, checked;
    if (params.get(firstParam, text)) {
        str255 t;
        text.getChar(t);
        t.convertCharset(STRtagInternal);
        f.setTextFromText(line, textOf(t), true);
    }
    if (params.get(firstParam + 1, enabled))
        f.setEnabled(line, enabled.getBool() == fvbYes);
    if (params.get(firstParam + 2, checked))
        f.setChecked(line, checked.getLong() != 0);
    return line;
}

int32_t addLineAt(menuinst& i, int32_t before, notationparams& params, int firstParam)
{
    int32_t line = 0;
    {
        int e = 0;
        menufmt f(i, &e);
        if (e)
            return 0;
        line = addFormatLine(f, before, params, firstParam);
        if (!line)
            return 0;
    }
    if (!i.deferRebuild)
        MNUrebuild(i);
    return line;
}

// ---- the instance ----

// Property 450: a task-local menu is in the bar only while its task is the active task. Only the
// menu's own task may make it so.
bool taskLocalAttribute(menuinst& i, int m2, notationparams& params, fldval& result)
{
    if (m2 == opGet) {
        NOTsetBool(result, i.rememberedPosition > 0);
        return true;
    }
    if (m2 == opCanAssign) {
        NOTsetBool(result, true);
        return true;
    }
    if (m2 == opText) {
        str255 text;
        NOTgetItemText(MENUtextTaskLocalHelp, text);
        result.setChar(text, 0);
        return true;
    }
    if (m2 != opSet)
        return false;
    fldvalbuf v;
    const RECREF& ctx = NOTcallContext(params);
    auto* level = static_cast<instlevel*>(ctx.instance);
    appinst* caller = level && INSTisValid(level, 0) ? level->instance : nullptr;
    if (caller && caller->kind != INSTkindTask)
        caller = caller->task;
    if (!params.get(1, v) || !i.task || caller != i.task) {
        NOTsetBool(result, false);
        return true;
    }
    if (v.getBool() == fvbYes) {
        i.flags |= INSTprivate;
        i.rememberedPosition = i.position > 0 ? i.position : MNUbarEnd;
        MNUsetInstancePosition(&i, static_cast<void*>(TASKactive()) == static_cast<void*>(i.task) ? i.rememberedPosition : 0,
                               false, false);
    } else {
        i.rememberedPosition = 0;
    }
    NOTsetBool(result, true);
    return true;
}

// The window's own menu bar that shows the menu, and its title there (null: none).
fldwindowmenubar* windowBarOf(menuinst& i, int& title)
{
    fldwininst* window = WINSTof(MNUliveOwner(i));
    auto* bar = window ? dynamic_cast<fldwindowmenubar*>(window->menuBar()) : nullptr;
    title = bar ? bar->findMenu(i.menu) : 0;
    return title ? bar : nullptr;
}

int32_t positionFromValue(fldval& v)
{
    bool ok = false;
    int constant = v.getConst(MENUconstFirstPosition, MENUconstLastPosition, ok);
    if (ok)
        return constant - MENUconstFirstPosition + 1 + MNUlastBuiltinPlace;
    int32_t n = v.getLong();
    return n >= 1 && n <= 99 ? MNUlastBuiltinPlace + n : MNUbarEnd;
}

// ---- the root's menus group ----

constexpr int32_t kindMenuInstance = 58;
constexpr int descAdd = 1939, descRemove = 1940, paramsClassAndAny = 32513;

// Where a menu added through the group goes: a position constant or a number as for property
// 440, or the name of a menu in the bar, before which it goes; without one, the end of the bar.
int32_t addPosition(const notationparams& params, int n)
{
    fldvalbuf v;
    if (!params.get(n, v))
        return MNUbarEnd;
    if (v.type() == fftChar) {
        str255 name;
        v.getChar(name);
        bool isNumber = false;
        v.getLongConv(isNumber);
        bool constant = false;
        v.getConst(MENUconstFirstPosition, MENUconstLastPosition, constant);
        if (!isNumber && !constant) {
            menuinst* before = name.length() ? MNUfindByName(name, nullptr) : nullptr;
            return before && before->position > MNUlastBuiltinPlace ? before->position : MNUbarEnd;
        }
    }
    return positionFromValue(v);
}

// Add: parameter k the menu class (a name in the calling library, or a class item), k+1 the
// instance name, k+2 the position, the rest the construct's values. A menu class's own open call
// comes on behalf of its class item, and its values begin with the instance name. Null when the
// class is not a menu class or the construct failed.
menuinst* addThroughGroup(notationparams& params, int k)
{
    CLASSREF cls;
    int kind = 0;
    if (!APPFMTclassOfGroupAdd(params, k, cls, kind) || kind != INSTkindMenu)
        return nullptr;
    str255 instanceName;
    NOTparamText(params, k + 1, instanceName);
    const int32_t position = addPosition(params, k + 2);
    const int first = k + 3;
    std::vector<fldval> values = NOTparamValuesFrom(params, first);
    menuinst* made = nullptr;
    if (MENUINSTinstall(cls, &instanceName, position, false, values.empty() ? nullptr : values.data(),
                        values.empty() ? INSTnoParameters : int(values.size()), made) != 0)
        return nullptr;
    return made;
}

// Runs a method of a line in the instance, by name (or, without a name, by its number): the
// instance finds the level that defines the line's methods.
bool runLineMethod(appinst* instance, int line, notationitem* owner, const fldval* name, int number, int m1,
                   notationparams& params, fldval& result)
{
    if (!instance || line < 1 || !INSTisValid(instance, 0) || !instance->readyForUse())
        return false;
    str255 text;
    fldvalbuf held;
    if (name) {
        held.assign(*name);
        held.getChar(text);
    }
    INSTcall call;
    call.item = owner;
    call.line = line;
    call.name = name ? &text : nullptr;
    call.number = name ? 0 : number;
    call.m2 = m1;
    call.notation = &params;
    call.variables = instance->variables;
    call.count = params.count();
    call.result = &result;
    notationitem* oldTarget = params.targetItem;
    fldval* oldName = params.targetName;
    params.targetItem = owner;
    params.targetName = name ? &held : nullptr;
    const bool ran = instance->callMethodDirect(call);
    params.targetItem = oldTarget;
    params.targetName = oldName;
    return ran;
}

}  // namespace

// The lines group of a running menu: its methods, by the group method's id.
bool menuinst::groupMethod(int m2, notationparams& params, fldval& result)
{
    menuinst& i = *this;
    int e = 0;
    int32_t lines = 0;
    {
        menufmt f(i, &e);
        if (e)
            return false;
        lines = f.lineCountOf();
    }
    switch (m2) {
    case opCount: result.setLong(lines); return true;
    case opFirst: giveLine(result, ::lineItem(&i, 1, false)); return true;
    case opByName: {
        str255 name;
        NOTparamText(params, 1, name);
        menufmt f(i, &e);
        int32_t line = name.length() ? f.findLineByName(name, true, false) : 0;
        giveLine(result, line > 0 ? ::lineItem(&i, line, false) : nullptr);
        return true;
    }
    case opByNumber: {
        fldvalbuf v;
        params.get(1, v);
        int32_t ref = v.getLong();
        menufmt f(i, &e);
        int32_t line = f.lineFromRef(ref);
        giveLine(result, line ? ::lineItem(&i, line, ref < 1000) : nullptr);
        return true;
    }
    case opAdd: giveLine(result, ::lineItem(&i, addLineAt(i, 0, params, 1), false)); return true;
    case opInsertBefore:
    case opInsertAfter: {
        const int32_t line = lineOfParameter(params, 1, &i);
        if (!line) {
            NOTsetEmptyRef(result);
            return true;
        }
        giveLine(result, ::lineItem(&i, addLineAt(i, m2 == opInsertBefore ? line : line + 1, params, 2), false));
        return true;
    }
    case opNext: {
        const int32_t line = lineOfParameter(params, 1, &i);
        giveLine(result, line && line < lines ? ::lineItem(&i, line + 1, false) : nullptr);
        return true;
    }
    case opRemove: {
        const int32_t line = lineOfParameter(params, 1, &i);
        if (line) {
            {
                menufmt f(i, &e);
                f.deleteLine(line);
            }
            if (!i.deferRebuild)
                MNUrebuild(i);
        }
        NOTsetBool(result, line != 0);
        return true;
    }
    default: return false;
    }
}


bool MNUlineNamedMethod(notationitem* owner, const fldval& name, int m1, notationparams& params, fldval& result)
{
    if (!owner || !NOTisItem(owner))
        return false;
    if (auto* line = dynamic_cast<menuLineItem*>(owner))
        return runLineMethod(line->instance(), line->currentLine(), owner, &name, 0, m1, params, result);
    if (auto* control = dynamic_cast<toolctrlitem*>(owner))
        return runLineMethod(control->instance(), control->line(), owner, &name, 0, m1, params, result);
    return false;
}

bool MNUrunLineEvent(notationitem* owner, notationparams& params, fldval& result)
{
    if (!owner || !NOTisItem(owner))
        return false;
    if (auto* line = dynamic_cast<menuLineItem*>(owner))
        return runLineMethod(line->instance(), line->currentLine(), owner, nullptr, NOTidEvent, 0, params, result);
    if (auto* control = dynamic_cast<toolctrlitem*>(owner))
        return runLineMethod(control->instance(), control->line(), owner, nullptr, NOTidEvent, 0, params, result);
    return false;
}

int MNUlineMethodByName(notationitem& group, notationparams& params, fldval& result)
{
    fldvalbuf name;
    if (!params.get(1, name) || name.type() != fftChar) {
        NOTsetEmptyRef(result);
        return 1;
    }
    notationitem* member = NOTmemberNameItem(name);
    if (!member)
        ERRoutOfMemory("MENUINST", __LINE__);
    member->setParent(group.duplicate(nullptr), false);
    result.setItemRef(member, true);
    return 1;
}

int32_t MNUaddClassLine(const CLASSREF& cls, int kind, int32_t before, notationparams& params, int first)
{
    if (!CLASSREF::exists(cls))
        return 0;
    int e = 0;
    if (kind == INSTkindMenu) {
        menufmt f(cls.library, cls.number, &e);
        const int32_t line = e ? 0 : addFormatLine(f, before, params, first);
        return line && f.saveClass(true) == 0 ? line : 0;
    }
    if (kind == TOOLclassKind) {
        toolfmt f(cls.library, cls.number, &e);
        const int32_t line = e ? 0 : TOOLaddControlLine(f, before ? before : f.lineCount() + 1, params, first);
        return line && f.saveClass(true) == 0 ? line : 0;
    }
    return 0;
}

bool MNUcountsAsOpen(void* instance, int kind)
{
    auto* level = static_cast<instlevel*>(instance);
    if (!level || !INSTisValid(level, 0))
        return false;
    // A menu of a window's menu bar or of a popup menu field is that field's, not the program's.
    if (kind == INSTkindMenu) {
        menuinst* i = menuOf(level);
        return i && !i->ownerField;
    }
    if (kind == TOOLclassKind) {
        toolinst* t = TOOLof(level);
        return t && !t->owner;
    }
    return true;
}

bool MNUasksGroup(int m1, int m2, int m3)
{
    return m1 == NOTidGroup && m3 == 0 && (m2 == opGet || m2 == NOTidAvailable || NOTfollowsReference(m2));
}

bool MNUasksValue(int m1, int m2, int m3) { return m1 == NOTidValue && m2 == opGet && m3 == 0; }

bool MNUanswerGroupOrValue(notationitem* group, instlevel* level, int m1, int m2, int m3, notationparams& params,
                           fldval& result)
{
    if (m1 != NOTidValue)
        return MNUanswerGroup(group, m2, m3, params, result) != 0;
    if (notationitem* member = INSTnewItemRef(level, group, 0))
        result.setItemRef(member, true);
    else
        delete group, NOTsetEmptyRef(result);
    return true;
}

int MNUanswerGroup(notationitem* group, int m2, int m3, notationparams& params, fldval& result)
{
    if (m2 == NOTidAvailable) {
        delete group;
        NOTsetBool(result, true);
        return 1;
    }
    if (m2 == opGet) {
        result.setItemRef(group, true);
        return 1;
    }
    fldval held;
    held.setItemRef(group, true);
    if (notationitem* owner = group->parent(); owner && m2 > NOTidAvailable)
        return owner->callMethod(group->id(), m2, m3, params, result);
    return NOTcallReferred(held, m2, m3, params, result);
}

bool MNUinstanceAttribute(void* level, notationitem* item, int m1, int m2, int m3, notationparams& params,
                          fldval& result)
{
    menuinst* i = menuOf(level);
    if (!i)
        return false;
    // A menu of a window's own bar belongs to the window's menus: its group, and the reference
    // kept of it, name the window.
    if (int title = 0; (MNUasksGroup(m1, m2, m3) || MNUasksValue(m1, m2, m3)) && windowBarOf(*i, title))
        if (notationitem* group =
                MNUwindowGroupStep(item, WINSTof(MNUliveOwner(*i))->windowInstance(), WINgroupWindowMenus))
            return MNUanswerGroupOrValue(group, static_cast<instlevel*>(level), m1, m2, m3, params, result);
    if (m1 == MENUpropLines && m3 == 0 && m2 != opGroup)
        return i->groupMethod(m2, params, result);
    if (m1 == MENUpropAttached && NOTfollowsReference(m2)) {
        // A name after the attached item is that item's own.
        fldval reference;
        if (i->attached && NOTisItem(i->attached))
            reference.setItemRef(i->attached->clone(), true);
        return NOTcallReferred(reference, m2, m3, params, result) != 0;
    }
    if (m3 != 0)
        return false;
    if (m1 == NOTidName && m2 == NOTidAssign) {
        str255 name;
        NOTparamText(params, 1, name);
        NOTsetBool(result, i->rename(name));
        return true;
    }
    switch (m1) {
    case MENUpropIdent:
        if (m2 != opGet)
            return false;
        result.setLong(MNUbarPlace(i));
        return true;
    case MENUpropLineNumber:
        if (m2 == opGet) {
            result.setLong(MNUbarPlace(i));
            return true;
        }
        // A menu of a window's own bar keeps its place there.
        if (m2 == opCanAssign) {
            NOTsetBool(result, !i->ownerField);
            return true;
        }
        if (m2 == opSet) {
            fldvalbuf v;
            bool ok = !i->ownerField && params.get(1, v);
            if (ok)
                MNUsetInstancePosition(i, positionFromValue(v), false, false);
            NOTsetBool(result, ok);
            return true;
        }
        return false;
    case MENUpropEnabled: {
        // A menu of a window's own bar is enabled as that bar shows it.
        int title = 0;
        fldwindowmenubar* bar = windowBarOf(*i, title);
        if (m2 == opGet) {
            NOTsetBool(result, bar ? bar->isTitleEnabled(title) : MNUisLineEnabled(*i, 0));
            return true;
        }
        if (m2 == opSet) {
            fldvalbuf v;
            bool ok = params.get(1, v);
            if (ok && bar) {
                bar->setTitleEnabled(title, v.getBool() == fvbYes, true);
            } else if (ok) {
                MNUsetLineEnabled(*i, 0, v.getBool() == fvbYes);
                MNUrefreshAvailability(*i, 0);
            }
            NOTsetBool(result, ok);
            return true;
        }
        return false;
    }
    case MENUpropTaskLocal: return taskLocalAttribute(*i, m2, params, result);
    case MENUpropDeferRebuild:
        if (m2 == opGet) {
            NOTsetBool(result, i->deferRebuild);
            return true;
        }
        if (m2 == opCanAssign) {
            NOTsetBool(result, true);
            return true;
        }
        if (m2 == opSet) {
            fldvalbuf v;
            bool ok = params.get(1, v);
            if (ok) {
                bool was = i->deferRebuild;
                i->deferRebuild = v.getBool() == fvbYes;
                if (was && !i->deferRebuild)
                    MNUrebuild(*i);
            }
            NOTsetBool(result, ok);
            return true;
        }
        return false;
    case MENUpropAttached:
        if (m2 == opGet) {
            notationitem* copy = i->attached && NOTisItem(i->attached) ? i->attached->clone() : nullptr;
            if (copy)
                result.setItemRef(copy, true);
            else
                NOTsetEmptyRef(result);
            return true;
        }
        if (m2 == opCanAssign) {
            NOTsetBool(result, false);
            return true;
        }
        return false;
    default: break;
    }
    // The rest is the class's; the platform menu follows.
    bool answered = false;
    {
        int e = 0;
        menufmt f(*i, &e);
        if (e)
            return false;
        f.quiet = true;
        answered = f.classProperty(nullptr, m1, m2, 0, m2 == opSet ? &params : nullptr, result);
    }
    if (answered && m2 == opSet) {
        if (m1 == MENUpropTitle)
            MNUrebuild(*i);
        else if (m1 == MENUpropLevels)
            MNUrefreshAvailability(*i, 0);
    }
    return answered;
}

bool MNUmenusGroup(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if (m1 != NOTidMenus)
        return false;
    if (m3 == 11 && m2 >= opAdd && m2 <= opInsertAfter) {
        result.setLong(m2 == opAdd ? 1 : 0);
        return true;
    }
    if (m3 != 0) {
        const int description = m2 >= opAdd && m2 <= opInsertAfter ? descAdd : m2 == opRemove ? descRemove : 0;
        return NOTgetCommonProperty(root, kindMenuInstance, paramsClassAndAny, 0, description, m1, m2, m3, params,
                                    result) != 0;
    }
    auto member = [&](menuinst* i) {
        if (!i) {
            NOTsetEmptyRef(result);
            return;
        }
        notationitem* step = params.item ? params.item->findAncestor(m1, m1) : nullptr;
        notationitem* base = step ? step->clone() : nullptr;
        if (!base)
            base = NOTnewPlainItem(int16_t(m1), NOTnewItem());
        result.setItemRef(INSTnewItemRef(i, base, 0), true);
    };
    // The program's menus only: a window's own menus are members of that window's group.
    auto listedAfter = [](menuinst* after) {
        menuinst* i = after;
        while (MNUnextListed(i, true, true))
            if (!(i->flags & INSTclosing) && !i->ownerField)
                return i;
        return static_cast<menuinst*>(nullptr);
    };
    switch (m2) {
    case opByName: {
        str255 name;
        NOTparamText(params, 1, name);
        member(name.length() ? MNUfindByName(name, nullptr) : nullptr);
        return true;
    }
    case opFirst: member(listedAfter(nullptr)); return true;
    case opByNumber: {
        // The menu at a place of the bar: a position constant, or a number counted from 1.
        fldvalbuf v;
        params.get(1, v);
        const int32_t position = positionFromValue(v);
        menuinst* i = position < MNUbarEnd ? MNUfindAtPosition(position) : nullptr;
        member(menuOf(i));
        return true;
    }
    case opNext: {
        fldvalbuf v;
        params.getItem(1, v);
        notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
        instlevel* level = it && NOTisItem(it) ? INSTgetFromObject(it) : nullptr;
        member(menuOf(level) ? listedAfter(static_cast<menuinst*>(level)) : nullptr);
        return true;
    }
    case opAdd:
    case opInsertBefore:
    case opInsertAfter: member(addThroughGroup(params, m2 == opAdd ? 1 : 2)); return true;
    case opRemove: {
        fldvalbuf v;
        params.getItem(1, v);
        notationitem* it = v.type() == fftItemRef ? v.getItemRef(false, true) : nullptr;
        menuinst* i = menuOf(it && NOTisItem(it) ? INSTgetFromObject(it) : nullptr);
        NOTsetBool(result, i && MENUINSTremove(i));
        return true;
    }
    default: return false;
    }
}
