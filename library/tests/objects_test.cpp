// Object classes and object instances: the class format's property record, private class copies,
// the construct limit, destruct when the last holder lets go, object references and their byte
// form, objects of component libraries (a fake component), external object names and objects
// made from names and stored forms.
#include "library/objects.h"

#include <cstring>

#include "core/byteorder.h"
#include "core/locale.h"
#include "core/threadrec.h"
#include "library/classcache.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "library/tests/instsupport.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Reads the runtime's current error number and drops its text. The number stays until something
// sets it again, so a test that expects a fresh error, or none, first clears it with RTsetErrCode.
int32_t errorCode()
{
    int32_t n = 0;
    str255 t;
    RTgetErrCode(n, t);
    return n;
}

// A component library as the component layer would present it: its items, its capability bits,
// and every message it was sent.
struct fakeComponents {
    // The two pointers are recorded as bare addresses, to be compared with objects the test knows.
    struct message {
        uint32_t code;
        int32_t wParam;
        void* first;
        void* second;
    };
    uint32_t capabilities = 0;
    int uses = 0;
    int announced = 0;
    std::vector<message> messages;
    std::vector<LIBservices::componentItem> items;
    int library = 0;  // its address stands for the library

    // The lambdas refer to this object, so the installed services may be used only while it lives.
    // Objects::TearDown sets them back to null before the fixture and its comp member go.
    void install()
    {
        LIBservices s = LIBserviceTable();
        s.componentFindLibrary = [this](const strxxx& name, bool) -> void* {
            return textOf(name) == "comp" ? &library : nullptr;
        };
        s.componentLibraryName = [](void*, strxxx& out) { out.set("comp", STRtagInternal); };
        s.componentCapabilities = [this](void*) { return capabilities; };
        s.componentItems = [this](void*, std::vector<LIBservices::componentItem>& out) { out = items; };
        s.componentAnnounce = [this](void*) { ++announced; };
        // The comma expression counts the use first and then answers true, so taking a use
        // succeeds here without a limit. A count back at 0 shows that takes and releases were
        // balanced.
        s.componentTakeUse = [this](void*) { return ++uses, true; };
        s.componentReleaseUse = [this](void*) { --uses; };
        s.componentMessage = [this](void*, int32_t, uint32_t code, int32_t w, void* a, void* b, void*) {
            messages.push_back({code, w, a, b});
            return true;
        };
        s.runExternalMethod = EXTOBJrunMethod;
        LIBsetServices(std::move(s));
    }
    // Counts messages by code and w together, because the same code is sent with different w: a
    // construct, for instance, arrives with 1 when the object is made and with 0 when it is first
    // used.
    int count(uint32_t code, int32_t w) const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m.code == code && m.wParam == w ? 1 : 0;
        return n;
    }
};

}  // namespace

class Objects : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        lib.accessLevel = 0;  // opened as with a password of full access
    }
    void TearDown() override
    {
        // Tests release many of these objects themselves, and made keeps the old pointers.
        // OBJfromLevel therefore decides first whether the object still exists. The loop has to
        // run before the services are cleared, since releasing a component object still sends
        // messages and gives back its use.
        for (objinst* o : made)
            if (OBJfromLevel(o))
                OBJrelease(o);
        LIBservices s = LIBserviceTable();
        s.componentFindLibrary = nullptr;
        s.componentLibraryName = nullptr;
        s.componentCapabilities = nullptr;
        s.componentItems = nullptr;
        s.componentAnnounce = nullptr;
        s.componentTakeUse = nullptr;
        s.componentReleaseUse = nullptr;
        s.componentMessage = nullptr;
        s.runExternalMethod = nullptr;
        s.instanceFromBinary = nullptr;
        LIBsetServices(std::move(s));
        InstanceTest::TearDown();
    }
    // Makes an object of a class in the test library, or one without a class for number 0, and
    // lists it for release at the end of the test.
    objinst* object(int32_t number)
    {
        CLASSREF r = ref(number);
        auto* o = new objinst(number ? &r : nullptr, nullptr, nullptr, 0, 0, nullptr);
        made.push_back(o);
        return o;
    }
    objinst* track(objinst* o)
    {
        made.push_back(o);
        return o;
    }
    // Counts the destructs run at levels of one class. Tests clear calls between steps, so the
    // count covers the latest step only.
    int destructs(const std::string& cls)
    {
        int n = 0;
        for (const ran& r : calls)
            n += r.cls == cls && r.number == INSTmethodDestruct ? 1 : 0;
        return n;
    }
    std::vector<objinst*> made;
    fakeComponents comp;
};

