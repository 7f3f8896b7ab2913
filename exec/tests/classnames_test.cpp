// Class and method names in a line's first parameter, resolved against a real library.
#include "exec/classnames.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "app/startup.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/rootapp.h"
#include "datafile/dmforwards.h"
#include "exec/linereader.h"
#include "exec/lineupgrade.h"
#include "exec/methodline.h"
#include "exec/tests/support.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"

namespace {

class ClassNames : public ExecTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        APPregisterLayers();
        const char* base = std::getenv("ZV_TEST_TMP");
        std::string root = base ? base : "/tmp";
        ::mkdir(root.c_str(), 0777);
        std::string templ = root + "/names-XXXXXX";
        dir = ::mkdtemp(templ.data());
        LIBopenOptions create;
        create.create = true;
        std::string file = dir + "/S.LBS";
        ASSERT_EQ(APPopenLibrary(lib, str255(file.c_str(), STRtagOs), FILEfolder(), create), 0);
        ASSERT_NE(lib, nullptr);
        code = makeClass("Code", 7, "run", 3);
        other = makeClass("Other", 9, "go", 5);
    }
    void TearDown() override
    {
        APPcloseAllLibraries(true, true);
        ExecTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    int32_t makeClass(const char* name, int kind, const char* method, int index)
    {
        int32_t number = 0;
        EXPECT_EQ(lib->createClass(str255(name, STRtagInternal), kind, number), 0);
        int error = 0;
        INSTFMT format(lib, number, error);
        EXPECT_EQ(error, 0);
        format.setPosition(0, index);
        EXPECT_EQ(format.setMethodName(str255(method, STRtagInternal)), 0);
        return number;
    }
    int resolve(const std::string& text, CLASSREF& out, int16_t& method, bool acceptNumber = true, int kind = 0)
    {
        str255 name(text.c_str(), STRtagInternal);
        SEQclassQuery q;
        q.defaultClass = CLASSREF{lib, code};
        q.acceptNumber = acceptNumber;
        q.acceptStar = true;
        q.kinds[0] = kind;
        return SEQresolveClassName(name, q, out, method);
    }
    std::string libName() { return textOf(lib->internalName); }
    std::string dir;
    tqappfile* lib = nullptr;
    int32_t code = 0, other = 0;
};

TEST_F(ClassNames, NamesResolveToClassAndMethod)
{
    std::string s = libName() + ".";
    struct Case {
        std::string name;
        bool acceptNumber;
        int32_t cls;  // 0: no class, -1: the default class
        int16_t method;
    };
    const Case cases[] = {
        {"12", true, -1, 12},          // a bare number: a method of the default class
        {"12000", true, 0, 12000},     // beyond the default class's own methods
        {"  Other  ", true, 9, -1},    // trimmed
        {"Other/7", true, 9, 7},       //
        {"Other.go", true, 9, 5},      // class and method name
        {s + "Other.go", true, 9, 5},  // library, class and method name
        {s + "Other", true, 9, -1},    // library and class: the "method" was the class
        {s + "Other", false, 9, -1},   //
        {"run", true, -1, 3},          // a method of the default class by name
        {"Other12", true, -2, -1},     // digits ending a name are no method number
        {"Other/7", false, -2, -1},    // without numbers, "/7" is part of the name
    };
    for (const Case& c : cases) {
        CLASSREF out;
        int16_t method = 0;
        int r = resolve(c.name, out, method, c.acceptNumber);
        if (c.cls == -2) {
            EXPECT_EQ(r, SEQnameError) << c.name;
            EXPECT_EQ(ERRcomposedNumber(), SEQerrNoClass) << c.name;
            continue;
        }
        EXPECT_EQ(r, SEQnameResolved) << c.name;
        int32_t wanted = c.cls == -1 ? code : c.cls == 9 ? other : 0;
        EXPECT_EQ(out.number, wanted) << c.name;
        EXPECT_EQ(out.library, wanted ? lib : nullptr) << c.name;
        EXPECT_EQ(method, c.method) << c.name;
    }
}

