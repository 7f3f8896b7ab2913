// The notation of pools and registered session objects (see sqlobjitems.h).
#include "sql/sqlobjitems.h"

#include <memory>
#include <vector>

#include "calc/valueref.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/objects.h"
#include "notation/childlists.h"
#include "core/texts.h"
#include "notation/instanceitem.h"
#include "notation/item.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/rootitem.h"
#include "sql/sessionpools.h"
#include "sql/sqlobjects.h"
#include "values/fldval.h"

namespace {

// The instance whose method made the notation request (null outside a method).
void* callerOf(const notationparams& params)
{
    return params.context ? params.context->getInstanceOrRunning() : nullptr;
}

constexpr int kItself = 0;
constexpr int kName = 1;
constexpr int kFindByName = 40;
constexpr int kFindById = 41;
constexpr int kFirst = 42;
constexpr int kNext = 47;
constexpr int kRemove = 49;
constexpr int kAssign = 9;
constexpr int kCanAssign = 10;

notationitem* itemOf(fldval& value)
{
    notationitem* it = value.type() == fftItemRef ? value.getItemRef(false, true) : nullptr;
    return it && NOTisItem(it) ? it : nullptr;
}

notationitem* groupParent(int group) { return NOTnewPlainItem(int16_t(group), NOTnewItem()); }

class poolitem final : public notationitem {
public:
    poolitem(SQLPOOLpool* pool, notationitem* parent)
        : notationitem(SQLPOOLitemId, parent ? parent : groupParent(SQLPOOLgroupId), 0, NOTfullChildList()),
          pool_(pool)
    {}
    SQLPOOLpool* pool() const { return SQLPOOLisPool(pool_) ? pool_ : nullptr; }

    notationitem* duplicate(uint32_t* serialOut) override
    {
        auto* d = new poolitem(pool_, nullptr);
        giveFlagsTo(*d);
        if (serialOut)
            *serialOut = d->serial();
        return d;
    }
    bool isSameItem(const RECREF& ctx, notationitem* other) override
    {
        return other && NOTisItem(other) && other->kind() == kind() &&
               static_cast<poolitem*>(other)->pool_ == pool_ && notationitem::isSameItem(ctx, other);
    }
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override
    {
        SQLPOOLpool* p = pool();
        if (p && m3 == 0)
            switch (m1) {
            case kItself:
                if (m2 != 0)
                    break;
                result.setItemRef(new poolitem(p, nullptr), true);
                return 1;
            case kName: {
                if (m2 != 0)
                    break;
                str255 name;
                SQLPOOLname(p, name);
                result.setChar(name, 0);
                result.makeOwnCopy();
                return 1;
            }
            case SQLPOOLpropCount:
                if (m2 == kCanAssign) {
                    NOTsetBool(result, true);
                    return 1;
                }
                if (m2 == kAssign) {
                    fldval n;
                    params.get(1, n);
                    NOTsetBool(result, SQLPOOLsetSize(p, n.getLong(), callerOf(params)) == 0);
                    return 1;
                }
                result.setLong(SQLPOOLsessionCount(p));
                return 1;
            case SQLPOOLpropFree: result.setLong(SQLPOOLfreeCount(p)); return 1;
            case SQLPOOLmethTake:
            case SQLPOOLmethTakeReference: {
                fldval wait;
                params.get(1, wait);
                bool ok = false;
                double seconds = params.count() >= 1 ? double(wait.getLongConv(ok)) : 0;
                objinst* session = SQLPOOLwaitForSession(p, seconds);
                if (!session)
                    break;
                if (m1 == SQLPOOLmethTake)
                    result.setObject(session, true);
                else
                    result.setObjRef(new objref(session, true), true);
                return 1;
            }
            default: break;
            }
        return notationitem::callMethod(m1, m2, m3, params, result);
    }

private:
    SQLPOOLpool* pool_;
};

class sessionitem final : public notationitem {
public:
    sessionitem(EXTOBJlink* link, int32_t id, notationitem* parent)
        : notationitem(SQLOBJsessionItemKind, parent ? parent : groupParent(SQLOBJsessionGroupId), 0,
                       NOTfullChildList()),
          link_(link), id_(id)
    {}
    // The session object while its registration and instance last.
    objinst* session() const
    {
        return SQLOBJlinkIsValid(link_) && SQLOBJsessionId(link_) == id_ ? link_->liveOwner() : nullptr;
    }

