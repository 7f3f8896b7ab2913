// The class inheritance window; see inherittree.h.
#include "ide/classbrowser/inherittree.h"

#include <algorithm>
#include <utility>

#include "core/config.h"
#include "core/texts.h"
#include "fields/attributes.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "ide/compstore/compstorewindow.h"
#include "ide/classbrowser/cbrkinds.h"
#include "ide/classbrowser/cbrlist.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/classitem.h"
#include "platform/xwnd.h"

namespace {

// The kinds that take superclasses, in the order the root shows them.
constexpr int treeKinds[] = {5, 2, 33, 3, 6, 32, 8, 10, 11};
constexpr int lastNumberedKind = 13;
// A superclass named so is an external component object.
constexpr char componentMark = '.';

wndinherit*& theWindow()
{
    static wndinherit* w = nullptr;
    return w;
}

std::string kindName(int kind)
{
    const std::string text = MEDtext(kind <= lastNumberedKind ? INHtextKindFirst + kind : INHtextKindLater + kind);
    return text.substr(0, text.find('$'));
}

std::string fullName(const CLASSREF& cls)
{
    str255 name;
    CLASSREF::fullName(cls, name);
    return MEDplain(name);
}

int kindOf(const CLASSREF& cls) { return CLASSREF::exists(cls) ? cls.library->getClassKind(cls.number) : 0; }

// Where a class hangs: under its superclass (found), under a component (its name), or at the top
// of its kind.
struct placing {
    CLASSREF superclass;
    std::string component;
};

placing placeOf(const CLASSREF& cls)
{
    placing p;
    libfile* library = nullptr;
    int32_t number = 0;
    str255 name;
    if (cls.library->getSuperclass(cls.number, library, number, &name) && APPlibIsOpen(library)) {
        p.superclass = CLASSREF{static_cast<tqappfile*>(library), number};
        if (kindOf(p.superclass) == kindOf(cls))
            return p;
        p.superclass = CLASSREF{};
    }
    const std::string text = MEDplain(name);
    if (!text.empty() && text[0] == componentMark)
        p.component = text;
    return p;
}

// Every class of a kind in the open libraries, in the tree's order.
std::vector<CLASSREF> classesOfKind(int kind)
{
    std::vector<std::pair<std::string, CLASSREF>> found;
    libfile* lib = nullptr;
    while (APPlibNext(lib, false, nullptr)) {
        auto* app = dynamic_cast<tqappfile*>(lib);
        if (!app || CSTisTemplateLibrary(app))
            continue;
        int32_t number = 0;
        str255 name;
        // Hidden classes stay out, as they do in the class browser.
        while (app->nextClassOfKind(number, kind, name, true, false))
            found.emplace_back(std::string(), CLASSREF{app, number});
    }
    for (auto& [key, cls] : found) {
        key = fullName(cls);
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CLASSREF> out;
    for (const auto& f : found)
        out.push_back(f.second);
    return out;
}

// The node a class belongs under now, when that node is there; null otherwise.
TREEnode* parentNodeFor(wndinherittree& t, const CLASSREF& cls)
{
    const placing p = placeOf(cls);
    if (p.superclass.library)
        return t.findClass(p.superclass);
    if (!p.component.empty())
        return t.findComponent(kindOf(cls), p.component);
    return t.findKind(kindOf(cls));
}

// Depth first over every node below a start (the start itself included unless it is null).
template <typename F>
TREEnode* findNode(TREEnode* start, const F& test)
{
    if (!start)
        return nullptr;
    if (test(start))
        return start;
    for (TREEnode* child : start->children)
        if (TREEnode* found = findNode(child, test))
            return found;
    return nullptr;
}

void setNodeText(TREEnode* node, const std::string& text)
{
    node->text = text;
    if (node->tree)
        node->tree->redrawNode(node);
}

}  // namespace

// ---- the tree

wndinherittree::wndinherittree(const FLDCREATE* record, wndinherit* o) : fldtree(record), owner(o) {}

INHnode* wndinherittree::dataOf(const TREEnode* node)
{
    if (!node)
        return nullptr;
    auto it = nodes.find(node->serial);
    return it == nodes.end() ? nullptr : &it->second;
}

TREEnode* wndinherittree::addClassNode(const CLASSREF& cls, TREEnode* parent)
{
    TREEnode* node = addNode(fullName(cls), 0, CBRclassIcon(cls, kindOf(cls)), false, parent, 0, nullptr, nullptr, true);
    if (!node)
        return nullptr;
    node->state |= TREEnExpandable;
    nodes[node->serial] = INHnode{cls.library, cls.number, std::string(), false};
    return node;
}

void wndinherittree::makeChildren(TREEnode* node)
{
    INHnode* data = dataOf(node);
    if (!data || data->made)
        return;
    data->made = true;
    const INHnode here = *data;  // the map may grow while children are added
    if (node == root) {
        for (int kind : treeKinds) {
            TREEnode* k = addNode(kindName(kind), 0, CBRkindIcon(kind, false), false, node, 0, nullptr, nullptr, true);
            if (!k)
                continue;
            k->state |= TREEnExpandable;
            nodes[k->serial] = INHnode{nullptr, kind, std::string(), false};
        }
        return;
    }
    if (here.library) {
        for (const CLASSREF& cls : WNDinheritSubclasses(CLASSREF{here.library, here.number}))
            addClassNode(cls, node);
        return;
    }
    for (const CLASSREF& cls : classesOfKind(here.number)) {
        const placing p = placeOf(cls);
        if (p.superclass.library)
            continue;
        if (!here.component.empty()) {
            if (p.component == here.component)
                addClassNode(cls, node);
            continue;
        }
        if (p.component.empty()) {
            addClassNode(cls, node);
            continue;
        }
        // A class derived from an external component: under the component's node, made once.
        if (findComponent(here.number, p.component))
            continue;
        TREEnode* c = addNode(p.component.substr(1), 0, INHiconComponent, false, node, 0, nullptr, nullptr, true);
        if (!c)
            continue;
        c->state |= TREEnExpandable;
        nodes[c->serial] = INHnode{nullptr, here.number, p.component, false};
    }
}

TREEnode* wndinherittree::findClass(const CLASSREF& cls) const
{
    return findNode(root, [&](TREEnode* n) {
        auto it = nodes.find(n->serial);
        return it != nodes.end() && it->second.library && MEDsameClass(CLASSREF{it->second.library, it->second.number}, cls);
    });
}

TREEnode* wndinherittree::findKind(int kind) const
{
    if (!root)
        return nullptr;
    for (TREEnode* child : root->children) {
        auto it = nodes.find(child->serial);
        if (it != nodes.end() && !it->second.library && it->second.number == kind)
            return child;
    }
    return nullptr;
}

TREEnode* wndinherittree::findComponent(int kind, const std::string& name) const
{
    TREEnode* k = findKind(kind);
    if (!k)
        return nullptr;
    for (TREEnode* child : k->children) {
        auto it = nodes.find(child->serial);
        if (it != nodes.end() && !it->second.library && it->second.component == name)
            return child;
    }
    return nullptr;
}

bool wndinherittree::classOf(const TREEnode* node, CLASSREF& out) const
{
    if (!node)
        return false;
    auto it = nodes.find(node->serial);
    if (it == nodes.end() || !it->second.library)
        return false;
    out = CLASSREF{it->second.library, it->second.number};
    return CLASSREF::exists(out);
}

intptr_t wndinherittree::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == TREEmOwner && TREEnode::isValid(reinterpret_cast<void*>(lp))) {
        auto* node = reinterpret_cast<TREEnode*>(lp);
        switch (wp) {
        case TREEaskExpand: makeChildren(node); return 1;
        case TREEaskCollapse: return 1;
        case TREEaskForget: nodes.erase(node->serial); break;
        default: break;
        }
    }
    if ((message == INHmsgMenuOpening || message == INHmsgContextMenu || message == INHmsgCommand) && owner)
        return owner->eventProc(win, message, wp, lp, flag);
    return fldtree::eventProc(win, message, wp, lp, flag);
}

