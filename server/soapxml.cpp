// Web service XML: see soapxml.h. The reader is a small recursive descent over the bytes; it keeps
// no pointers into the input and fails on the first thing it does not accept.
#include "server/soapxml.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/textcatalog.h"
#include "core/unicode.h"

namespace {

// The four characters XML counts as blanks. Unlike std::isspace the answer does not hang on the
// locale, and a negative char (a byte from 0x80 up) is a plain "no".
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Appends one code point in one to four bytes. No range check is made here: reference() refuses
// zero, surrogates and values above 0x10FFFF before calling, and the other callers pass single
// bytes. Example: 0x20AC takes the three-byte branch and gives E2 82 AC.
void putUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Text that is not UTF-8 is taken as single-byte text, so the envelope stays well-formed. The test
// is the reader's own: an overlong form or a surrogate passed a looser one and made a reply that
// no reader takes.
std::string asUtf8(const std::string& s)
{
    // firstMalformed gives the position of the first bad sequence, negative when there is none.
    // One bad sequence switches the whole text, so well-formed characters elsewhere in it are
    // converted byte by byte too.
    if (CHRunicode::firstMalformed(reinterpret_cast<const unsigned char*>(s.data()), std::int32_t(s.size())) < 0)
        return s;
    std::string out;
    // Each byte value becomes the code point of the same number: a lone E9 is written as C3 A9.
    // The cast keeps bytes from 0x80 up from turning into huge code points through a negative
    // char.
    for (char c : s)
        putUtf8(out, static_cast<unsigned char>(c));
    return out;
}

using scope = std::vector<std::pair<std::string, std::string>>;  // prefix, namespace

// The parse methods share the cursor p_: each starts with it on its part, moves it past the part
// on success, and returns false with error_ set on failure, without putting the cursor back. The
// counts and bindings are not reset, so a reader serves one document.
class xmlreader {
public:
    xmlreader(const char* p, std::size_t n, const SRVxmlLimits& limits) : p_(p), end_(p + n), limits_(limits) {}