    notationitem* duplicate(uint32_t* serialOut) override
    {
        auto* d = new sessionitem(link_, id_, nullptr);
        giveFlagsTo(*d);
        if (serialOut)
            *serialOut = d->serial();
        return d;
    }
    bool isSameItem(const RECREF& ctx, notationitem* other) override
    {
        return other && NOTisItem(other) && other->kind() == kind() && static_cast<sessionitem*>(other)->id_ == id_ &&
               notationitem::isSameItem(ctx, other);
    }
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override
    {
        objinst* s = session();
        if (s && m3 == 0) {
            switch (m1) {
            case kItself:
                if (m2 != 0)
                    break;
                result.setItemRef(new sessionitem(link_, id_, nullptr), true);
                return 1;
            case kName: {
                if (m2 != 0)
                    break;
                str255 name;
                SQLOBJfindSessionById(id_, &name);
                result.setChar(name, 0);
                result.makeOwnCopy();
                return 1;
            }
            case SQLOBJpropRegistryId:
                if (m2 == 11) {
                    NOTsetBool(result, true);
                    return 1;
                }
                result.setLong(id_);
                return 1;
            case SQLOBJpropSessionObject: {
                int error = 0;
                objinst* copy = OBJcopyInstance(*s, error);
                if (!copy)
                    break;
                result.setObject(copy, true);
                return 1;
            }
            default: {
                if (m1 < 60 || m2 != 0)
                    break;
                // Any other member is the session object's own method of that id.
                std::vector<fldval> values(size_t(params.count() > 0 ? params.count() : 0));
                for (size_t i = 0; i < values.size(); ++i)
                    params.get(int(i) + 1, values[i]);
                if (s->callMethod(nullptr, 0, nullptr, m1, nullptr, values.empty() ? nullptr : values.data(),
                                  values.empty() ? INSTnoParameters : int(values.size()), &result))
                    return 1;
                break;
            }
            }
        }
        return notationitem::callMethod(m1, m2, m3, params, result);
    }

    EXTOBJlink* link() const { return link_; }

private:
    EXTOBJlink* link_;
    int32_t id_;
};

// A statement object of a registered session: its name is the session's with text 16742.
class statementitem final : public notationitem {
public:
    statementitem(EXTOBJlink* link, int32_t sessionId)
        : notationitem(SQLOBJstatementItemKind, NOTnewPlainItem(0, nullptr), 0, NOTcommonChildList()),
          link_(link), serial_(link && link->owner ? link->owner->serial : 0), sessionId_(sessionId)
    {}
    EXTOBJlink* link() const
    {
        objinst* owner = SQLOBJlinkIsValid(link_) ? link_->liveOwner() : nullptr;
        return owner && owner->serial == serial_ ? link_ : nullptr;
    }
    notationitem* duplicate(uint32_t* serialOut) override
    {
        auto* d = new statementitem(link_, sessionId_);
        d->serial_ = serial_;
        giveFlagsTo(*d);
        if (serialOut)
            *serialOut = d->serial();
        return d;
    }
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override
    {
        if (link() && m3 == 0 && m2 == 0 && m1 == kName) {
            str255 name, suffix;
            SQLOBJfindSessionById(sessionId_, &name);
            RESloadString(SQLOBJtextStatementOf, suffix);
            name.concat(suffix);
            result.setChar(name, 0);
            result.makeOwnCopy();
            return 1;
        }
        return notationitem::callMethod(m1, m2, m3, params, result);
    }

private:
    EXTOBJlink* link_;
    uint32_t serial_;
    int32_t sessionId_;
};

void member(fldval& result, notationitem* item)
{
    if (item)
        result.setItemRef(item, true);
    else
        NOTsetEmptyRef(result);
}

}  // namespace

notationitem* SQLPOOLnewItem(SQLPOOLpool* pool) { return pool ? new poolitem(pool, nullptr) : nullptr; }

SQLPOOLpool* SQLPOOLofItem(notationitem* item)
{
    return item && NOTisItem(item) && item->kind() == SQLPOOLitemId ? static_cast<poolitem*>(item)->pool() : nullptr;
}

notationitem* SQLOBJnewStatementItem(objinst& statement, int32_t sessionId)
{
    EXTOBJlink* link = statement.firstLink();
    return link && SQLOBJfindSessionById(sessionId) ? new statementitem(link, sessionId) : nullptr;
}

