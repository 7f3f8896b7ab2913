/* external/compapi: the binary interface between the program and a component library.
 *
 * A component library is a shared library that the program loads at run time. It exports one
 * procedure (named by string 31000 of the resource bundle embedded in the library) and from then
 * on the two sides meet only through calls of that procedure with a message and a call record,
 * and through the callback tables whose addresses travel in every record. This header is the
 * whole of that interface: it is plain C with fixed-width types, so a component is built
 * against it without anything else of the program.
 *
 * The records are native structures in a fixed field order. Fields that hold an address are
 * pointer-wide; every other field keeps its width. Nothing here is ever written to a file or a
 * socket, so there are no byte offsets to keep: both sides compile this header.
 *
 * Ownership: the host owns the call record for the duration of one call. Entries the host adds,
 * and the value of every entry, are released by the host after the call. Entries a component
 * adds (its returned values) carry ECOparamComponentOwned: the host frees their values but leaves
 * the entries in the chain and sends eECOmessFreeParams so that the component frees them. A
 * component keeps no pointer to the record, an entry or a value after the call returns.
 *
 * No C++ exception may leave the procedure: the host calls it as a C function. */
#ifndef ZARVO_EXTERNAL_COMPAPI_H
#define ZARVO_EXTERNAL_COMPAPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Message codes: the operation in the high 16 bits; values below 0x10000 are window messages. */
enum eECOmess {
    eECOmessGetLibInfo = 0x10000,
    eECOmessGetCompId = 0x20000,
    eECOmessGetConstPrefix = 0x30000,
    eECOmessGetProperties = 0x40000,
    eECOmessGetEvents = 0x50000,
    eECOmessGetConstants = 0x60000,
    eECOmessGetMethods = 0x70000,
    eECOmessSetProperty = 0x80000,
    eECOmessConnect = 0x90000,
    eECOmessDisconnect = 0xA0000,
    eECOmessGetIcon = 0xB0000,
    eECOmessMethodCall = 0xC0000,
    eECOmessFreeParams = 0xD0000,
    eECOmessConstruct = 0xE0000,
    eECOmessDestruct = 0xF0000,
    eECOmessGetScrollExtent = 0x100000,
    eECOmessCanAssign = 0x120000,
    eECOmessGetProperty = 0x130000,
    eECOmessSetTraceMode = 0x140000,
    eECOmessSetup = 0x150000,
    eECOmessGetPropertyValues = 0x160000,
    eECOmessSaveRestore = 0x170000,
    eECOmessHostEvent = 0x180000,
    eECOmessGetLibraryBitmap = 0x190000,
    eECOmessRefreshPropertyFlags = 0x1A0000,
    eECOmessSetData = 0x1B0000,
    eECOmessGetData = 0x1C0000,
    eECOmessCompareData = 0x1D0000,
    eECOmessGetDataSize = 0x1E0000,
    eECOmessRedraw = 0x1F0000,
    eECOmessMemberSelected = 0x200000,
    eECOmessGetPropTabName = 0x210000,
    eECOmessDrawListLine = 0x220000,
    eECOmessDrawToDC = 0x230000,
    eECOmessPrintMode = 0x240000,
    eECOmessGetDefaultCode = 0x250000,
    eECOmessLoadingProperties = 0x260000,
    eECOmessGetHtmlSize = 0x270000,
    eECOmessDrawDropListLine = 0x280000,
    eECOmessRefreshMethodFlags = 0x290000,
    eECOmessIsOpaque = 0x2A0000,
    eECOmessCanAssignNoWindow = 0x2B0000,
    eECOmessSetPropertyNoWindow = 0x2C0000,
    eECOmessGetPropertyNoWindow = 0x2D0000,
    eECOmessGetVersion = 0x2E0000,
    eECOmessDrawIconItem = 0x2F0000,
    eECOmessDrawIconItemText = 0x300000,
    eECOmessCheckHost = 0x310000,
    eECOmessPrintField = 0x320000,
    eECOmessLibraryCommand = 0x330000,
    eECOmessPrintPrepare = 0x340000,
    eECOmessGetObjects = 0x350000,
    eECOmessGetStaticMethods = 0x360000,
    eECOmessGetPropertyAlt = 0x370000,
    eECOmessObjectChanged = 0x380000,
    eECOmessObjectCreated = 0x390000,
    eECOmessGetPictFormat = 0x3A0000,
    eECOmessPictFirst = 0x3B0000,
    eECOmessPictLast = 0x3F0000,
    eECOmessGetGroupName = 0x410000,
    eECOmessGetGroupBitmap = 0x420000,
    eECOmessHandlesStdProperty = 0x430000,
    eECOmessSqlColumnType = 0x470000,
    eECOmessSqlNullText = 0x480000,
    eECOmessSqlNotNullText = 0x490000,
    eECOmessObjectDeleted = 0x4A0000,
    eECOmessWantsHotRedraw = 0x4B0000
};

