// ide/fcewindow: the file class editor's window on the display. The outer window comes from
// template 305 and its fields from template 304; after every operation of the editor the fields
// show what the editor holds for them (text, visibility, whether they take input), and the two
// lists show their current line. Without a frame window (a process without a display) the editor
// works without one.
#include <algorithm>

#include "core/dialogtemplate.h"
#include "core/registry.h"
#include "core/strings.h"
#include "fields/field.h"
#include "fields/tree.h"
#include "ide/fceeditor.h"
#include "ide/fcenums.h"
#include "ide/popupchoice.h"
#include "library/filefmt.h"
#include "platform/wnd.h"
#include "rows/recdef.h"
#include "platform/shell.h"
#include "library/libfile.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"

namespace {

class fcewindow : public fldDialogWindow {
public:
    using fldDialogWindow::fldDialogWindow;
    // A window closed by the user or at the end of the program takes its editor with it, which
    // stores what was changed while its library is open.
    ~fcewindow() override
    {
        for (fileclasseditor* e : FCEeditors())
            if (e->windowRoot == this) {
                e->window = nullptr;
                e->windowRoot = nullptr;
                if (libfile::isRegistered(e->cls.library))
                    FCEclose(e);
                else
                    delete e;
                return;
            }
    }
};

xwnd* liveWindow(const fileclasseditor& e)
{
    auto* o = static_cast<xwnd*>(e.window);
    return o && REGisLive(o, XWNDtag, e.windowSerial) && !o->closed ? o : nullptr;
}

void showText(fldbasic* f, const std::string& text)
{
    str255 current;
    FLDgetText(f, current);
    std::string now(reinterpret_cast<const char*>(current.chars()), size_t(current.length()));
    if (now != text)
        FLDsetText(f, STRtagInternal, text.data(), int32_t(std::min<size_t>(text.size(), 255)), true);
}

// A list shows its current line's cells, separated by tabs.
std::string currentLine(const FCElistField& list)
{
    if (list.current < 1 || list.current > int(list.lines.size()))
        return std::string();
    std::string out;
    for (const std::string& cell : list.lines[size_t(list.current - 1)])
        out += (out.empty() ? "" : "\t") + cell;
    return out;
}

}  // namespace

bool FCEopenWindow(fileclasseditor& e)
{
    if (!APPshell().frame || liveWindow(e))
        return liveWindow(e) != nullptr;
    FLDCREATE rec;
    rec.kind = FCEeditorKind;
    auto* root = new fcewindow(&rec);
    xwnd* o = WNDopenDialog(root, FCEwindowTemplate);
    if (!o)
        return false;
    o->id = FCEeditorKind;
    WNDbuildFieldsOfTemplate(FCEfieldsTemplate, root);
    str255 title(e.title.c_str(), STRtagInternal);
    XWNDsetTitle(o, title);
    e.window = o;
    e.windowSerial = o->serial;
    e.windowRoot = root;
    FCEsyncWindow(e);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    return true;
}

void FCEsyncWindow(fileclasseditor& e)
{
    if (!liveWindow(e))
        return;
    auto* root = static_cast<fldbasic*>(e.windowRoot);
    for (const auto& [number, f] : e.fields) {
        fldbasic* field = WNDfieldByNumber(root, number);
        if (!field || number == FCEfColumnList || number == FCEfIndexList)
            continue;
        showText(field, f.text);
        FLDshowWindow(field, f.shown);
        FLDenable(field, !f.refuses);
    }
    if (fldbasic* list = WNDfieldByNumber(root, FCEfColumnList))
        showText(list, currentLine(e.columnList));
    if (fldbasic* list = WNDfieldByNumber(root, FCEfIndexList))
        showText(list, currentLine(e.indexList));
}

void FCEcloseWindow(fileclasseditor& e)
{
    // Let go of the window first: its going must not take the editor along again.
    xwnd* o = liveWindow(e);
    e.window = nullptr;
    e.windowRoot = nullptr;
    if (o)
        XWNDclose(o, 1, 0);
}

bool FCEhasWindow(const fileclasseditor& e) { return liveWindow(e) != nullptr; }

bool FCEopenNumberSetPicker(fileclasseditor& e)
{
    if (!liveWindow(e))
        return false;
    fldbasic* button = WNDfieldByNumber(static_cast<fldbasic*>(e.windowRoot), FCEfNumberSet);
    const int32_t column = e.column ? e.column : e.columnList.current;
    if (!button || !FLDgetHwnd(button) || column < 1)
        return false;
    filefmt fmt(e.library(), e.cls.number);
    recdef* def = fmt.getRecordDefinition(false);
    const uint32_t set = def && column <= RECDEFcolumnCount(def) ? uint32_t(RECDEFgetColumnNumber(*def, column)) : 0;
    qrect client;
    WNDgetClientRect(FLDgetHwnd(button), &client);
    qpoint corner{0, client.bottom + 1};
    WNDmapWindowPoint(FLDgetHwnd(button), 0, &corner);
    return POPopenNumberSetChoice(e, int16_t(corner.x), int16_t(corner.y), client.right - client.left + 1, set) != 0;
}
