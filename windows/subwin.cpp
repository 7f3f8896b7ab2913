// The class-instance window's building order and event road; see subwin.h.
#include "windows/subwin.h"

#include <algorithm>

#include "windows/wrfmt.h"

namespace {

struct levelBuilder {
    const SUBWINsuperFormat& superclass;
    const SUBWINmakeField& make;
    int built = 0;

    void build(wrfmt& format, int depth)
    {
        int32_t count = format.firstListCount();
        std::unique_ptr<wrfmt> super;
        bool hasSuper = depth < SUBWINmaxDepth;
        int32_t position = std::max(format.getInheritPosition(), 0);
        if (position > count)
            position = count + 1;
        for (int32_t i = 1;; ++i) {
            // Position 0 puts the superclass first at this level too: a lower level's own fields
            // never hide its superclass's.
            if (hasSuper && (i == position || (position == 0 && i == 1))) {
                super = superclass ? superclass(format, depth) : nullptr;
                if (super)
                    build(*super, depth + 1);
                super.reset();
            }
            if (i > count)
                break;
            format.setCurrentField(i);
            make(format, depth, i, depth == 0 ? 0 : (int32_t(depth) << 16) + i);
        }
        built += count;
    }
};

}  // namespace

int SUBWINbuildLevels(wrfmt& top, const SUBWINsuperFormat& superclass, const SUBWINmakeField& make)
{
    levelBuilder b{superclass, make};
    b.build(top, 0);
    return b.built;
}

int32_t SUBWINidentCounter(wrfmt& format) { return std::max(format.mainLong(WRmainLastIdent), WRfirstIdent); }

void SUBWINscrollRanges(int32_t right, int32_t bottom, int32_t& horizontal, int32_t& vertical)
{
    horizontal = std::max(right, 0) / 8;
    vertical = std::max(bottom, 0) / 8;
}

bool SUBWINnextEventMethod(SUBWINwindowLayer& layer, void* window, int code, void* field, SUBWINmethod& out,
                           int& state)
{
    out.number = 0;
    if (state == SUBWINroadDone)
        return false;
    if (!window || !field || !layer.hasInstance(window)) {
        state = SUBWINroadDone;
        return false;
    }
    switch (state) {
    case 0:
        if (layer.kind(window) == SUBWINkindToolbarField) {
            if (field == window) {
                if (!layer.toolbarHasOwner(window)) {
                    state = SUBWINroadDone;
                    return false;
                }
                state = 3;
                bool found = layer.fieldMethod(window, window, SUBWINeventMethod, out);
                out.number = layer.toolbarCurrentControl(window);
                return found;
            }
            state = 5;
            return layer.fieldMethod(window, field, SUBWINeventMethod, out);
        }
        if (field == window) {
            bool nested = layer.parent(window) != nullptr;
            state = nested ? 4 : 2;
            if (layer.methodSet(window, SUBWINeventMethod))
                return layer.windowMethod(window, SUBWINeventMethod, code, out);
            return !nested && layer.windowEventsToControl(window) &&
                   layer.windowMethod(window, SUBWINcontrolMethod, code, out);
        }
        state = 5;
        return layer.fieldMethod(window, field, SUBWINeventMethod, out);
    case 5: {
        state = layer.kind(window) == SUBWINkindSubwindow ? 3 : 1;
        void* above = layer.parent(field);
        if (above && above != window)
            return layer.fieldMethod(window, above, SUBWINcontrolMethod, out);
        int kind = layer.kind(field);
        if (above && layer.kind(above) == SUBWINkindToolbarField &&
            (kind == SUBWINkindDropList || kind == SUBWINkindCombo || kind == SUBWINkindFontNameCombo ||
             kind == SUBWINkindFontSizeCombo)) {
            state = SUBWINroadDone;
            bool found = layer.toolbarControl(above, out);
            out.number = layer.toolbarCurrentControl(above);
            return found;
        }
        return false;
    }
    case 1: {
        // The control method of the window that holds this one (a top window holds itself); the
        // task's comes next.
        state = 2;
        void* above = layer.parent(window);
        void* outer = above ? layer.enclosingWindow(above) : window;
        return outer && layer.windowMethod(outer, SUBWINcontrolMethod, code, out);
    }
    case 3: state = SUBWINroadDone; return layer.windowMethod(window, SUBWINcontrolMethod, code, out);
    case 2: state = SUBWINroadDone; return layer.taskControl(window, code, out);
    case 4: {
        state = 1;
        void* outer = layer.enclosingWindow(layer.parent(window));
        if (!outer)
            return false;
        // The field just below the enclosing window on the way up from this window.
        void* below = window;
        while (layer.parent(below) && layer.parent(below) != outer)
            below = layer.parent(below);
        return layer.fieldMethod(outer, below, SUBWINeventMethod, out);
    }
    default: state = SUBWINroadDone; return false;
    }
}

std::vector<SUBWINmethod> SUBWINeventRoad(SUBWINwindowLayer& layer, void* window, int code, void* field)
{
    std::vector<SUBWINmethod> road;
    int state = 0;
    for (int steps = 0; state != SUBWINroadDone && steps < 16; ++steps) {
        SUBWINmethod m;
        if (SUBWINnextEventMethod(layer, window, code, field, m, state))
            road.push_back(m);
    }
    return road;
}