EXTOBJlink* SQLOBJcomponentOfItem(notationitem* item)
{
    if (!item || !NOTisItem(item))
        return nullptr;
    switch (item->kind()) {
    case SQLOBJsessionItemKind: {
        objinst* s = static_cast<sessionitem*>(item)->session();
        return s ? static_cast<sessionitem*>(item)->link() : nullptr;
    }
    case SQLOBJstatementItemKind: return static_cast<statementitem*>(item)->link();
    case NOTkindInstance: {
        objinst* object = OBJfromLevel(INSTgetFromObject(item));
        return object ? object->firstLink() : nullptr;
    }
    default: return nullptr;
    }
}

notationitem* SQLOBJnewSessionItem(int32_t id)
{
    EXTOBJlink* link = id ? SQLOBJfindSessionById(id) : nullptr;
    return link ? new sessionitem(link, id, nullptr) : nullptr;
}

bool SQLOBJrootGroup(notationitem*, int m1, int m2, int m3, notationparams& params, fldval& result)
{
    if ((m1 != SQLPOOLgroupId && m1 != SQLOBJsessionGroupId) || m3 != 0)
        return false;
    const bool pools = m1 == SQLPOOLgroupId;
    switch (m2) {
    case kFindByName: {
        str255 name;
        NOTparamText(params, 1, name);
        if (pools) {
            member(result, SQLPOOLnewItem(name.isEmpty() ? nullptr : SQLPOOLfindPool(name)));
        } else {
            int32_t id = 0;
            SQLOBJfindSession(name, &id);
            member(result, SQLOBJnewSessionItem(id));
        }
        return true;
    }
    case kFindById: {
        if (pools)
            return false;
        fldval id;
        params.get(1, id);
        member(result, SQLOBJnewSessionItem(id.getLong()));
        return true;
    }
    case kFirst:
        member(result, pools ? SQLPOOLnewItem(SQLPOOLnextPool(nullptr)) : SQLOBJnewSessionItem(SQLOBJfirstSession()));
        return true;
    case kNext: {
        fldval after;
        params.get(1, after);
        notationitem* it = itemOf(after);
        if (pools) {
            SQLPOOLpool* p = SQLPOOLofItem(it);
            member(result, p ? SQLPOOLnewItem(SQLPOOLnextPool(p)) : nullptr);
        } else {
            fldval id;
            notationparams none(nullptr, nullptr, nullptr, 0);
            bool ok = it && it->kind() == SQLOBJsessionItemKind && it->callMethod(SQLOBJpropRegistryId, 0, 0, none, id);
            member(result, ok ? SQLOBJnewSessionItem(SQLOBJnextSession(id.getLong())) : nullptr);
        }
        return true;
    }
    case kRemove: {
        if (!pools)
            return false;
        fldval which;
        params.get(1, which);
        SQLPOOLpool* p = SQLPOOLofItem(itemOf(which));
        if (p)
            SQLPOOLdestroyPool(p);
        NOTsetBool(result, p != nullptr);
        return true;
    }
    default: return false;
    }
}

bool SQLPOOLmakeFromClass(const CLASSREF& cls, notationparams& params, fldval& result)
{
    SQLPOOLspec spec;
    NOTparamText(params, 1, spec.name);
    fldval count;
    params.get(2, count);
    spec.count = count.getLong();
    spec.cls = cls;
    auto text = [&](int n) {
        str255 t;
        NOTparamText(params, n, t);
        t.convertCharset(STRtagInternal);
        std::string out(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
        // The password's copy on the stack goes as soon as it is read.
        for (int i = 0; i < t.length(); ++i)
            t.chars()[i] = 0;
        return out;
    };
    spec.host = text(3);
    spec.user = text(4);
    spec.password = text(5);
    NOTparamText(params, 6, spec.initMethod);
    spec.caller = callerOf(params);
    SQLPOOLpool* pool = SQLPOOLmakePool(spec);
    member(result, SQLPOOLnewItem(pool));
    return true;
}

bool SQLOBJmakeSchema(void* instance, const CLASSREF& schema, const strxxx& table)
{
    objinst* object = OBJfromLevel(instance);
    return object && SQLOBJsessionLink(*object) && SQLOBJmakeSchemaFromTable(*object, schema, table);
}