TEST_F(Objects, TheFirstOpenSetsTheVersionAndWritesOnce)
{
    int32_t o = makeClass("O", INSTkindObject);
    int error = 0;
    {
        objfmt f(&lib, o, error);
        ASSERT_EQ(error, 0);
        EXPECT_EQ(f.getPropertyRecord()->getLong(OBJcolVersion), 1);
    }
    // Written back at once: a fresh load sees version 1.
    lib.dropClass(o);
    {
        // The record is borrowed from the library and has to go back through releaseClassRecord
        // once the test is done with it.
        crb* record = nullptr;
        ASSERT_EQ(lib.getClassRecord(o, record, false), 0);
        fldval* slot = record->getFieldVal(FMTslotProperties, false);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->getCrb(false)->getLong(OBJcolVersion), 1);
        // A change made behind the format's back, never marked: a second open must not write it.
        slot->getCrb(false)->setLong(OBJcolPrivateCopy, 1);
        lib.releaseClassRecord(o);
    }
    {
        objfmt f(&lib, o, error);
        EXPECT_EQ(error, 0);
    }
    lib.dropClass(o);
    objfmt again(&lib, o, error);
    // The flag was set in the cached record without being marked, and dropClass threw that record
    // away. Had the second open written the record, the flag would have reached the library and
    // would be read here as true.
    EXPECT_FALSE(again.privateCopyFlag());

    // No class: the base's error comes back, nothing is fatal.
    objfmt missing(&lib, 999999, error);
    EXPECT_NE(error, 0);
}

TEST_F(Objects, ClassPropertiesGetAssignAndRefuseOnAReadOnlyClass)
{
    int32_t o = makeClass("O", INSTkindObject);
    int error = 0;
    objfmt f(&lib, o, error);
    ASSERT_EQ(error, 0);
    struct row {
        int id;
        fldvalbuf given;
        std::string read;
    };
    fldvalbuf five, words, number;
    five.setLong(5);
    words.setChar(text("kept words"), 0);
    number.setLong(42);
    std::vector<std::pair<int, fldval*>> cases{
        {OBJpropPrivateCopy, &five}, {OBJpropText, &words}, {OBJpropValue, &number}};
    // The flag is given as 5 and reads back as YES: a number other than 0 or 1 is taken as a plain
    // yes. The number 42 reads back as text because the test fetches each result as characters.
    std::vector<std::string> expected{"YES", "kept words", "42"};
    for (size_t i = 0; i < cases.size(); ++i) {
        fldvalbuf result;
        // Code 9 assigns the given value and answers 1 when done, code 10 answers 1 without being
        // given a value, and code 0 reads the property. The return value says only that the
        // property was handled here; the answer itself is in result.
        ASSERT_TRUE(f.classProperty(cases[i].second, cases[i].first, 9, 0, nullptr, result));
        EXPECT_EQ(result.getLong(), 1);
        ASSERT_TRUE(f.classProperty(nullptr, cases[i].first, 10, 0, nullptr, result));
        EXPECT_EQ(result.getLong(), 1);
        ASSERT_TRUE(f.classProperty(nullptr, cases[i].first, 0, 0, nullptr, result));
        str255 t;
        result.getChar(t);
        EXPECT_EQ(textOf(t), expected[i]) << cases[i].first;
    }
    // A sub-item, or another id, is left to the method-bearing format.
    fldvalbuf result;
    EXPECT_FALSE(f.classProperty(nullptr, OBJpropText, 0, 31, nullptr, result));
    EXPECT_FALSE(f.classProperty(nullptr, 4711, 0, 0, nullptr, result));

    // A hidden class is read-only: every assignment answers 0 and changes nothing.
    ASSERT_EQ(lib.setClassFlags(o, LIBflagHidden), 0);
    fldvalbuf other;
    other.setChar(text("changed"), 0);
    // A refusal still counts as handled, so the call returns true and the 0 in result carries the
    // refusal. The format was opened before the class was hidden, so read-only has to be tested at
    // the assignment and not just when the format is opened.
    ASSERT_TRUE(f.classProperty(&other, OBJpropText, 9, 0, nullptr, result));
    EXPECT_EQ(result.getLong(), 0);
    str255 t;
    f.getText(t);
    EXPECT_EQ(textOf(t), "kept words");
}

