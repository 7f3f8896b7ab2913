/* external/extcodeapi: what an external code library and the host agree on. Plain C, so that a
 * routine library can include it.
 *
 * An external code library is a shared library in the program's external folder. It describes
 * itself with an exported data symbol named Q7INF (at least 6 bytes: a four-character kind tag,
 * then the little-endian 16-bit number of the first string of its routine list) and a resource
 * bundle (zv_resource_bundle and zv_resource_bundle_size) whose texts are its string table.
 * A routine is an exported function, found by its name; an entry that names a routine by
 * ordinal n is found as the export "zv_ordinal_<n>" (shared libraries have no ordinals).
 *
 * Every routine receives the host's service procedure last. Handles and the library word are
 * pointer-wide here. A routine removes nothing from the caller and throws nothing. */
#ifndef ZARVO_EXTCODEAPI_H
#define ZARVO_EXTCODEAPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define EXTCODE_INFO_SYMBOL "Q7INF"
#define EXTCODE_ORDINAL_PREFIX "zv_ordinal_"

/* Call codes: the first thing a routine learns about a call. */
enum { EXTCODEopen = 0, EXTCODEcall = 1, EXTCODEclose = 2, EXTCODEtextRequest = 3, EXTCODElayoutRequest = 4,
       EXTCODEdataEdit = 5 };

/* The host's services: service number, then up to five arguments (pointers or numbers). */
typedef int16_t (*EXTCODEcallbackProc)(int32_t service, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4,
                                       intptr_t p5);

/* Entry forms 0, 2 and 4: call code, the library word, the frame window, the top window (0: none),
 * the program instance and the services. */
typedef int16_t (*EXTCODEroutineProc)(int16_t callCode, intptr_t* libraryWord, intptr_t frame, intptr_t top,
                                      intptr_t instance, EXTCODEcallbackProc services);

/* The window message an event handler is offered (all zero outside event dispatch). */
typedef struct EXTCODEmessage {
    intptr_t window;
    uint32_t message;
    intptr_t wParam;
    intptr_t lParam;
} EXTCODEmessage;

/* Entry form 1, event handlers: the message and the result word come first. */
typedef int16_t (*EXTCODEhandlerProc)(const EXTCODEmessage* message, int32_t* result, int16_t callCode,
                                      intptr_t* libraryWord, intptr_t frame, intptr_t top, intptr_t instance,
                                      EXTCODEcallbackProc services);

/* Field numbers of the services. */
enum { EXTCODEfieldResult = 200, EXTCODEfieldRoutine = 201, EXTCODEfieldFunctionResult = 202,
       EXTCODEfieldArgCount = 210, EXTCODEfieldFirstArg = 211, EXTCODEfieldLastArg = 255 };

/* External data types. A memory block handle points at a block made with malloc: a 32-bit length,
 * the data, and room for one more byte; the routine frees blocks it keeps with free. */
enum { EXTCODEtypeDouble = 0, EXTCODEtypeCounted = 1, EXTCODEtypeZeroEnded = 2, EXTCODEtypeCounted16 = 3,
       EXTCODEtypeTextLength = 4, EXTCODEtypeDate = 5, EXTCODEtypeTime = 6, EXTCODEtypeDateTime = 7,
       EXTCODEtypeTextBlock = 8, EXTCODEtypeBitmap = 9, EXTCODEtypeBinaryBlock = 10, EXTCODEtypeBinaryLength = 11,
       EXTCODEtypePictureBlock = 12, EXTCODEtypeMetafile = 13, EXTCODEtypeMetafilePicture = 14,
       EXTCODEtypeTextBlock2 = 15, EXTCODEtypeZeroEnded2 = 16, EXTCODEtypeTextLength2 = 17,
       EXTCODEtypeInteger = 240 };

#ifdef __cplusplus
}
#endif

#endif
