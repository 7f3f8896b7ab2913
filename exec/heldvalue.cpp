// Values held for field reference parameters: see heldvalue.h.
#include "exec/heldvalue.h"

#include "notation/stepitems.h"

namespace {

// A value item over a shared cell: its copies (the steps of a path made from it) share the cell.
class heldvalueitem : public valueitem {
public:
    heldvalueitem(std::shared_ptr<EXECheldValue::cell> shared, uint32_t* serialOut)
        : valueitem(&shared->at, serialOut, true), shared_(std::move(shared))
    {}
    notationitem* duplicate(uint32_t* serialOut) override
    {
        auto* d = new heldvalueitem(shared_, serialOut);
        giveFlagsTo(*d);
        return d;
    }

private:
    std::shared_ptr<EXECheldValue::cell> shared_;
};

}  // namespace

EXECheldValue::EXECheldValue(const RECREF& context, fldval* outside) : cell_(std::make_shared<cell>())
{
    cell_->at = outside;
    held_.setItem(context, new heldvalueitem(cell_, nullptr), true, false);
    passed_.setItem(context, held_.getItem(), false, false);
}

EXECheldValue::EXECheldValue(const RECREF& context, fldval& value) : EXECheldValue(context, nullptr)
{
    cell_->own.take(value);
    cell_->at = &cell_->own;
}

EXECheldValue::~EXECheldValue()
{
    passed_.releaseItem();
    held_.releaseItem();
    // Items made from the parameter and kept elsewhere go on reading the value as it was left.
    if (cell_.use_count() > 1 && cell_->at != &cell_->own) {
        cell_->own.assign(*cell_->at);
        cell_->own.makeOwnCopy();
        cell_->at = &cell_->own;
    }
}

fldval& EXECheldValue::value() { return *cell_->at; }