TEST_F(ClassNames, ErrorsPutTheirTextAndTheNameIntoTheComposedText)
{
    struct Case {
        std::string name;
        int kind;
        int error;
    };
    const Case cases[] = {
        {"Other/40000", 0, SEQerrMethodNumber}, {"99999999999999999999", 0, SEQerrMethodNumber},  // no wrap-around
        {"Missing", 0, SEQerrNoClass},          {"Nolib.Other", 0, SEQerrNoClass},
        {"Other", 7, SEQerrClassKind},  // exists, but of kind 9
    };
    for (const Case& c : cases) {
        CLASSREF out;
        int16_t method = 0;
        EXPECT_EQ(resolve(c.name, out, method, true, c.kind), SEQnameError) << c.name;
        EXPECT_EQ(ERRcomposedNumber(), c.error) << c.name;
        std::string text = textOf(ERRcomposedText);
        EXPECT_EQ(text.substr(text.size() - c.name.size()), c.name) << text;
        EXPECT_GT(text.size(), c.name.size() + 2) << text;
    }
    CLASSREF out;
    int16_t method = 0;
    EXPECT_EQ(resolve("Other", out, method, true, 9), SEQnameResolved);
    EXPECT_EQ(resolve("Code", out, method, true, 9), SEQnameError);
}

TEST_F(ClassNames, NothingNamed)
{
    for (const char* name : {"", "   "}) {
        CLASSREF out{lib, 3};
        int16_t method = 0;
        EXPECT_EQ(resolve(name, out, method), SEQnameNone) << name;
        EXPECT_EQ(out.library, nullptr);
        EXPECT_EQ(method, -1);
    }
}

TEST_F(ClassNames, StarNamesABuiltInMenuOnlyThroughTheMenusLayer)
{
    CLASSREF out;
    int16_t method = 0;
    EXPECT_EQ(resolve("*Edit", out, method, true, SEQkindBuiltInMenu), SEQnameResolved) << "the menus layer's";
    EXECservices s = EXECserviceTable();
    s.menus.findBuiltIn = {};  // the registered layers answer it; here no menus layer is there
    EXECsetServices(s);
    EXPECT_EQ(resolve("*Edit", out, method), SEQnameError);
    s.menus.findBuiltIn = [](const strxxx& name, CLASSREF& ref) {
        ref.number = 77;
        return textOf(name) == "*Edit";
    };
    EXECsetServices(s);
    EXPECT_EQ(resolve("*Edit", out, method, true, SEQkindBuiltInMenu), SEQnameResolved);
    EXPECT_EQ(out.number, 77);
    EXPECT_EQ(resolve("*Edit", out, method, true, 7), SEQnameError);
    EXPECT_EQ(ERRcomposedNumber(), SEQerrClassKind);
}

// A line whose parameter 0 is text (kind 16) or a calculation giving the name.
handle lineWith(int kind, const std::string& text)
{
    L line;
    line.command = 40;
    if (kind == 1) {
        line.calc = text;
    } else {
        handle tokens;
        int32_t es = 0, ee = 0;
        RECREF ctx;
        EXPECT_EQ(DMtokenize(ctx, kind, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), 0, tokens,
                             es, ee),
                  0);
        line.raw.push_back(uint8_t(kind));
        line.raw.insert(line.raw.end(), tokens.data(), tokens.data() + tokens.length());
    }
    return methodOf({line});
}

TEST_F(ClassNames, LineParametersNameMethods)
{
    std::string s = libName() + ".";
    struct Case {
        int kind;
        std::string text;
        int result;
        int32_t cls;
        int16_t method;
    };
    const Case cases[] = {
        {16, "12", SEQnameResolved, -1, 12},
        {16, "30000", SEQnameResolved, -1, 30000},
        {16, "30001", SEQnameError, 0, -1},  // no method number: taken as a class name
        {16, "Other.go", SEQnameResolved, 9, 5},
        {16, "Other/4", SEQnameResolved, 9, 4},
        {16, s + "Other.go", SEQnameResolved, 9, 5},
        {16, "go", SEQnameError, 0, -1},  // not a method of the default class
        {16, "run", SEQnameResolved, -1, 3},
        {1, "\"Other.go\"", SEQnameResolved, 9, 5},  // evaluated
        {4, "Other.go", SEQnameResolved, 9, 5},      // the head of a name with a list
        {4, "Other.go(1,2)", SEQnameResolved, 9, 5},
        {4, "Other/4 (7)", SEQnameResolved, 9, 4},
        {0, "Other.go", SEQnameResolved, 9, 5},  // no "[": as written
        {1, "\" Other/4 \"", SEQnameResolved, 9, 4},  // spaces around a calculated name
        {16, "  run", SEQnameResolved, -1, 3},
        {16, "   ", SEQnameNone, 0, -1},  // spaces only name nothing
    };
    RECREF ctx;
    for (const Case& c : cases) {
        handle block = lineWith(c.kind, c.text);
        seqnrec line(block, 1);
        CLASSREF out;
        int16_t method = 0;
        EXPECT_EQ(SEQresolveLineMethod(line, CLASSREF{lib, code}, ctx, out, method), c.result) << c.text;
        if (c.result != SEQnameResolved)
            continue;
        EXPECT_EQ(out.number, c.cls == -1 ? code : other) << c.text;
        EXPECT_EQ(method, c.method) << c.text;
    }
    handle empty = methodOf({L{}});
    seqnrec line(empty, 1);
    CLASSREF out;
    int16_t method = 0;
    EXPECT_EQ(SEQresolveLineMethod(line, CLASSREF{lib, code}, ctx, out, method), SEQnameNone);
}

