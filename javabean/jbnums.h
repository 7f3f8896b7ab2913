// javabean/jbnums: the numbers that name things in the JavaBeans component.
//
// Texts of the component's own string table, window messages it handles, slots of the host's
// callback tables it calls, value types and the ids it gives members.
#pragma once

#include <cstdint>

// Texts of the component's string table (javabean/strings.txt).
enum JBtext : int {
    JBtextProduct = 1,
    JBtextCompany = 2,
    JBtextVersion = 5,
    JBtextSettingsKey = 10,
    JBtextCacheKey = 11,
    JBtextFirstLibrary = 100,
    JBtextClassesFolder = 101,
    JBtextJarsFolder = 102,
    JBtextVmRunning = 800,
    JBtextVmNotRunning = 801,
    JBtextVmFailed = 802,
    JBtextDefaultJvm = 5000,
    JBtextFirstCommand = 10000,  // GETPATHS .. REQUESTPATH
    JBtextFindErrorCaption = 12000,
    JBtextFindError = 12001,
    JBtextShowAllMethods = 13000,
    JBtextLibraryName = 14000,
    JBtextPropTab = 15001,
    JBtextErrConstruct = 15002,
    JBtextErrClasses = 15004,
    JBtextErrJarMissing = 15005,
    JBtextCaption = 15100,
    JBtextClassesMissing = 15105,
    JBtextReturns = 16999,
    JBtextTypeBoolean = 17000,
    JBtextTypeCharacter = 17001,
    JBtextTypeInteger = 17002,
    JBtextTypeNumber = 17003,
    JBtextTypeDate = 17004,
    JBtextTypeVariant = 17005,
    JBtextEventLine = 19000,
    JBtextParameters = 19001,
    JBtextContinuation = 19002,
    JBtextFirstEventName = 21000,
    JBtextLastEventName = 21006,
};

// Component commands, in the order of their texts from JBtextFirstCommand.
enum JBcommand : int {
    JBcmdGetPaths = 0,
    JBcmdAddPath,
    JBcmdDeletePath,
    JBcmdEnumBeans,
    JBcmdStartVm,
    JBcmdSetupDialog,
    JBcmdRequestPath,
    JBcmdCount
};

// Window messages.
enum : uint32_t {
    JBwmDestroy = 2,
    JBwmMove = 3,
    JBwmSize = 5,
    JBwmPaint = 15,
    JBwmPosChanged = 71,
    JBwmHostQuery = 1025,
    JBwmEnable = 1026,
    JBwmDisable = 1027,
    JBwmRunEnable = 1051,
    JBwmDeliverEvent = 9216,
    JBwmNoop = 28681,
};

// Query codes of message JBwmHostQuery.
enum : int32_t { JBqueryDesignMode = 30002, JBqueryMembersChanged = 30025 };

// Answers of the procedure.
enum : int32_t {
    JBconnectFlags = 16901,  // multi-library, objects, always read, loaded
    JBversion = 65538,
    JBcompIdAnswer = 129,
};

// Member ids.
enum : uint32_t {
    JBidShowAllMethods = 16777215,
    JBfirstMethodId = 4096,  // plus the position from 1
    JBfirstEventId = 8192,
    JBfirstLibraryId = 4096,
};

// Flag bits of members.
enum : uint32_t {
    JBflagRead = 0x1,
    JBflagWrite = 0x2,
    JBflagAdvanced = 0x4,          // passed on as JBflagHostAdvanced
    JBflagInherited = 0x80,
    JBflagFont = 0x100000,
    JBflagColour = 0x8000000,
    JBflagHostAdvanced = 0x2000,
    JBflagShowAllRow = 0x10000000,
    JBflagEvent = 0x80000000,      // top bit of a reported type word
};

// Value types of the host (ffttype).
enum : int32_t {
    JBtypeEmpty = 20,
    JBtypeChar = 21,
    JBtypeBool = 22,
    JBtypeDate = 23,
    JBtypeNumber = 25,
    JBtypeInteger = 26,
    JBtypeBinary = 28,
    JBtypeList = 29,
};

// Member table kinds as the Java side announces them.
enum : int32_t { JBkindProperties = 0, JBkindEvents = 1, JBkindMethods = 2 };

// Method result codes.
enum : int32_t { JBresultNone = 0, JBresultValue = 1, JBresultFailed = 499, JBresultFirstError = 500 };

// The component's pictures.
enum : int { JBbitmapLibrary = 1, JBbitmapBean = 2 };

// The largest bean icon taken, in pixels each way.
enum : int32_t { JBiconLimit = 256 };

// Limits of texts.
enum : int { JBshortText = 80, JBlongText = 255, JBpathListSize = 1024, JBjvmPathSize = 512 };

// Slots of the host's callback tables.
enum : int {
    JBgenEvent = 1,
    JBgenTrace = 2,
    JBgenWindowFont = 3,
    JBgenSetError = 5,
    JBgenMessageBox = 32,
    JBwndDefault = 0,
    JBwndSetWindowPos = 8,
    JBwndBeginPaint = 47,
    JBwndEndPaint = 48,
    JBwndClientRect = 21,
    JBwndSendMessage = 77,
    JBwndSetCursorType = 88,
    JBvalNew = 0,
    JBvalDelete = 1,
    JBvalGetChars = 6,
    JBvalSetCharData = 8,
    JBvalGetNum = 10,
    JBvalSetNum = 11,
    JBvalGetLong = 12,
    JBvalSetLong = 13,
    JBvalGetList = 18,
    JBvalSetList = 19,
    JBvalGetBinary = 20,
    JBvalDataSize = 21,
    JBvalSetData = 22,
    JBvalGetType = 38,
    JBlstNewHandle = 0,
    JBlstDeleteHandle = 1,
    JBlstHeld = 2,
    JBlstPutColVal = 10,
    JBlstInsertRow = 13,
    JBlstRowCnt = 25,
    JBlstAddCol = 31,
    JBlstFree = 34,
    JBfileProgramFolder = 21,
    JBprintChooseFile = 71,
    JBgdiCreateFont = 4,
    JBgdiDeleteObject = 10,
    JBgdiSelectObject = 11,
    JBgdiSetTextColor = 79,
    JBgdiRealColour = 76,
    JBgdiMeasureDc = 1,
    JBgdiCreateBitmap = 125,
    JBgdiDeleteBitmap = 126,
    JBgdiSelectBitmap = 127,
    JBgdiSetPixel = 159,
    JBgdiDrawText = 121,
    JBextJavaEnv = 0,
    JBextStorePointers = 25,
};

// The colour of error texts painted in design mode: a system colour.
enum : uint32_t { JBerrorColour = 0x80000012 };
enum : int { JBerrorPoints = 9 };

// Cursor type of the wait cursor.
enum : uint32_t { JBcursorWait = 3 };
