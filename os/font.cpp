// os/font: font objects, the fixed face table, face files and FreeType sizes.
//
// Metrics follow the usual rules for outline fonts: the cell height is the
// face's ascent plus descent (its Windows-compatible values in the OS/2
// table) scaled to the em height and rounded, the descent is rounded on its
// own and the ascent is the rest; internal leading is cell height less em
// height; external leading is the extra line gap the horizontal header asks
// for beyond the cell. Advances are the unhinted widths rounded to whole
// pixels, so widths do not depend on the hinting of the FreeType at hand.
#include "os/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <tuple>

#include "os/codepage.h"
#include "os/font_impl.h"

namespace os {

// Fontconfig's blocks are given back at exit (see locate); should a process
// still end with one of them unreferenced, keep leak checking quiet about it.
// The sanitizer runtime calls this when present; otherwise it is never called.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

// --- The face table ---

namespace {
enum Family { Sans = 0, Serif = 1, Mono = 2 };

struct KnownName {
    const char* name;
    Family family;
};
// Face names callers use, each mapped to the bundled face with its metrics.
const KnownName kNames[] = {
    {"Arial", Sans},
    {"Helvetica", Sans},
    {"MS Sans Serif", Sans},
    {"Microsoft Sans Serif", Sans},
    {"MS Shell Dlg", Sans},
    {"MS Shell Dlg 2", Sans},
    {"Tahoma", Sans},
    {"Verdana", Sans},
    {"Segoe UI", Sans},
    {"System", Sans},
    {"Small Fonts", Sans},
    {"Liberation Sans", Sans},
    {"Times New Roman", Serif},
    {"Times", Serif},
    {"MS Serif", Serif},
    {"Georgia", Serif},
    {"Liberation Serif", Serif},
    {"Courier New", Mono},
    {"Courier", Mono},
    {"Fixedsys", Mono},
    {"Terminal", Mono},
    {"Lucida Console", Mono},
    {"Consolas", Mono},
    {"System Fixed", Mono},
    {"Liberation Mono", Mono},
};

const char* kFamilyName[3] = {"Liberation Sans", "Liberation Serif", "Liberation Mono"};
const char* kFileStem[3] = {"LiberationSans", "LiberationSerif", "LiberationMono"};

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i])))
            return false;
    return true;
}

bool knownName(std::string_view face)
{
    for (const KnownName& k : kNames)
        if (sameName(face, k.name))
            return true;
    return false;
}

Family familyOf(const FontSpec& spec)
{
    std::string_view face(spec.face);
    if (face.size() > 31)
        face = face.substr(0, 31);
    for (const KnownName& k : kNames)
        if (sameName(face, k.name))
            return k.family;
    uint8_t pitch = spec.pitchAndFamily & 3, fam = spec.pitchAndFamily & 0xF0;
    if (pitch == PitchFixed || fam == FamilyModern)
        return Mono;
    if (fam == FamilyRoman)
        return Serif;
    return Sans;
}

bool fileExists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// One fontconfig configuration for the whole run, given back with fontconfig's own blocks at exit:
// the blocks it keeps only from its mapped cache files look lost to the leak checker otherwise, and
// matching them against the suppression costs a sanitized process a third of a second.
struct Fontconfig {
    std::mutex lock;
    FcConfig* config = nullptr;
    ~Fontconfig()
    {
        std::lock_guard<std::mutex> g(lock);
        if (config) {
            FcConfigDestroy(config);
            config = nullptr;
            FcFini();
        }
    }
    FcConfig* get()  // lock held
    {
        if (!config)
            config = FcInitLoadConfigAndFonts();
        return config;
    }
};
Fontconfig& fontconfig()
{
    static Fontconfig fc;
    return fc;
}

