// The dispatcher of notation requests on component members: see compobjects.h.
#include "external/compobjects.h"

#include "calc/valueref.h"
#include "datafile/dmforwards.h"
#include "external/compnames.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "notation/params.h"
#include "values/fldval.h"

namespace {

// Set on an entry whose value the component replaced; writeBack copies entries with this flag and
// passes over the rest.
constexpr uint8_t paramChanged = ECOparamChanged;
constexpr uint8_t noNumber = ECOparamNoNumber;

// The member's name as its index keeps it: without its first character, or without "$::".
void memberName(const fldval& value, str255& out)
{
    fldvalbuf copy;
    copy.assign(value);
    str255 text;
    copy.getChar(text);
    const unsigned char* c = text.chars();
    const int n = text.length();
    // "$::name" loses three characters and "$name" loses one, so both give "name"; an empty name
    // stays empty.
    const int skip = n > 2 && c[1] == ':' && c[2] == ':' ? 3 : n > 0 ? 1 : 0;
    out.set(c + skip, n - skip, text.tag());
}

// The member row of the request: a method first, then a property.
bool findMember(EXTnotationRequest& r, int32_t& row, bool& method)
{
    // A row the caller already found is taken as it is, with rowIsMethod telling its kind, so such
    // a request needs neither names nor a name.
    row = r.row;
    method = r.rowIsMethod;
    if (row)
        return true;
    if (!r.names || !r.name)
        return false;
    str255 name;
    memberName(*r.name, name);
    // A name that both tables hold resolves to the method. When the methods don't have it, row is
    // 0 here and the property lookup below sets it again.
    if (r.names->methods && (row = r.names->methods->find(*r.lib, name, true)) != 0) {
        method = true;
        return true;
    }
    method = false;
    return r.names->properties && (row = r.names->properties->find(*r.lib, name, true)) != 0;
}

void description(extcomplib& lib, int32_t row, fldval& result)
{
    str255 text;
    EXTCOMPgetItemText(lib, row, text, false, false);
    // The position counts from 1 and 0 means no colon, so chars() + colon is the character behind
    // it: "$x:Text" has its colon at 3 and gives the 4 characters "Text". A text without a colon
    // is answered whole.
    if (int colon = text.pos(':', STRtagNeutral))
        text.set(text.chars() + colon, text.length() - colon, text.tag());
    result.setChar(text, 0);
}

// Parameter 1 into the first entry (with the item and the block, for a by-reference parameter),
// the others appended as numbered entries.
void addParameters(EXTnotationRequest& r, EXTCompInfo& info, EXTParamInfo& first)
{
    // A request without parameters leaves the first entry in the chain with a null value; that
    // entry still carries the member's id.
    const int count = r.params ? r.params->count() : 0;
    for (int n = 1; n <= count; ++n) {
        auto* value = new fldval;
        r.params->get(n, *value);
        // The entry works on its own copy, so a change by the component reaches the caller's
        // variable through writeBack.
        value->makeOwnCopy();
        if (n > 1) {
            ECIaddParam(info, nullptr, n, value, nullptr, nullptr);
            continue;
        }
        first.value = value;
        first.typeWord = value->type();
        first.flags |= ECOparamHasExtras;
        first.extra1 = r.item;
        first.extra2 = r.params;
    }
}

// The parameters the component changed, written back into the variables they came from.
void writeBack(EXTnotationRequest& r, EXTCompInfo& info)
{
    for (EXTParamInfo* p = info.params; p && r.params; p = p->next) {
        if (!(p->flags & paramChanged) || !p->value || p->number == 0 || p->number == noNumber)
            continue;
        // A parameter that has no variable behind it gives no reference, and the changed value is
        // then dropped.
        FVALREF ref;
        if (r.params->getRef(p->number, ref) && !ref.isNull())
            DMputFieldVal(ref, *static_cast<fldval*>(p->value));
    }
}

int32_t send(EXTnotationRequest& r, EXTCompInfo& info, uint32_t message)
{
    return EXTCOMPsendMessage(*r.lib, r.window, message, r.wParam, r.lParam, info);
}

// Get, assign and call (step 8 of a request).
void getAssignOrCall(EXTnotationRequest& r, EXTCompInfo& info, EXTParamInfo& first, bool method, bool assign)
{
    // Assigning to a method sends no message and answers 0, so it needs no parameters. A prepared
    // chain already holds its values.
    if (!(assign && method) && !r.prepared)
        addParameters(r, info, first);
    if (assign) {
        r.result->setLong(method ? 0 : send(r, info, eECOmessSetProperty));
        return;
    }
    send(r, info, method ? eECOmessMethodCall : eECOmessGetProperty);
    // This has to come before the first entry loses its number below, since writeBack finds the
    // variable of parameter 1 by that number. With a prepared chain the caller copies the changes
    // back itself.
    if (method && !r.prepared)
        writeBack(r, info);
    if (!r.prepared)
        first.number = noNumber;
    if (EXTParamInfo* returned = ECIfindParam(info, ECOparamReturned); returned && returned->value) {
        r.result->assign(*static_cast<fldval*>(returned->value));
        // The returned value belongs to the chain, which can be freed right after this, so the
        // result needs data of its own.
        r.result->makeOwnCopy();
    }
}

}  // namespace

