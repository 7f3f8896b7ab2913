// The notation tests' environment: see support.h.
#include "notation/tests/support.h"

#include <gtest/gtest.h>

#include "calc/calcbuf.h"
#include "calc/constants.h"
#include "core/errors.h"
#include "core/textmodule.h"
#include "notation/hooks.h"
#include "rows/qlist.h"
#include "rows/services.h"
#include "values/services.h"

// Gives the tests their item chains, readable texts and a registered set of services. plainChain
// makes each new item the child of the one before and returns the last, or null for an empty list;
// chainOf walks the same links back. The environment opens the text module first, then fills the
// value and calculation tables, and its TearDown empties them before it closes the module. Fatal
// errors become exceptions, so a test can catch one.
notationitem* plainChain(std::initializer_list<int> ids)
{
    notationitem* last = nullptr;
    for (int id : ids)
        last = NOTnewPlainItem(int16_t(id), last);
    return last;
}

std::string textOf(fldval& v)
{
    // The conversions change the value they work on, so they run on a copy and the caller's value
    // keeps its type.
    fldvalbuf copy;
    copy.assign(v);
    copy.convToChar(0, false);
    copy.convCharset(STRtagInternal);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    copy.getCharPtr(data, length, encoding);
    // The text is taken by its length, so a zero character inside it does not cut it short.
    return std::string(reinterpret_cast<const char*>(data), size_t(length));
}

std::string nameOf(int id)
{
    str255 name;
    NOTgetItemName(id, name);
    return std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
}

// Lists the chain from the given item back to its root, the reverse of the order in which it was
// built. The pointers are borrowed; the last item still owns the others.
std::vector<notationitem*> chainOf(notationitem* last)
{
    std::vector<notationitem*> items;
    for (notationitem* it = last; it; it = it->parent())
        items.push_back(it);
    return items;
}

namespace {

class notationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        int error = 0;
        module_ = RESopenModule(ZV_TEXT_MODULE, error);
        ASSERT_NE(module_, nullptr) << "text module: error " << error;
        RESsetTextModule(module_);
        ERRsetFatalHandler([](int number) { throw notationFatal{number}; });
        ROWprovideServices();
        // Starts from the table as it stands, so entries set earlier are kept when the changed
        // copy is registered.
        FVALservices values = FVALserviceTable();
        values.references = REFholderOps();
        values.constants = CALCconstantServices();
        values.items = NOTvalueItemOps();
        FVALsetServices(std::move(values));
        CALCservices calc = CALCserviceTable();
        // The notation's own answers, as its provider sets them. Items made for bare variable
        // references are tested with the real layers (their own fixture): here a reference reads
        // as no item (makeItem stays empty).
        CALCnotationServices& n = calc.notation;
        n.destroy = NOTdestroyHeldItem;
        n.clone = NOTcloneHeldItem;
        n.getRef = NOTheldItemVariable;
        n.isEmpty = NOTheldItemIsEmpty;
        n.equals = NOTheldItemsEqual;
        n.isResolvable = NOTheldItemResolvable;
        n.reresolve = NOTresolveHeldItemAgain;
        n.reanchor = NOTreanchorHeldItem;
        n.writeTokens = NOTheldItemTokens;
        n.writeItemChain = NOTheldItemChainTokens;
        n.newRoot = NOTnewCalculationRoot;
        n.createChild = NOTchildOfHeldItem;
        n.evaluateText = NOTevaluatePathText;
        n.readPathToken = NOTreadPathToken;
        n.pathText = NOTstoredPathText;
        n.chainValue = NOTheldChainValue;
        n.assignChain = NOTassignHeldChain;
        n.itemText = NOTheldItemText;
        CALCsetServices(std::move(calc));
    }
    void TearDown() override
    {
        FVALsetServices({});
        CALCsetServices({});
        ERRsetFatalHandler({});
        // The module is withdrawn before it is closed, so that nothing looks up a text in a closed
        // one.
        RESsetTextModule(nullptr);
        RESclose(module_);
    }

private:
    REStextModule* module_ = nullptr;
};

// The initializer runs before main, which registers the environment in time for the tests.
// GoogleTest takes ownership of it and deletes it; the variable exists to make the call happen.
const auto* registered = ::testing::AddGlobalTestEnvironment(new notationEnvironment);

}  // namespace