TEST_F(Objects, PrivateCopiesAreCacheOnlyPerInstanceAndSharedByCopies)
{
    int32_t o = makeClass("O", INSTkindObject);
    {
        int error = 0;
        objfmt f(&lib, o, error);
        f.setPrivateCopyFlag(true);
        f.saveClass(true);
    }
    objinst* a = object(o);
    objinst* b = object(o);
    ASSERT_TRUE(a->privateClass);
    ASSERT_TRUE(b->privateClass);
    EXPECT_TRUE(tqappfile::isCacheOnlyNumber(a->cls.number));
    EXPECT_NE(a->cls.number, b->cls.number);
    int error = 0;
    // Copying an instance does not copy the class again: c joins a's private class, and that class
    // then has two holders. This is why it outlives the release of a and goes with the release of
    // c.
    objinst* c = track(OBJcopyInstance(*a, error));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->cls.number, a->cls.number);
    EXPECT_TRUE(c->privateClass);

    // The cache-only class lives while an instance holds it.
    int32_t shared = a->cls.number;
    OBJrelease(a);
    EXPECT_TRUE(lib.classExists(shared));
    OBJrelease(c);
    EXPECT_FALSE(lib.classExists(shared));
    // Property 20's copy: the instance moves to a new copy of another object class.
    int32_t p = makeClass("P", INSTkindObject);
    int32_t before = b->cls.number;
    // P does not have the private copy flag, and still b gets a copy of its own. As b was the only
    // holder of its earlier copy, that class disappears with the move.
    ASSERT_TRUE(b->takePrivateCopyOf(ref(p)));
    EXPECT_NE(b->cls.number, before);
    EXPECT_FALSE(lib.classExists(before));
}

TEST_F(Objects, TheFourthConcurrentConstructIsRefused)
{
    int32_t o = makeClass("O", INSTkindObject);
    defined.insert({"O", 0, INSTmethodConstruct});
    defined.insert({"O", 0, INSTmethodDestruct});
    std::vector<objinst*> objects{object(o), object(o), object(o), object(o)};
    size_t next = 1;
    // Each construct starts the next object, so the constructs nest: 0 runs 1, 1 runs 2, and 2
    // tries 3 while three are still running. Raising next before the nested call starts each
    // object once. The number is tested first because onRun outlives these locals, and destructs
    // run during TearDown must not reach next or objects.
    onRun = [&](instlevel&, INSTcall& call) {
        if (call.number == INSTmethodConstruct && next < objects.size())
            objects[next++]->readyForUse();
    };
    objects[0]->readyForUse();
    EXPECT_EQ(errorCode(), OBJerrTooManyConstructing);
    // The refusal leaves two codes: one reported at once, and a second kept in the object.
    EXPECT_EQ(objects[3]->deferredError, OBJerrTooManyConstructingKept);
    EXPECT_TRUE(objects[3]->detached);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(objects[size_t(i)]->deferredError, 0);
    // The refused one never constructed and runs no destruct when it goes.
    calls.clear();
    OBJrelease(objects[3]);
    EXPECT_EQ(destructs("O"), 0);
}

// Objects held only in values: once constructed, the last release runs the destruct once; an
// object never constructed goes without one; a closed object does not destruct again.
TEST_F(Objects, DestructRunsOnceForEveryConstructedObject)
{
    int32_t o = makeClass("O", INSTkindObject);
    defined.insert({"O", 0, INSTmethodConstruct});
    defined.insert({"O", 0, INSTmethodDestruct});
    objinst* used = object(o);
    ASSERT_TRUE(used->readyForUse());
    // No object reference was ever taken, so the destruct that follows depends on the object
    // having been constructed and not on its having been referenced.
    EXPECT_FALSE(used->referenced);
    OBJrelease(used);
    EXPECT_EQ(destructs("O"), 1);

    calls.clear();
    OBJrelease(object(o));
    EXPECT_EQ(destructs("O"), 0);

    calls.clear();
    objinst* closed = object(o);
    closed->readyForUse();
    // Closing runs the destruct and takes the class away, but the object itself stays registered
    // until its holder lets go. The release after it must find the destruct already done and not
    // run it a second time.
    closed->close(true);
    EXPECT_EQ(destructs("O"), 1);
    EXPECT_FALSE(closed->hasClass());
    EXPECT_NE(OBJfromLevel(closed), nullptr);  // still there for its holders
    OBJrelease(closed);
    EXPECT_EQ(destructs("O"), 1);
}

