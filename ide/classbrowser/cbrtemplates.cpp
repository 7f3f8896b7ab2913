// ide/classbrowser/cbrtemplates: see cbrtemplates.h.
#include "ide/classbrowser/cbrtemplates.h"

#include "core/errors.h"
#include "ide/classbrowser/browser.h"
#include "ide/classbrowser/cbrcopy.h"
#include "ide/classbrowser/cbrlist.h"
#include "ide/classbrowser/cbrnotify.h"
#include "ide/compstore/compstorewindow.h"
#include "ide/compstore/storelibrary.h"
#include "ide/compstore/templates.h"
#include "ide/idenums.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "notation/classitem.h"
#include "platform/xwnd.h"

namespace {

// The class the item names in its library: false when that library is not open or lacks it.
bool templateItemClass(const qdragitem& item, CLASSREF& out, int& kind)
{
    tqappfile* from = CSTitemLibrary(item);
    int32_t number = 0;
    // out is written only on success, so callers must test the result before using it.
    if (!from || !from->findClassByName(str255(item.name.c_str(), STRtagOs), number, kind, true, true))
        return false;
    out = CLASSREF{from, number};
    return true;
}

// CBRrowAdded ignores an unfilled list, so the list is filled before a class is made for it. A
// null list passes through.
tbrowserlist* filledTargetList(tbrowserlist* list)
{
    if (list && !list->filled())
        list->fill();
    return list;
}

}  // namespace

bool CBRcopyFromStore(tclassbrowser* b, const qdragitem& item, tbrowserlist* target, const str255* name)
{
    CLASSREF cls;
    int kind = 0;
    tqappfile* library = target ? target->library() : nullptr;
    // A null target gives a null library and ends here, which is why target can be used freely
    // further down.
    if (!item.subclassLibrary || !library || !templateItemClass(item, cls, kind))
        return false;
    str255 sub;
    // A given name is used as it stands; only the generated one is made unique, and failing that
    // nothing is made.
    if (name)
        sub = *name;
    else {
        sub = CBRtextWithName(CBRtxtNewClassName, str255(item.name.c_str(), STRtagOs));
        if (!CBROWSEuniqueName(sub, library, false))
            return false;
    }
    CLASSREF made;
    made.library = library;
    // The previous acting browser is put back before the error is looked at, so both outcomes
    // restore it.
    tclassbrowser* before = CBRactingBrowser();
    if (b) {
        CBRsetActingBrowser(b);
        b->busy = 1;
    }
    const int error = NOTclassAction(NOTactionMakeSubclass, cls.library, cls.number, &sub, kind, false, &made);
    // The browser may have closed during the action, so it is checked to be one still before the
    // flag is written.
    if (b && CBRisBrowser(b))
        b->busy = 0;
    CBRsetActingBrowser(before);
    if (error) {
        ERRreportNoLocation(false, error);
        return false;
    }
    CBRsuperclassChanged(made);
    // In a batch CBRrowAdded does not select the new row, so the last row is made current here; an
    // empty list is left alone.
    if (target->shown().rowCount())
        target->shown().setCurRow(target->shown().rowCount());
    return true;
}

bool CBRdropOnLibrary(tclassbrowser* b, const qdragitem& item, const str255* name)
{
    tbrowserlist* target = b ? filledTargetList(b->currentList()) : nullptr;
    if (!target || !target->library())
        return false;
    // Marks a batch, so that CBRrowAdded holds back counts and selection. From here on there is no
    // early return: CBRfinishCopy must run on failures too.
    b->batch |= 1;
    bool made = false;
    if (item.subclassLibrary) {
        made = CBRcopyFromStore(b, item, target, name);
    } else {
        CLASSREF cls;
        int kind = 0;
        CBRclassData data;
        if (templateItemClass(item, cls, kind)) {
            if (int e = CBRclassDataOf(cls, kind, data))
                ERRreportNoLocation(false, e);
            else {
                data.name = name ? *name : str255(item.name.c_str(), STRtagOs);
                CBRcopyState state;
                CBRcopyOneClass(b, target, data, true, name != nullptr, state);
                // CBRcopyOneClass reports through the state: a library in firstClass means that a
                // class was made.
                made = state.firstClass.library != nullptr;
            }
        }
    }
    CBRfinishCopy(b);
    return made;
}

void CBRdrop(tclassbrowser* b, const qdragitem& item)
{
    if (!b || !CBRisBrowser(b) || item.itemType != eCSTmaskClassTemplates)
        return;
    if (b->windowObject)
        XWNDbringToFront(b->windowObject, 1, 0);
    qdragitem standard;
    // An item is the default only if both name and library match the store's default for its kind;
    // a template of the same name from another library is copied like any other.
    const bool isDefault = CSTgetDefaultTemplate(CSTglobalStore(), item.kind, standard) &&
                           standard.name == item.name && standard.library == item.library;
    if (item.newClass || isDefault) {
        // A kind without a new-class command gives 0, and the drop then does nothing more.
        if (const int32_t command = CBRnewClassCommand(item.kind))
            b->doCommand(command, 0, 0, false);
        return;
    }
    CBRdropOnLibrary(b, item, nullptr);
}

// Unlike CBRcopyFromStore it works without a browser: none is made acting or busy, and the name is
// used as given. A subclass is made when the item names a subclass library, otherwise a copy from
// the class's record.
int CBRcopyDragItem(tqappfile* target, const qdragitem& item, const str255& name)
{
    CLASSREF cls;
    int kind = 0;
    if (!target || !templateItemClass(item, cls, kind))
        return -1;
    CLASSREF made;
    made.library = target;
    if (item.subclassLibrary) {
        str255 sub(name);
        if (int e = NOTclassAction(NOTactionMakeSubclass, cls.library, cls.number, &sub, kind, false, &made)) {
            ERRreportNoLocation(false, e);
            return -1;
        }
        CBRsuperclassChanged(made);
        return 0;
    }
    CBRclassData data;
    if (int e = CBRclassDataOf(cls, kind, data)) {
        ERRreportNoLocation(false, e);
        return -1;
    }
    return CBRcreateClassFrom(target, name, kind, data.record, made) ? 0 : -1;
}
