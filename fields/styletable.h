// fields/styletable: the field styles of a library. A style is a named bundle of visual attributes
// (font name, size and style, alignment, text, background and foreground colours, pattern, window
// effect, border colour and style, and a list of further properties) kept once per platform (its
// variants); the running program uses the variant of its own platform, and platform 4 falls back
// to the variant of platform 2.
//
// The table is the system table "#STYLES" of the library (a class of kind 13): a data item whose
// block holds the next style number, the next platform number and the style and platform lists in
// their serialised form, each behind its 32-bit length (most significant byte first). Libraries of
// an older form kept the table in library values 24 to 27; such a table is moved into "#STYLES"
// when the library opens, and the old copies are overwritten.
//
// Invariants: style numbers are unique and never reused while their style exists; new numbers never
// go below 1, new user platform numbers never below 100. Rows count from 1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <deque>

#include "rows/qlist.h"

class tqappfile;
class libfile;
class fldbasic;
class fldbobj;
class fldval;
struct FLDtextSpec;

// Columns of a style row.
enum : int {
    STYLEcolNumber = 1,
    STYLEcolName = 2,
    STYLEcolText = 3,
    STYLEcolFlags = 4,
    STYLEcolVariants = 5,
    STYLEcolBoundKind = 6,
    STYLEcolComponentLibrary = 7,
    STYLEcolComponent = 8,
    STYLEcolProperties = 9,
    STYLEcolStoredNumbers = 10,
};

// Columns of a variant row (2 to 13 hold the attribute values; 6 is the platform name of a user
// platform; 14 the values of the property list).
enum : int {
    STYLEvarPlatform = 1,
    STYLEvarFontName = 2,
    STYLEvarFontSize = 3,
    STYLEvarFontStyle = 4,
    STYLEvarAlign = 5,
    STYLEvarPlatformName = 6,
    STYLEvarTextColour = 7,
    STYLEvarBackColour = 8,
    STYLEvarForeColour = 9,
    STYLEvarPattern = 10,
    STYLEvarEffect = 11,
    STYLEvarBorderColour = 12,
    STYLEvarBorderStyle = 13,
    STYLEvarProperties = 14,
};

// The attributes a style sets (style column 4).
enum : int32_t {
    STYLEfontName = 0x001,
    STYLEfontSize = 0x002,
    STYLEfontStyle = 0x004,
    STYLEalign = 0x008,
    STYLEtextColour = 0x010,
    STYLEbackColour = 0x020,
    STYLEforeColour = 0x040,
    STYLEpattern = 0x080,
    STYLEeffect = 0x100,
    STYLEborderColour = 0x200,
    STYLEborderStyle = 0x400,
    STYLEproperties = 0x8000000,
};

// Every attribute a field can take from a style.
inline constexpr int32_t STYLEallFlags = 0x7FF | STYLEproperties;

// One entry of a style's property list: a field property's notation id and its value type (type
// 11: a font, kept in the variants by name). A bound style's further properties go only to fields
// of the kind it is bound to.
struct qstyleproperty {
    int16_t id = 0;
    int16_t type = 0;
};
inline constexpr int16_t STYLEfontValueType = 11;
// A font-valued property reaches a component as a code of its style's place and property index;
// past these the code would name another style's value.
inline constexpr int32_t STYLEcodeRows = 512, STYLEcodeProperties = 64;

inline constexpr int32_t STYLEfirstUserPlatform = 100;
inline constexpr int STYLEnameLength = 80;  // only this much of a name takes part in lookups
inline constexpr int STYLEerrTableKind = 1212;

// A style resolved for the running platform.
struct qresolvedstyle {
    int32_t number = 0;    // 0: nothing resolved (no such style, or no variant for the platform)
    int16_t platform = 0;  // the platform it was resolved for
    int32_t flags = 0;
    std::string fontName;
    int32_t fontSize = 0, fontStyle = 0, align = 0;
    uint32_t textColour = 0, backColour = 0, foreColour = 0;
    int32_t pattern = 0, effect = 0;
    uint32_t borderColour = 0;
    int32_t borderStyle = 0;
    int32_t boundKind = 0;  // the field type the further properties are for, plus 1 (0: none)
    std::vector<qstyleproperty> properties;
    std::shared_ptr<qlist> values;  // column k: the value of property k for the platform
};