TEST_F(ClassNames, LineClassAsWrittenWaitsForRunTimeNames)
{
    RECREF ctx;
    SEQclassQuery q;
    q.defaultClass = CLASSREF{lib, code};
    CLASSREF out;
    int16_t method = 0;
    handle plain = lineWith(16, "Other");
    seqnrec a(plain, 1);
    EXPECT_EQ(SEQresolveLineClass(a, false, ctx, q, out, method), SEQnameResolved);
    EXPECT_EQ(out.number, other);
    handle square = lineWith(16, "Oth[\"er\"]");
    seqnrec b(square, 1);
    EXPECT_EQ(SEQresolveLineClass(b, false, ctx, q, out, method), SEQnameNone);
    handle calc = lineWith(1, "\"Other\"");
    seqnrec c(calc, 1);
    EXPECT_EQ(SEQresolveLineClass(c, true, ctx, q, out, method), SEQnameResolved);
    EXPECT_EQ(out.number, other);
}

}  // namespace

namespace {

// The kernel's commands that name a method (timer and start-up methods) reach it through the
// registered line reference.
TEST_F(ClassNames, RegisteredLineReferenceNamesAClassMethod)
{
    const auto& reference = EXECserviceTable().library.methodReference;
    ASSERT_TRUE(reference);
    RECREF ctx;  // no running method: the library is named
    handle block = lineWith(16, libName() + ".Other.go");
    seqnrec line(block, 1);
    RTmethodRecord out;
    ASSERT_EQ(reference(line, ctx, out), 0);
    EXPECT_EQ(out.classRef.library, lib);
    EXPECT_EQ(out.classRef.classNumber, other);
    EXPECT_EQ(out.methodId, 0);
    EXPECT_EQ(out.line, 5);
    handle missing = lineWith(16, libName() + ".Missing.go");
    seqnrec bad(missing, 1);
    EXPECT_EQ(reference(bad, ctx, out), SEQnameError);
}

}  // namespace

namespace {

TEST_F(ClassNames, FileClassesByClassName)
{
    int32_t file = 0;
    ASSERT_EQ(lib->createClass(str255("Orders", STRtagInternal), 1, file), 0);
    RECREF ctx;
    FVALREF ref;
    str255 name((libName() + ".Orders").c_str(), STRtagInternal);
    ASSERT_TRUE(SEQresolveFileClass(ctx, name, ref, false));
    EXPECT_EQ(ref.context.owner, static_cast<libfile*>(lib));
    EXPECT_EQ(ref.kind, file);
    EXPECT_EQ(ref.number, 0);
    // A class that is no file class, and no class at all.
    EXPECT_FALSE(SEQresolveFileClass(ctx, str255((libName() + ".Other").c_str(), STRtagInternal), ref, false));
    EXPECT_FALSE(SEQresolveFileClass(ctx, str255("Nothing", STRtagInternal), ref, true));
}

TEST_F(ClassNames, NotationPathsNameClassesAndMethods)
{
    LIBservices s = LIBserviceTable();
    LIBservices saved = s;
    tqappfile* library = lib;
    int32_t otherClass = other;
    s.classFromNotation = [library, otherClass](const strxxx& path, const void*, libfile*& l, int32_t& number,
                                                int& kind, int32_t& member, void**) {
        std::string p(reinterpret_cast<const char*>(path.chars()), size_t(path.length()));
        if (p != "$cinst.$method" && p != "$cinst")
            return false;
        l = library;
        number = otherClass;
        kind = p == "$cinst" ? 0 : 20;
        member = 17;
        return true;
    };
    LIBsetServices(s);
    CLASSREF out;
    int16_t method = 0;
    EXPECT_EQ(resolve("$cinst.$method", out, method), SEQnameResolved);
    EXPECT_EQ(out.number, other);
    EXPECT_EQ(method, 17);
    int kind = 0;
    int32_t member = -1;
    EXPECT_TRUE(CLASSREF::fromNotation(out, str255("$cinst", STRtagInternal), nullptr, &kind, &member, nullptr));
    EXPECT_EQ(kind, 9);  // the class's own kind
    EXPECT_EQ(member, 0);
    EXPECT_FALSE(CLASSREF::fromNotation(out, str255("$x", STRtagInternal), nullptr, &kind, &member, nullptr));
    EXPECT_EQ(out.library, nullptr);
    int state = 0;
    EXPECT_EQ(getFileClassState(lib, nullptr, other, state), 3);
    LIBsetServices(saved);
    EXPECT_FALSE(CLASSREF::fromNotation(out, str255("$cinst", STRtagInternal), nullptr, &kind, &member, nullptr));
}

}  // namespace