TEST_F(Objects, AReferenceReadBackAfterTheObjectWentIsEmpty)
{
    int32_t o = makeClass("O", INSTkindObject);
    objinst* a = object(o);
    objref r(a, true);
    EXPECT_TRUE(a->referenced);
    EXPECT_TRUE(a->hasFirstReference);
    // The byte form is the registry id in the first four bytes and the object's serial in the last
    // four, both with the high byte first. Reading it back needs a known id and a matching serial.
    unsigned char bytes[8];
    r.toBytes(bytes);
    EXPECT_EQ(BYTEgetLongBE(bytes + 4), a->serial);
    EXPECT_EQ(objref::fromBytes(bytes, 8).instance(), a);

    // Damaged forms: a wrong length, an unknown id, a serial that does not match, a window.
    EXPECT_TRUE(objref::fromBytes(bytes, 7).isEmpty());
    EXPECT_TRUE(objref::fromBytes(nullptr, 8).isEmpty());
    unsigned char wrong[8];
    std::memcpy(wrong, bytes, 8);
    BYTEputLongBE(a->serial + 1, wrong + 4);
    EXPECT_TRUE(objref::fromBytes(wrong, 8).isEmpty());
    BYTEputLongBE(0xFFFFFFF0u, wrong);
    EXPECT_TRUE(objref::fromBytes(wrong, 8).isEmpty());
    appinst* window = make(makeClass("W", 2), "w");
    // Id and serial are both right for the window, so this form can fail only because the instance
    // is not an object.
    BYTEputLongBE(REGidOf(static_cast<instlevel*>(window)), wrong);
    BYTEputLongBE(window->serial, wrong + 4);
    EXPECT_TRUE(objref::fromBytes(wrong, 8).isEmpty());

    OBJrelease(a);
    EXPECT_TRUE(objref::fromBytes(bytes, 8).isEmpty());
    EXPECT_EQ(r.instance(), nullptr);
    // A new object in the same place is not the old one.
    objinst* b = object(o);
    // The registry may give b the place the old object had. The serial in the bytes is that of the
    // old object, so the reference stays empty instead of leading to b.
    EXPECT_TRUE(objref::fromBytes(bytes, 8).isEmpty());
    (void)b;

    // The SQL layer keeping the instance without holding it hides it.
    objinst* kept = object(o);
    objref k(kept, true);
    kept->sqlKept = true;
    EXPECT_EQ(k.instance(), nullptr);
    kept->sqlKept = false;
}

TEST_F(Objects, ReferenceValuesAndListsOfReferencedObjects)
{
    int32_t o = makeClass("O", INSTkindObject);
    objinst* a = object(o);
    objinst* b = object(o);
    {
        fldval held;
        // The reference held by this value marks a as referenced, which is what lets the list
        // below accept it.
        held.setObjRef(new objref(a, true), true);
        EXPECT_EQ(held.getObjectInst(), a);
        std::unique_ptr<qlist> list(OBJREFnewList());
        ASSERT_NE(list, nullptr);
        // Both calls answer 0, so skipping an object is not an error; the row count is what shows
        // that only a was added.
        EXPECT_EQ(OBJREFaddRow(*list, *a, false), 0);
        EXPECT_EQ(OBJREFaddRow(*list, *b, false), 0);  // never referenced: skipped
        EXPECT_EQ(list->rowCount(), 1);
    }
    // The byte form through the value operations: from the outside, a damaged form is no error.
    int error = 99;
    // Three bytes cannot be the eight-byte form, so no reference comes back. Starting error at 99
    // shows that the function sets it to 0 and does not merely leave it alone.
    EXPECT_EQ(OBJREFfromStored(reinterpret_cast<const unsigned char*>("abc"), 3, error), nullptr);
    EXPECT_EQ(error, 0);
}

