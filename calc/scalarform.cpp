// Scalar forms of calculations: see scalarform.h.
#include "calc/scalarform.h"

#include <memory>

#include "calc/compiled.h"

struct CALCscalarForm {
    std::unique_ptr<calcform::cprogram> program;
};

CALCscalarForm* CALCmakeScalarForm(const uint8_t* tokens, int32_t length, bool& refused)
{
    refused = false;
    calcform::tokenEntry* held = calcform::holdTokenProgram(tokens, length);
    if (!held)
        return nullptr;
    const calcform::cprogram& program = calcform::programOf(*held);
    CALCscalarForm* form = nullptr;
    if (program.scalarSteps.empty())
        refused = true;
    else
        form = new CALCscalarForm{std::unique_ptr<calcform::cprogram>(calcform::copyProgram(program))};
    calcform::releaseTokenProgram(held);
    return form;
}

void CALCfreeScalarForm(CALCscalarForm* form) { delete form; }

bool CALCscalarFormReads(const CALCscalarForm& form, bool (*accept)(int32_t kind))
{
    for (const calcform::sstep& s : form.program->scalarSteps)
        if (s.op != calcform::sop::end && s.from == calcform::sfrom::peek && !accept(s.kind))
            return false;
    return true;
}

bool CALCrunScalarForm(const CALCscalarForm& form, CALCplainRead read, void* source, fldval& result)
{
    return calcform::runScalarStepsFrom(*form.program, read, source, result);
}
