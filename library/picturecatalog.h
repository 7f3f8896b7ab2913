// The picture file catalogue: what an icon data file says about its icons, for the icon file tools.
//
// The file holds two file classes (named by texts 3297 and 3296): the icon names, one row per icon
// (its id, its name, a selection value), and the size names, one row per size of an icon (its id,
// the size 1 to 4, the size's name). Rows whose id or size cannot be read are left out, so that a
// damaged file gives fewer icons, never wrong ones. The file is read through the library layer's
// services (catalogue*).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/strings.h"

class ICNpictureCatalogue {
public:
    ICNpictureCatalogue() = default;
    ~ICNpictureCatalogue();
    ICNpictureCatalogue(const ICNpictureCatalogue&) = delete;
    ICNpictureCatalogue& operator=(const ICNpictureCatalogue&) = delete;

    // Opens the file (the default open mode first, the plain one second) and reads its two classes:
    // false when it does not open, after showing text 8231, a blank and the path unless quiet.
    bool open(const strxxx& path, bool quiet);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // The four size names of an icon (empty where it has no such size) and how many it has.
    int sizeNames(uint32_t id, std::array<std::string, 4>& out) const;
    // One size name (size 1 to 4) with the icon's name: false when the icon lacks that size.
    bool sizeName(uint32_t id, int size, std::string& sizeName, std::string& iconName) const;
    // The ids and names of the icons whose selection value is that (all of them with all), in
    // order of their ids.
    std::vector<std::pair<uint32_t, std::string>> list(const std::string& value, bool all) const;

private:
    struct icon {
        std::string name;
        std::string selection;
        std::array<std::string, 4> sizes;
    };
    void read();
    void* file_ = nullptr;
    std::map<uint32_t, icon> icons_;
};
