// Built-in toolbars installed by id in the frame's docking areas (see toolinstall.h).
#include "menus/toolinstall.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "menus/toolwindow.h"

namespace {

// The manager's list; an empty one while there is no manager.
std::vector<std::unique_ptr<toolwindow>>& installed()
{
    static std::vector<std::unique_ptr<toolwindow>> none;
    tooldock* dock = TOOLDOCK();
    return dock ? dock->installed : none;
}

// The field of the docking manager that holds the toolbar, or null.
toolbarfld* holderOf(const toolwindow& t)
{
    // Both sides must agree: the toolbar names the field and the field still holds the toolbar.
    // One that has left its field therefore counts as gone, although the manager's list still owns
    // it.
    for (int i = 0; i <= TOOLposFloating; ++i)
        if (toolbarfld* f = TOOLDOCKfield(i); f && t.field == f && f->holds(t))
            return f;
    return nullptr;
}

// Frees the toolbars that no field holds any more (closed by their close box, or their docking
// manager gone).
void dropOrphans()
{
    auto& list = installed();
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& t) { return !holderOf(*t); }), list.end());
}

}  // namespace

toolwindow* TOOLDOCKfindBuiltin(int32_t toolbarId)
{
    // The holder is checked as well as the id, so a built-in toolbar that was closed but not yet
    // freed is not answered and TOOLinstall goes on to make a new one.
    for (const auto& t : installed())
        if (t->builtin == toolbarId && holderOf(*t))
            return t.get();
    return nullptr;
}

toolwindow* TOOLinstall(int area, int32_t toolbarId, const qpoint* point, bool relayout)
{
    if (toolwindow* there = TOOLDOCKfindBuiltin(toolbarId))
        return there;
    // A closed toolbar with this same id may still be in the list. It is freed first, because
    // TOOLDOCKcloseBuiltin stops at the first entry with the id and would take the old one instead
    // of the new.
    dropOrphans();
    toolbarfld* field = TOOLDOCKfield(area);
    if (!field)
        return nullptr;
    std::unique_ptr<toolwindow> t;
    if (!field->TOOLFLDcreateToolbar(TOOLWINrecord{field, nullptr, nullptr, int(toolbarId)}, t, point, nullptr, false))
        return nullptr;
    if (area != TOOLposFloating)
        TOOLDOCKshowArea(area);
    // The plain pointer is taken before the move, which leaves t empty; from push_back on the
    // manager's list owns the toolbar.
    toolwindow* made = t.get();
    installed().push_back(std::move(t));
    if (relayout)
        TOOLrelayoutDocking();
    return made;
}

void TOOLDOCKcloseBuiltin(int32_t toolbarId)
{
    auto& list = installed();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->builtin != toolbarId)
            continue;
        if (toolbarfld* f = holderOf(**it)) {
            // The field only points at the toolbar, so it must let go before the erase below frees
            // it. A docking area left with neither shown nor hidden toolbars is hidden too.
            f->TOOLFLDremove(**it, nullptr, nullptr, false);
            if (f->position != TOOLposFloating && f->shown.empty() && f->hidden.empty())
                TOOLDOCKhideArea(f->position);
        }
        list.erase(it);
        return;
    }
}

void TOOLrelayoutDocking()
{
    for (int i = 0; i < 4; ++i)
        if (toolbarfld* f = TOOLDOCKfield(i))
            f->TOOLFLDrelayout(-1);
}

bool TOOLsetControlValue(toolobject& control, int32_t value)
{
    if (auto* g = dynamic_cast<toolgroup*>(&control)) {
        // Members count from 1: in a group of three, value 3 selects members[2], while 0 and 4
        // change nothing. The member already selected answers false.
        if (value < 1 || size_t(value) > g->members.size() || g->selected == g->members[size_t(value - 1)].get())
            return false;
        g->select(g->members[size_t(value - 1)].get());
        return true;
    }
    if (auto* l = dynamic_cast<toollistbutton*>(&control)) {
        if (l->current == value)
            return false;
        l->current = value;
        return true;
    }
    if (auto* c = dynamic_cast<toolcheck*>(&control)) {
        if (c->checked == (value != 0))
            return false;
        c->setChecked(value != 0);
        return true;
    }
    return false;
}

bool TOOLenableControl(toolobject& control, bool on)
{
    if (control.enabled == on)
        return false;
    control.enabled = on;
    return true;
}

void TOOLsetDisplayFlags(toolbarfld& field, bool flag1, bool flag2, bool flag3, bool redraw)
{
    field.TOOLFLDsetOptions(flag1, flag2, flag3, redraw);
}