// The file of a bundled face: asked of fontconfig by exact family and style,
// accepted only when fontconfig answers with that very family; else the
// usual install folders.
std::string locate(Family fam, bool bold, bool italic)
{
    Fontconfig& fc = fontconfig();
    std::string found;
    {
        std::lock_guard<std::mutex> g(fc.lock);
        FcConfig* config = fc.get();
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamilyName[fam]));
        FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern* m = config ? FcFontMatch(config, pat, &res) : nullptr;
        if (m) {
            FcChar8 *family = nullptr, *file = nullptr;
            int weight = 0, slant = 0;
            if (FcPatternGetString(m, FC_FAMILY, 0, &family) == FcResultMatch &&
                FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch &&
                FcPatternGetInteger(m, FC_WEIGHT, 0, &weight) == FcResultMatch &&
                FcPatternGetInteger(m, FC_SLANT, 0, &slant) == FcResultMatch &&
                std::strcmp(reinterpret_cast<char*>(family), kFamilyName[fam]) == 0 &&
                (weight >= FC_WEIGHT_BOLD) == bold && (slant != FC_SLANT_ROMAN) == italic)
                found = reinterpret_cast<char*>(file);
            FcPatternDestroy(m);
        }
        FcPatternDestroy(pat);
    }
    if (!found.empty())
        return found;
    std::string style = bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular";
    for (const char* dir : {"/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/"}) {
        std::string p = std::string(dir) + kFileStem[fam] + "-" + style + ".ttf";
        if (fileExists(p))
            return p;
    }
    return "";
}

std::string lowerOf(std::string_view s)
{
    std::string out(s);
    for (char& ch : out)
        ch = char(std::tolower(uint8_t(ch)));
    return out;
}

// An installed face asked for by a name the table does not know: the file
// fontconfig matches to that family name (any of the family's names, without
// regard to case) and the nearest style, and whether its pitch is fixed.
// Answers are kept, found or not.
struct InstalledFace {
    std::string file;
    bool fixed = false;
};
bool installedFace(std::string_view osName, bool bold, bool italic, InstalledFace& out)
{
    static std::mutex lock;
    static std::map<std::string, InstalledFace> answers;
    std::string key = lowerOf(osName) + char('0' + (bold ? 2 : 0) + (italic ? 1 : 0));
    {
        std::lock_guard<std::mutex> g(lock);
        auto it = answers.find(key);
        if (it != answers.end()) {
            out = it->second;
            return !out.file.empty();
        }
    }
    InstalledFace found;
    std::string utf8 = cp1252ToUtf8(osName);
    {
        Fontconfig& fc = fontconfig();
        std::lock_guard<std::mutex> g(fc.lock);
        FcConfig* config = fc.get();
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
        FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern* m = config ? FcFontMatch(config, pat, &res) : nullptr;
        if (m) {
            bool same = false;
            FcChar8* family = nullptr;
            for (int i = 0; !same && FcPatternGetString(m, FC_FAMILY, i, &family) == FcResultMatch; i++)
                same = lowerOf(reinterpret_cast<char*>(family)) == lowerOf(utf8);
            FcChar8* file = nullptr;
            FcBool outline = FcFalse;
            int spacing = FC_PROPORTIONAL;
            FcPatternGetInteger(m, FC_SPACING, 0, &spacing);
            if (same && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch &&
                FcPatternGetBool(m, FC_OUTLINE, 0, &outline) == FcResultMatch && outline) {
                found.file = reinterpret_cast<char*>(file);
                found.fixed = spacing >= FC_MONO;
            }
            FcPatternDestroy(m);
        }
        FcPatternDestroy(pat);
    }
    std::lock_guard<std::mutex> g(lock);
    answers[key] = found;
    out = found;
    return !found.file.empty();
}

// The outline families installed, by the names a caller can ask for (OS
// character set, at most 31 bytes; vertical variants, named with "@", left out).
std::vector<FontFamily> installedFamilies()
{
    std::vector<FontFamily> out;
    Fontconfig& fc = fontconfig();
    std::lock_guard<std::mutex> g(fc.lock);
    FcConfig* config = fc.get();
    if (!config)
        return out;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr);
    FcFontSet* set = FcFontList(config, pat, os);
    for (int i = 0; set && i < set->nfont; i++) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        std::string_view utf8(reinterpret_cast<char*>(family));
        std::string name;
        bool fits = true;
        for (size_t at = 0; at < utf8.size() && fits;) {
            int b = cp1252FromUnicode(nextUtf8(utf8, at));
            fits = b > 0;
            name.push_back(char(b));
        }
        if (!fits || name.empty() || name[0] == '@' || name.size() > 31)
            continue;
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
        FontFamily f;
        f.face = name;
        bool serif = lowerOf(name).find("serif") != std::string::npos && lowerOf(name).find("sans") == std::string::npos;
        f.pitchAndFamily = spacing >= FC_MONO ? uint8_t(PitchFixed | FamilyModern)
                           : serif            ? uint8_t(PitchVariable | FamilyRoman)
                                              : uint8_t(PitchVariable | FamilySwiss);
        out.push_back(f);
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return out;
}
}  // namespace