class fldstyletable {
public:
    explicit fldstyletable(tqappfile* library);

    tqappfile* library;
    int32_t nextStyle = 0;
    int32_t nextPlatform = 0;
    std::unique_ptr<qlist> styles;
    std::unique_ptr<qlist> platforms;
    bool loaded = false;
    int16_t currentPlatform = 0;

    // New empty lists (all ten style columns), next style 1, next platform 100.
    void initEmpty();
    // A style list of the older five columns gets columns 6 to 10.
    void upgradeColumns();

    int32_t styleCount() const { return styles ? styles->rowCount() : 0; }
    int32_t findStyleByName(const std::string& name) const;
    int32_t findStyleByNumber(int32_t number) const;
    int32_t findPlatformByName(const std::string& name) const;
    int32_t findPlatformByNumber(int32_t number) const;
    int32_t getStyleLong(int32_t row, int column) const;
    bool getStyleText(int32_t row, int column, std::string& out) const;
    bool setStyleLong(int32_t row, int column, int32_t value);
    // The variants of a style (a copy the caller owns; an empty list of no columns when it has none).
    std::unique_ptr<qlist> variantsOf(int32_t row) const;
    // The row of the variants whose platform is that one (0: the current platform), or 0.
    int32_t findVariant(qlist& variants, int32_t platform) const;

    // A new style after the highest number in use from the counter on (the counter moves past it).
    bool addStyle(const std::string& name, int32_t& row, bool save);
    bool deleteStyle(int32_t number);
    bool deleteStyleByName(const std::string& name);
    // A style's new name (spaces around it dropped): false when empty or taken by another style.
    bool renameStyle(int32_t row, const std::string& name);
    // A user platform (numbers from 100); always saved.
    bool addPlatform(const std::string& name, int32_t& row);
    // A user platform goes, and with it every style's variant of it; always saved.
    bool deletePlatform(int32_t number);
    // The user platform of that name goes (as deletePlatform); false when there is none.
    bool deletePlatformByName(const std::string& name);
    // A user platform's new name: false when empty or taken by another platform.
    bool renamePlatform(int32_t number, const std::string& name);
    // The number and name of the user platform in a row of the platform list (0 and empty outside).
    int32_t getPlatformNumber(int32_t row) const;
    std::string getPlatformName(int32_t row) const;

    // A value of a style's variant for the platform, the variant made when missing (a user
    // platform's variant also carries the platform's name). False when the style or the platform
    // is out of range.
    bool setVariantLong(int32_t row, int32_t platform, int column, int32_t value);
    bool setVariantText(int32_t row, int32_t platform, int column, const std::string& text);
    bool getVariantLong(int32_t row, int32_t platform, int column, int32_t& value) const;

    // The style of that number for the running platform (platform 4 uses platform 2's variant when
    // it has none of its own); kept until the style changes. number 0 in the answer: none. A hint
    // (the place the style was found before) is checked against the number before it is used.
    const qresolvedstyle& resolve(int32_t number, int32_t* hint = nullptr);
    // Forgets the resolved values of a style (0: of every style).
    void invalidateCache(int32_t number);
    // A resolved style by its place in the cache (from 1), or null.
    const qresolvedstyle* cached(int32_t index) const;

    // While set, variant changes are neither saved nor carried to the open windows (a copy).
    bool batch = false;
    // While set, a style's own assignments to a field are not refused.
    bool applying = false;

