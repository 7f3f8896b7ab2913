// Scalar forms of calculations: see scalarform.h.
#include "calc/scalarform.h"

#include <memory>

#include "calc/compiled.h"

// Turns a cached token program into a form its holder owns, then inspects or runs the form's
// scalar steps. CALCmakeScalarForm copies the program out of the token cache, so the form outlives
// the hold on the cache entry. The read queries and CALCrunScalarFormOn share one numbering of
// variables, the order of the peek steps.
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
    // An entry without scalar steps sets refused, whereas the null return above leaves it false,
    // so a caller may try again later.
    if (program.scalarSteps.empty())
        refused = true;
    else
        form = new CALCscalarForm{std::unique_ptr<calcform::cprogram>(calcform::copyProgram(program))};
    // Released only now because program refers into the held entry, and both the test and the copy
    // read it.
    calcform::releaseTokenProgram(held);
    return form;
}

void CALCfreeScalarForm(CALCscalarForm* form) { delete form; }

bool CALCscalarFormReads(const CALCscalarForm& form, bool (*accept)(int32_t kind))
{
    // A form that reads no variable passes without accept being called.
    for (const calcform::sstep& s : form.program->scalarSteps)
        if (s.op != calcform::sop::end && s.from == calcform::sfrom::peek && !accept(s.kind))
            return false;
    return true;
}

bool CALCrunScalarForm(const CALCscalarForm& form, CALCplainRead read, void* source, fldval& result)
{
    return calcform::runScalarStepsFrom(*form.program, read, source, result);
}

int CALCscalarFormReadCount(const CALCscalarForm& form)
{
    int n = 0;
    for (const calcform::sstep& s : form.program->scalarSteps)
        n += s.op != calcform::sop::end && s.from == calcform::sfrom::peek;
    return n;
}

void CALCscalarFormRead(const CALCscalarForm& form, int k, int32_t& kind, int16_t& number)
{
    kind = 0;
    number = 0;
    // The order of the tests matters: k drops only at peek steps. With steps peek, constant, peek
    // and k = 1, the first peek lowers k to 0, the constant leaves it alone and the last peek
    // matches. A k past the last read leaves kind and number 0.
    for (const calcform::sstep& s : form.program->scalarSteps)
        if (s.op != calcform::sop::end && s.from == calcform::sfrom::peek && k-- == 0) {
            kind = s.kind;
            number = s.number;
            return;
        }
}

bool CALCrunScalarFormOn(const CALCscalarForm& form, const calcform::scalar* const* operands,
                         calcform::scalar& result)
{
    return calcform::runScalarStepsOn(*form.program, operands, result);
}