TEST_F(Objects, NamesFindClassesOrReportTheUnknownNameOnFirstUse)
{
    // A library of the open chain, where names are looked up.
    tqappfile* open = nullptr;
    LIBopenOptions o;
    o.create = true;
    ASSERT_EQ(APPopenLibrary(open, osText(path("names.lbs")), FILEfolder(), o), 0);
    int32_t number = 0;
    ASSERT_EQ(open->createClass(text("Obj"), INSTkindObject, number), 0);
    int32_t window = 0;
    ASSERT_EQ(open->createClass(text("Win"), 2, window), 0);
    int error = 0;
    EXPECT_EQ(OBJnewFromName(text(""), error), nullptr);
    str255 full;
    CLASSREF::fullName(CLASSREF{open, number}, full);
    objinst* found = track(OBJnewFromName(full, error));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->cls.library, open);
    EXPECT_EQ(found->cls.number, number);
    EXPECT_EQ(found->deferredError, 0);

    str255 windowName;
    CLASSREF::fullName(CLASSREF{open, window}, windowName);
    // The second name belongs to a class that exists, but it is a window class. For making an
    // object that is as good as no class at all, so both names must end the same way.
    for (std::string name : {std::string("nothing.here"), textOf(windowName)}) {
        objinst* unknown = track(OBJnewFromName(text(name), error));
        ASSERT_NE(unknown, nullptr) << name;
        // An unknown name still gives an object, only one without a class. The error is reported
        // when the object is made, and a different code is kept in it for the first attempt to use
        // it.
        EXPECT_FALSE(unknown->hasClass());
        EXPECT_EQ(errorCode(), OBJerrUnknownName);
        EXPECT_EQ(unknown->deferredError, OBJerrUnknownNameKept);
        // Clearing the runtime error here makes sure the code read after readyForUse comes from
        // that call and not from the creation above.
        RTsetErrCode(0, nullptr);
        EXPECT_FALSE(unknown->readyForUse());
        EXPECT_EQ(errorCode(), OBJerrUnknownNameKept);
        RTsetErrCode(0, nullptr);
    }
    // The object refers to a class of the library opened in this test, so it is released before
    // that library closes and not left to TearDown.
    OBJrelease(found);
    APPcloseLibrary(open, false);
}

