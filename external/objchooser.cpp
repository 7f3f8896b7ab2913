// The object class chooser: its tree of classes and component objects, the names of its nodes, and
// finding a name's node again; see objchooser.h.
#include "external/objchooser.h"

#include <algorithm>

#include "core/locale.h"
#include "core/strings.h"
#include "core/texts.h"
#include "external/compapi.h"
#include "external/compstore.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/names.h"

namespace {

constexpr int objectClassKind = 11;
constexpr int32_t hiddenObject = 0x2000;
constexpr int32_t subObjectColour = int32_t(0x80000011u);
constexpr int txtClassGroup = 24960, txtObjectGroup = 24961, txtNone = 24962, txtEmptyTree = 24963;
constexpr int txtSessionEnding = 25197, txtSubObject = 25198;

std::string textOf(int id)
{
    str255 t;
    RESloadString(id, t);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

void setText(strxxx& out, const std::string& text) { out.set(text.data(), int(text.size()), STRtagInternal); }

char separator() { return char(LOCchars.nameSeparator); }

std::string libraryName(tqappfile* library) { return library ? plain(library->internalName) : std::string(); }

std::string classGroupText(tqappfile* library)
{
    std::string t = textOf(txtClassGroup);
    const size_t at = t.find('$');
    if (at != std::string::npos)
        t.replace(at, 1, libraryName(library));
    return t;
}

bool sameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool endsWithNoCase(const std::string& text, const std::string& end)
{
    return !end.empty() && text.size() >= end.size() && sameNoCase(text.substr(text.size() - end.size()), end);
}

std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t at = path.find('\\', start);
        const std::string part = path.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!part.empty())
            parts.push_back(part);
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    return parts;
}

TREEnode* addNode(extobjtreefield& tree, const std::string& text, int32_t value, int32_t icon, TREEnode* parent,
                  void* library)
{
    TREEnode* n = tree.addNode(text, value, icon, false, parent, 0, nullptr, nullptr, false);
    if (n && library)
        tree.setLibrary(n, library);
    return n;
}

TREEnode* childNamed(extobjtreefield& tree, TREEnode* parent, const std::string& text)
{
    if (parent) {
        for (TREEnode* c : parent->children)
            if (c->text == text)
                return c;
        return nullptr;
    }
    for (int32_t r = 1; r <= tree.getLineCount(); ++r)
        if (TREEnode* n = tree.nodeOfRow(r); n && !n->parent && n->text == text)
            return n;
    return nullptr;
}

void expandNode(extobjtreefield& tree, TREEnode* node)
{
    if (!node || node->expanded() || !node->canExpand())
        return;
    if (node->parent)
        expandNode(tree, node->parent);
    if (const int32_t row = tree.rowOfNode(node); row > 0)
        tree.toggleRow(row, true);
}

void makeCurrent(extobjtreefield& tree, TREEnode* node)
{
    if (node->parent)
        expandNode(tree, node->parent);
    if (const int32_t row = tree.rowOfNode(node); row > 0)
        tree.setCurrentLine(row, true);
}

// The component object nodes of one library under the object group (made on first need).
void addLibraryObjects(extobjtreefield& tree, extcomplib& lib, const EXTobjectTreeFill& fill, TREEnode*& group)
{
    if (!lib.items || lib.objFirst <= 0 || lib.objLast < lib.objFirst)
        return;
    const bool topLevel = lib.flags & ECOflagObjectsTopLevel;
    const int32_t icon = fill.noIcons ? 0 : EXTiconObjects;
    bool pathSaved = false;
    for (int32_t row = lib.objFirst; row <= lib.objLast; ++row) {
        str255 text;
        EXTCOMPgetItemText(lib, row, text, true, false);
        if (text.isEmpty() || (EXTCOMPgetItemNumber(lib, row) & hiddenObject))
            continue;
        TREEnode* parent = nullptr;
        if (!topLevel) {
            if (!group)
                group = addNode(tree, textOf(txtObjectGroup), EXTnodeGroup, icon, nullptr, nullptr);
            parent = group;
        }
        const std::string descriptor = EXTCOMPgetItemDescriptor(lib, row);
        const std::vector<std::string> path = splitPath(descriptor.c_str());
        if (topLevel && !path.empty() && !pathSaved && fill.saved) {
            fill.saved->expanded.emplace_back(path.front(), 1);
            pathSaved = true;
        }
        for (const std::string& part : path) {
            TREEnode* found = childNamed(tree, parent, part);
            parent = found ? found : addNode(tree, part, EXTnodeGroup, icon, parent, nullptr);
        }
        const std::string name = plain(text);
        TREEnode* object = addNode(tree, name, -(row + 1), icon, parent, &lib);
        if (fill.withSubObjects && (lib.flags & ECOflagSqlObjects) && object &&
            endsWithNoCase(name, textOf(txtSessionEnding))) {
            TREEnode* sub = addNode(tree, textOf(txtSubObject), EXTnodeSubObject, icon, object, &lib);
            if (sub)
                sub->colour = uint32_t(subObjectColour);
        }
    }
}

