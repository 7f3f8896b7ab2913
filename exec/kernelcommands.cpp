// The kernel's method commands: see kernelcommands.h.
#include "exec/kernelcommands.h"

#include "exec/linetext.h"

#include "calc/evaluator.h"
#include "calc/tokens.h"
#include "core/rootapp.h"
#include "datafile/dmforwards.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/errnums.h"
#include "exec/linereader.h"
#include "exec/services.h"
#include "values/fldval.h"

namespace {

// Parameter kinds stored as a packed list of items.
bool isListKind(int kind) { return kind == 4 || kind == 5 || kind == 6 || kind == 8 || (kind >= 62 && kind <= 65); }

// Answers the kernel's numbered reads from one method line. The line and context are held by
// reference and the parameter's bytes are borrowed from the line, so a reader must not outlive the
// command it serves.
class kernelLine : public RTlineReader {
public:
    kernelLine(seqnrec& line, RECREF& ctx) : line_(line), ctx_(ctx)
    {
        line_.readParam(0, kind_, data_, length_);
        // An empty parameter still counts as the first: the options that follow it keep their place.
        if (!data_ || length_ <= 0) {
            // With a label in the command's layout an empty parameter is one item, so number 2 is
            // option 1; without a label number 1 is option 1 already.
            SEQlayout layout;
            SEQcommandLayout(line.command(), 0, layout);
            items_ = layout.paramLabel != 0 ? 1 : 0;
        } else {
            // A list of three items makes number 4 option 1; a parameter of another kind is one
            // item whatever its length.
            items_ = isListKind(kind_) ? TOKitemCount(data_, length_) : 1;
        }
    }

    void evalText(int n, strxxx& out) override
    {
        fldval v;
        // Emptied first, its tag kept, so that a missing item or a failed calculation leaves an
        // empty text and not the old one.
        out.set("", 0, out.tag());
        if (eval(n, v))
            v.getChar(out);
    }
    int32_t evalLong(int n) override
    {
        fldval v;
        if (eval(n, v))
            return v.getLong();
        // With two items, number 5 is option 3, given as 1 or 0.
        return line_.hasOption(n - items_) ? 1 : 0;
    }
    bool evalBool(int n) override { return evalLong(n) != 0; }
    // Gives the item as it reads in the line, turned back from tokens to text without being
    // calculated.
    void paramText(int n, strxxx& out) override
    {
        out.set("", 0, out.tag());
        int kind;
        const uint8_t* d;
        int32_t len;
        handle text;
        if (item(n, kind, d, len) && DMdetokenize(ctx_, kind, d, len, text) && text.data())
            out.set(text.data(), text.length(), STRtagInternal);
    }
    int methodReference(RTmethodRecord& out) override
    {
        const auto& f = EXECserviceTable().library.methodReference;
        // With no such service set, the answer is 1 and out stays as it came.
        return f ? f(line_, ctx_, out) : 1;
    }
    int32_t numberParam() override { return line_.getParamLong(ctx_); }
    void assignText(int, const strxxx& text) override
    {
        FVALREF ref;
        line_.readRefA(ctx_, ref);
        // A line without a receiving reference drops the text and reports nothing.
        if (ref.isNull())
            return;
        fldval v;
        v.setChar(text, 0);
        DMputFieldVal(ref, v);
    }

private:
    bool item(int n, int& kind, const uint8_t*& d, int32_t& len)
    {
        // Numbers past the items are refused here, which is what sends evalLong on to the options.
        if (n < 1 || n > items_ || !data_ || length_ <= 0)
            return false;
        if (!isListKind(kind_)) {
            kind = kind_, d = data_, len = length_;
            return true;
        }
        int32_t off;
        if (!TOKgetItem(n, data_, length_, false, false, kind, off, len))
            return false;
        d = data_ + off;
        return true;
    }
    bool eval(int n, fldval& v)
    {
        int kind;
        const uint8_t* d;
        int32_t len;
        return item(n, kind, d, len) && DMevalCalc(ctx_, kind, d, len, CALCasProduced, 255, v) == 0;
    }

    seqnrec& line_;
    RECREF& ctx_;
    int kind_ = 0;
    const uint8_t* data_ = nullptr;
    int32_t length_ = 0;
    int items_ = 0;
};

int runKernelCommand(seqnrec& line, RECREF& ctx, qcontext&)
{
    kernelLine reader(line, ctx);
    int r = RTcommand(reader, line.command());
    // A negative result becomes 0; other results go back to the executor unchanged.
    return r < 0 ? 0 : r;
}

}  // namespace

void KERNELcontribute()
{
    // One handler serves all of these: it passes the line's command number on, and the kernel
    // picks the work by it.
    for (int command :
         {MCMDsetLibraryOption, MCMDpasswordPrompt, MCMDaboutWindow, MCMDsetTimerMethod, MCMDclearTimerMethod,
          MCMDclearOption3, MCMDsetOption3, MCMDopenNamedDataFile, MCMDcloseNamedDataFile, MCMDclearTextBlock,
          MCMDtestMenuLine, MCMDclearWindowOption, MCMDsetWindowOption, MCMDsetStartupMethod, MCMDclearInterruption,
          MCMDsetInterruption, MCMDopenHelp, MCMDappendText, MCMDassignText})
        CMDsetHandler(command, runKernelCommand);
}