/* The library's flag word: the answer to connect is OR-ed into it (low 16 bits). */
enum {
    ECOflagLoaded = 0x0001,       /* host: the file is loaded */
    ECOflagActive = 0x0002,       /* host: components and tables have been read */
    ECOflagAlwaysActive = 0x0004, /* read whatever the setting says; never cached */
    ECOflagStayLoaded = 0x0008,   /* only a forced release unloads the file */
    ECOflagHidden = 0x0010,       /* not listed by the library manager */
    ECOflagNoComponentsOk = 0x0100,
    ECOflagObjects = 0x0200,      /* offers non-visual objects */
    ECOflagSqlObjects = 0x0400,
    ECOflagObjectsTopLevel = 0x0800,
    ECOflagBackground = 0x1000,
    ECOflagNoHostBehaviour = 0x2000,
    ECOflagMultiLibrary = 0x4000, /* the file presents several libraries */
    ECOflagBridged = 0x8000       /* host: a 16-bit file called through the bridge */
};

/* Flags of a parameter entry. */
enum {
    ECOparamForeignChain = 0x02,   /* first entry: the chain is someone else's, never freed */
    ECOparamChanged = 0x04,        /* the component changed this parameter's value */
    ECOparamComponentOwned = 0x40, /* the component owns the entry and frees it on 0xD0000 */
    ECOparamHasExtras = 0x80       /* the two extra pointers are set */
};

enum {
    ECOparamReturned = 0, /* number of a returned value */
    ECOparamNoNumber = 255
};

/* The number of slots of each callback table, in the order of the record. */
enum {
    ECOtableGeneralSlots = 41,
    ECOtableGdiSlots = 196,
    ECOtableWndSlots = 98,
    ECOtableValueSlots = 64,
    ECOtableListSlots = 43,
    ECOtablePictureSlots = 18,
    ECOtableCrbSlots = 15,
    ECOtablePrintSlots = 84,
    ECOtableFileSlots = 22,
    ECOtableSqlSlots = 11,
    ECOtableWindowExtSlots = 32
};

/* A callback table is a flat array of function addresses; a component casts slot k to the
 * signature its table gives. An empty slot is null. */
typedef void (*ECOslot)(void);

/* Value table slots that components of this system use to make returned values. */
enum {
    ECOvalueNew = 0,         /* () -> a new empty value */
    ECOvalueDelete = 1,      /* (value) */
    ECOvalueSetCharData = 8, /* (value, OS characters, length) */
    ECOvalueSetLong = 13     /* (value, integer) */
};
typedef void* (*ECOvalueNewProc)(void);
typedef void (*ECOvalueDeleteProc)(void* value);
typedef void (*ECOvalueSetCharDataProc)(void* value, const char* chars, int32_t length);
typedef void (*ECOvalueSetLongProc)(void* value, int32_t number);

/* Print table slots: destinations by number (each answers 2 for a number with no destination),
 * and those through which a component adds a destination of its own. */
enum {
    ECOprintUnprepare = 42,  /* (number) -> error; 16 when it was not prepared */
    ECOprintWriteText = 43,  /* (number, text, length, new line, form feed) -> error */
    ECOprintWriteData = 44,  /* (number, data, length) -> error */
    ECOprintFlush = 45,      /* (number) -> error */
    ECOprintIsPrepared = 46, /* (number) -> 1 when prepared, else 0 */
    ECOprintGetName = 47,    /* (number, char[32] out) -> error; the name NUL-ended */
    ECOprintGetInfo = 48,    /* (number, ECOdestInfo* out) -> error */
    ECOprintSetInfo = 49,    /* (number, const ECOdestInfo*) -> error: icon, offered flag, name */
    ECOprintLineEnd = 50,    /* (number, char[8] out) -> error; the line end NUL-ended */
    ECOprintRegister = 62,   /* (ECOdestInfo*, base kind 100..111, ECOdestProc) -> error */
    ECOprintUnregister = 63, /* (number) -> error; 2 when the number is not registered */
    ECOprintDefault = 64     /* (destination, message, p, q, r) -> the default behaviour's error */
};

/* What a component registers: a number 1 to 9 takes over that built-in destination, any other
 * asks for the first free one from 11 to 32; on return it is the number given, or 0. The name is
 * NUL-ended or fills all 31 bytes. The two registration values are the component's own. */
typedef struct tag_ECOdestInfo {
    int32_t number;
    void* iconBitmap;
    int32_t registration1;
    int32_t registration2;
    uint8_t flags;
    char name[31];
    int32_t icon;
    uint8_t flags2;
} ECOdestInfo;

/* The component's destination procedure: (document, destination, instance, message, p, q, r) ->
 * error. The destination is the host's object; it goes back unchanged to ECOprintDefault. */
typedef int32_t (*ECOdestProc)(void* document, void* destination, int32_t instance, int32_t message, void* p,
                               void* q, void* r);
typedef int32_t (*ECOprintRegisterProc)(ECOdestInfo* info, int32_t baseKind, ECOdestProc procedure);
typedef int32_t (*ECOprintUnregisterProc)(int32_t number);
typedef int32_t (*ECOprintDefaultProc)(void* destination, int32_t message, void* p, void* q, void* r);
typedef int32_t (*ECOprintNumberProc)(int32_t number);
typedef int32_t (*ECOprintWriteTextProc)(int32_t number, const char* text, int32_t length, uint8_t newLine,
                                         uint8_t formFeed);
