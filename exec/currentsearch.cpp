// The thread's current search as a test: see currentsearch.h.
#include "exec/currentsearch.h"

#include <vector>

#include "calc/calcbuf.h"
#include "calc/evaluator.h"
#include "calc/rowcontext.h"
#include "calc/valueref.h"
#include "core/memory.h"
#include "core/threadrec.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/search.h"
#include "datafile/searchclass.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/datacommands.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/searchfmt.h"
#include "values/fldval.h"

namespace {

// A calculation's failure as a command's error: the evaluator's 0 and 1 are no command errors.
int asError(int e) { return e < 2 ? 100 + e : e; }

// Hands a compiled search class's operations to a search condition. Comparison values are
// calculations run in the class's context; one stored as a text with embedded calculations is
// worked out once, here, and compared as the text it gives.
class conditionBuilder : public SRCHqueryBuilder {
public:
    conditionBuilder(dmsearch& search, const RECREF& ctx) : search_(search), ctx_(ctx) {}

    int release() override
    {
        search_.free();
        return 0;
    }
    void setFlag(int) override {}
    // Structural operations go in bare. A comparison goes in with a value, either as tokens to be
    // calculated later in ctx_ or as a literal already worked out here. A non-zero return is an
    // error number.
    int call(int op, const FVALREF* ref, const uint8_t* operand, int32_t length, int form) override
    {
        dmtrans* t = DMcurrentTrans();
        switch (op) {
        case SRCHopBegin:
        case SRCHopEnd:
        case SRCHopOpen:
        case SRCHopClose:
        case SRCHopAnd:
        case SRCHopOr:
        case SRCHopTrue:
            return search_.add(t, op, nullptr, nullptr, false, 0);
        case SRCHopCalculation: {
            // A calculation line without tokens is added as a condition that holds, so it keeps
            // its place between the surrounding and/or operations.
            if (!operand || length <= 0)
                return search_.add(t, SRCHopTrue, nullptr, nullptr, false, 0);
            fldvalbuf v;
            tokensOf(operand, length, v);
            return search_.add(t, DMSRCHcalcTrue, nullptr, &v, true, DMSRCHvalueTokens, &ctx_);
        }
        default:
            break;
        }
        if (!operand || length <= 0)
            return search_.add(t, op, ref, nullptr, false, 0);
        fldvalbuf v;
        if (form == 1) {
            tokensOf(operand, length, v);
            return search_.add(t, op, ref, &v, true, DMSRCHvalueTokens, &ctx_);
        }
        // The value is fixed here, so it does not vary with the row being tested, unlike the token
        // form above. An evaluator failure of 1 leaves as 101.
        if (int e = DMevalCalc(ctx_, form, operand, length, CALCasProduced, 0, v))
            return asError(e);
        return search_.add(t, op, ref, &v, false, DMSRCHvalueLiteral);
    }

private:
    static void tokensOf(const uint8_t* data, int32_t length, fldvalbuf& v)
    {
        v.setEmpty(fftBinary, 0);
        v.concatBinary(data, length);
    }
    dmsearch& search_;
    RECREF ctx_;
};

}  // namespace

// Shared by the search object and the row tests it hands out. block must stay declared before
// condition, which is constructed from it.
struct EXECsearch::state {
    // A search calculation.
    calcbuf calc;
    bool hasCalc = false;
    // A compiled search class.
    handle block;
    dmsearch condition{block};
    bool hasClass = false;
    RECREF classContext;
    // The row context a list's lines are read through, made again for another list.
    std::unique_ptr<DMvarIter> rows;

    bool active() const { return hasCalc || hasClass; }

    // Returns 0 when the row passes, which includes having no search at all. In the calculation
    // branch, 1 means the row fails and other values are errors.
    int testRow(qlist& list, int32_t row)
    {
        if (!active())
            return 0;
        // The iterator is kept while the same list is tested, so testing rows 1, 2 and 3 of one
        // list builds it once, while alternating between two lists rebuilds it each time.
        if (!rows || rows->list() != &list)
            rows = std::make_unique<DMvarIter>(list, hasClass ? classContext : calc.context);
        dmtrans* t = DMcurrentTrans();
        // The scope must stay alive until the test below has its result, since it puts the row in
        // place for the calculation.
        DMvarIterScope scope(*rows, t, row);
        if (hasClass)
            return condition.matches(t);
        fldvalbuf r;
        // A failure of 1 becomes 101 here, because a plain 1 would read as a row that does not
        // match.
        if (int e = calc.evaluate(nullptr, r))
            return asError(e);
        return r.getBool() == fvbYes ? 0 : 1;
    }

    ~state()
    {
        rows.reset();
        condition.free();
    }
};

EXECsearch::EXECsearch() : s_(std::make_shared<state>()) {}
EXECsearch::~EXECsearch() = default;

// A search class takes precedence over a search calculation, and ctx is used only for the
// calculation. With neither set it returns 0 and the search stays inactive.
int EXECsearch::prepare(const RECREF& ctx, qcontext& context)
{
    const THRVclassRef cls = context.record.searchClass;
    if (!cls.isNull()) {
        // The open check comes before the cast because dynamic_cast reads the library object
        // itself. A null, closed or differently typed library ends in the same error.
        auto* library = cls.library && APPlibIsOpen(cls.library)
                            ? dynamic_cast<tqappfile*>(static_cast<libfile*>(cls.library))
                            : nullptr;
        if (!library)
            return DATAerrNoSuchClass;
        int e = 0;
        searchfmt format(library, cls.classNumber, e);
        if (e)
            return e == DMerrDamaged ? e : DATAerrNoSuchClass;
        s_->classContext = format.context();
        conditionBuilder builder(s_->condition, s_->classContext);
        // A failed compile may leave part of the condition built, so it is freed, and hasClass
        // stays false.
        if (int err = format.lines.compile(builder, 0)) {
            s_->condition.free();
            return err;
        }
        s_->hasClass = true;
        return 0;
    }
    const DATAstate& d = DATAstateOf(context);
    if (d.searchCalc.empty())
        return 0;
    s_->calc.set(ctx, d.searchCalcKind, d.searchCalc.data(), int32_t(d.searchCalc.size()), 0, 0, 0);
    s_->hasCalc = true;
    return 0;
}

bool EXECsearch::active() const { return s_->active(); }

int EXECsearch::testRow(qlist& list, int32_t row) { return s_->testRow(list, row); }

// Tests without a list row: a calculation runs directly in the context given to prepare. Results
// read as in testRow, with 0 for a pass.
int EXECsearch::testRecords()
{
    state& s = *s_;
    if (s.hasClass)
        return s.condition.matches(DMcurrentTrans());
    if (!s.hasCalc)
        return 0;
    fldvalbuf r;
    if (int e = s.calc.evaluate(nullptr, r))
        return asError(e);
    return r.getBool() == fvbYes ? 0 : 1;
}

qlist::rowTest EXECsearch::asRowTest()
{
    if (!active())
        return {};
    // The returned function holds its own reference to the state, so it stays usable after this
    // object is destroyed. Its copies share one row iterator.
    std::shared_ptr<state> keep = s_;
    return [keep](qlist& list, std::int32_t row) -> int { return keep->testRow(list, row); };
}