void wndinherittree::currentLineChanged(int32_t now, int32_t before)
{
    fldtree::currentLineChanged(now, before);
    if (owner)
        owner->inspectCurrent(false);
}

// ---- the window

wndinherit::wndinherit(const FLDCREATE* record) : fldDialogWindow(record) { theWindow() = this; }

wndinherit::~wndinherit()
{
    if (theWindow() == this)
        theWindow() = nullptr;
    PRPdetach(this);
}

void wndinherit::inspectCurrent(bool again)
{
    CLASSREF cls;
    if (!tree || !tree->classOf(tree->nodeOfRow(tree->listCurrentLine()), cls))
        return;
    if (!again && PRPgetInspected() == this && MEDsameClass(inspected, cls))
        return;
    inspected = cls;
    RECREF ctx;
    ctx.init(cls.library);
    PRPbeginSelection(true);
    PRPinspect(ctx, this, 0, APPFMTnewClassItem(ctx, cls.library, cls.number, kindOf(cls), nullptr, 0), nullptr,
               false, false, false);
    PRPendSelection();
}

void wndinherit::setInfo(const std::string& text)
{
    if (fldbasic* f = WNDfieldByNumber(this, INHfieldInfo))
        FLDsetText(f, STRtagInternal, text.data(), int32_t(std::min<size_t>(text.size(), 255)), true);
}

void wndinherit::applyDisplay()
{
    if (fldbasic* f = WNDfieldByNumber(this, INHfieldToolbar))
        FLDshowWindow(f, display & INHshowToolbar);
    if (fldbasic* f = WNDfieldByNumber(this, INHfieldInfo))
        FLDshowWindow(f, display & INHshowInfo);
}

