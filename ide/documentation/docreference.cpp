// ide/documentation/docreference: the pieces the function and command references share. See docreference.h.
#include "ide/documentation/docreference.h"

#include <memory>

#include "core/strings.h"
#include "ide/idenums.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/working.h"

// The path is handed back even when the page can't be opened, so only the result tells whether it
// exists. The title text serves as the page's title and as the name its description goes by.
bool DOCwriteIndexPage(int fileText, int titleText, const std::string& folder, std::string& path)
{
    std::string file = DOCtext(fileText);
    DOCsafeFileName(file);
    path = folder + "/" + file;
    docpage f;
    std::string title = DOCtext(titleText);
    if (!DOCopenPage(f, path, title, title, true, ""))
        return false;
    DOCparaStart(f);
    std::unique_ptr<docextra> extra = DOCgetExtraInfo(path, false);
    DOCwriteDescription(f, extra.get(), title, &DOCstate().constants, 0, false);
    DOCparaEnd(f);
    return true;
}

// On success the path ends in a slash, which DOCmakeGroupFolder relies on because it appends the
// group's name directly. On failure it has none.
bool DOCmakeGroupsFolder(const std::string& folder, std::string& out)
{
    out = folder + "/" + DOCtext(DOCtextGroupsFolder);
    if (!DOCcreateFolder(out, DOCtextCannotMakeFolder))
        return false;
    out += "/";
    return true;
}

// The safe name is made safe first and then lowercased. It goes back without an extension, which
// DOCwriteGroupPage adds, so this call comes first.
bool DOCmakeGroupFolder(const std::string& groupsFolder, const std::string& group, std::string& folder,
                        std::string& safeName)
{
    safeName = group;
    DOCsafeFileName(safeName);
    safeName = DOClower(safeName);
    folder = groupsFolder + safeName;
    return DOCcreateFolder(folder, DOCtextCannotMakeFolder);
}

// Changes the caller's safe name in place, so it must arrive without the extension. The group
// folder must not end in a slash: F/groups/text gives the page F/groups/text.htm, beside the
// folder of its entries.
bool DOCwriteGroupPage(const std::string& groupFolder, const std::string& group, std::string& pagePath,
                       std::string& safeName, int indexFileText, int indexTitleText, docentrylist& index)
{
    pagePath = groupFolder + ".htm";
    safeName += ".htm";
    docpage f;
    if (!DOCopenPage(f, pagePath, group, group, false, ""))
        return false;
    DOCparaStart(f);
    DOCwriteLink(f, "../" + DOCtext(indexFileText), DOCtext(indexTitleText));
    std::unique_ptr<docextra> extra = DOCgetExtraInfo(pagePath, false);
    DOCwriteDescription(f, extra.get(), group, &DOCstate().constants, 1, false);
    DOCparaEnd(f);
    f.close();
    // The link is relative to the index page, one level above the group pages, as in
    // groups/text.htm. A page that couldn't be opened gets no entry.
    DOCaddEntry(1, index, group, DOCtext(DOCtextGroupsFolder) + "/" + safeName, true);
    return true;
}

// The page is left open for the caller to fill. The file name is lowercased, while the title keeps
// its own spelling.
bool DOCopenReferencePage(docpage& f, const std::string& groupFolder, const std::string& name, const std::string& title,
                          std::string& fileName, std::string& pagePath)
{
    fileName = name + ".htm";
    DOCsafeFileName(fileName);
    fileName = DOClower(fileName);
    pagePath = groupFolder + "/" + fileName;
    return DOCopenPage(f, pagePath, title, title, false, "");
}

void DOCinsertPageFile(docpage& f, int depth)
{
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole path is taken as
    // the name.
    std::string file = f.path().substr(f.path().rfind('/') + 1);
    DOCdirective(f, "insert " + DOClower(file), &DOCstate().constants, depth, false);
}