TEST_F(Objects, StoredFormsAreUntrustedUnlessTheCallerSaysSo)
{
    int32_t o = makeClass("O", INSTkindObject);
    std::vector<bool> trusted;
    LIBservices s = LIBserviceTable();
    s.instanceFromBinary = [&](const unsigned char*, int32_t, bool t, int& error) -> appinst* {
        trusted.push_back(t);
        if (!t) {
            error = OBJerrStoredClass;
            return nullptr;
        }
        CLASSREF r = ref(o);
        return new objinst(&r, nullptr, nullptr, 0, 0, nullptr);
    };
    LIBsetServices(std::move(s));
    const unsigned char bytes[] = {1, 2, 3};
    int error = 0;
    EXPECT_EQ(OBJnewFromBinary(bytes, 3, error), nullptr);
    EXPECT_EQ(error, OBJerrStoredClass);
    // This local hides the fixture's list of the same name; track still adds the object to the
    // list. The last argument is the caller's word that the bytes may be trusted, and without it
    // the flag arrives as false.
    objinst* made = track(OBJnewFromBinary(bytes, 3, error, true));
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(error, 0);
    // Values read from rows never trust, and a refusal is no error for the value.
    error = 77;
    // The same refusal that OBJnewFromBinary hands to its caller as an error becomes an empty
    // value with error 0 here, so one unreadable value does not make reading a row fail.
    EXPECT_EQ(OBJvalueFromStored(bytes, 3, error), nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(trusted, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(OBJnewFromBinary(nullptr, 0, error), nullptr);
}

TEST_F(Objects, ExternalObjectNames)
{
    // The first two numbers of an item are its row and its own number, followed by name and group.
    // A group name stands on the item that opens the group: Other has none of its own but follows
    // Inner, and so it belongs to Grp as well.
    comp.items = {{1, 10, "Plain", ""}, {4, 40, "", ""}, {2, 20, "Inner", "Grp"}, {3, 30, "Other", ""}};
    comp.install();
    // External names are taken apart at the locale's separator, so it is fixed to the dot that the
    // names in this test use.
    LOCchars.nameSeparator = '.';
    struct row {
        const char* name;
        bool libraryOnly;
        bool found;
        int32_t number;
        int32_t row;
    };
    const row rows[] = {
        {"comp.Plain", false, false, 0, 0},        // no leading separator
        {".nolib.Plain", false, false, 0, 0},      // no such library
        {".comp.Plain", false, true, 10, 1},       //
        {".comp.Grp\\Inner", false, true, 20, 2},  // grouped
        {".comp.Grp\\Other", false, true, 30, 3},  // the group goes on
        {".comp.Inner", false, false, 0, 0},       // without its group
        {".comp.whatever", true, true, 0, 0},      // the library alone
        {".comp.a\\\\b", false, true, 40, 4},      // two backslashes: the first empty name
    };
    for (const row& r : rows) {
        // The outputs start with values that no correct answer has: a pointer to something else
        // and -1 twice. A failed lookup must therefore reset all three, not merely return false.
        void* library = &comp;
        int32_t number = -1, at = -1;
        bool found = EXTCOMPfindByName(text(r.name), library, number, at, true, r.libraryOnly);
        EXPECT_EQ(found, r.found) << r.name;
        EXPECT_EQ(number, r.number) << r.name;
        EXPECT_EQ(at, r.row) << r.name;
        EXPECT_EQ(library != nullptr, r.found) << r.name;
    }
    str255 name;
    // Row 3 gets the group written out although the item itself names none, so the result is a
    // name that the lookup above finds again. Row 0 stands for no item and gives the library
    // alone.
    EXTOBJfullName(name, &comp.library, 3);
    EXPECT_EQ(textOf(name), ".comp.Grp\\Other");
    EXTOBJfullName(name, &comp.library, 0);
    EXPECT_EQ(textOf(name), ".comp");
}

TEST_F(Objects, SharedComponentObjectsAreDestructedAtTheLastRelease)
{
    comp.capabilities = OBJsharedObjects;
    comp.items = {{1, 10, "Thing", ""}};
    comp.install();
    int error = 0;
    objinst* owner = OBJnewFromName(text(".comp.Thing"), error);
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(owner->topLink(), nullptr);
    EXPECT_EQ(comp.count(OBJmsgConstruct, 1), 1);
    // The component object already exists at this point; it was announced with w 1 at creation.
    // First use adds the second construct message, with w 0.
    owner->readyForUse();
    EXPECT_EQ(comp.count(OBJmsgConstruct, 0), 1);
    objinst* first = OBJcopyInstance(*owner, error);
    // The copy is made from a copy, yet it shares the same component object as the owner, which
    // brings the use count to 3: the owner and two copies.
    objinst* second = OBJcopyInstance(*first, error);
    EXPECT_EQ(OBJcomponentUseCount(*owner), 3);
    EXPECT_TRUE(OBJhasComponentObject(*second));
    EXPECT_EQ(comp.count(OBJmsgShare, 0), 2);

    // The owner lets go first: it stays while copies share its object.
    OBJrelease(owner);
    EXPECT_NE(OBJfromLevel(owner), nullptr);
    // Each copy that goes sends one share message with w 1, matching the one with w 0 sent when it
    // was made. No destruct may come while second still uses the object.
    OBJrelease(first);
    EXPECT_EQ(comp.count(OBJmsgShare, 1), 1);
    EXPECT_EQ(comp.count(OBJmsgDestruct, 1), 0);
    // This is the last holder, so the delayed end of the owner happens here: both destruct
    // messages are sent once, the owner leaves the registry and the use of the library is given
    // back.
    OBJrelease(second);
    EXPECT_EQ(comp.count(OBJmsgShare, 1), 2);
    EXPECT_EQ(OBJfromLevel(owner), nullptr);
    EXPECT_EQ(comp.count(OBJmsgDestruct, 0), 1);
    EXPECT_EQ(comp.count(OBJmsgDestruct, 1), 1);
    EXPECT_EQ(comp.uses, 0);
}

TEST_F(Objects, UnsharedComponentObjectsAreCopied)
{
    comp.items = {{1, 10, "Thing", ""}};
    comp.install();
    int error = 0;
    objinst* a = track(OBJnewFromName(text(".comp.Thing"), error));
    // The capability bits are 0 here, so the copy gets a component object of its own. The copied
    // message has to come last, when both objects exist, and it carries the source first and the
    // new object second.
    objinst* b = track(OBJcopyInstance(*a, error));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->topLink(), b->topLink());
    EXPECT_EQ(comp.count(OBJmsgConstruct, 1), 2);
    EXPECT_EQ(comp.count(OBJmsgCopied, 0), 1);
    EXPECT_EQ(comp.messages.back().code, OBJmsgCopied);
    EXPECT_EQ(comp.messages.back().first, a);
    EXPECT_EQ(comp.messages.back().second, b);
    EXPECT_EQ(comp.uses, 2);
    OBJrelease(b);
    EXPECT_EQ(comp.count(OBJmsgDestruct, 0), 1);  // constructed by the copy from a, destructed once
    EXPECT_EQ(comp.uses, 1);
}

TEST_F(Objects, AClassOverAnExternalObjectGetsALevelForIt)
{
    comp.items = {{1, 10, "Thing", ""}};
    comp.install();
    LOCchars.nameSeparator = '.';
    int32_t clock = makeClass("Clock", INSTkindObject);
    fldvalbuf super;
    super.setChar(text(".comp.Thing"), 0);
    // The superclass name is written straight into the class's column, since it names an external
    // object and not a class in the library.
    ASSERT_EQ(lib.writeClassColumn(clock, LIBcolSuperclass, super), 0);
    RTsetErrCode(0, nullptr);
    objinst* a = object(clock);
    EXPECT_EQ(errorCode(), 0) << "an external object is no missing superclass";
    // The component object hangs on a level of its own below no class: next has no class but has
    // the external object, while the object's own level has neither link nor external object. Code
    // that walks the levels must therefore expect a level without a class.
    ASSERT_NE(a->next, nullptr);
    EXPECT_FALSE(a->next->hasClass());
    EXPECT_NE(a->next->externalObject, nullptr);
    EXPECT_EQ(a->topLink(), nullptr);
    EXPECT_EQ(comp.count(OBJmsgConstruct, 1), 1);
    // A copy has a component object of its own at the same level.
    int error = 0;
    objinst* b = track(OBJcopyInstance(*a, error));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->next, nullptr);
    EXPECT_NE(b->next->externalObject, nullptr);
    EXPECT_NE(b->next->externalObject, a->next->externalObject);
    EXPECT_EQ(comp.uses, 2);
    OBJrelease(b);
    EXPECT_EQ(comp.uses, 1);
    // A name that is neither a class nor an external object is still a missing superclass.
    super.setChar(text(".comp.Nothing"), 0);
    ASSERT_EQ(lib.writeClassColumn(clock, LIBcolSuperclass, super), 0);
    objinst* c = object(clock);
    // The object is still made, only without a superclass level, and the missing superclass is
    // reported as a runtime error.
    EXPECT_EQ(c->next, nullptr);
    EXPECT_EQ(errorCode(), INSTerrNoSuperclass);
}