intptr_t wndinherit::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case INHmsgCommand: return WNDinheritCommand(int(wp)) ? 1 : 0;
    case INHmsgMenuOpening:
    case INHmsgContextMenu: WNDinheritMenuStates(); return 1;
    case INHmsgEditStates:
        if (wp == INHeditStatesRequest && lp && tree && tree->listCurrentLine() > 0)
            *reinterpret_cast<intptr_t*>(lp) |= INHeditHasLine;
        return 1;
    case INHmsgEditCommand:
        if (wp != INHeditInspector)
            break;
        inspectCurrent(XWNDtopWindow() != getWindowObject());
        PRPopenWindow();
        return 1;
    case INHmsgInfo:
        if (wp == INHinfoGiven && lp)
            setInfo(MEDplain(*reinterpret_cast<const strxxx*>(lp)));
        else if (wp == INHinfoOwn)
            setInfo(info);
        else if (wp == INHinfoRead && lp)
            info = MEDplain(*reinterpret_cast<const strxxx*>(lp));
        else
            return 0;  // a help request, say: the window has no topic of its own
        return 1;
    default: break;
    }
    return fldDialogWindow::eventProc(win, message, wp, lp, flag);
}

void wndinherit::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    if (child == tree && event.code == FLDevClick) {
        inspectCurrent(true);
        return;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

wndinherit* WNDinheritWindow() { return theWindow(); }

std::vector<CLASSREF> WNDinheritTopClasses(int kind)
{
    std::vector<CLASSREF> out;
    for (const CLASSREF& cls : classesOfKind(kind)) {
        const placing p = placeOf(cls);
        if (!p.superclass.library && p.component.empty())
            out.push_back(cls);
    }
    return out;
}

std::vector<CLASSREF> WNDinheritSubclasses(const CLASSREF& cls)
{
    std::vector<CLASSREF> out;
    if (!CLASSREF::exists(cls))
        return out;
    for (const CLASSREF& sub : classesOfKind(kindOf(cls)))
        if (MEDsameClass(placeOf(sub).superclass, cls))
            out.push_back(sub);
    return out;
}

// ---- keeping the tree current

namespace {

// The node's class is gone or hangs elsewhere now: true when it was removed.
bool removeIfMisplaced(wndinherittree& t, TREEnode* node, const CLASSREF& cls)
{
    if (CLASSREF::exists(cls) && node->parent == parentNodeFor(t, cls))
        return false;
    t.removeNode(node, false, false, true);
    return true;
}

}  // namespace

void WNDinheritClassChanged(const CLASSREF& cls)
{
    wndinherit* w = theWindow();
    if (!w || !w->tree)
        return;
    wndinherittree& t = *w->tree;
    TREEnode* node = t.findClass(cls);
    if (node && !removeIfMisplaced(t, node, cls)) {
        setNodeText(node, fullName(cls));
        return;
    }
    if (!CLASSREF::exists(cls))
        return;
    // Its new place shows it once that place's children are there (else they come when it opens).
    TREEnode* parent = parentNodeFor(t, cls);
    INHnode* data = t.dataOf(parent);
    if (parent && data && data->made)
        t.addClassNode(cls, parent);
}

void WNDinheritClassRenamed(const CLASSREF& cls)
{
    wndinherit* w = theWindow();
    if (!w || !w->tree)
        return;
    if (TREEnode* node = w->tree->findClass(cls))
        setNodeText(node, fullName(cls));
}

void WNDinheritClassMoved(const CLASSREF& cls)
{
    wndinherit* w = theWindow();
    if (!w || !w->tree)
        return;
    if (TREEnode* node = w->tree->findClass(cls))
        w->tree->removeNode(node, false, false, true);
    WNDinheritClassChanged(cls);
}

void WNDinheritClassDeleted(const CLASSREF& cls)
{
    wndinherit* w = theWindow();
    if (!w || !w->tree)
        return;
    if (TREEnode* node = w->tree->findClass(cls))
        w->tree->removeNode(node, false, false, true);
}

void WNDinheritLibraryBroadcast(libfile& library, int code)
{
    constexpr int closing = 28, opened = 29;
    wndinherit* w = theWindow();
    if (!w || !w->tree)
        return;
    wndinherittree& t = *w->tree;
    if (code == closing) {
        // The library's nodes go with their subtrees, whatever libraries those hold.
        while (TREEnode* node = findNode(t.root, [&](TREEnode* n) {
                   const INHnode* d = t.dataOf(n);
                   return d && d->library == &library;
               }))
            t.removeNode(node, false, false, true);
        return;
    }
    if (code != opened || !t.root)
        return;
    for (TREEnode* kindNode : std::vector<TREEnode*>(t.root->children)) {
        const INHnode* d = t.dataOf(kindNode);
        if (!d || !d->made || d->library || !d->component.empty())
            continue;
        for (const CLASSREF& cls : WNDinheritTopClasses(d->number))
            if (cls.library == &library && !t.findClass(cls))
                t.addClassNode(cls, kindNode);
    }
}