namespace {

TEST_F(ClassNames, OldLinesNameMethodsByName)
{
    auto raw = [](const std::string& text) {
        std::vector<uint8_t> r{16};
        r.insert(r.end(), text.begin(), text.end());
        return r;
    };
    handle block = methodOf({L{.command = 76, .raw = raw("3")}, L{.command = 76, .raw = raw("Other/5")},
                             L{.command = 72, .raw = raw("Other/9")}, L{.command = 147, .raw = raw("x")},
                             L{.command = 1, .raw = raw("3")}});
    std::string code(reinterpret_cast<const char*>(block.data()), size_t(block.size()));
    ASSERT_TRUE(SEQupgradeMethodCode(code, CLASSREF{lib, this->code}));
    handle after;
    after.setSize(int32_t(code.size()));
    std::copy(code.begin(), code.end(), after.data());
    RECREF ctx;
    struct Expect {
        uint16_t command;
        std::string text;
    };
    const Expect expected[] = {{496, "run"}, {76, "Other/go"}, {72, "Other/9"}, {145, "(an old comment)"}, {1, "3"}};
    int32_t p = 0;
    for (const Expect& e : expected) {
        ASSERT_TRUE(SEQnextLine(after, p));
        seqnrec line(after, p);
        EXPECT_EQ(line.command(), e.command);
        handle shown;
        line.detokenizeParam(0, ctx, false, shown);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(shown.data()), size_t(shown.length())), e.text);
    }
    EXPECT_FALSE(SEQnextLine(after, p));
    std::string unchanged = code;
    EXPECT_FALSE(SEQupgradeMethodCode(unchanged, CLASSREF{lib, this->code}));
    EXPECT_EQ(unchanged, code);
}

TEST_F(ClassNames, ClassFromNameInAContextOfTheLibrary)
{
    // Outside a method the library of the context is searched; a kind of 0 takes any class.
    RECREF ctx;
    ctx.init(lib);
    std::string s = libName() + ".";
    struct Case {
        std::string name;
        int kind;
        int result;  // 0, SEQerrNoClass, or SEQnameError with the composed error below
        int composed;
        int32_t cls;
    };
    const Case cases[] = {
        {"Other", 0, 0, 0, 9},
        {" Other ", 9, 0, 0, 9},
        {s + "Code", 7, 0, 0, 7},
        {"Other", 7, SEQnameError, SEQerrClassKind, 0},
        {"Missing", 0, SEQnameError, SEQerrNoClass, 0},
        {"", 0, SEQerrNoClass, 0, 0},
    };
    for (const Case& c : cases) {
        CLASSREF out;
        EXPECT_EQ(SEQclassFromName(ctx, str255(c.name.c_str(), STRtagInternal), c.kind, out), c.result) << c.name;
        if (c.composed)
            EXPECT_EQ(ERRcomposedNumber(), c.composed) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(out.library, lib) << c.name;
            EXPECT_EQ(out.number, c.cls == 9 ? other : code) << c.name;
        }
    }
    // A context of no library has nowhere to look.
    CLASSREF out;
    EXPECT_NE(SEQclassFromName(RECREF{}, str255("Other", STRtagInternal), 0, out), 0);
}

}  // namespace