// A face file opened with FreeType, with its design metrics.
struct Face {
    std::mutex lock;
    FT_Face ft = nullptr;
    std::string file;
    int32_t unitsPerEm = 2048;
    int32_t winAscent = 0, winDescent = 0, hheaAscent = 0, hheaDescent = 0, lineGap = 0;
    int32_t avgWidth = 0, bboxWidth = 0;
    int32_t underlinePos = 0, underlineThickness = 0, strikePos = 0, strikeSize = 0;
    // Sizes by (em height, em width, angle).
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::unique_ptr<SizedFace>> sizes;
};

namespace {
struct FaceTable {
    std::mutex lock;
    FT_Library lib = nullptr;
    bool libFailed = false;
    Face* faces[3][2][2] = {};
    bool tried[3][2][2] = {};
    std::map<std::string, Face*> installed;  // by file
};
FaceTable& faceTable()
{
    static FaceTable* t = new FaceTable;  // faces live for the whole run
    return *t;
}

Face* loadFace(FaceTable& t, const std::string& file);

Face* openFace(Family fam, bool bold, bool italic)
{
    FaceTable& t = faceTable();
    std::lock_guard<std::mutex> g(t.lock);
    if (t.tried[fam][bold][italic])
        return t.faces[fam][bold][italic];
    t.tried[fam][bold][italic] = true;
    t.faces[fam][bold][italic] = loadFace(t, locate(fam, bold, italic));
    return t.faces[fam][bold][italic];
}

// An installed face's file, opened once (faces live for the whole run).
Face* openInstalled(const std::string& file)
{
    FaceTable& t = faceTable();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.installed.find(file);
    if (it != t.installed.end())
        return it->second;
    return t.installed[file] = loadFace(t, file);
}

// Opens a face file (the table's lock held); null when it is missing or no outline face.
Face* loadFace(FaceTable& t, const std::string& file)
{
    if (!t.lib && !t.libFailed && FT_Init_FreeType(&t.lib) != 0)
        t.libFailed = true;
    if (!t.lib)
        return nullptr;
    FT_Face ft = nullptr;
    if (file.empty() || FT_New_Face(t.lib, file.c_str(), 0, &ft) != 0)
        return nullptr;
    if (!FT_IS_SCALABLE(ft)) {
        FT_Done_Face(ft);
        return nullptr;
    }
    FT_Select_Charmap(ft, FT_ENCODING_UNICODE);
    auto* f = new Face;
    f->ft = ft;
    f->file = file;
    f->unitsPerEm = ft->units_per_EM;
    f->hheaAscent = ft->ascender;
    f->hheaDescent = -ft->descender;
    f->lineGap = ft->height - (ft->ascender - ft->descender);
    f->bboxWidth = int32_t(ft->bbox.xMax - ft->bbox.xMin);
    f->underlinePos = ft->underline_position;
    f->underlineThickness = ft->underline_thickness;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF) {
        f->winAscent = os2->usWinAscent;
        f->winDescent = os2->usWinDescent;
        f->avgWidth = os2->xAvgCharWidth;
        f->strikePos = os2->yStrikeoutPosition;
        f->strikeSize = os2->yStrikeoutSize;
    } else {
        f->winAscent = f->hheaAscent;
        f->winDescent = f->hheaDescent;
        f->avgWidth = f->unitsPerEm / 2;
        f->strikePos = f->unitsPerEm / 4;
        f->strikeSize = f->underlineThickness;
    }
    if (f->winAscent + f->winDescent <= 0) {
        f->winAscent = f->unitsPerEm * 4 / 5;
        f->winDescent = f->unitsPerEm / 5;
    }
    return f;
}