// The texts of the expanded nodes, so that a rebuilt tree opens them again.
void keepExpanded(extobjtreefield& tree, extobjchooser& saved)
{
    for (int32_t r = 1; r <= tree.getLineCount(); ++r)
        if (TREEnode* n = tree.nodeOfRow(r); n && n->expanded())
            saved.expanded.emplace_back(n->text, n->level);
}

void restoreExpanded(extobjtreefield& tree, const std::vector<std::pair<std::string, int32_t>>& texts)
{
    for (const auto& [text, level] : texts)
        for (int32_t r = 1; r <= tree.getLineCount(); ++r)
            if (TREEnode* n = tree.nodeOfRow(r); n && n->level == level && n->text == text) {
                expandNode(tree, n);
                break;
            }
}

}  // namespace

// ---- the tree

extobjtreefield::extobjtreefield(const FLDCREATE* record) : fldtree(record) {}

void* extobjtreefield::libraryOf(const TREEnode* node) const
{
    const auto it = libraries_.find(node);
    return it == libraries_.end() ? nullptr : it->second;
}

void extobjtreefield::setLibrary(const TREEnode* node, void* library) { libraries_[node] = library; }

void extobjtreefield::forget() { libraries_.clear(); }

std::string extobjtreefield::tipOf(const TREEnode* node) const
{
    if (!node)
        return {};
    if (node->ident == EXTnodeClass) {
        auto* library = static_cast<tqappfile*>(libraryOf(node));
        if (!library || !libfile::isRegistered(library))
            return {};
        str255 name;
        setText(name, node->text);
        int32_t number = 0;
        int kind = 0;
        if (!library->findClassByName(name, number, kind, true, true))
            return {};
        str255 description;
        library->getClassDescription(number, description);
        return plain(description);
    }
    if (node->ident < EXTnodeClass) {
        auto* lib = static_cast<extcomplib*>(libraryOf(node));
        if (!lib || !lib->items)
            return {};
        str255 text;
        EXTCOMPgetItemText(*lib, -node->ident - 1, text, false, false);
        const std::string t = plain(text);
        const size_t colon = t.find(':');
        return colon == std::string::npos ? std::string() : t.substr(colon + 1);
    }
    return {};
}

intptr_t extobjtreefield::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmTooltip && wp == FLDtipAsked && lp && win == FLDgetHwnd(this)) {
        auto& request = *reinterpret_cast<FLDtipRequest*>(lp);
        if (!request.ready) {
            const int32_t row = lineAtPoint(qpoint{int16_t(request.x), int16_t(request.y)});
            TREEnode* node = nodeOfRow(row);
            const std::string tip = tipOf(node);
            if (!tip.empty()) {
                const qrect r = textRect(row, node);
                request.text = tip;
                request.left = r.left;
                request.top = r.top;
                request.right = r.right;
                request.bottom = r.bottom;
                return 1;
            }
        }
    }
    return fldtree::eventProc(win, message, wp, lp, flag);
}

// ---- filling

int32_t EXTCOMPlistObjectClasses(extobjtreefield& tree, const EXTobjectTreeFill& fill)
{
    int32_t count = 0;
    auto addLibrary = [&](tqappfile* library) {
        TREEnode* group = nullptr;
        int32_t number = 0;
        str255 name;
        while (library->nextClassOfKind(number, objectClassKind, name, true, false)) {
            if (fill.leaveOut && fill.leaveOut->library == library && fill.leaveOut->number == number)
                continue;
            if (fill.headings && !group)
                group = addNode(tree, classGroupText(library), EXTnodeGroup, fill.noIcons ? 0 : EXTiconClasses,
                                nullptr, nullptr);
            if (addNode(tree, plain(name), EXTnodeClass, 0, group, library))
                ++count;
        }
    };
    if (fill.library && libfile::isRegistered(fill.library))
        addLibrary(fill.library);
    libfile* l = nullptr;
    while (APPlibNext(l, false, nullptr))
        if (auto* library = dynamic_cast<tqappfile*>(l); library && library != fill.library)
            addLibrary(library);
    return count;
}

