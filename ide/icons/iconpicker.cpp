// The icon picker's state: see iconpicker.h.
//
// The setting that names the last source keeps a file source's file name and a library source's
// library name, so that both are found again by findSource.
#include "ide/icons/iconpicker.h"

#include <algorithm>

#include "core/config.h"
#include "core/file.h"
#include "core/texts.h"
#include "ide/icons/iconstable.h"
#include "ide/idenums.h"
#include "library/libfile.h"
#include "library/openlibs.h"

namespace {

// These names are compared as well as displayed: ICPfindSource accepts them beside the two file
// names, so changing the spelling also changes which names it recognises.
const char* const systemName = "Rizuruvi";
const char* const userName = "Userpic";
const char* const tableName = "#ICONS";
// Indices of the first three entries in sources, in the order ICPfillSources pushes them. Open
// libraries start at rowTable + 1, so the two places must change together.
enum : int { rowSystem = 0, rowUser = 1, rowTable = 2 };

std::string plain(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

bool sameText(const std::string& a, const std::string& b)
{
    return str255(a.c_str(), STRtagInternal).compare(str255(b.c_str(), STRtagInternal), true) == 0;
}

// fileName is filled before the path is made program relative and before the open, so the caller
// gets the bare name even when the result is null.
std::unique_ptr<iconfile> openPictureFile(int text, std::string& fileName)
{
    str255 name;
    RESloadString(text, name);
    fileName = plain(name);
    FILEprogramRelative(name);
    auto f = std::make_unique<iconfile>();
    if (f->open(name, true) != 0)
        return nullptr;
    return f;
}

}  // namespace

uint32_t ICPidWithSize(uint32_t id, int kind)
{
    // Any other bits are masked off first, then one bit is set per kind, not the kind's number: id
    // 5 with kind 3 gives 0x40000005. A kind outside 1 to 3 leaves the bare id.
    id &= ICFidMask;
    switch (kind) {
    case 1: return id | 0x10000000u;
    case 2: return id | 0x20000000u;
    case 3: return id | 0x40000000u;
    default: return id;
    }
}

iconpicker::iconpicker(tqappfile* lib, uint32_t modeFlags, uint32_t initialId) : mode(modeFlags), library(lib)
{
    int32_t v = 0;
    showIds = CFGget(ICPsettingsGroup, ICPsetShowIds, v, 0) != 0;
    // A stored value outside 1 to 3 is brought into range here, because refresh shifts a flag by
    // sizeKind - 1.
    sizeKind = std::clamp(int(CFGget(ICPsettingsGroup, ICPsetSizeKind, v, 1)), 1, 3);
    std::string systemFile, userFile;
    system_ = openPictureFile(ICPtxtSystemFile, systemFile);
    user_ = openPictureFile(ICPtxtUserFile, userFile);
    // This clears the list and leaves the file names empty, so they are written afterwards. The
    // lookup of the stored source below needs them in place.
    ICPfillSources();
    sources[rowSystem].fileName = systemFile;
    sources[rowUser].fileName = userFile;
    str255 stored, none;
    CFGgetText(ICPsettingsGroup, ICPsetSource, stored, none);
    const int found = ICPfindSource(plain(stored));
    setSource(found >= 0 ? found : rowSystem);
    const uint32_t id = initialId & ICFidMask;
    if (!id)
        return;
    // The source and page of the initial icon, looked up as the icon cache looks it up.
    std::vector<int> order{rowTable, rowSystem, rowUser};
    for (int i = rowTable + 1; i < int(sources.size()); ++i)
        order.push_back(i);
    for (int s : order) {
        if (s == rowTable && !library)
            continue;
        // file() works on the current source, so each candidate has to be made current before it
        // can be searched. The "#ICONS" row cannot be current itself and is replaced by the
        // library's own row; if that is not found, file() is null and the search goes on.
        setSource(s == rowTable ? ICPfindSource(plain(library->internalName)) : s);
        ICFiconRecord r;
        if (!file() || file()->findIcon(id, r) != ICFfound)
            continue;
        const uint32_t kindBits = initialId & 0x70000000u;
        // The highest kind bit wins, so 0x20000007 gives kind 2; an id without kind bits takes the
        // icon's default size. This comes before setPage, because the refresh it runs filters the
        // icons by sizeKind.
        sizeKind = kindBits & 0x40000000u ? 3 : kindBits & 0x20000000u ? 2 : kindBits ? 1 : std::clamp(r.defSize, 1, 3);
        for (size_t line = 0; line < pages.size(); ++line)
            if (pages[line].id == r.page)
                setPage(int(line) + 1);
        // Done after setPage, whose refresh puts iconLine back to the first icon.
        for (size_t line = 0; line < icons.size(); ++line)
            if (icons[line] == id)
                iconLine = int(line) + 1;
        return;
    }
    // No source holds the id. The search left its last candidate current, so the stored source is
    // put back.
    setSource(found >= 0 ? found : rowSystem);
}

iconpicker::~iconpicker() = default;

int iconpicker::ICPfindSource(const std::string& name) const
{
    // Refused first, because a source's fileName may be empty and would then match an empty name.
    if (name.empty())
        return -1;
    // A recognised name whose picture file did not open answers -1 at once and is not tried as a
    // library name.
    if (sameText(name, systemName) || (!sources.empty() && sameText(name, sources[rowSystem].fileName)))
        return system_ ? rowSystem : -1;
    if (sameText(name, userName) || (sources.size() > 1 && sameText(name, sources[rowUser].fileName)))
        return user_ ? rowUser : -1;
    for (int i = rowTable + 1; i < int(sources.size()); ++i)
        if (sameText(name, sources[size_t(i)].name))
            return i;
    return -1;
}

void iconpicker::ICPfillSources()
{
    sources.clear();
    sources.push_back(ICPsource{systemName, std::string(), nullptr});
    sources.push_back(ICPsource{userName, std::string(), nullptr});
    sources.push_back(ICPsource{tableName, std::string(), nullptr});
    libfile* lib = nullptr;
    // Libraries that are not a tqappfile are skipped, so each row after rowTable has a library
    // that file() can dereference.
    while (APPlibNext(lib, false, nullptr) && lib)
        if (auto* app = dynamic_cast<tqappfile*>(lib))
            sources.push_back(ICPsource{plain(app->internalName), std::string(), app});
}

iconfile* iconpicker::file() const
{
    if (source == rowSystem)
        return system_.get();
    if (source == rowUser)
        return user_.get();
    if (source > rowTable && source < int(sources.size())) {
        tqappfile& lib = *sources[size_t(source)].library;
        ICTcreate(lib);
        return ICTfile(lib);
    }
    return nullptr;
}

void iconpicker::fillPages()
{
    pages.clear();
    pageLine = 0;
    if (iconfile* f = file())
        pages = f->listPages(false, mode, false);
    if (!pages.empty())
        pageLine = 1;
}

void iconpicker::setSource(int index)
{
    // A bad index and the "#ICONS" row both become -1, for which file() is null and both lists end
    // up empty.
    source = index >= 0 && index < int(sources.size()) && index != rowTable ? index : -1;
    fillPages();
    refresh();
}

void iconpicker::chooseSource(int row)
{
    // A row outside the list changes nothing here, whereas setSource would clear the current
    // source.
    if (row < 0 || row >= int(sources.size()))
        return;
    if (row == rowTable) {
        setSource(library ? ICPfindSource(plain(library->internalName)) : -1);
        return;
    }
    setSource(row);
}

void iconpicker::setPage(int line)
{
    if (line < 1 || line > int(pages.size()))
        return;
    pageLine = line;
    refresh();
}

void iconpicker::setSizeKind(int kind)
{
    sizeKind = std::clamp(kind, 1, 3);
    refresh();
}

void iconpicker::refresh()
{
    icons.clear();
    iconLine = 0;
    pictureId = 0;
    iconfile* f = file();
    const int32_t page = pageLine >= 1 && pageLine <= int(pages.size()) ? pages[size_t(pageLine - 1)].id : 0;
    // With no page loaded, the flags fall back to the mode's picture bit.
    pageFlags = f && page && f->loadPage(page) == ICFfound ? f->currentFlags() : (mode & ICPmodePictures);
    const bool onePicture = pageFlags & ICFpagePicture;
    if (f && page && onePicture) {
        ICFpageEntries entries;
        f->readPageIcons(entries, page);
        pictureId = entries[0].id;
    } else if (f && page) {
        // Outside picture mode the filter is the 16-pixel row flag moved up one bit per kind:
        // unmoved for kind 1, by two bits for kind 3. The row flags must therefore stay adjacent
        // and in size order.
        const uint32_t filter = (mode & ICPmodePictures) ? ICPmodePictures : uint32_t(ICFpageRow16) << (sizeKind - 1);
        icons = f->listIcons(page, filter);
        if (!icons.empty())
            iconLine = 1;
    }
    size16Enabled = size32Enabled = !onePicture;
    size48Enabled = !onePicture && !(pageFlags & ICFpageCells);
    pictureEnabled = onePicture;
}

uint32_t iconpicker::chosenId() const
{
    if (pageFlags & ICFpagePicture)
        return pictureId;
    if (iconLine < 1 || iconLine > int(icons.size()))
        return 0;
    const uint32_t id = icons[size_t(iconLine - 1)];
    return (pageFlags & ICFpageCells) ? id : ICPidWithSize(id, sizeKind);
}

uint32_t iconpicker::receiverId() const
{
    if (pageFlags & ICFpagePicture)
        return pictureId;
    if (iconLine < 1 || iconLine > int(icons.size()))
        return 0;
    // Unlike chosenId, this adds the size kind on a page with ICFpageCells too.
    return ICPidWithSize(icons[size_t(iconLine - 1)], sizeKind);
}

bool iconpicker::command(int number, int row)
{
    switch (number) {
    case ICPcmdSize16:
    case ICPcmdSize32:
    case ICPcmdSize48:
        // A one-picture page has no sizes to choose from.
        if ((number == ICPcmdSize16 && size16Enabled) || (number == ICPcmdSize32 && size32Enabled) ||
            (number == ICPcmdSize48 && size48Enabled))
            setSizeKind(number - ICPcmdSize16 + 1);
        return true;
    case ICPcmdShowIds: showIds = !showIds; return true;
    case ICPcmdSaveSettings: ICPsaveSettings(); return true;
    case ICPcmdSystemSource: setSource(rowSystem); return true;
    case ICPcmdUserSource: setSource(rowUser); return true;
    case ICPcmdLibrarySource: chooseSource(library ? rowTable : rowSystem); return true;
    case ICPcmdRefresh: refresh(); return true;
    // The list's rows count from 1 and sources from 0. The default row 0 becomes -1, which
    // chooseSource ignores.
    case ICPcmdChooseSource: chooseSource(row - 1); return true;
    default: return false;
    }
}

void iconpicker::ICPsaveSettings() const
{
    CFGsetValue(ICPsettingsGroup, ICPsetShowIds, showIds ? 1 : 0);
    CFGsetValue(ICPsettingsGroup, ICPsetSizeKind, sizeKind);
    // With no current source the name stays empty. ICPfindSource answers -1 for that, so the next
    // picker starts on the system source.
    std::string name;
    if (source == rowSystem || source == rowUser)
        name = sources[size_t(source)].fileName;
    else if (source > rowTable)
        name = sources[size_t(source)].name;
    CFGsetText(ICPsettingsGroup, ICPsetSource, str255(name.c_str(), STRtagInternal));
    CFGsave();
}
