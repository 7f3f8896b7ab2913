// The commands of a window's own menu bar: see fieldcommands.h.
#include "menus/fieldcommands.h"

#include <memory>
#include <string>

#include "core/queue.h"
#include "core/strings.h"
#include "core/texts.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/tree.h"

namespace {

// A chosen line, queued to run after the menu has closed.
class fieldCommand : public qevent {
public:
    // The root is held through a registry reference, so run can tell whether the field still
    // exists when the queued event gets its turn.
    fieldCommand(fldbasic* root, int32_t command) : qevent(EVTkindSendMessage), root_(root, FLDtag), command_(command) {}
    void run() override
    {
        if (fldbasic* root = root_.get())
            root->eventProc(FLDgetHwnd(root), FLDmCommand, uintptr_t(command_), 0, 0);
        dispose();
    }
    qevent* clone() const override { return root_.get() ? new fieldCommand(root_.get(), command_) : nullptr; }

private:
    REGref<fldbasic> root_;
    int32_t command_;
};

}  // namespace

MNUfieldCommandMaker::MNUfieldCommandMaker(fldbasic* root) : root_(root, FLDtag) {}

qevent* MNUfieldCommandMaker::makeCommand(int32_t command)
{
    // Lines without a command, such as separators, carry 0 and queue nothing.
    return root_.get() && command ? new fieldCommand(root_.get(), command) : nullptr;
}

qmenu* MNUmakeWindowMenu(int32_t menu, fldbasic* root, qmenuref& ref)
{
    MENUcreate(ref, menu, "");
    str255 title;
    RESloadStringConv(MENUbuiltinTextBase(menu), title, STRtagOs);
    std::string text(reinterpret_cast<const char*>(title.chars()), size_t(title.length()));
    const size_t tilde = text.find('~');
    // The title text may have a prefix that ends in a tilde; only what follows it is shown.
    MENUsetTitle(ref, tilde == std::string::npos ? text : text.substr(tilde + 1));
    qmenu* m = MENUfromRef(ref);
    if (m) {
        m->factory = std::make_unique<MNUfieldCommandMaker>(root);
        m->baseText = MENUbuiltinTextBase(menu);
        // The base text is the title and the lines start one number later: menu 102 has base 100,
        // so its lines are read from text 101 on. Command states are not asked for here.
        MENUbuildFromTexts(ref, m->baseText + 1, false);
    }
    return m;
}