    // Binds a style to a field type (255: none) and, for external components, a component; true
    // at once for the binding it has, false when it is bound to something else.
    bool setBinding(int32_t row, int32_t kind, const std::string& componentLibrary, const std::string& component);
    // Unbinds it: no kind, no component, no property list (the variants' values stay). False when
    // it was not bound.
    bool clearBinding(int32_t row);
    bool bindingMatches(int32_t row, int32_t kind, const std::string& componentLibrary,
                        const std::string& component) const;
    // The field type (255: none) and component a style is bound to; false when it is not bound.
    bool getBinding(int32_t row, int32_t& kind, std::string& componentLibrary, std::string& component) const;
    // The row of a style's variant for the platform (from 1), the variant made (and kept) when it
    // has none: a user platform's variant also carries the platform's name. variants gets the
    // style's variants. 0 for a style or platform out of range.
    int32_t findOrAddVariant(int32_t row, int32_t platform, std::unique_ptr<qlist>& variants);
    // The values offered for a further property of a style: a list of two columns (name, value).
    // False, the list untouched, for a property that offers none.
    bool propertyChoices(int32_t row, int16_t id, qlist& list);
    std::vector<qstyleproperty> readPropertyList(int32_t row) const;
    // Adds a property (or, for one it has, gives the current platform's variant the value): a new
    // one gets the value in the variant of every platform. False for an id below 1, and for a new
    // property past the limit (a font-valued one could not be handed to a component).
    bool addProperty(int32_t row, int16_t id, int16_t type, fldval& value);
    bool removeProperty(int32_t row, int16_t id);
    // The 1-based place of a property in the list, or 0.
    int findProperty(int32_t row, int16_t id) const;
    bool getPropertyValue(int32_t row, int32_t platform, int16_t id, fldval& out);
    // The notation ids a style's item (ofStyleItem) or one of its variant items offers: a variant
    // of a bound style offers its further properties after the fixed ones, in list order.
    std::vector<int16_t> propertyIds(int32_t row, bool ofStyleItem) const;
    bool setPropertyValue(int32_t row, int32_t platform, int16_t id, fldval& value);

    // The number of the style of that name, or 0.
    int32_t numberOfName(const std::string& name) const;
    // The style of that name when a name is given, else of that number, resolved for the running
    // platform; null when there is none or it has no variant here.
    const qresolvedstyle* resolveByNameOrNumber(const std::string& name, int32_t number);
    // Writes the text attributes a style sets (font, size, style, colour; the alignment only when
    // asked) over a report's or a component's text attributes, leaving the others as they were;
    // the style of the row when one is given, else of the number. False, with nothing changed,
    // when the style is missing or has no variant here.
    bool textSpecOf(int32_t number, int32_t row, FLDtextSpec& spec, bool withAlignment);
    // The styles that suit a field kind (a notation field type; 255 none) or a component of kind
    // 14: a one-column list whose first line is text 19504 (no style), then in row order the name
    // of every style with a variant here that is bound to nothing or to that kind.
    void listStylesForKind(qlist& list, int32_t kind, const std::string& componentLibrary,
                           const std::string& component);
    void listStylesForItem(qlist& list, const fldbasic& field);
    void listStylesForItem(qlist& list, const fldbobj& object);
    // What of a resolved style applies to a field: everything but the further properties of a
    // style bound to another kind.
    int32_t effectiveFlags(const fldbasic& field, const qresolvedstyle& e) const;
    // A changed style (clear false: applied again from its new values) or a deleted one (clear
    // true: the fields get their own values back and name no style) carried to the fields and
    // background objects of a tree that name it in this library (number 0: every style). Answers
    // how many changed.
    int refreshWindow(fldbasic* root, int32_t number, bool clear);

    // Copies style source of one table into style target of another (every variant, or only the
    // variant of sourcePlatform into targetPlatform when sourcePlatform is not 0). A user platform
    // of a copied variant is found in the target by its name, or made there. False when either
    // style is missing, or a single variant is asked for and the source has none.
    static bool copyStyle(fldstyletable& source, int32_t sourceNumber, fldstyletable& target, int32_t targetNumber,
                          int32_t sourcePlatform, int32_t targetPlatform);

