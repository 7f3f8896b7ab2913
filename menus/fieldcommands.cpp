// The commands of a window's own menu bar: see fieldcommands.h.
#include "menus/fieldcommands.h"

#include "core/queue.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/tree.h"

namespace {

// A chosen line, queued to run after the menu has closed.
class fieldCommand : public qevent {
public:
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
    return root_.get() && command ? new fieldCommand(root_.get(), command) : nullptr;
}