    // Returns an empty string on success, else the reason. On a failure inside the element, root
    // keeps whatever had been read up to that point.
    std::string read(SRVxmlnode& root)
    {
        // SRVxmlRead has tested the length already, but on the bytes as they arrived. Conversion
        // to UTF-8 can lengthen them (600 ISO-8859-1 bytes above 0x7F become 1200), so the limit
        // is applied again to the converted text.
        if (std::size_t(end_ - p_) > limits_.maxBytes)
            return "the document is too large";
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0)
            p_ += 3;
        // When misc() succeeds but no "<" follows, error_ is still empty and the general message
        // stands in; when it fails, its own message is the better one.
        if (!misc() || p_ == end_ || *p_ != '<')
            return error_.empty() ? "the document has no element" : error_;
        // XML binds the prefix "xml" without a declaration. It has to be in the table before the
        // first element, or a name using it would fail in resolve().
        bound_["xml"].push_back("http://www.w3.org/XML/1998/namespace");
        // Comments, instructions and blanks may follow the root element, so misc() runs once more;
        // anything it stops at before the end is an error.
        if (!element(root, 1) || !misc())
            return error_;
        if (p_ != end_)
            return "text after the document's element";
        return {};
    }

private:
    // Keeps the first message, which is the one nearest the cause, and returns false so that
    // callers can write "return fail(...)".
    bool fail(const char* what)
    {
        if (error_.empty())
            error_ = what;
        return false;
    }
    // Compares the remaining length first, so a marker cut off by the end of the input is a "no"
    // and nothing past end_ is read.
    bool startsWith(const char* s) const
    {
        std::size_t n = std::strlen(s);
        return std::size_t(end_ - p_) >= n && std::memcmp(p_, s, n) == 0;
    }
    void skipSpace()
    {
        while (p_ < end_ && isSpace(*p_))
            ++p_;
    }
    // Leaves the cursor just behind the marker. The CDATA branch of content() relies on this to
    // find where its text ended.
    bool skipPast(const char* marker)
    {
        std::size_t n = std::strlen(marker);
        for (; std::size_t(end_ - p_) >= n; ++p_)
            if (std::memcmp(p_, marker, n) == 0) {
                p_ += n;
                return true;
            }
        return fail("a comment or instruction that does not end");
    }
    // Blanks, comments and processing instructions between the parts of the document.
    bool misc()
    {
        for (;;) {
            skipSpace();
            if (startsWith("<?")) {
                if (!skipPast("?>"))
                    return false;
            } else if (startsWith("<!--")) {
                if (!skipPast("-->"))
                    return false;
            } else if (startsWith("<!")) {
                return fail("document type declarations are not accepted");
            } else {
                return true;
            }
        }
    }
    // Takes everything up to a blank or one of the listed delimiters; the characters of a name are
    // not checked further. std::strchr also finds the terminating zero of its list, so a zero byte
    // ends a name as well.
    bool name(std::string& out)
    {
        const char* start = p_;
        while (p_ < end_ && !isSpace(*p_) && !std::strchr("/>=<\"'&", *p_))
            ++p_;
        if (p_ == start)
            return fail("a name is missing");
        out.assign(start, p_);
        return true;
    }
    // A reference after "&": one of the five predefined entities or a character reference.
    bool reference(std::string& out)
    {
        const char* semi = p_;
        while (semi < end_ && *semi != ';' && semi - p_ < 12)
            ++semi;
        if (semi == end_ || *semi != ';')
            return fail("a reference that does not end");
        std::string ref(p_, semi);
        p_ = semi + 1;
        static const struct {
            const char* name;
            char c;
        } named[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& e : named)
            if (ref == e.name) {
                out.push_back(e.c);
                return true;
            }
        // A lone "#" is too short to hold a digit and is refused here with the unknown names.
        if (ref.size() < 2 || ref[0] != '#')
            return fail("an entity reference that is not predefined");
        bool hex = ref[1] == 'x';
        std::uint32_t cp = 0;
        std::size_t i = hex ? 2 : 1;
        // "&#x;" passes the length test above but has no digits; without this test the loop would
        // not run.
        if (i == ref.size())
            return fail("a bad character reference");
        for (; i < ref.size(); ++i) {
            char c = ref[i];
            int d = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                   : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0)
                return fail("a bad character reference");
            // Example: "&#x41;" gives 4, then 4 * 16 + 1 = 65, the letter A. The bound is tested
            // after each digit, so cp is at most 0x10FFFF before the multiplication and the 32-bit
            // value cannot wrap round to an allowed one.
            cp = cp * (hex ? 16 : 10) + std::uint32_t(d);
            if (cp > 0x10FFFF)
                return fail("a bad character reference");
        }
        // The reference can name values that are no XML character. A surrogate would also make
        // putUtf8 write bytes that are not UTF-8.
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
            return fail("a bad character reference");
        putUtf8(out, cp);
        return true;
    }
    // Either quote may open the value, and the same one must close it; the other is ordinary text
    // inside. References are replaced on the way, so a value can contain its own quote character
    // when it is written as "&quot;".
    bool attributeValue(std::string& out)
    {
        if (p_ == end_ || (*p_ != '"' && *p_ != '\''))
            return fail("an attribute value without quotes");
        char quote = *p_++;
        while (p_ < end_ && *p_ != quote) {
            if (*p_ == '<')
                return fail("a \"<\" in an attribute value");
            if (*p_ == '&') {
                ++p_;
                if (!reference(out))
                    return false;
            } else {
                out.push_back(*p_++);
            }
        }
        if (p_ == end_)
            return fail("an attribute value that does not end");
        ++p_;
        return true;
    }
    // Splits a name at its first colon and looks up the innermost binding of the prefix. An
    // unprefixed element takes the default namespace, or none when there is no default, while an
    // unprefixed attribute has none by the XML namespace rules. An unbound prefix is an error.
    bool resolve(const std::string& qname, std::string& ns, std::string& local, bool isElement)
    {
        std::size_t colon = qname.find(':');
        std::string prefix = colon == std::string::npos ? std::string() : qname.substr(0, colon);
        local = colon == std::string::npos ? qname : qname.substr(colon + 1);
        if (prefix.empty() && !isElement) {
            ns.clear();
            return true;
        }
        auto found = bound_.find(prefix);
        // Closing an element pops its bindings but leaves the prefix in the map with an empty
        // list, so finding the key does not yet mean that the prefix is bound.
        if (found != bound_.end() && !found->second.empty()) {
            ns = found->second.back();
            return true;
        }
        if (prefix.empty()) {
            ns.clear();
            return true;
        }
        return fail("a prefix that no namespace declaration binds");
    }
    // The cursor must be on the "<"; both callers test for it. Reads the start tag, then its
    // content through content(), which calls back here for child elements. The root has depth 1,
    // so with maxDepth 2 a grandchild of the root is refused; this limit is what bounds the
    // recursion and the stack it uses.
    bool element(SRVxmlnode& node, int depth)
    {
        if (depth > limits_.maxDepth)
            return fail("the document nests too deep");
        // Counted over the whole document, not for one level, so many small siblings are limited
        // as well as deep nesting.
        if (++elements_ > limits_.maxElements)
            return fail("the document has too many elements");
        ++p_;  // "<"
        std::string qname;
        if (!name(qname))
            return false;
        // Declarations are collected while the tag is read and bound after it, because the tag's
        // own name may use a prefix declared further on in the same tag, as in <a:x
        // xmlns:a="urn:u">.
        scope declared;
        bool empty = false;
        for (;;) {
            skipSpace();
            if (p_ == end_)
                return fail("an element tag that does not end");
            if (*p_ == '>') {
                ++p_;
                break;
            }
            if (startsWith("/>")) {
                p_ += 2;
                empty = true;
                break;
            }
            if (++attributes_ > limits_.maxAttributes)
                return fail("the document has too many attributes");
            std::string attribute, value;
            if (!name(attribute))
                return false;
            skipSpace();
            if (p_ == end_ || *p_ != '=')
                return fail("an attribute without a value");
            ++p_;
            skipSpace();
            if (!attributeValue(value))
                return false;
            // "xmlns" declares the default namespace, kept under the empty prefix; "xmlns:a"
            // declares "a". Both must be read before the moves below empty the strings. The
            // declarations also stay in the node's attribute list.
            if (attribute == "xmlns")
                declared.emplace_back("", value);
            else if (attribute.rfind("xmlns:", 0) == 0)
                declared.emplace_back(attribute.substr(6), value);
            node.attributes.emplace_back(std::move(attribute), std::move(value));
        }
        for (const auto& [prefix, uri] : declared)
            bound_[prefix].push_back(uri);
        // The name is resolved before the content is read, so an unbound prefix fails without
        // going into the children. An empty tag such as <x/> has no content or end tag to read.
        bool ok = resolve(qname, node.ns, node.name, true) && (empty || content(node, qname, depth));
        // Runs on failure too. It takes back one binding for each one pushed, so an outer
        // declaration of the same prefix is in force again for the siblings that follow.
        for (const auto& [prefix, uri] : declared)
            bound_[prefix].pop_back();
        return ok;
    }
    // Reads up to and including the end tag. The order of the tests matters: the longer markers
    // "<!--" and "<![CDATA[" must come before the general "<!", and the plain "<" comes last. Text
    // around children is joined into one string: <a>x<b/>y</a> gives "xy".
    bool content(SRVxmlnode& node, const std::string& qname, int depth)
    {
        for (;;) {
            if (p_ == end_)
                return fail("an element that does not end");
            if (startsWith("</")) {
                p_ += 2;
                std::string closing;
                if (!name(closing))
                    return false;
                skipSpace();
                // The end tag is compared as written, prefix included. Two prefixes bound to the
                // same namespace therefore do not close each other's elements.
                if (closing != qname || p_ == end_ || *p_ != '>')
                    return fail("an end tag that does not match");
                ++p_;
                return true;
            }
            if (startsWith("<!--")) {
                if (!skipPast("-->"))
                    return false;
            } else if (startsWith("<![CDATA[")) {
                p_ += 9;
                const char* start = p_;
                if (!skipPast("]]>"))
                    return false;
                // The cursor is behind "]]>", so the text ends three bytes earlier. It is added as
                // it stands: "&" and "<" have no meaning inside CDATA.
                node.text.append(start, p_ - 3);
            } else if (startsWith("<?")) {
                if (!skipPast("?>"))
                    return false;
            } else if (startsWith("<!")) {
                return fail("document type declarations are not accepted");
            } else if (*p_ == '<') {
                node.children.emplace_back();
                // The reference into children holds during the call, because the recursion adds to
                // the child's own list and not to this one.
                if (!element(node.children.back(), depth + 1))
                    return false;
            } else if (*p_ == '&') {
                ++p_;
                // The replaced character goes straight into the text and is not parsed again, so
                // "&lt;" cannot open an element.
                if (!reference(node.text))
                    return false;
            } else {
                node.text.push_back(*p_++);
            }
        }
    }

    // Neither pointer owns the text; the caller keeps it alive while the reader runs.
    const char* p_;
    const char* end_;
    SRVxmlLimits limits_;
    std::size_t elements_ = 0;
    std::size_t attributes_ = 0;
    // Each prefix's bindings, the innermost last: a lookup costs the same however many
    // declarations the document makes.
    std::unordered_map<std::string, std::vector<std::string>> bound_;
    std::string error_;
};

