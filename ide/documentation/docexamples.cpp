// ide/documentation/docexamples: the example section of a function or command page: the lines of a method of
// the sample library's code class for the page's group, each command linked to its own page and
// the page's own function or command in bold.
#include <cctype>

#include "core/rootapp.h"
#include "core/strings.h"
#include "exec/answers.h"
#include "exec/methodbodies.h"
#include "ide/documentation/docgen.h"
#include "ide/documentation/docnodes.h"
#include "ide/documentation/docreference.h"
#include "ide/idenums.h"
#include "library/errnums.h"
#include "library/libbase.h"
#include "library/openlibs.h"

namespace {

// A longer sample method is cut at this many lines, with no note on the page.
constexpr int maxExampleLines = 240;

std::string textOf(const strxxx& s)
{
    str255 t;
    t = s;
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// The longest command name the line begins with (a whole word), and its number; 0 for none.
int leadCommand(const std::string& line, std::string& lead)
{
    // Every number below the external base is tried, since a longer name may follow a shorter one.
    // If the table holds "Do" and "Do method", the line "Do method x" ends with "Do method" in
    // either order, because a name no longer than the current lead is skipped. An empty name fails
    // the same test.
    int best = 0;
    lead.clear();
    for (int c = 1; c < DOCexternalCommandBase; ++c) {
        std::string t = DOCtext(c + 2000);
        // The name ends at the first "~" or "$"; with neither, both finds give npos and the whole
        // text is taken.
        std::string name = DOCtrim(t.substr(0, std::min(t.find('~'), t.find('$'))));
        if (name.size() <= lead.size() || line.compare(0, name.size(), name) != 0)
            continue;
        // Keeps "Do" from matching the start of "Document".
        if (line.size() > name.size() && std::isalnum(uint8_t(line[name.size()])))
            continue;
        lead = name;
        best = c;
    }
    return best;
}

// Writes text with every call of the function in bold.
void writeWithCalls(docpage& f, std::string text, const std::string& call, const std::string& shown, int depth)
{
    for (int k = 0; k < 100 && !call.empty(); ++k) {
        // The offset found in the lowercase copy is used on the original text, so DOClower must
        // keep the length. For the call "len(", the text "x as LEN(y)" gives "x as ", a bold "len"
        // and "(", and leaves "y)" for the next round.
        size_t m = DOClower(text).find(DOClower(call));
        if (m == std::string::npos)
            break;
        DOCwriteEscaped(f, text.data(), m, &DOCstate().constants, depth, false);
        DOCboldStart(f);
        DOCwriteText(f, shown);
        DOCboldEnd(f);
        DOCwrite(f, "(");
        text.erase(0, m + call.size());
    }
    if (!text.empty())
        DOCwriteEscaped(f, text.data(), text.size(), &DOCstate().constants, depth, false);
}

}  // namespace

// Group "Date & Time" gives "cfunc_datetime" for a function and "ccmd_datetime" for a command.
std::string DOCexampleClassName(const std::string& group, bool command)
{
    std::string out = command ? "ccmd_" : "cfunc_";
    for (char c : group)
        if (std::isalnum(uint8_t(c)))
            out += char(std::tolower(uint8_t(c)));
    return out;
}

void DOCwriteExample(docpage& f, const std::string& group, const std::string& name, const std::string* commandText,
                     int depth)
{
    // The lookups come before the heading, so a page whose class or method is missing, or whose
    // method is empty, gets no example section.
    libfile* library = APPlibFindByName(str255(DOCsampleLibrary, STRtagInternal), false, nullptr);
    if (!library)
        return;
    std::string className = DOCexampleClassName(group, commandText != nullptr);
    int32_t number = 0;
    int kind = 0;
    if (!library->findClassByName(str255(className.c_str(), STRtagInternal), number, kind, true, true) ||
        kind != LIBkindCode)
        return;
    RTmethodRecord method;
    str255 methodName;
    methodName.set(name.data(), int(std::min<size_t>(name.size(), 254)), STRtagInternal);
    if (!EXECmethodByName(THRVclassRef{library, number}, methodName, false, method) || method.isEmpty())
        return;
    int count = std::min(EXECmethodLineCount(library, number, 0, method.methodId), maxExampleLines);
    DOCwriteHeading2(f, DOCtextExample);
    DOCwrite(f, "<pre>");
    // "$copyfile" in group "FileOps" is searched as "FileOps.$copyfile(", and "len" as plain
    // "len(".
    std::string call = (!name.empty() && name[0] == '$' ? group + "." : std::string()) + name + "(";
    std::string shown = call.substr(0, call.size() - 1);
    for (int n = 1; n <= count; ++n) {
        str255 line;
        if (!EXECmethodLineText(library, number, 0, method.methodId, int16_t(n), line))
            break;
        std::string t = textOf(line), lead;
        int command = leadCommand(t, lead);
        if (command) {
            std::string title;
            // On a function page commandText is null, so a leading command there becomes a link,
            // or plain text when no group holds it.
            if (commandText && DOCtrim(*commandText).compare(0, lead.size(), lead) == 0 && DOCtrim(name) == lead) {
                DOCboldStart(f);
                DOCwriteText(f, lead);
                DOCboldEnd(f);
            } else if (DOCcommandGroupTitle(command, title)) {
                std::string link;
                DOCrelativeLink(title, lead, depth, link, true);
                DOCwriteLink(f, link, lead);
            } else
                DOCwriteText(f, lead);
            // The lead is already on the page and would appear twice if it stayed in the text.
            t.erase(0, lead.size());
        }
        if (commandText)
            DOCwriteEscaped(f, t.data(), t.size(), &DOCstate().constants, depth, false);
        else
            writeWithCalls(f, t, call, shown, depth);
        DOCwrite(f, "\r\n");
    }
    DOCwrite(f, "</pre>");
}
