// The class editors' window: see classeditor.h.
#include "ide/classbrowser/classeditor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/strings.h"
#include "core/texts.h"
#include "platform/xwnd.h"

namespace {

std::vector<classeditor*>& openEditors()
{
    static std::vector<classeditor*> open;
    return open;
}

// The window's creation record: the field copies what it takes from it while it is built.
const FLDCREATE* recordOf(int32_t editorNumber)
{
    static FLDCREATE record;
    record = FLDCREATE{};
    record.kind = editorNumber;
    return &record;
}

std::string plain(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

}  // namespace

classeditor::classeditor(int32_t number, int32_t title, const CLASSREF& edited)
    : fldDialogWindow(recordOf(number)),
      cls(edited),
      editorNumber(number),
      titleText(title),
      protectedSign(CLASSREF::exists(edited) && CLASSREF::showsProtectedSign(edited))
{
    openEditors().push_back(this);
}

classeditor::~classeditor()
{
    auto& open = openEditors();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

void classeditor::activate(bool on)
{
    fldDialogWindow::activate(on);
    if (on && !CLASSREF::exists(cls) && windowObject && !windowObject->closed)
        XWNDclose(windowObject, 0, 0);
}

void classeditor::setTitle()
{
    if (!titleText || !windowObject || !CLASSREF::exists(cls))
        return;
    // The class's name as the developer sees it, its library's before it.
    str255 name;
    CLASSREF::fullName(cls, name);
    std::string title = REStext(titleText);
    const size_t at = title.find('$');
    if (at == std::string::npos)
        title += plain(name);
    else
        title.replace(at, 1, plain(name));
    // The sign's text reads as the beginning of a title ("Read-only: "), as in the other editors.
    if (protectedSign)
        title = REStext(CLASSEDtxtProtected) + title;
    XWNDsetTitle(windowObject, str255(title.c_str(), STRtagInternal));
}

int classeditor::editorGroup(int32_t number)
{
    switch (number) {
    case 200: return CLASSEDgroupMethods;
    case 250: case 300: case 400: case 401: case 500: case 600: case 610: case 620:
    case 10101: case 10104: case 10150: return CLASSEDgroupDesign;
    case 700: return CLASSEDgroupOther;
    default: return 0;
    }
}

classeditor* classeditor::nextEditor(const classeditor* after, tqappfile* library, int32_t number, int groups)
{
    const auto& open = openEditors();
    auto it = open.begin();
    if (after) {
        it = std::find(open.begin(), open.end(), after);
        if (it != open.end())
            ++it;
    }
    for (; it != open.end(); ++it) {
        classeditor* e = *it;
        // A window closed already is only waiting to be deleted.
        if (!(editorGroup(e->editorNumber) & groups) || (e->windowObject && e->windowObject->closed))
            continue;
        if (library && (e->cls.library != library || e->cls.number != number))
            continue;
        return e;
    }
    return nullptr;
}