// The second loop stops at a, so a text of blanks alone gives an empty string.
std::string trimmed(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && isSpace(s[a]))
        ++a;
    while (b > a && isSpace(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// Maps a column or parameter type to its schema type. Types without a case of their own are
// published as strings; lists and rows do not come here, since memberElement names their complex
// types.
const char* xsdType(int type)
{
    switch (type) {
    case 22: return "xsd:boolean";
    case 23: return "xsd:dateTime";
    case 24:
    case 26: return "xsd:int";
    case 25: return "xsd:double";
    case 28: return "xsd:base64Binary";
    default: return "xsd:string";
    }
}

// An element of a parameter, a return value or a column.
std::string memberElement(const SRVwsparam& p)
{
    std::string type = p.type == SRVwsList  ? "tns:" + SRVxmlEscape(p.typeName) + "-list"
                       : p.type == SRVwsRow ? "tns:" + SRVxmlEscape(p.typeName)
                                            : std::string(xsdType(p.type));
    return "<xsd:element name=\"" + SRVxmlEscape(p.name) + "\" type=\"" + type + "\" minOccurs=\"0\"/>";
}

// The complex type of a schema, and the type of a list of it.
void complexTypes(std::string& out, const SRVwstype& t)
{
    std::string name = SRVxmlEscape(t.name);
    out += "\t\t\t<xsd:complexType name=\"" + name + "\">\r\n\t\t\t\t<xsd:sequence>\r\n";
    for (const SRVwsparam& c : t.columns)
        out += "\t\t\t\t\t" + memberElement(c) + "\r\n";
    out += "\t\t\t\t</xsd:sequence>\r\n\t\t\t</xsd:complexType>\r\n";
    out += "\t\t\t<xsd:complexType name=\"" + name + "-list\">\r\n\t\t\t\t<xsd:sequence>\r\n"
           "\t\t\t\t\t<xsd:element name=\"row\" type=\"tns:" + name +
           "\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>\r\n\t\t\t\t</xsd:sequence>\r\n\t\t\t</xsd:complexType>\r\n";
}

// The value of a parameter's (or a column's) element: its text, or the rows of a list or row.
SRVwsvalue readValue(const SRVxmlnode* node, int type, const std::string& typeName, const SRVwsservice& service,
                     int depth)
{
    SRVwsvalue v;
    // An element the request left out gives an empty value instead of an error.
    if (!node)
        return v;
    if (type != SRVwsList && type != SRVwsRow) {
        v.text = node->text;
        return v;
    }
    const SRVwstype* t = service.type(typeName);
    // An unknown type name or too deep a nesting also gives a value without rows; the caller is
    // not told.
    if (!t || depth >= SRVwsMaxNesting)
        return v;
    auto cells = [&](const SRVxmlnode& row) {
        std::vector<SRVwsvalue> out;
        // One value for each column, in the type's order and not the request's, so position i
        // belongs to column i. writeValue counts on the same order. When a column's element
        // appears twice, child() finds the first.
        for (const SRVwsparam& c : t->columns)
            out.push_back(readValue(row.child(c.name), c.type, c.typeName, service, depth + 1));
        return out;
    };
    if (type == SRVwsRow) {
        v.rows.push_back(cells(*node));
        return v;
    }
    for (const SRVxmlnode& row : node->children)
        if (row.name == "row")
            v.rows.push_back(cells(row));
    return v;
}

// A value as the element of a response: text, or the columns of a row, or a row element per row.
void writeValue(std::string& out, const std::string& element, int type, const std::string& typeName,
                const SRVwsvalue& v, const SRVwsservice& service, const std::string& indent, int depth)
{
    std::string e = SRVxmlEscape(element);
    const SRVwstype* t = type == SRVwsList || type == SRVwsRow ? service.type(typeName) : nullptr;
    // Plain values and unknown type names are written as text; a known type beyond the nesting
    // limit becomes an empty element. The limit is needed to end the recursion: a missing cell is
    // still written, so a row type with a column of its own type would go on forever.
    if (!t || depth >= SRVwsMaxNesting) {
        out += indent + "<tns:" + e + ">" + (t ? std::string() : SRVxmlEscape(asUtf8(v.text))) + "</tns:" + e + ">\r\n";
        return;
    }
    auto cells = [&](const std::vector<SRVwsvalue>& row, const std::string& in) {
        for (std::size_t i = 0; i < t->columns.size(); ++i) {
            const SRVwsparam& c = t->columns[i];
            // A row shorter than the type has its remaining columns written empty; cells beyond
            // the type's columns are left out.
            writeValue(out, c.name, c.type, c.typeName, i < row.size() ? row[i] : SRVwsvalue{}, service, in, depth + 1);
        }
    };
    out += indent + "<tns:" + e + ">\r\n";
    if (type == SRVwsRow) {
        // A row value without rows still gets all its columns, written empty, while an empty list
        // becomes an element with no "row" inside.
        cells(v.rows.empty() ? std::vector<SRVwsvalue>{} : v.rows.front(), indent + "\t");
    } else {
        for (const auto& row : v.rows) {
            out += indent + "\t<tns:row>\r\n";
            cells(row, indent + "\t\t");
            out += indent + "\t</tns:row>\r\n";
        }
    }
    out += indent + "</tns:" + e + ">\r\n";
}

// Leaves the envelope open for envelopeTail to close. It does not bind the prefix "tns", so
// whatever is put between the two must declare it where it is used.
const char* envelopeHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                           "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\r\n";
const char* envelopeTail = "</soap:Envelope>\r\n";

}  // namespace

// Names are compared exactly and the first match wins. The pointer goes into the service's own
// list and holds as long as that list is not changed; null when no type has the name.
const SRVwstype* SRVwsservice::type(const std::string& typeName) const
{
    for (const SRVwstype& t : types)
        if (t.name == typeName)
            return &t;
    return nullptr;
}

// The first direct child with this local name, whatever its namespace; deeper descendants are not
// searched. Null when there is none, which readValue takes as an empty value.
const SRVxmlnode* SRVxmlnode::child(const std::string& localName) const
{
    for (const SRVxmlnode& c : children)
        if (c.name == localName)
            return &c;
    return nullptr;
}

namespace {

// Changes ASCII letters alone, which is enough for comparing encoding names and does not depend on
// the locale.
std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// The encoding the XML declaration at the start names; empty when it names none.
std::string declaredEncoding(const char* p, std::size_t n)
{
    // The blank after "<?xml" tells the declaration from an instruction whose name merely starts
    // that way, such as "<?xml-stylesheet".
    if (n < 6 || std::memcmp(p, "<?xml", 5) != 0 || !isSpace(p[5]))
        return {};
    // The search covers at most the first 256 bytes, so a document without a ">" is not scanned
    // whole. If none is found, those bytes are taken as the declaration.
    const char* end = static_cast<const char*>(std::memchr(p, '>', std::min<std::size_t>(n, 256)));
    std::string decl(p, end ? std::size_t(end - p) : std::min<std::size_t>(n, 256));
    std::size_t at = decl.find("encoding");
    if (at == std::string::npos)
        return {};
    at = decl.find_first_not_of(" \t\r\n", at + 8);
    if (at == std::string::npos || decl[at] != '=')
        return {};
    at = decl.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string::npos || (decl[at] != '"' && decl[at] != '\''))
        return {};
    std::size_t close = decl.find(decl[at], at + 1);
    // Example: encoding="latin1" gives latin1 without the quotes, in the spelling of the document;
    // documentAsUtf8 raises it to capitals for comparing.
    return close == std::string::npos ? decl.substr(at + 1) : decl.substr(at + 1, close - at - 1);
}

// The document as UTF-8, read in the encoding its byte order mark or its declaration gives
// (UTF-8 when it gives none). An encoding this reader does not know is refused, and so are
// bytes that are not of the encoding they claim: a text changed on the way in would reach the
// application as another text.
std::string documentAsUtf8(const char* bytes, std::size_t length, std::string& text)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    // A UTF-16 mark decides alone: a declaration inside such a document is not looked at. FE FF is
    // big-endian, FF FE little-endian.
    if (length >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE))) {
        if (length % 2)
            return "the document is UTF-16 with an odd number of bytes";
        // The count is in 16-bit units without the mark: 10 bytes give 4 units.
        CHRconvFromUtf16 utf8(b + 2, std::int32_t((length - 2) / 2), b[0] == 0xFE);
        if (utf8.error())
            return "the document is not the UTF-16 its byte order mark says";
        text.assign(reinterpret_cast<const char*>(utf8.dataPtr()), std::size_t(utf8.len()));
        return {};
    }
    std::size_t skip = length >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    const std::string name = upper(declaredEncoding(bytes + skip, length - skip));
    // Past this point a skip of 3 goes with no declared name or with UTF-8. The branches further
    // down that read from byte 0 therefore do not meet a mark.
    if (skip && !name.empty() && name != "UTF-8")
        return "the document declares the encoding " + declaredEncoding(bytes + skip, length - skip) +
               " after a UTF-8 byte order mark";
    if (name.empty() || name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII") {
        const bool ascii = name == "US-ASCII" || name == "ASCII";
        // The ASCII claim needs its own pass, since a byte from 0x80 up may well be part of
        // correct UTF-8 and would get through the test below.
        for (std::size_t i = skip; ascii && i < length; ++i)
            if (b[i] >= 0x80)
                return "the document declares US-ASCII but holds the byte " + std::to_string(b[i]) + " at " +
                       std::to_string(i);
        std::int32_t bad = CHRunicode::firstMalformed(b + skip, std::int32_t(length - skip));
        // The position found counts from behind the mark, so skip is added to report the place in
        // the document as it was sent.
        if (bad >= 0)
            return "the document is not UTF-8: the bytes at " + std::to_string(std::size_t(bad) + skip) +
                   " are no UTF-8 character";
        text.assign(bytes + skip, length - skip);
        return {};
    }
    if (name == "ISO-8859-1" || name == "LATIN1" || name == "ISO_8859-1" || name == "L1") {
        text.clear();
        // ISO-8859-1 bytes have the numbers of their Unicode characters, so no table is needed and
        // no byte can be wrong.
        for (std::size_t i = 0; i < length; ++i)
            putUtf8(text, b[i]);
        return {};
    }
    if (name == "WINDOWS-1252" || name == "CP1252") {
        text = TXTosToUtf8(std::string_view(bytes, length));
        return {};
    }
    return "the document's encoding " + declaredEncoding(bytes, length) + " is not one this server reads";
}

}  // namespace