TEST_F(Objects, CallsByNameRunTheFirstLevelThatDefinesTheMethod)
{
    int32_t o = makeClass("O", INSTkindObject);
    {
        int error = 0;
        INSTFMT f(&lib, o, error);
        int m = f.allocateMethod(0);
        f.setPosition(0, m);
        f.setMethodName(text("$go"));
        f.saveClass(true);
    }
    std::vector<std::string> ran;
    LIBservices s = LIBserviceTable();
    // This replaces the fixture's own runner, so the test collects the names in ran. Writing the
    // parameter count as the result lets the test check both with one number.
    s.runInstanceMethod = [&](instlevel&, INSTcall& call) {
        ran.push_back(call.name ? textOf(*call.name) : "");
        if (call.result)
            call.result->setLong(call.count);
        return true;
    };
    LIBsetServices(std::move(s));
    objinst* a = object(o);
    fldvalbuf p0, p1;
    p1.setLong(3);
    // Entry 0 of the chain receives the result and the parameters start at entry 1. The count of 1
    // passed below therefore covers p1 alone, and p0 comes back holding 1.
    fldval* chain[] = {&p0, &p1};
    EXPECT_EQ(OBJcallByName(*a, text("$go"), chain, 1, nullptr, 1), 0);
    EXPECT_EQ(ran, std::vector<std::string>{"$go"});
    EXPECT_EQ(p0.getLong(), 1);
    // The call answers 0 when a method ran and 1 when no level defines the name. In the second
    // case the runner is not reached, so ran keeps its single entry.
    EXPECT_EQ(OBJcallByName(*a, text("$missing"), chain, 1, nullptr, 1), 1);
    EXPECT_EQ(ran.size(), 1u);
    // Releasing the object here keeps any method run by the release within the life of ran, to
    // which the installed runner refers.
    OBJrelease(a);
}
