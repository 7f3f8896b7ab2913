// The built-in functions' fixture: see functionfixture.h.
#include "calc/tests/functionfixture.h"

#include "calc/calctexts.h"
#include "calc/constants.h"
#include "rows/qlist.h"
#include "rows/services.h"

// Puts a small in-memory table in the place of name resolution and the data manager, so that a
// typed calculation can be tokenized and evaluated. One map leads from a name to a kind and
// number, the other from that pair to a value, and the installed lambdas read both maps through
// the fixture. SetUp has to run before any evaluation. TearDown takes those lambdas out again,
// since they hold a pointer to a fixture that is about to go.
void FunctionTest::SetUp()
{
    ListTest::SetUp();
    CALCsetTextSource(nullptr);
    TOKfreeFunctionTable();
    setRowServices(&ROWservices::sources, REFlistSourceServices());

    CALCresolver r;
    r.resolveName = [this](const RECREF& c, const strxxx& name, FVALREF& ref, bool, bool) {
        auto it = names.find(calcfakes::bytesOf(name));
        int16_t constant = 0;
        // Constants are tried after the variables, so a test variable hides a constant of the same
        // name.
        if (it == names.end() && CALCfindConstByName(name, constant)) {
            ref.reset(c);
            ref.kind = REFkindConstant;
            ref.number = constant;
            return true;
        }
        if (it == names.end())
            return false;
        ref.reset(c);
        ref.kind = it->second.first;
        ref.number = int16_t(it->second.second);
        return true;
    };
    r.getRefName = [this](const FVALREF& ref, bool, bool, strxxx& out) {
        for (auto& [n, k] : names)
            if (k.first == ref.getKind() && k.second == ref.getNumber()) {
                out.set(n.c_str(), STRtagInternal);
                return;
            }
        out.set("#???", STRtagInternal);
    };
    setCalcServices(&CALCservices::resolver, r);

    CALCdata d;
    d.read = [this](dmtrans*, const FVALREF& ref, fldval& out) {
        // The innermost row context answers first, which lets a nested total read its own list. A
        // context that declines passes the question outwards, and in the end to the variables.
        for (auto it = rowContexts.rbegin(); it != rowContexts.rend(); ++it)
            if ((*it)->read(ref, out))
                return;
        Key k{ref.getKind(), ref.getNumber()};
        if (k.first == REFkindConstant) {
            out.setConst(int16_t(k.second));
            return;
        }
        auto it = vars.find(k);
        if (it == vars.end())
            out.setEmptyChar(0);
        else
            out.assign(*it->second);
    };
    d.assign = [this](dmtrans*, const FVALREF& ref, fldval& value, int) {
        auto& slot = vars[{ref.getKind(), ref.getNumber()}];
        if (!slot)
            slot = std::make_unique<fldvalbuf>();
        slot->assign(value);
        // The assigned value may share its data with the slot; an own copy keeps later changes on
        // one side from showing on the other.
        slot->makeOwnCopy();
        return 0;
    };
    d.currentList = [this](dmtrans*, FVALREF& out) {
        if (!hasCurrentList)
            return false;
        out.reset(RECREF{});
        out.kind = listVariable.first;
        out.number = int16_t(listVariable.second);
        return true;
    };
    d.pushRowContext = [this](dmtrans*, DMvarIter& context) -> void* {
        ++pushes;
        rowContexts.push_back(&context);
        return &context;
    };
    d.popRowContext = [this](dmtrans*, void* handle) {
        ++pops;
        // The context is removed by its address, wherever it stands, so handles need not come back
        // in reverse order.
        std::erase(rowContexts, static_cast<DMvarIter*>(handle));
    };
    setCalcServices(&CALCservices::data, d);
}

void FunctionTest::TearDown()
{
    vars.clear();
    setCalcServices(&CALCservices::data, {});
    setCalcServices(&CALCservices::resolver, {});
    setCalcServices(&CALCservices::references, {});
    setCalcServices(&CALCservices::external, {});
    TOKfreeFunctionTable();
    ListTest::TearDown();
}

fldvalbuf& FunctionTest::var(const std::string& name, int32_t kind)
{
    auto it = names.find(name);
    if (it == names.end()) {
        // The number is one more than the names known so far: after "lst" and "price" a new
        // variable gets 3. This stays unique while names are only added and the count stays below
        // the fixed numbers 200 and 201.
        Key k{kind, int(names.size()) + 1};
        names[name] = k;
        vars[k] = std::make_unique<fldvalbuf>();
        return *vars[k];
    }
    auto& slot = vars[it->second];
    if (!slot)
        slot = std::make_unique<fldvalbuf>();
    return *slot;
}

void FunctionTest::makePriceList(std::initializer_list<double> values)
{
    int error = 0;
    auto* list = new qlist(makeDef({{fftNumber, 2, 0, "price"}}), true, false, error);
    for (double v : values) {
        int32_t row = 0;
        list->addRow(&row);
        fldvalbuf cell;
        cell.setNum(v, 2);
        list->putColVal(row, 1, cell);
    }
    list->unloadRow();
    names["lst"] = listVariable;
    names["price"] = priceVariable;
    // New slots replace the old ones here, so a reference that var() gave for "price" or "lst"
    // before this call must not be used after it.
    vars[priceVariable] = std::make_unique<fldvalbuf>();
    vars[listVariable] = std::make_unique<fldvalbuf>();
    vars[listVariable]->setList(list, true, false);
}

int FunctionTest::evaluate(const std::string& text, fldvalbuf& out)
{
    handle h;
    tokbuf tokens{&h, 0};
    int32_t end = int32_t(text.size()), es = 0, ee = 0;
    if (int err = TOKtokenize(ctx, reinterpret_cast<const uint8_t*>(text.data()), 0, end, nullptr, es, ee, tokens))
        return err;
    // The parameter carries a pointer to the token bytes, so the handle and the token buffer must
    // live until the evaluation returns.
    CALCparam p{&ctx, 1, tokens.data(), tokens.length()};
    return CALCevaluate(nullptr, p, CALCasProduced, 0, out);
}

std::string FunctionTest::text(const std::string& calculation)
{
    fldvalbuf v;
    if (int err = evaluate(calculation, v))
        return "error " + std::to_string(err);
    std::string s;
    CALCvalueText(v, s);
    return s;
}

std::string FunctionTest::hex(const std::string& calculation)
{
    fldvalbuf v;
    if (int err = evaluate(calculation, v))
        return "error " + std::to_string(err);
    unsigned char* d = nullptr;
    int32_t n = 0;
    v.getRaw(d, n);
    return hexOf(d, n);
}
