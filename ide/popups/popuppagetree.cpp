// The icon page tree popup; see popuppagetree.h.
//
// The program's and the user's picture files are opened here, read only, for as long as the
// tree is filled; the libraries' icon tables are borrowed from the libraries.
#include "ide/popups/popuppagetree.h"

#include <memory>
#include <vector>

#include "core/file.h"
#include "core/queue.h"
#include "core/strings.h"
#include "core/texts.h"
#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/icons/iconfile.h"
#include "ide/icons/iconstable.h"
#include "ide/idenums.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

// Lets the user tick icon pages from several sources and turns the ticks into one property text,
// and back. POPfillPageTree adds a root for each source with its pages below, then splits the old
// value and sets the checked bit on the pages it names. Clicks flip that bit in the nodes, which
// hold the whole selection while the popup is open. On commit the roots are walked again and the
// checked pages are joined into the text. A root's ident is its source number, and this links the
// tree to the groups of the text.
constexpr int32_t treeField = 1;
// The popup ends with a commit on this too.
constexpr int32_t eventPopupEnds = 42;
// A child event of this detail (a page chosen in the tree) commits.
constexpr int32_t detailChosen = 6;
// These follow the order of the addColumn calls in POPcheckedPages.
constexpr int sourceColumn = 1, nameColumn = 2;
// Both the width of the name column and the length a name is cut to before it is stored there.
constexpr int32_t nameMost = 255;

const FLDCREATE* popupRecord()
{
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = int32_t(POPpageTreeTemplate);
        return c;
    }();
    return &r;
}

// Converts a copy, so the caller's string keeps its own character set.
std::string plain(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// A root named by a text: the text up to its first "." without its first "~".
std::string rootNameOf(const std::string& text)
{
    // Without a "." the find gives npos and the whole text is kept. "~Icons.dat" becomes "Icons".
    std::string name = text.substr(0, text.find('.'));
    if (const size_t tilde = name.find('~'); tilde != std::string::npos)
        name.erase(tilde, 1);
    return name;
}

std::unique_ptr<iconfile> openPictureFile(int text, std::string& shown)
{
    str255 name;
    RESloadString(text, name);
    // The root's name is set before the file is opened, so a source whose file fails to open still
    // gets a named root, just without pages.
    shown = rootNameOf(plain(name));
    FILEprogramRelative(name);
    auto f = std::make_unique<iconfile>();
    if (f->open(name, true) != 0)
        return nullptr;
    return f;
}

// A root and one child per page (children named prefix + page name).
void addSource(fldtree& tree, const std::string& name, int32_t source, iconfile* file, const std::string& prefix)
{
    TREEnode* root = tree.addNode(name, source, 0, false, nullptr, 0, nullptr, nullptr, false);
    if (!file)
        return;
    // Pages are numbered from 1 within their root. These idents can equal a source number, so code
    // looking for a source must compare roots alone, as rootsOf provides.
    int32_t row = 0;
    for (const ICFpageRow& page : file->listPages(false, 0, true))
        tree.addNode(prefix + plain(page.name), ++row, POPpageCheckIcon, false, root, 0, nullptr, nullptr, false);
}

std::vector<TREEnode*> rootsOf(fldtree& tree)
{
    std::vector<TREEnode*> roots;
    for (int32_t row = 1; row <= tree.listLineCount(); ++row)
        if (TREEnode* node = tree.nodeOfRow(row); node && !node->parent)
            roots.push_back(node);
    return roots;
}

// The child named so under the root of the source (under any open library's root for the last).
TREEnode* findPage(fldtree& tree, int32_t group, const std::string& name)
{
    for (TREEnode* root : rootsOf(tree))
        if (root->ident == group)
            if (TREEnode* page = tree.findNodeByText(root, name, false, true))
                return page;
    return nullptr;
}

struct valuename {
    std::string name;
    bool endsGroup = false;  // followed by ";"
};

// Cuts at each "," and ";" and keeps empty names, because an empty group still has to be counted.
// "A,B;;C" gives A, B (ends group), an empty name (ends group) and C, so checkNamed looks for A
// and B in group 0 and C in group 2. An empty text gives one empty name.
std::vector<valuename> splitValue(const std::string& text)
{
    std::vector<valuename> names(1);
    for (char c : text) {
        if (c == ',' || c == ';') {
            names.back().endsGroup = c == ';';
            names.emplace_back();
        } else {
            names.back().name += c;
        }
    }
    return names;
}

// Checks the pages the names give: a name of group 0 to 2 under the root of that source, a name
// of the last group under any open library's root.
void checkNamed(fldtree& tree, const std::vector<valuename>& names)
{
    int32_t group = POPpagesLibrary;
    for (const valuename& n : names) {
        if (!n.name.empty())
            if (TREEnode* page = findPage(tree, group, n.name))
                page->state |= POPpageChecked;
        // The group moves on after the name before the ";" was looked up, and also when that name
        // is empty. It stops at the last source, so further ";" stay in the open libraries' group.
        if (n.endsGroup && group < POPpagesOpenLibrary)
            ++group;
    }
}

}  // namespace

