// print/repinstitem: the item that stands for a running report's instance. It is the instance's
// own root item, so every item of the instance (the $cinst of its methods, one reached through
// $ireports) is a copy of it: besides what every instance answers, its group is the report
// instances' group and it reaches the fields the printer is printing.
#include "print/repitems.h"

#include "library/instance.h"
#include "notation/errnums.h"
#include "notation/instanceitem.h"
#include "notation/rootitem.h"
#include "print/prinums.h"
#include "print/repinst.h"
#include "print/reportprinter.h"
#include "values/fldval.h"

namespace {

constexpr int subAvailable = 11;

class repinstitem final : public instanceitem {
public:
    repinstitem(repinst& instance, notationitem* parent, std::int16_t id) : instanceitem(&instance, parent, id) {}

    notationitem* duplicate(std::uint32_t*) override;
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override;
    notationitem* makeChild(const RECREF& ctx, std::int16_t id) override;

private:
    repinst* report() const
    {
        instlevel* l = level();
        return l && l->isInstance() && l->instance->kind == REPinstanceKind ? static_cast<repinst*>(l->instance)
                                                                            : nullptr;
    }
};

notationitem* repinstitem::duplicate(std::uint32_t*)
{
    repinst* i = report();
    if (!i)
        return nullptr;
    auto* copy = new repinstitem(*i, nullptr, id());
    giveFlagsTo(*copy);
    return copy;
}

int repinstitem::callMethod(int m1, int m2, int m3, notationparams& params, fldval& result)
{
    repinst* i = report();
    if (i && m1 == NOTidGroup && m3 == 0 && (m2 == REPopGet || m2 == subAvailable)) {
        if (m2 == subAvailable) {
            NOTsetBool(result, true);
            return 1;
        }
        // The group it was reached through, else the report instances' group.
        notationitem* step = findAncestor(NOTidReports, NOTidReports);
        notationitem* group = step ? step->clone() : nullptr;
        if (!group)
            group = NOTnewPlainItem(std::int16_t(NOTidReports), NOTnewItem());
        result.setItemRef(group, true);
        return 1;
    }
    if (i && m1 == 0 && m2 == REPopGet && m3 == 0) {
        result.setItemRef(REPnewInstanceItem(*i, nullptr, 0), true);
        return 1;
    }
    return instanceitem::callMethod(m1, m2, m3, params, result);
}

notationitem* repinstitem::makeChild(const RECREF& ctx, std::int16_t id)
{
    repinst* i = report();
    repprintobj* p = i && i->printer && REPisActivePrinter(i->printer) ? i->printer : nullptr;
    if (!p || (id != REPidCurrentFieldItem && id != REPidCurrentMarkerItem))
        return instanceitem::makeChild(ctx, id);
    const std::int32_t ident = id == REPidCurrentFieldItem ? p->currentField : p->currentMarker;
    if (!ident)
        return nullptr;
    notationitem* parent = clone();
    return parent ? REPnewFieldItem(*i, ident, parent) : nullptr;
}

}  // namespace

notationitem* REPnewInstanceItem(repinst& instance, notationitem* parent, std::int16_t id)
{
    return new repinstitem(instance, parent, id);
}