// Returns an empty string on success, else the reason. Root is cleared first, so a caller's
// earlier content is gone even when the read fails. The size is tested before the conversion, so
// an oversized body is not copied.
std::string SRVxmlRead(const char* bytes, std::size_t length, SRVxmlnode& root, const SRVxmlLimits& limits)
{
    root = SRVxmlnode{};
    if (length > limits.maxBytes)
        return "the document is too large";
    std::string text;
    std::string error = documentAsUtf8(bytes, length, text);
    if (!error.empty())
        return error;
    return xmlreader(text.data(), text.size(), limits).read(root);
}

// Fit for element text and for attribute values in either kind of quote. It does not check or
// change the encoding; writeValue and SRVsoapFault pass their text through asUtf8 first.
std::string SRVxmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Other control characters are dropped, since XML 1.0 does not allow them even as
            // references. Without the cast, bytes from 0x80 up could compare as negative and be
            // lost from UTF-8 text.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out.push_back(c);
        }
    }
    return out;
}

// Returns an empty string on success; the error texts made here all start with "c:". The call is
// cleared first and filled as the envelope is read, so the connection id can be set even when a
// later step fails.
std::string SRVsoapParse(const char* body, std::size_t length, const SRVwsservice& service, SRVsoapcall& call,
                         const SRVxmlLimits& limits)
{
    call = SRVsoapcall{};
    SRVxmlnode root;
    std::string error = SRVxmlRead(body, length, root, limits);
    if (!error.empty())
        return "c:The request is not readable XML: " + error;
    if (root.name != "Envelope" || root.ns != SRVsoapEnvelopeNs)
        return "c:The request is not a SOAP 1.1 envelope";
    const SRVxmlnode* body_ = nullptr;
    // Header and Body count only in the envelope's namespace; other children are passed over. If
    // Body is repeated, the last one is used.
    for (const SRVxmlnode& c : root.children) {
        if (c.ns != SRVsoapEnvelopeNs)
            continue;
        if (c.name == "Header") {
            if (const SRVxmlnode* id = c.child("ConnectionID"))
                call.connectionId = trimmed(id->text);
        } else if (c.name == "Body") {
            body_ = &c;
        }
    }
    if (!body_ || body_->children.empty())
        return "c:The envelope has no body element";
    // The first element in the body is the request; further ones are not looked at. It is matched
    // by local name, without comparing its namespace.
    const SRVxmlnode& request = body_->children.front();
    for (std::size_t i = 0; i < service.operations.size(); ++i) {
        const SRVwsoperation& op = service.operations[i];
        if (op.name != request.name)
            continue;
        call.operation = int(i);
        // One value for each declared parameter, in the order of the operation, so the order in
        // the request does not matter. A missing parameter leaves an empty value in its place and
        // the later ones do not shift.
        for (const SRVwsparam& p : op.parameters)
            call.values.push_back(readValue(request.child(p.name), p.type, p.typeName, service, 0));
        return {};
    }
    return "c:The service has no operation " + request.name;
}