intptr_t fldpagetree::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // lp is checked to be a live node before it is used as one. Roots have no parent and are not
    // toggled; the message goes on to the base class in either case.
    if (message == TREEmOwner && wp == TREEaskIconClick && TREEnode::isValid(reinterpret_cast<void*>(lp))) {
        auto* node = reinterpret_cast<TREEnode*>(lp);
        if (node->parent) {
            node->state ^= POPpageChecked;
            redrawNode(node);
        }
    }
    return fldtree::eventProc(win, message, wp, lp, flag);
}

void POPfillPageTree(fldtree& tree, tqappfile* library, const std::string& value)
{
    if (library) {
        // The table is requested before ICTfile asks for its file. The edited library gets its
        // root even when that file is null, unlike the open libraries below, which are skipped.
        ICTcreate(*library);
        addSource(tree, plain(library->internalName), POPpagesLibrary, ICTfile(*library), std::string());
    }
    std::string shown;
    std::unique_ptr<iconfile> system = openPictureFile(ICPtxtSystemFile, shown);
    addSource(tree, shown, POPpagesSystem, system.get(), std::string());
    std::unique_ptr<iconfile> user = openPictureFile(ICPtxtUserFile, shown);
    addSource(tree, shown, POPpagesUser, user.get(), std::string());
    libfile* lib = nullptr;
    while (APPlibNext(lib, false, nullptr) && lib) {
        auto* app = dynamic_cast<tqappfile*>(lib);
        if (!app || !ICTcreate(*app) || !ICTfile(*app))
            continue;
        const std::string name = plain(app->internalName);
        // The prefix makes the node's text the "LIBRARY.page" form the value uses, so findPage and
        // POPcheckedPagesText need no special case for libraries.
        addSource(tree, name, POPpagesOpenLibrary, ICTfile(*app), name + ".");
    }
    // Must come last, as names are matched against nodes already in the tree.
    checkNamed(tree, splitValue(value));
}

qlist* POPcheckedPages(fldtree& tree)
{
    auto* l = new qlist(LSTstandard);
    l->addColumn(nullptr, fftdesc{fftInteger, 0, 0});
    l->addColumn(nullptr, fftdesc{fftChar, 0, nameMost});
    for (TREEnode* root : rootsOf(tree))
        for (TREEnode* page : root->children) {
            if (!(page->state & POPpageChecked))
                continue;
            int32_t row = 0;
            // When a row cannot be added, the list is returned with the rows filled so far.
            if (l->addRow(&row) || row < 1)
                return l;
            fldval cell;
            cell.setLong(root->ident);
            l->putColVal(row, sourceColumn, cell, false);
            str255 text;
            text.set(page->text.data(), int(std::min<size_t>(page->text.size(), nameMost)), STRtagInternal);
            cell.setChar(text, 0);
            l->putColVal(row, nameColumn, cell, false);
        }
    return l;
}

std::string POPcheckedPagesText(fldtree& tree)
{
    // One text per source number. Checked pages of all open libraries gather in the last one, in
    // tree order.
    std::string groups[POPpagesOpenLibrary + 1];
    for (TREEnode* root : rootsOf(tree))
        for (TREEnode* page : root->children)
            if ((page->state & POPpageChecked) && root->ident >= 0 && root->ident <= POPpagesOpenLibrary) {
                std::string& g = groups[root->ident];
                g += (g.empty() ? "" : ",") + page->text;
            }
    // All three ";" are written even for empty groups, since splitValue finds a group by counting
    // them: page A of source 0 and page B of source 2 give "A;;B;", and no checked page gives
    // ";;;".
    return groups[0] + ";" + groups[1] + ";" + groups[2] + ";" + groups[3];
}