// Settles the operation, finds the member's row, answers what needs no component (description,
// membership), and otherwise builds a call record whose first entry names the member, sends one
// message and takes over the returned value. False is returned before any message for an unusable
// request; after a second read it can also be the component's own answer.
bool EXTCOMPobjectRequest(EXTnotationRequest& r)
{
    if (!r.lib || !r.result)
        return false;
    const bool recoded = r.op == EXTnotAssign || r.op == EXTnotCanAssign || r.op == EXTnotMembership ||
                         r.op == EXTnotSecondRead;
    // For the four recoded operations the sub-operation says what is wanted. Assign (9) with
    // sub-operation 0 is a plain assignment, with 11 it asks whether assigning is possible, and
    // with 2 it asks for the description.
    const int effective = recoded ? r.subOp : r.op;
    const bool canAssign = r.op == EXTnotCanAssign || (r.op == EXTnotAssign && r.subOp == EXTnotMembership);
    if (effective != EXTnotGet && effective != EXTnotDescription && !canAssign)
        return false;
    int32_t row = 0;
    bool method = false;
    if (!findMember(r, row, method))
        return false;
    if (effective == EXTnotDescription) {
        description(*r.lib, row, *r.result);
        return true;
    }
    // Getting this far proves that the name is a member, so the answer is 1 without asking the
    // component.
    if (r.op == EXTnotMembership) {
        r.result->setLong(1);
        return true;
    }
    if (r.op == EXTnotSecondRead && method)
        return false;
    // The call record keeps the address of this copy, so it must live until ECIfree; without a
    // notation context an empty one is passed.
    RECREF context;
    if (r.params && r.params->context)
        context.copy(*r.params->context);
    EXTCompInfo info;
    ECIinit(info, r.lib, &context, r.instanceContext, r.componentId);
    EXTParamInfo* first = r.prepared;
    if (first)
        info.params = first;
    else
        first = ECIaddParam(info, nullptr, 1, nullptr, nullptr, nullptr);
    // The component learns which member is meant from the first entry alone, so this is set for
    // prepared chains too.
    first->memberId = EXTCOMPgetItemLong(*r.lib, row);
    bool answer = true;
    if (canAssign) {
        r.result->setLong(method ? 0 : send(r, info, eECOmessCanAssign));
    } else if (r.op == EXTnotSecondRead) {
        // Here the component's answer decides the return value: 0 makes the request count as not
        // handled, even if a value came back.
        answer = send(r, info, eECOmessGetPropertyAlt) != 0;
        if (fldval* v = ECIreturnedValue(info)) {
            r.result->assign(*v);
            r.result->makeOwnCopy();
        }
    } else {
        getAssignOrCall(r, info, *first, method, r.op == EXTnotAssign);
    }
    // A prepared chain marked ECOparamForeignChain outlives this call and its caller frees it; one
    // without the mark ends here.
    ECIfree(info);
    return answer;
}
