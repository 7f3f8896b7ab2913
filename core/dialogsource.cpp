// Dialog templates: the binary form and the text form. See dialogsource.h.
#include "core/dialogsource.h"

#include <cctype>
#include <cstdlib>
#include <optional>

#include "core/textcatalog.h"

namespace {

class Writer {
public:
    void u16(uint32_t v)
    {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void text(const std::string& s)
    {
        for (char c : s)
            u16(uint8_t(c));
        u16(0);
    }
    void align4()
    {
        while (out.size() % 4)
            out.push_back(0);
    }
    std::vector<uint8_t> out;
};

// ---- the text form

struct Line {
    std::string_view rest;
    int number;
};

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Splits a statement into words; a double-quoted part belongs to its word (quotes kept).
bool words(std::string_view s, std::vector<std::string>& out)
{
    std::string word;
    bool quoted = false;
    for (char c : s) {
        if (c == '"')
            quoted = !quoted;
        if ((c == ' ' || c == '\t') && !quoted) {
            if (!word.empty())
                out.push_back(word);
            word.clear();
            continue;
        }
        word += c;
    }
    if (!word.empty())
        out.push_back(word);
    return !quoted;
}

std::optional<int64_t> number(std::string_view s)
{
    if (s.empty() || s.size() > 12)
        return std::nullopt;
    std::string text(s);
    char* end = nullptr;
    int64_t v = std::strtoll(text.c_str(), &end, 0);
    if (!end || *end)
        return std::nullopt;
    return v;
}

std::optional<uint32_t> style(std::string_view s)
{
    auto v = number(s);
    if (!v || *v < 0 || *v > 0xFFFFFFFFLL)
        return std::nullopt;
    return uint32_t(*v);
}

bool shortValue(std::string_view s, int16_t& out)
{
    auto v = number(s);
    if (!v || *v < -32768 || *v > 32767)
        return false;
    out = int16_t(*v);
    return true;
}

bool rect(std::string_view s, int16_t& x, int16_t& y, int16_t& w, int16_t& h)
{
    int16_t* parts[4] = {&x, &y, &w, &h};
    for (int i = 0; i < 4; ++i) {
        size_t comma = i < 3 ? s.find(',') : s.size();
        if (comma == std::string_view::npos || !shortValue(s.substr(0, comma), *parts[i]))
            return false;
        s.remove_prefix(i < 3 ? comma + 1 : comma);
    }
    return w >= 0 && h >= 0;
}

bool quotedText(std::string_view s, std::string& out)
{
    if (s.size() < 2 || s.front() != '"' || s.back() != '"')
        return false;
    return TXTutf8ToOs(s.substr(1, s.size() - 2), out);
}

class Parser {
public:
    Parser(const std::string& file, std::vector<std::string>& errors) : file_(file), errors_(errors) {}

    void fail(int line, const std::string& message)
    {
        errors_.push_back(file_ + ":" + std::to_string(line) + ": " + message);
    }

    // The key=value words after the first two; every key must be known.
    bool attributes(const std::vector<std::string>& w, size_t from, int line, bool isItem, RESdialogSource* d,
                    RESitemSource* it)
    {
        bool hasRect = false, hasStyle = false, hasId = !isItem;
        for (size_t i = from; i < w.size(); ++i) {
            size_t eq = w[i].find('=');
            std::string_view key = std::string_view(w[i]).substr(0, eq);
            std::string_view value =
                eq == std::string::npos ? std::string_view() : std::string_view(w[i]).substr(eq + 1);
            bool ok = eq != std::string::npos;
            if (ok && key == "style") {
                auto v = style(value);
                ok = v.has_value() && ((isItem ? it->style : d->style) = *v, hasStyle = true);
            } else if (ok && key == "exstyle") {
                auto v = style(value);
                ok = v.has_value() && ((isItem ? it->exStyle : d->exStyle) = *v, true);
            } else if (ok && key == "rect") {
                ok = isItem ? rect(value, it->x, it->y, it->width, it->height)
                            : rect(value, d->x, d->y, d->width, d->height);
                hasRect = ok;
            } else if (ok && key == "title") {
                ok = quotedText(value, isItem ? it->title : d->title);
            } else if (ok && key == "id" && isItem) {
                auto v = number(value);
                ok = v && *v >= 0 && *v <= 0xFFFF && ((it->id = uint16_t(*v)), hasId = true);
            } else if (ok && key == "font" && !isItem) {
                size_t comma = value.find(',');
                auto size = number(value.substr(0, comma));
                ok = comma != std::string_view::npos && size && *size > 0 && *size < 256 &&
                     quotedText(value.substr(comma + 1), d->fontName);
                d->pointSize = ok ? uint16_t(*size) : 0;
                d->style |= ok ? RESstyleSetFont : 0;
            } else {
                ok = false;
            }
            if (!ok) {
                fail(line, "bad attribute \"" + w[i] + "\"");
                return false;
            }
        }
        if (!hasRect || !hasStyle || !hasId) {
            fail(line, isItem ? "an item needs id, style and rect" : "a dialog needs style and rect");
            return false;
        }
        if (d && (d->style & RESstyleSetFont) && d->fontName.empty()) {
            fail(line, "style 0x40 needs a font");
            return false;
        }
        return true;
    }