void wndpagetreepopup::commit()
{
    // The tree is null until POPpageTreeFactory has placed it, and an event arriving earlier must
    // not assign an empty selection.
    if (!tree)
        return;
    // The property takes the pages as the text it reads back: the list's rows, grouped by source.
    fldval value;
    const std::string text = POPcheckedPagesText(*tree);
    value.setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0);
    // A refused value keeps the popup open, as the inspector reported why.
    POPdeliverValue(&value);
}

void wndpagetreepopup::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    int32_t kind = 0, detail = 0, number = 0;
    qkey key;
    fldbasic* container = nullptr;
    const bool fromOwnWindow = event.field() && FLDgetTopParent(event.field()) == this;
    switch (event.code) {
    case FLDevWindowActivate:
        // Activation coming from a field inside this popup is ordinary use and goes to the base
        // class; any other activation means the popup is being left and commits.
        if (fromOwnWindow)
            break;
        [[fallthrough]];
    case FLDevClose:
    case eventPopupEnds:
        commit();
        result = &EVTemptyEvent;
        return;
    case FLDevCancel:
        POPcancel();
        result = &EVTemptyEvent;
        return;
    default:
        if (event.describe(child, kind, detail, number, key, container) && detail == detailChosen) {
            commit();
            result = &EVTemptyEvent;
            return;
        }
        break;
    }
    fldDialogWindow::handleChildEvent(child, event, result);
}

std::vector<std::string> POPiconPageNames(wrfmt& format, int group, const std::string& libraryName)
{
    // Keeps a picture file opened here alive until its page names are copied out below. Files of
    // libraries are borrowed and reached through the plain pointer alone.
    std::unique_ptr<iconfile> own;
    iconfile* file = nullptr;
    std::string shown;
    if (group == POPpagesLibrary && format.library()) {
        ICTcreate(*format.library());
        file = ICTfile(*format.library());
    } else if (group == POPpagesSystem || group == POPpagesUser) {
        own = openPictureFile(group == POPpagesSystem ? ICPtxtSystemFile : ICPtxtUserFile, shown);
        file = own.get();
    } else if (group == POPpagesOpenLibrary) {
        libfile* lib = nullptr;
        // The search runs on past a library of the right name that yields no file. The names
        // returned carry no "LIBRARY." prefix, unlike those in the tree.
        while (!file && APPlibNext(lib, false, nullptr) && lib)
            if (auto* app = dynamic_cast<tqappfile*>(lib);
                app && str255(libraryName.c_str(), STRtagInternal).compare(app->internalName, true) == 0 &&
                ICTcreate(*app))
                file = ICTfile(*app);
    }
    std::vector<std::string> names;
    if (file)
        for (const ICFpageRow& page : file->listPages(false, 0, true))
            names.push_back(plain(page.name));
    return names;
}

intptr_t POPpageTreeFactory(qpropedit& record)
{
    auto* w = new wndpagetreepopup(popupRecord());
    xwnd* o = POPopenPopupDialog(w, POPpageTreeTemplate);
    if (!o)
        return 0;
    const qrect place = WNDretireStandIn(w, treeField, qrect{0, 0, 159, 199});
    FLDCREATE rec;
    rec.initFromParent(w, nullptr);
    rec.number = treeField;
    rec.rect = place;
    auto* tree = new fldpagetree(&rec);
    tree->setDefaults();
    tree->horizontalLines = tree->verticalLines = true;
    tree->createWindow(rec);
    w->tree = tree;
    const qpropedit& edit = POPcurrentEdit();
    // Filled before the window is shown, with the value's text or, when there is no value, an
    // empty one that checks nothing.
    POPfillPageTree(*tree, edit.library, edit.value ? FLDvalueText(*edit.value) : std::string());
    POPshowAtEdit(o, record);
    FLDsetFocusField(tree);
    return reinterpret_cast<intptr_t>(w);
}
