/* dams/oracle/hostcallback: the host's external-code callback as the OCI modules call it.
 *
 * The set-callback message hands the module the host's service procedure for external code
 * (DAMsetCallbackRecord.hostValueProc). The OCI modules call it with a code and up to five
 * arguments, on the host's thread and only inside their own sqlmain call, to read and write the
 * host variables that a PL/SQL block names. The host may pass none; the module then refuses the
 * blocks that name host variables. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int16_t (*DAMhostCallbackFn)(int32_t code, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4,
                                      intptr_t p5);

enum {
    DAMhostTransferDone = 10,    /* (): non-zero when the last memory block transfer worked */
    DAMhostFindName = 28,        /* (counted name): the field reference, 0 for none */
    DAMhostAssign = 30,          /* (reference, kind, value) */
    DAMhostRead = 38,            /* (reference, kind, length, destination) */
    DAMhostAssignCell = 41,      /* (list reference, row, column reference, kind, value) */
    DAMhostAddRows = 43,         /* (1, list reference, row): non-zero on success */
    DAMhostDescribe = 45,        /* (DAMhostDescribeRecord*) */
    DAMhostRelease = 56,         /* (reference) */
    DAMhostAttributeText = 57,   /* (item reference, kind, length, DAMhostAttributeRecord*) */
    DAMhostNumericProperty = 58, /* (item reference, counted name, double*) */
    DAMhostIsNull = 61,          /* (reference): non-zero when null */
    DAMhostMakeNull = 62,        /* (reference) */
    DAMhostDefinition = 63,      /* (DAMhostDefinitionRecord*): 0 on success */
    DAMhostConvertText = 65      /* (text, length, direction 2 out, 1 in): 0 on success */
};

/* Kinds of values crossing. */
enum {
    DAMhostKindNumber = 0,  /* an 8-byte double */
    DAMhostKindText = 2,    /* zero-terminated text */
    DAMhostKindDateSlots = 5,
    DAMhostKindDateRecord = 7,
    DAMhostKindBinary = 10, /* a DAMhostBlock* */
    DAMhostKindBinaryLength = 11,
    DAMhostKindPicture = 12
};

/* A movable memory block: a 32-bit length and the bytes. */
typedef struct DAMhostBlock {
    uint8_t* bytes; /* the length word, then the bytes */
    int32_t size;   /* of bytes */
    int32_t locked; /* 1 while the module holds its address */
} DAMhostBlock;

typedef struct DAMhostDescribeRecord { /* code 45, 334 bytes */
    uint8_t name[256];     /* a length byte, then the characters */
    int16_t fieldRef;
    int16_t externalType;
    int16_t subtype;
    int16_t word;
    uint8_t more[8];
    uint8_t spare[60];
    int16_t found; /* the record's last two bytes: the host writes its flag there */
} DAMhostDescribeRecord;
#ifdef __cplusplus
static_assert(sizeof(DAMhostDescribeRecord) == 334, "the host fills 334 bytes");
#endif

typedef struct DAMhostDefinitionRecord { /* code 63, 268 bytes */
    int16_t mode;
    int16_t fieldRef;
    uint8_t name[256];
    int16_t flags;   /* bit 0: not to be bound as an array */
    int16_t spare;
    int32_t declaredLength;
} DAMhostDefinitionRecord;

typedef struct DAMhostAttributeRecord { /* code 57 */
    const uint8_t* name; /* counted */
    char* destination;
} DAMhostAttributeRecord;

/* The date record of kind 7, 22 bytes. */
typedef struct DAMhostDateRecord {
    int16_t year, month, day, hour, minute, second;
    int16_t zero;
    int16_t hasDate, hasTime, hasSeconds;
    int16_t last;
} DAMhostDateRecord;

#ifdef __cplusplus
}
#endif
