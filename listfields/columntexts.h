// listfields/columntexts: the comma texts of column lists that headed lists and tree lists share:
// titles, widths, and the parts of a text between its separators.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The parts of a text between its separators (one part more than there are separators).
std::vector<std::string> LSTsplitText(const std::string& text, char separator);

// The width a part of a widths text gives: a part of spaces (or none) the fallback, else the
// number held between 0 and most.
int32_t LSTwidthPart(const std::vector<std::string>& parts, size_t index, int32_t fallback, int32_t most);

// The titles of the columns joined by commas, up to the last one that is not empty.
template <class Columns, class Title>
std::string LSTtitlesText(const Columns& columns, Title title)
{
    size_t used = 0;
    for (size_t i = 0; i < columns.size(); ++i)
        if (!title(*columns[i]).empty())
            used = i + 1;
    std::string text;
    for (size_t i = 0; i < used; ++i)
        text += (i ? "," : "") + title(*columns[i]);
    return text;
}

// Gives every column its part of a comma text, at most most characters of it; the columns past
// the last part get an empty title.
template <class Columns, class SetTitle>
void LSTassignTitles(Columns& columns, const std::string& text, size_t most, SetTitle setTitle)
{
    const std::vector<std::string> parts = LSTsplitText(text, ',');
    for (size_t i = 0; i < columns.size(); ++i)
        setTitle(*columns[i], i < parts.size() ? parts[i].substr(0, most) : std::string());
}

// The numbers of the columns joined by commas.
template <class Columns, class Number>
std::string LSTnumbersText(const Columns& columns, Number number)
{
    std::string text;
    for (size_t i = 0; i < columns.size(); ++i)
        text += (i ? "," : "") + std::to_string(number(*columns[i]));
    return text;
}