    bool item(const std::vector<std::string>& w, int line, RESdialogSource& d)
    {
        RESitemSource it;
        if (w.size() < 2) {
            fail(line, "an item needs a class");
            return false;
        }
        const std::string& cls = w[1];
        if (cls[0] == '#') {
            auto v = number(std::string_view(cls).substr(1));
            if (!v || *v < 0 || *v > 0xFFFF) {
                fail(line, "bad class ordinal \"" + cls + "\"");
                return false;
            }
            it.classOrdinal = uint16_t(*v);
        } else {
            it.className = cls;
        }
        if (!attributes(w, 2, line, true, nullptr, &it))
            return false;
        if (d.items.size() >= 0xFFFF) {
            fail(line, "too many items");
            return false;
        }
        d.items.push_back(std::move(it));
        return true;
    }

private:
    const std::string& file_;
    std::vector<std::string>& errors_;
};

}  // namespace

std::vector<uint8_t> RESbuildDialog(const RESdialogSource& d)
{
    Writer w;
    w.u32(d.style);
    w.u32(d.exStyle);
    w.u16(uint32_t(d.items.size()));
    for (int16_t v : {d.x, d.y, d.width, d.height})
        w.u16(uint16_t(v));
    w.u16(0);  // no menu
    w.u16(0);  // the default class
    w.text(d.title);
    if (d.style & RESstyleSetFont) {
        w.u16(d.pointSize);
        w.text(d.fontName);
    }
    for (const RESitemSource& it : d.items) {
        w.align4();
        w.u32(it.style);
        w.u32(it.exStyle);
        for (int16_t v : {it.x, it.y, it.width, it.height})
            w.u16(uint16_t(v));
        w.u16(it.id);
        if (it.className.empty()) {
            w.u16(0xFFFF);
            w.u16(it.classOrdinal);
        } else {
            w.text(it.className);
        }
        w.text(it.title);
        w.u16(0);  // no creation data
    }
    return std::move(w.out);
}

bool RESparseDialogs(std::string_view source, const std::string& fileName, std::vector<RESdialogSource>& out,
                     std::vector<std::string>& errors)
{
    size_t errorsBefore = errors.size();
    Parser p(fileName, errors);
    std::optional<RESdialogSource> open;
    int openLine = 0, lineNumber = 0;
    while (!source.empty()) {
        size_t nl = source.find('\n');
        std::string_view raw = source.substr(0, nl);
        source.remove_prefix(nl == std::string_view::npos ? source.size() : nl + 1);
        ++lineNumber;
        std::string_view line = trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> w;
        if (!words(line, w)) {
            p.fail(lineNumber, "a text is not closed");
            continue;
        }
        if (w[0] == "dialog") {
            if (open) {
                p.fail(lineNumber, "dialog inside a dialog");
                continue;
            }
            auto n = w.size() > 1 ? number(w[1]) : std::nullopt;
            RESdialogSource d;
            if (!n || *n < 1 || *n > 0xFFFFFFFFLL) {
                p.fail(lineNumber, "a dialog needs a number");
                continue;
            }
            d.number = uint32_t(*n);
            if (p.attributes(w, 2, lineNumber, false, &d, nullptr)) {
                open = std::move(d);
                openLine = lineNumber;
            }
        } else if (w[0] == "item") {
            if (!open)
                p.fail(lineNumber, "item outside a dialog");
            else
                p.item(w, lineNumber, *open);
        } else if (w[0] == "end" && w.size() == 1) {
            if (!open)
                p.fail(lineNumber, "end without a dialog");
            else
                out.push_back(std::move(*open));
            open.reset();
        } else {
            p.fail(lineNumber, "unknown statement \"" + w[0] + "\"");
        }
    }
    if (open)
        p.fail(openLine, "dialog without end");
    return errors.size() == errorsBefore;
}