int32_t roundScaled(int64_t units, int32_t em, int32_t upem)
{
    double v = double(units) * em / upem;
    return int32_t(std::lround(v));
}

std::shared_ptr<FontObject> makeFont(const FontSpec& spec)
{
    auto f = std::make_shared<FontObject>();
    f->spec = spec;
    if (f->spec.face.size() > 31)
        f->spec.face.resize(31);
    f->bold = spec.weight >= 600;
    f->italic = spec.italic;
    // A name the table does not know draws with the installed face of that name, when there is one.
    InstalledFace installed;
    if (!f->spec.face.empty() && !knownName(f->spec.face) &&
        installedFace(f->spec.face, f->bold, f->italic, installed)) {
        f->face = openInstalled(installed.file);
        if (f->face) {
            f->fixedPitch = installed.fixed;
            uint8_t asked = spec.pitchAndFamily & 0xF0;
            f->family = installed.fixed ? FamilyModern : asked ? asked : FamilySwiss;
            return f;
        }
    }
    Family fam = familyOf(spec);
    f->fixedPitch = fam == Mono;
    f->family = fam == Mono ? FamilyModern : fam == Serif ? FamilyRoman : FamilySwiss;
    f->face = openFace(fam, f->bold, f->italic);
    return f;
}
}  // namespace

// --- Sizes and glyphs ---

int32_t emPixels(const FontObject& f, int32_t deviceHeight)
{
    if (deviceHeight < 0)
        return std::max(1, -deviceHeight);
    if (deviceHeight == 0)
        return 16;
    if (!f.face)
        return deviceHeight;
    int64_t cell = int64_t(f.face->winAscent) + f.face->winDescent;
    return std::max<int32_t>(1, int32_t(std::lround(double(deviceHeight) * f.face->unitsPerEm / double(cell))));
}

SizedFace* sizeFont(const FontObject& f, int32_t em, int32_t emWidth, int32_t angle, std::unique_lock<std::mutex>& lock)
{
    if (!f.face)
        return nullptr;
    Face& face = *f.face;
    if (lock.mutex() != &face.lock || !lock.owns_lock())
        lock = std::unique_lock<std::mutex>(face.lock);
    auto key = std::make_tuple(em, emWidth, angle);
    auto it = face.sizes.find(key);
    if (it != face.sizes.end())
        return it->second.get();
    auto s = std::make_unique<SizedFace>();
    s->face = &face;
    s->pixelHeight = em;
    s->pixelWidth = emWidth;
    s->angle = angle;
    int32_t up = face.unitsPerEm;
    int32_t height = roundScaled(int64_t(face.winAscent) + face.winDescent, em, up);
    s->descent = roundScaled(face.winDescent, em, up);
    s->ascent = height - s->descent;
    s->internalLeading = std::max(0, height - em);
    int64_t gap = int64_t(face.lineGap) -
                  ((int64_t(face.winAscent) + face.winDescent) - (int64_t(face.hheaAscent) + face.hheaDescent));
    s->externalLeading = std::max(0, roundScaled(gap, em, up));
    s->aveCharWidth = std::max(1, roundScaled(face.avgWidth, emWidth, up));
    s->maxCharWidth = std::max(1, roundScaled(face.bboxWidth, emWidth, up));
    s->underlinePos = std::max(1, roundScaled(-face.underlinePos, em, up));
    s->underlineThickness = std::max(1, roundScaled(face.underlineThickness, em, up));
    s->strikePos = std::max(1, roundScaled(face.strikePos, em, up));
    SizedFace* out = s.get();
    face.sizes.emplace(key, std::move(s));
    return out;
}

namespace {
// Makes a size current in the FreeType face (the face lock is held).
bool activate(SizedFace& s)
{
    FT_Face ft = s.face->ft;
    if (FT_Set_Pixel_Sizes(ft, FT_UInt(s.pixelWidth), FT_UInt(s.pixelHeight)) != 0)
        return false;
    if (s.angle) {
        double a = s.angle * M_PI / 1800.0;
        FT_Matrix m{FT_Fixed(std::lround(std::cos(a) * 65536)), FT_Fixed(std::lround(-std::sin(a) * 65536)),
                    FT_Fixed(std::lround(std::sin(a) * 65536)), FT_Fixed(std::lround(std::cos(a) * 65536))};
        FT_Set_Transform(ft, &m, nullptr);
    } else {
        FT_Set_Transform(ft, nullptr, nullptr);
    }
    return true;
}
}  // namespace

