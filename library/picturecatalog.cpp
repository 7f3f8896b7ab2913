// The picture file catalogue: see picturecatalog.h.
#include "library/picturecatalog.h"

#include <cerrno>
#include <cstdlib>

#include "core/texts.h"
#include "library/services.h"

namespace {

constexpr int sizesClassText = 3296;
constexpr int namesClassText = 3297;
constexpr int cannotOpenText = 8231;

const LIBservices& services() { return LIBserviceTable(); }

// A whole decimal number within the range, else false.
bool numberOf(const std::string& text, uint64_t maximum, uint64_t& out)
{
    // The largest 64-bit value, 18446744073709551615, has twenty digits, so longer text is refused
    // before conversion.
    if (text.empty() || text.size() > 20)
        return false;
    // strtoull would accept leading blanks and a sign, and turns "-1" into a huge value, so
    // anything but digits is refused first.
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    // strtoull reports overflow through errno but does not clear it on success, so a stale error
    // left here would reject a good number.
    errno = 0;
    unsigned long long n = std::strtoull(text.c_str(), nullptr, 10);
    if (errno || n > maximum)
        return false;
    out = n;
    return true;
}

bool rowsOf(void* file, int classText, std::vector<std::vector<std::string>>& rows)
{
    str255 name;
    RESloadString(classText, name);
    return services().catalogueRows && services().catalogueRows(file, name, rows);
}

}  // namespace

ICNpictureCatalogue::~ICNpictureCatalogue() { close(); }

bool ICNpictureCatalogue::open(const strxxx& path, bool quiet)
{
    // Closing first releases the previous file and its icons, so a failed open leaves an empty
    // catalogue.
    close();
    const LIBservices& s = services();
    for (int mode : {0, 1}) {
        if (!file_ && s.catalogueOpen)
            file_ = s.catalogueOpen(path, mode);
    }
    if (!file_) {
        if (!quiet && s.showText) {
            str255 message;
            RESloadString(cannotOpenText, message);
            message.concat(' ', STRtagNeutral);
            message.concat(path);
            s.showText(message);
        }
        return false;
    }
    // The answer does not depend on the rows: a file that opens but yields no usable row still
    // gives true, with no icons.
    read();
    return true;
}

// Can be called repeatedly: the handle is nulled after its release, so the destructor does not
// release it a second time.
void ICNpictureCatalogue::close()
{
    if (file_ && services().catalogueClose)
        services().catalogueClose(file_);
    file_ = nullptr;
    icons_.clear();
}

void ICNpictureCatalogue::read()
{
    std::vector<std::vector<std::string>> rows;
    // Names go first because they create the icons that the size rows are then attached to.
    if (rowsOf(file_, namesClassText, rows)) {
        for (const auto& row : rows) {
            uint64_t id = 0;
            if (row.empty() || !numberOf(row[0], 0x0FFFFFFF, id) || id == 0)
                continue;
            // A repeated id reuses its entry, so the later row's name and selection win.
            icon& i = icons_[uint32_t(id)];
            i.name = row.size() > 1 ? row[1] : std::string();
            i.selection = row.size() > 2 ? row[2] : std::string();
        }
    }
    rows.clear();
    if (rowsOf(file_, sizesClassText, rows)) {
        for (const auto& row : rows) {
            uint64_t id = 0, size = 0;
            if (row.size() < 3 || !numberOf(row[0], 0x0FFFFFFF, id) || !numberOf(row[1], 4, size) || size == 0)
                continue;
            // Using find rather than [] keeps a size row without a name row from creating a
            // nameless icon.
            auto it = icons_.find(uint32_t(id));
            if (it != icons_.end())
                it->second.sizes[size - 1] = row[2];
        }
    }
}

int ICNpictureCatalogue::sizeNames(uint32_t id, std::array<std::string, 4>& out) const
{
    out = {};
    // The top four bits of the id are ignored, matching the limit applied while reading:
    // 0x30000005 finds icon 5.
    auto it = icons_.find(id & 0x0FFFFFFF);
    if (it == icons_.end())
        return 0;
    out = it->second.sizes;
    int count = 0;
    for (const std::string& s : out)
        count += !s.empty();
    return count;
}

bool ICNpictureCatalogue::sizeName(uint32_t id, int size, std::string& sizeName, std::string& iconName) const
{
    sizeName.clear();
    iconName.clear();
    auto it = icons_.find(id & 0x0FFFFFFF);
    // The range test must come before the array access: sizes 1 to 4 use slots 0 to 3.
    if (it == icons_.end() || size < 1 || size > 4 || it->second.sizes[size_t(size - 1)].empty())
        return false;
    sizeName = it->second.sizes[size_t(size - 1)];
    iconName = it->second.name;
    return true;
}

std::vector<std::pair<uint32_t, std::string>> ICNpictureCatalogue::list(const std::string& value, bool all) const
{
    std::vector<std::pair<uint32_t, std::string>> out;
    for (const auto& [id, i] : icons_) {
        if (all || i.selection == value)
            out.emplace_back(id, i.name);
    }
    return out;
}