    // Overwrites a style row with the values of a style row of another table (or this one): its
    // text, attributes, binding and further properties and its variants; the row keeps its number
    // and name. A variant of a user platform takes this table's platform of the same name, made when
    // missing. False for a row out of range.
    bool copyStyleRecord(int32_t row, fldstyletable& source, int32_t sourceRow);

    // ---- styles on fields and background objects (see "styles on fields" below)
    //
    // The field or object names a style of this table's library (the own values of a style it named
    // before come back first). False when the library has no such style: it then names none.
    bool assignStyle(fldbasic* field, int32_t number);
    bool assignStyle(fldbobj& object, int32_t number);
    // The field or object forgets its style; its own values are not put back.
    static void clearStyle(fldbasic* field);
    static void clearStyle(fldbobj& object);
    // The field's own values of the flags asked for that are not kept yet are kept.
    static void saveOriginals(fldbasic* field, int32_t flags);
    // The values of the field's style for the flags asked for (an object: every flag its style
    // sets) go into it, its own values of them kept first. False when it names no style or the
    // style has no values here.
    static bool applyStyle(fldbasic* field, int32_t flags, bool redraw);
    static bool applyStyle(fldbobj& object, bool redraw);
    // The own values of what the style set come back (the style stays named); false when nothing
    // was kept.
    static bool restoreOriginals(fldbasic* field, bool redraw);
    static bool restoreOriginals(fldbobj& object, bool redraw);
    // Whether a method's assignment (or can-assign) of an attribute is refused because the style
    // that is named sets it; the result is then false.
    static bool refusesAttribute(fldbasic* field, int id, int op, fldval& result);
    static bool refusesAttribute(fldbobj& object, int id, int op, fldval& result);

private:
    bool putVariants(int32_t row, qlist& variants);
    bool putPropertyList(int32_t row, const std::vector<qstyleproperty>& list);
    // The value of the property at index (from 1) of the platform's variant: read (no variant: an
    // empty text) or written (the variant is made when missing).
    bool propertyValueForPlatform(int32_t row, int32_t platform, int index, fldval& value, bool write);
    void changedStyle(int32_t row);
    bool changedVariant(int32_t row, qlist& variants);
    int32_t variantRow(int32_t row, int32_t platform, std::unique_ptr<qlist>& variants, bool add, bool* added) const;
    std::deque<qresolvedstyle> cache_;
    qresolvedstyle none_;
};

// The table of a library (made, empty and not loaded, on first use); freed with the library.
fldstyletable& STYLEtable(tqappfile& library);
// $fieldstyle of a field or object: the name of the style it names by number (empty for none),
// and the row of the library's table an assigned name finds (0 none; name gets the text).
void STYLEnameOfSlot(tqappfile* library, int32_t number, fldval& result);
int32_t STYLErowOfAssigned(tqappfile* library, fldval& value, std::string& name);
// Reads the library's table: "#STYLES", else the older library values (moved into "#STYLES", the
// old copies cleared), else a new empty table that is saved. True when read or made and saved.
bool STYLEload(tqappfile& library);
// The same for a library the library layer reloads.
void STYLEreload(libfile& library);
// Writes the table into "#STYLES": 0, 1212 when a class of that name has another kind, or the
// library's error.
int STYLEsave(tqappfile& library);
// The platform of a platform letter ('M' 2, 'N' and 'W' 1, 'U' 3, 'X' 4; else 0).
int32_t STYLEplatformOfLetter(char letter);
// The running program's platform (from its platform letter).
int16_t STYLEcurrentPlatform();
// The style table of a library as a client of another platform gets it: the style rows, each
// holding in its variants column only the variant of that platform (platform 4 falling back to
// platform 2's). Null for an unknown platform letter or a library without a table. The table is
// only read here, never made or saved.
std::unique_ptr<qlist> STYLEtableRow(tqappfile& library, char letter);

// The stored block of a table and back (false: not a table; nothing changed).
std::string STYLEpackTable(fldstyletable& table);
bool STYLEunpackTable(const std::string& block, fldstyletable& table);

