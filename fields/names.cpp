// The name lists of containers and the construct and destruct walk; see names.h.
#include "fields/names.h"

#include <cctype>

#include "fields/bobj.h"
#include "fields/tree.h"
#include "library/instance.h"
#include "platform/xwnd.h"

namespace {

bool named(int32_t number) { return number >= 1 && number <= FLDlastNamedNumber; }

// A background object's field numbers lie beyond the container's list of names: the object
// keeps its own.
fldbobjfield* backgroundBeyondNames(fldbasic* field)
{
    return field && field->number > FLDlastNamedNumber ? FLDasBackgroundField(field) : nullptr;
}

// Names of fields compare with case aside.
std::string lowerCase(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

void FLDnameList(fldbasic* container, int32_t number)
{
    // The list only grows here, and the new places hold empty names. The name of field number n is
    // kept at index n - 1.
    if (container && named(number) && container->names.size() < size_t(number))
        container->names.resize(size_t(number));
}

void FLDsetName(fldbasic* container, fldbasic* field, const std::string& name)
{
    // Background objects are handled first because their numbers would fail the range test below.
    // Without a container nothing is set for them either.
    if (fldbobjfield* b = container ? backgroundBeyondNames(field) : nullptr) {
        b->object.name = name;
        return;
    }
    if (!container || !field || !named(field->number))
        return;
    FLDnameList(container, field->number);
    container->names[size_t(field->number) - 1] = name;
}

std::string FLDgetName(fldbasic* container, fldbasic* field)
{
    if (fldbobjfield* b = container ? backgroundBeyondNames(field) : nullptr)
        return b->object.name;
    // A number past the end of the list simply has no name yet; reading does not grow the list.
    if (!container || !field || !named(field->number) || size_t(field->number) > container->names.size())
        return {};
    return container->names[size_t(field->number) - 1];
}

void FLDremoveName(fldbasic* container, fldbasic* field)
{
    if (!container || !field || !named(field->number))
        return;
    int32_t n = field->number;
    auto& list = container->names;
    // Erasing moves later names down one place. Outside design the loop below lowers the siblings'
    // numbers to match: with 3 removed, the name of field 4 moves to place 3 and field 4 becomes
    // 3. In design the numbers are left as they are.
    if (size_t(n) <= list.size())
        list.erase(list.begin() + (n - 1));
    if (container->inDesign())
        return;
    for (fldbasic* f = container->firstChild; f; f = f->nextSibling)
        if (f != field && named(f->number) && f->number > n)
            --f->number;
}

bool FLDmoveName(fldbasic* container, int32_t from, int32_t to)
{
    if (!container)
        return false;
    auto& list = container->names;
    if (from < 1 || to < 1 || size_t(from) > list.size() || size_t(to) > list.size())
        return false;
    std::string name = list[size_t(from) - 1];
    list.erase(list.begin() + (from - 1));
    // The target counts places after the removal: moving 1 to 3 in A B C D gives B C A D. The
    // fields' numbers are not changed here.
    list.insert(list.begin() + (to - 1), name);
    return true;
}

namespace {

bool inherited(const fldbasic* f, uint8_t bit)
{
    // The walk begins at the field itself, so its own bit counts as well as those of its parents.
    for (; f; f = f->parent)
        if (f->settingFlags & bit)
            return true;
    return false;
}

}  // namespace

bool FLDinheritedDisabled(const fldbasic* f) { return inherited(f, FLDtOwnDisabled); }
bool FLDinheritedHidden(const fldbasic* f) { return inherited(f, FLDtOwnHidden); }

// Destruction runs a field's own method first and then its children from first to last;
// construction goes through the children from last to first and runs the field's own method after
// them.
void fldbasic::constructDestruct(bool destruct, appinst* instance)
{
    fldbasic* field = this;
    if (!instance || !INSTisValid(instance, 0))
        return;
    // The methods called below may end the instance, so the watcher is asked before the instance
    // is used again.
    INSTwatcher watch(instance);
    // A field's methods are those of its class line: the instance's line of its class word, or
    // its own number for a field of the window's own class.
    auto runMethod = [&](fldbasic* f, int id) {
        int line = instance->lineOfClassWord(f->classWord);
        if (!line && named(f->number) && f->parent)
            line = f->number;
        // An instance that is closing gets no further construct methods, but its destruct methods
        // still run.
        if (line && !(id == INSTmethodConstruct && (instance->flags & INSTclosing)))
            instance->callMethod(nullptr, line, nullptr, id, nullptr, nullptr, INSTnoParameters, nullptr);
    };
    if (destruct) {
        runMethod(field, INSTmethodDestruct);
        // A field that ran an instance of its own is finished here, and its children are not
        // walked with this instance.
        if (watch.alive() && field->runOwnInstance(true))
            return;
        for (fldbasic* c = field->firstChild; c && watch.alive();) {
            // The serial and the next sibling are read before the call, since the child may be
            // gone after it. If it is, the walk stops, because the saved sibling can no longer be
            // relied on.
            uint32_t serial = c->serialNumber;
            fldbasic* next = c->nextSibling;
            c->constructDestruct(true, instance);
            if (!FLDisSame(c, serial))
                break;
            c = next;
        }
        return;
    }
    const uint32_t fieldSerial = field->serialNumber;
    const bool own = field->runOwnInstance(false);
    if (own && !FLDisSame(field, fieldSerial))
        return;
    // With an instance of its own the field's children are skipped, but its construct method still
    // runs below. The closing flag is tested on each turn, so a child's method that closes the
    // instance stops the rest.
    for (fldbasic* c = own ? nullptr : field->lastChild; c && watch.alive() && !(instance->flags & INSTclosing);) {
        uint32_t serial = c->serialNumber;
        fldbasic* prev = c->prevSibling;
        c->constructDestruct(false, instance);
        if (!FLDisSame(c, serial))
            break;
        c = prev;
    }
    if (watch.alive())
        runMethod(field, INSTmethodConstruct);
}

namespace {

// The field named below the container: its own fields first, whatever boxes hold them, then those
// of the parts its subwindows show, so a name the window itself uses is never shadowed by a part's.
fldbasic* namedBelow(fldbasic* root, const std::string& wanted, bool isPart)
{
    // Names are kept by the parent, so each field is looked up through its own. The wanted name
    // must already be in lower case.
    for (fldbasic* at = root; FLDnextInTree(root, at, true, isPart);)
        if (at->parent && lowerCase(FLDgetName(at->parent, at)) == wanted)
            return at;
    for (fldbasic* at = root; FLDnextInTree(root, at, true, isPart);)
        if (at->kind == FLDkindSubwindow)
            if (fldbasic* found = namedBelow(at, wanted, true))
                return found;
    return nullptr;
}

}  // namespace

void* FLDfieldOfTopWindow(const strxxx& name, bool mustAcceptEntry)
{
    fldbasic* top = XWNDtopWindowField();
    if (!FLDisField(top))
        return nullptr;
    str255 copy;
    copy = name;
    const std::string wanted = lowerCase(std::string(copy.cstring(STRtagInternal), size_t(copy.length())));
    // Fields without a name read as an empty string, so an empty search would match the first of
    // them.
    if (wanted.empty())
        return nullptr;
    fldbasic* at = namedBelow(top, wanted, false);
    // Only the first match is tested for input; a later field of the same name is not tried.
    if (!at || (mustAcceptEntry && !FLDacceptsInput(at)))
        return nullptr;
    return at;
}