int32_t advanceOf(SizedFace& s, char32_t c)
{
    auto it = s.advances.find(c);
    if (it != s.advances.end())
        return it->second;
    int32_t adv = 0;
    FT_Face ft = s.face->ft;
    if (activate(s)) {
        FT_Set_Transform(ft, nullptr, nullptr);  // advances are measured along the baseline
        if (FT_Load_Char(ft, FT_ULong(c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
            adv = int32_t((ft->glyph->linearHoriAdvance + 0x8000) >> 16);
    }
    s.advances.emplace(c, adv);
    return adv;
}

const GlyphBitmap* glyphOf(SizedFace& s, char32_t c)
{
    auto it = s.glyphs.find(c);
    if (it != s.glyphs.end())
        return it->second.get();
    auto g = std::make_unique<GlyphBitmap>();
    FT_Face ft = s.face->ft;
    if (activate(s) && FT_Load_Char(ft, FT_ULong(c), FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) == 0) {
        FT_GlyphSlot slot = ft->glyph;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& b = slot->bitmap;
            g->left = slot->bitmap_left;
            g->top = slot->bitmap_top;
            g->width = int32_t(b.width);
            g->rows = int32_t(b.rows);
            g->cover.resize(size_t(g->width) * size_t(g->rows));
            for (int32_t y = 0; y < g->rows; y++)
                std::memcpy(g->cover.data() + size_t(y) * size_t(g->width), b.buffer + ptrdiff_t(y) * b.pitch,
                            size_t(g->width));
        }
    }
    const GlyphBitmap* out = g.get();
    s.glyphs.emplace(c, std::move(g));
    return out;
}

// --- Public functions ---

ObjectRef makeStockFont(int n)
{
    FontSpec spec;
    switch (n) {
    case StockOemFixedFont:
    case StockAnsiFixedFont:
    case StockSystemFixedFont:
        spec.face = "Courier New";
        spec.height = -13;
        spec.pitchAndFamily = PitchFixed | FamilyModern;
        break;
    case StockDefaultGuiFont:
        spec.face = "MS Shell Dlg";
        spec.height = -11;
        spec.pitchAndFamily = PitchVariable | FamilySwiss;
        break;
    default:
        spec.face = "System";
        spec.height = -13;
        spec.weight = WeightBold;
        spec.pitchAndFamily = PitchVariable | FamilySwiss;
        break;
    }
    return makeFont(spec);
}

Handle createFont(const FontSpec& spec) { return registerObject(makeFont(spec)); }

bool fontSpec(Handle font, FontSpec& out)
{
    auto f = lookupAs<FontObject>(font, ObjFont);
    if (!f)
        return false;
    out = f->spec;
    return true;
}

std::vector<FontFamily> fontFamilies()
{
    std::vector<FontFamily> out;
    for (const KnownName& k : kNames) {
        FontFamily f;
        f.face = k.name;
        f.pitchAndFamily = k.family == Mono    ? uint8_t(PitchFixed | FamilyModern)
                           : k.family == Serif ? uint8_t(PitchVariable | FamilyRoman)
                                               : uint8_t(PitchVariable | FamilySwiss);
        out.push_back(f);
    }
    for (FontFamily& f : installedFamilies())
        if (!std::any_of(out.begin(), out.end(), [&](const FontFamily& o) { return sameName(o.face, f.face); }))
            out.push_back(std::move(f));
    std::sort(out.begin(), out.end(), [](const FontFamily& a, const FontFamily& b) { return a.face < b.face; });
    return out;
}

std::string fontFile(const FontSpec& spec)
{
    auto f = makeFont(spec);
    return f->face ? f->face->file : "";
}

std::u32string textFrom1252(std::string_view bytes)
{
    std::u32string out;
    out.reserve(bytes.size());
    for (char ch : bytes)
        out.push_back(cp1252ToUnicode(uint8_t(ch)));
    return out;
}

}  // namespace os