void DOCwriteCell(bool last, docpage& f, const std::string& text, bool bold)
{
    DOCcellStart(f, last);
    if (bold)
        DOCboldStart(f);
    DOCwriteText(f, text);
    if (bold)
        DOCboldEnd(f);
    DOCcellEnd(f);
}

void DOCwriteHeaderRow(bool last, docpage& f, std::initializer_list<int> texts)
{
    DOCwrite(f, "<tr>");
    int k = 0;
    for (int t : texts) {
        // The first two texts get a cell even when 0; from the third on, a 0 ends the row. So 5,
        // 0, 7, 0, 9 gives three cells.
        if (k++ >= 2 && t == 0)
            break;
        DOCwriteCell(last, f, DOCtext(t), true);
    }
    DOCwrite(f, "</tr>\r\n");
}

void DOCwriteGroupCell(bool last, docpage& f, const std::string& group, const std::string& safeGroupFile)
{
    DOCcellStart(f, last);
    DOCwriteLink(f, "../" + safeGroupFile, group);
    DOCcellEnd(f);
}

void DOCwriteBooleanCell(bool last, docpage& f, bool value, const std::string& indexFile, const std::string& anchor)
{
    // The value itself supplies the word for yes or no, so the cell shows the same wording as a
    // boolean converted to characters elsewhere.
    fldvalbuf v;
    v.setBool(value ? fvbYes : fvbNo, 0);
    str255 text;
    v.getChar(text);
    text.convertCharset(STRtagInternal);
    std::string t(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    DOCcellStart(f, last);
    if (indexFile.empty())
        DOCwriteText(f, t);
    else
        DOCwriteLink(f, "../../" + indexFile + "#" + anchor, t);
    DOCcellEnd(f);
}

// Any kind other than 1 or 2 reads as no. The note is joined on without a separator.
void DOCwriteClientCell(bool last, docpage& f, int kind, bool extra)
{
    std::string t;
    if (kind == 2)
        t = DOCtext(DOCtextPartly);
    else {
        fldvalbuf v;
        v.setBool(kind == 1 ? fvbYes : fvbNo, 0);
        str255 text;
        v.getChar(text);
        text.convertCharset(STRtagInternal);
        t.assign(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    }
    if (extra)
        t += DOCtext(DOCtextFontNote);
    DOCwriteCell(last, f, t, false);
}

bool DOCprogress(int text, const std::string& name)
{
    // With no working message active, the text isn't even built.
    if (PRGisActive()) {
        std::string t = DOCreplace(DOCtext(text), name);
        str255 s;
        // The length is capped at 254 bytes before the cast, so a text of 300 bytes is cut to fit
        // the str255.
        s.set(t.data(), int(std::min<size_t>(t.size(), 254)), STRtagInternal);
        PRGsetText(s);
        PRGupdate(1, true, true);
    }
    return true;
}

void DOCtextList(fldval& out, std::initializer_list<int> columns, const std::vector<std::vector<std::string>>& rows)
{
    std::vector<LSTcolumnDesc> desc;
    for (int t : columns)
        desc.push_back({fftChar, 0, 100000000, t});
    // The empty column ends the definition, since newFromDef gets only a pointer and no count.
    desc.push_back({fftEmpty, 0, 0, 0});
    qlist* list = qlist::newFromDef(desc.data());
    if (!list) {
        out.setNull(fftList, 0);
        return;
    }
    for (const auto& row : rows) {
        int32_t n = 0;
        // A row that can't be added ends the filling, and the list keeps the rows before it.
        if (list->addRow(&n) != 0)
            break;
        // The size less 1 leaves out the closing empty column. With two columns, a third cell is
        // ignored, and a shorter row leaves its remaining columns unset.
        for (size_t c = 0; c < row.size() && c < desc.size() - 1; ++c) {
            fldvalbuf v;
            v.setCharData(STRtagInternal, row[c].data(), int32_t(row[c].size()), 0);
            // List columns count from 1, the cells of a row from 0.
            list->putColVal(n, int(c) + 1, v);
        }
    }
    out.setList(list, true, false);
}