typedef int32_t (*ECOprintWriteDataProc)(int32_t number, const void* data, int32_t length);
typedef uint8_t (*ECOprintIsPreparedProc)(int32_t number);
typedef int32_t (*ECOprintTextOutProc)(int32_t number, char* out);
typedef int32_t (*ECOprintGetInfoProc)(int32_t number, ECOdestInfo* out);
typedef int32_t (*ECOprintSetInfoProc)(int32_t number, const ECOdestInfo* info);

/* What lParam of the report print messages (0x340000 may the component print its object
 * itself, 0x320000 print it) points to: the host's print document and the print object that
 * stands for the component's field in it, both opaque to the component, and 1 when the pages
 * go to the printer (else 0). */
typedef struct tag_ECOprintRecord {
    void* document;
    void* object;
    int32_t toPrinter;
} ECOprintRecord;

/* What lParam of draw-to-device-context (0x230000) points to, packed: the device context, a
 * byte (1 when the page goes to the printer, else 0), then the rectangle to draw in (left, top,
 * right, bottom, inclusive device pixels). */
#pragma pack(push, 1)
typedef struct tag_ECOdcDrawRecord {
    void* dc;
    uint8_t flag;
    int32_t left, top, right, bottom;
} ECOdcDrawRecord;
#pragma pack(pop)

/* What lParam of draw-list-line (0x220000) and draw-drop-list-line (0x280000) points to, packed:
 * the device context, the line's rectangle (inclusive), its number from 1, the caller's flag (a
 * list: what the list passes to its line drawing; a drop list: the field is hot), the list
 * wrapper (a one-pointer object whose pointer is a list handle of the list table holding the
 * field's list) and the highlight flag. Pointers are the platform's size. The host frees the
 * wrapper and its handle after the call: a component must not keep them. */
#pragma pack(push, 1)
typedef struct tag_ECOlineRecord {
    void* dc;
    int32_t left, top, right, bottom;
    int32_t line;
    uint8_t flag;
    void* list;
    uint8_t highlight;
} ECOlineRecord;

/* What lParam of draw-icon-item (0x2F0000) and draw-icon-item-text (0x300000) points to, packed:
 * the device context, the item's number from 1, the item's rectangle and its icon's (or text's)
 * rectangle as the icon array draws them, the highlight flag (the current item of a hot field),
 * the caller's two flags, bit 0 of the icon array's mode flags and the list wrapper as above. */
typedef struct tag_ECOitemRecord {
    void* dc;
    int32_t item;
    int32_t first[4];
    int32_t second[4];
    uint8_t highlight;
    uint8_t flag1;
    uint8_t flag2;
    uint8_t mode;
    void* list;
} ECOitemRecord;
#pragma pack(pop)

/* One parameter entry. */
typedef struct tag_EXTParamInfo {
    int32_t memberId;  /* property or method addressed, or minus a standard property */
    int32_t typeWord;  /* the value's type when the entry was added */
    void* value;       /* the host value the entry owns */
    int32_t reserved;  /* 0 */
    uint8_t number;    /* 1..n parameters, 0 a returned value, 255 none */
    uint8_t flags;     /* ECOparam* */
    struct tag_EXTParamInfo* next;
    void* extra1;      /* with ECOparamHasExtras: the sender's notation item */
    void* extra2;      /* with ECOparamHasExtras: the sender's notation parameters */
} EXTParamInfo;

/* The call record of one call. */
typedef struct tag_EXTCompInfo {
    int32_t libraryId;   /* the id the library gave itself; 0 before its first answer */
    int32_t componentId; /* the component the call concerns; -1 the library itself */
    intptr_t dataWord;   /* kept by the host per library between calls */
    void* hostInstance;  /* the main program's instance */
    EXTParamInfo* params;
    void* hostLibrary;   /* opaque to the component */
    ECOslot* generalTable;
    ECOslot* gdiTable;
    ECOslot* wndTable;
    ECOslot* valueTable;
    ECOslot* listTable;
    ECOslot* pictureTable;
    ECOslot* crbTable;
    ECOslot* printTable;
    ECOslot* fileTable;
    void* context;       /* the context record of the method in which the call happens */
    void* secondContext;
    ECOslot* sqlTable;
    ECOslot* windowExtTable;
} EXTCompInfo;

/* The component procedure: (window, message, wParam, lParam, call record) -> answer. */
typedef int32_t (*EXTcompProc)(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam,
                               EXTCompInfo* info);

/* The resource bundle that a component library embeds, as the text module does. */
#define ECO_BUNDLE_SYMBOL "zv_resource_bundle"
#define ECO_BUNDLE_SIZE_SYMBOL "zv_resource_bundle_size"
enum { ECOstringProcedure = 31000, ECOstringVersion = 31020 };

#ifdef __cplusplus
}
#endif

#endif