int32_t EXTCOMPfillObjectTree(extobjtreefield& tree, const EXTobjectTreeFill& fill)
{
    std::vector<std::pair<std::string, int32_t>> before;
    if (fill.saved) {
        fill.saved->expanded.clear();
        keepExpanded(tree, *fill.saved);
        before = fill.saved->expanded;
    }
    tree.clearAll();
    tree.forget();
    tree.showIcons = !fill.noIcons;
    if (fill.noneNode)
        addNode(tree, textOf(txtNone), EXTnodeNone, fill.noIcons ? 0 : EXTiconClasses, nullptr, nullptr);
    int32_t classes = 0;
    if (!fill.libraryFilter)
        classes = EXTCOMPlistObjectClasses(tree, fill);
    if (fill.saved)
        fill.saved->expanded.assign(1, {textOf(txtObjectGroup), 1});
    TREEnode* group = nullptr;
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next) {
        if (fill.libraryFilter && plain(lib->name) != *fill.libraryFilter)
            continue;
        addLibraryObjects(tree, *lib, fill, group);
    }
    if (fill.saved) {
        restoreExpanded(tree, fill.saved->expanded);
        restoreExpanded(tree, before);
        fill.saved->expanded.insert(fill.saved->expanded.end(), before.begin(), before.end());
    }
    tree.recalcWidth();
    return classes;
}

// ---- names

void EXTCOMPobjectNodeName(extobjtreefield& tree, const TREEnode* node, tqappfile* library, bool qualify,
                           bool separate, strxxx& out)
{
    setText(out, "");
    if (!node)
        return;
    if (node->ident == EXTnodeClass) {
        auto* owner = static_cast<tqappfile*>(tree.libraryOf(node));
        if (owner && (owner != library || qualify))
            setText(out, libraryName(owner) + separator() + node->text);
        else
            setText(out, node->text);
        return;
    }
    // Only object and sub-object nodes carry a component library (an object's value can equal
    // the none node's).
    auto* lib = static_cast<extcomplib*>(tree.libraryOf(node));
    const bool subObject = node->ident == EXTnodeSubObject;
    if (!lib || (!subObject && node->ident >= EXTnodeClass))
        return;
    // The parts from the object's topmost path node down: the group node is not a part.
    std::vector<std::string> parts;
    for (const TREEnode* n = node; n; n = n->parent) {
        if (!n->parent && n->ident == EXTnodeGroup && n->text == textOf(txtObjectGroup) &&
            !(lib->flags & ECOflagObjectsTopLevel))
            break;
        parts.push_back(n->text);
    }
    std::reverse(parts.begin(), parts.end());
    std::string path;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            path += '\\';
        path += parts[i];
    }
    if (subObject)
        if (const size_t first = path.find('\\'); first != std::string::npos)
            path.insert(first, 1, '\\');
    if (separate) {
        if (path.find('.') != std::string::npos)
            path = std::string(NOTnameQuote()) + path + NOTnameQuote();
        setText(out, path);
        return;
    }
    setText(out, std::string(1, separator()) + plain(lib->name) + separator() + path);
}

bool EXTCOMPselectObjectName(extobjtreefield& tree, const strxxx& name, const std::string* separateText)
{
    std::string text = plain(name);
    if (text.empty()) {
        for (int32_t r = 1; r <= tree.getLineCount(); ++r)
            if (TREEnode* n = tree.nodeOfRow(r); n && n->ident == EXTnodeNone && !tree.libraryOf(n)) {
                makeCurrent(tree, n);
                return true;
            }
        return false;
    }
    const char sep = separator();
    if (text.front() == sep || separateText) {
        TREEnode* group = childNamed(tree, nullptr, textOf(txtObjectGroup));
        expandNode(tree, group);
        if (!separateText) {
            const size_t second = text.find(sep, 1);
            text = second == std::string::npos ? std::string() : text.substr(second + 1);
        } else if (text.size() >= 2 && text.front() == NOTnameQuote()[0] && text.back() == NOTnameQuote()[0]) {
            text = text.substr(1, text.size() - 2);
        }
        // A doubled "\" stands before a sub-object: it is one more step down.
        std::vector<std::string> parts = splitPath(text);
        if (parts.empty())
            return false;
        TREEnode* at = nullptr;
        for (size_t i = 0; i < parts.size(); ++i) {
            TREEnode* found = childNamed(tree, at ? at : group, parts[i]);
            if (!found && !at)
                found = childNamed(tree, nullptr, parts[i]);
            if (!found)
                return false;
            at = found;
            if (i + 1 < parts.size())
                expandNode(tree, at);
        }
        makeCurrent(tree, at);
        return true;
    }
    const size_t at = text.find(sep);
    if (at != std::string::npos) {
        tqappfile* owner = nullptr;
        str255 lib;
        setText(lib, text.substr(0, at));
        owner = dynamic_cast<tqappfile*>(APPlibFindByName(lib, false, nullptr));
        TREEnode* group = owner ? childNamed(tree, nullptr, classGroupText(owner)) : nullptr;
        if (!group)
            return false;
        expandNode(tree, group);
        TREEnode* cls = childNamed(tree, group, text.substr(at + 1));
        if (!cls)
            return false;
        makeCurrent(tree, cls);
        return true;
    }
    if (TREEnode* n = childNamed(tree, nullptr, text)) {
        makeCurrent(tree, n);
        return true;
    }
    return false;
}