// For an operation "Get" the body holds tns:GetResponse with one tns:return inside, the names
// SRVwsdlBuild publishes. The header is written only when there is a connection id. ConnectionID
// and the response element are not nested in each other, so each declares "tns" itself.
std::string SRVsoapBuildResponse(const SRVwsservice& service, const SRVwsoperation& operation,
                                 const SRVwsvalue& result, const std::string& connectionId)
{
    std::string tns = SRVxmlEscape(service.targetNamespace());
    std::string out = envelopeHead;
    if (!connectionId.empty())
        out += "\t<soap:Header>\r\n\t\t<tns:ConnectionID xmlns:tns=\"" + tns + "\">" + SRVxmlEscape(connectionId) +
               "</tns:ConnectionID>\r\n\t</soap:Header>\r\n";
    std::string element = SRVxmlEscape(operation.name) + "Response";
    out += "\t<soap:Body>\r\n\t\t<tns:" + element + " xmlns:tns=\"" + tns + "\">\r\n";
    writeValue(out, "return", operation.returnType, operation.returnTypeName, result, service, "\t\t\t", 0);
    out += "\t\t</tns:" + element + ">\r\n\t</soap:Body>\r\n";
    out += envelopeTail;
    return out;
}

// The two codes are SOAP 1.1's: Client puts the cause in the request, Server in the processing.
// The message may quote outside text, so it is made UTF-8 and escaped before it goes in.
std::string SRVsoapFault(bool serverFault, const std::string& message)
{
    std::string out = envelopeHead;
    out += "\t<soap:Body>\r\n\t\t<soap:Fault>\r\n\t\t\t<faultcode>";
    out += serverFault ? "soap:Server" : "soap:Client";
    out += "</faultcode>\r\n\t\t\t<faultstring>" + SRVxmlEscape(asUtf8(message)) +
           " (reported from Zarvo server)</faultstring>\r\n\t\t</soap:Fault>\r\n\t</soap:Body>\r\n";
    out += envelopeTail;
    return out;
}