// ---- styles on fields
//
// While a field names a style, the attributes the style sets come from the style, the field's own
// values of them are kept (and come back when the style goes or changes), and methods cannot
// assign them. The further properties of a style bound to a field kind go only to fields of that
// kind.

// The field's own values of what a style set, and which of them are kept.
struct qsavedattrs {
    int32_t flags = 0;
    std::string fontName;
    uint32_t font = 0;
    uint16_t size = 0;
    uint8_t extra = 0, style = 0;
    uint32_t align = 0, textColour = 0;
    uint32_t background = 0, foreground = 0;
    uint16_t pattern = 0;
    uint32_t effect = 0;
    uint32_t borderColour = 0;
    int16_t borderStyle = 0;
    std::vector<int16_t> propertyIds;  // the further properties' own values, column k for id k
    std::shared_ptr<qlist> propertyValues;
};

// A background object takes a style as a field does: the colours, the pattern, the border and, for
// texts, the text attributes come from the style while it names one; its own values are kept and
// come back when the style goes. The object's name is its style's name, empty for none (property
// 887); an assignment of a value the style sets is refused.
bool STYLEobjectStyleAttribute(fldbobj& object, tqappfile* library, int op, fldval* value, fldval& result);

// A style number of the source library as the number of the style of the same name in the target
// (the number unchanged when the names at that number agree, or for one library); 0: none there.
int32_t STYLEmapNumber(int32_t number, tqappfile* target, tqappfile* source);
// A field or object made from its stored record in a class of the source library and shown under
// the target library: its slot takes the target library, and the answer is the stored style number
// as the target's number (STYLEmapNumber).
int32_t STYLEsetSlotLibrary(fldbasic* field, int32_t number, tqappfile* target, tqappfile* source);
int32_t STYLEsetSlotLibrary(fldbobj& object, int32_t number, tqappfile* target, tqappfile* source);
// The flag of the style attribute that a field attribute id belongs to (0: none, a further
// property).
int32_t STYLEflagOfAttribute(int id);
// Whether a property can be one of a style's further properties (not one the style sets by its
// own columns).
bool STYLEisPlainProperty(int id);
// The text of a font-valued property a component was handed as a code (the negative of the
// style's place plus the property index times 512); false for a code past the limits or a
// property the style does not have.
bool STYLEcomponentPropertyText(fldstyletable& table, int32_t code, std::string& text);
// A changed or deleted style carried to the fields of every open window (as
// fldstyletable::refreshWindow does for one tree); an open style editor (window 6007) hears it as
// notification 47 with the library and the style number, and shows the table afresh.
inline constexpr int32_t STYLEeditorWindowId = 6007;
inline constexpr int STYLEnoticeStylesChanged = 47;
int STYLEbroadcastChange(tqappfile& library, int32_t number, bool clear);
// The same for an array of background objects: those that name the style (number 0: any) in the
// library are given it again, or with clear their own values back. Answers how many changed.
int BOBJapplyStyle(int32_t number, bool clear, std::vector<std::unique_ptr<fldbobj>>& array, tqappfile* library);
// A field that names a style, kept so that it can be given the style back (the style editor's
// Cancel after a deletion): the field, its serial number and the style's number.
struct STYLEuser {
    fldbasic* field = nullptr;
    uint32_t serial = 0;
    int32_t number = 0;
};
// The fields of every open window that name a style of the library (number 0: any style).
std::vector<STYLEuser> STYLEusersOf(tqappfile& library, int32_t number);
// The users that still exist and name no style take theirs again, applied whole, when the library
// has it; answers how many did.
int STYLEgiveBack(tqappfile& library, const std::vector<STYLEuser>& users);
// A field's style by name (id 887): read, the name of the style it names (empty for none);
// assigned, the field's own values come back and it names the style of that name in its library
// (applied whole), or none for an empty name. False when the id is another.
inline constexpr int STYLEfieldStyleId = 887;
bool STYLEfieldStyleAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