// Builds the WSDL 1.1 description section by section: schema, messages, port type, binding,
// service. Each section refers to names from the one before, so the suffixes Request, Response,
// PortType and Binding must stay the same on both sides. Here "soap" is bound to WSDL's SOAP
// namespace, not to the envelope's as in envelopeHead.
std::string SRVwsdlBuild(const SRVwsservice& service, const std::string& location)
{
    std::string name = SRVxmlEscape(service.name), tns = SRVxmlEscape(service.targetNamespace());
    // elementFormDefault "qualified" puts the inner elements into the target namespace too, which
    // agrees with the "tns:" that writeValue sets on every element.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                      "<definitions name=\"" + name + "\" targetNamespace=\"" + tns +
                      "\" xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
                      "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" xmlns:tns=\"" + tns +
                      "\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\r\n"
                      "\t<types>\r\n\t\t<xsd:schema targetNamespace=\"" + tns +
                      "\" elementFormDefault=\"qualified\">\r\n";
    // Writes the element that wraps an operation's members. The element name must come in escaped;
    // memberElement escapes the member names itself.
    auto wrapper = [&](const std::string& element, const std::vector<SRVwsparam>& members) {
        out += "\t\t\t<xsd:element name=\"" + element + "\">\r\n\t\t\t\t<xsd:complexType>\r\n\t\t\t\t\t<xsd:sequence>\r\n";
        for (const SRVwsparam& p : members)
            out += "\t\t\t\t\t\t" + memberElement(p) + "\r\n";
        out += "\t\t\t\t\t</xsd:sequence>\r\n\t\t\t\t</xsd:complexType>\r\n\t\t\t</xsd:element>\r\n";
    };
    for (const SRVwstype& t : service.types)
        complexTypes(out, t);
    for (const SRVwsoperation& op : service.operations) {
        std::string o = SRVxmlEscape(op.name);
        wrapper(o, op.parameters);
        // The answer has a single member called "return", the element name SRVsoapBuildResponse
        // passes to writeValue.
        wrapper(o + "Response", {SRVwsparam{"return", op.returnType, op.returnTypeName}});
    }
    out += "\t\t</xsd:schema>\r\n\t</types>\r\n";
    for (const SRVwsoperation& op : service.operations) {
        std::string o = SRVxmlEscape(op.name);
        // The request message is called "GetRequest" but points to the element "tns:Get", the
        // operation's bare name that SRVsoapParse looks for in the body.
        out += "\t<message name=\"" + o + "Request\">\r\n\t\t<part name=\"parameters\" element=\"tns:" + o +
               "\"/>\r\n\t</message>\r\n";
        out += "\t<message name=\"" + o + "Response\">\r\n\t\t<part name=\"parameters\" element=\"tns:" + o +
               "Response\"/>\r\n\t</message>\r\n";
    }
    out += "\t<portType name=\"" + name + "PortType\">\r\n";
    for (const SRVwsoperation& op : service.operations) {
        std::string o = SRVxmlEscape(op.name);
        out += "\t\t<operation name=\"" + o + "\">\r\n\t\t\t<input message=\"tns:" + o +
               "Request\"/>\r\n\t\t\t<output message=\"tns:" + o + "Response\"/>\r\n\t\t</operation>\r\n";
    }
    out += "\t</portType>\r\n\t<binding name=\"" + name + "Binding\" type=\"tns:" + name +
           "PortType\">\r\n\t\t<soap:binding style=\"document\" transport=\"http://schemas.xmlsoap.org/soap/http\"/>\r\n";
    for (const SRVwsoperation& op : service.operations) {
        std::string o = SRVxmlEscape(op.name);
        // The action is the namespace, "#" and the operation: "urn:x" and "Get" give "urn:x#Get".
        // SRVsoapParse does not use it; it picks the operation by the body element.
        out += "\t\t<operation name=\"" + o + "\">\r\n\t\t\t<soap:operation soapAction=\"" + tns + "#" + o +
               "\"/>\r\n\t\t\t<input>\r\n\t\t\t\t<soap:body use=\"literal\"/>\r\n\t\t\t</input>\r\n"
               "\t\t\t<output>\r\n\t\t\t\t<soap:body use=\"literal\"/>\r\n\t\t\t</output>\r\n\t\t</operation>\r\n";
    }
    // The location is escaped like the names, because an address with a query may hold "&", which
    // would break the attribute.
    out += "\t</binding>\r\n\t<service name=\"" + name + "\">\r\n\t\t<port name=\"" + name + "Port\" binding=\"tns:" +
           name + "Binding\">\r\n\t\t\t<soap:address location=\"" + SRVxmlEscape(location) +
           "\"/>\r\n\t\t</port>\r\n\t</service>\r\n</definitions>\r\n";
    return out;
}
