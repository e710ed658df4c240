/* The blocks a job is handed to the machine link in: the job header, which carries
 * the job's first pen (the drawing's nodes, nodes.h), and the parameter block. Both
 * sides read them in place, so every field keeps its offset and width (asserted
 * below); C code sees the same layout (dravikon.h). */
#ifndef CORVEXA_LAYOUT_JOB_BLOCKS_H
#define CORVEXA_LAYOUT_JOB_BLOCKS_H

#include <stdint.h>

#ifdef __cplusplus
#include <cstddef>
#endif

struct PenNode;

#ifdef __cplusplus
extern "C" {
#endif

/* The laser fields of one job pen (KS_JobExtension.pPens). 40 bytes. Values beyond
 * their ranges are limited by the link. */
typedef struct KS_PenLaser {
    double dPower;                /* percent of the machine's full power, 0..100 */
    double dMinPower;             /* percent, 0..dPower: the white end of grey (raster) work */
    double dPassDepth;            /* millimetres Z goes down before each further pass (depth drives Z) */
    uint32_t nPasses;             /* runs of the pen's work, 1..100 */
    uint32_t bAirAssist;          /* 1: air assist on (M8, or M7 by the profile) around the pen's work */
    uint32_t bConstantPower;      /* 1: constant power (M3); 0: dynamic power (M4) */
    uint32_t nReserved;           /* 0 */
} KS_PenLaser;

/* What a job carries beyond the header, the pens and the parameter block; referenced
 * by JobHeader.pExtension. Later fields go behind the ones here; nSize tells the link
 * how many the caller knows. */
typedef struct KS_JobExtension {
    uint32_t nSize;               /* sizeof(KS_JobExtension) as the caller knows it */
    uint32_t nPenCount;           /* entries of pPens */
    const KS_PenLaser* pPens;     /* entry i: the i-th pen of the job ring (from pFirstPen);
                                     pens without an entry run at full power, once, dynamic, without air */
} KS_JobExtension;

/* The job block a document carries: where the job goes, its size and placement,
 * copies and feed, and its first pen (nodes of the drawing model). 320 bytes. */
typedef struct JobHeader {
    uint32_t nZero0;              /* 0 */
    uint32_t nDestination;        /* 0 the machine, 2 a job file */
    char szFileName[50];          /* job-file name without folder, NUL-terminated */
    char szFilePath[150];         /* job-file full path, NUL-terminated */
    double dWidth;                /* job width, millimetres */
    double dHeight;               /* job height, millimetres */
    const KS_JobExtension* pExtension; /* null, or the job's extension (KS_JobExtension); 0 in the stored layout */
    double dXOffset;              /* x offset of the anchor, millimetres */
    double dYOffset;              /* y offset of the anchor, millimetres */
    uint32_t nZero248[2];         /* 0 */
    uint32_t nCurrentPosition;    /* start from the machine's current point: 1 yes; 0 or 2 no */
    uint32_t nPort;               /* serial port number, 1 to 8 */
    uint32_t bCopies;             /* 1 when more than one row or column is output */
    uint32_t nRows;               /* rows, at least 1 */
    uint32_t nColumns;            /* columns, at least 1 */
    uint32_t nReserved276;
    double dColumnInterval;       /* millimetres (whole) */
    double dRowInterval;          /* millimetres (whole) */
    uint32_t nFeedCount;          /* 0 to 5 000 000 */
    uint32_t nReserved300;
    double dFeedLength;           /* millimetres, 0 to 50 000 000 */
    struct PenNode* pFirstPen;    /* first pen of the job */
} JobHeader;

/* The parameter block handed with every job. 84 bytes. */
typedef struct LinkParams {
    uint32_t nZero0;              /* 0 */
    char szCaller[52];            /* caller tag, NUL-terminated */
    uint32_t nZero56;             /* 0, or KS_JOB_KEPT (dravikon.h, KS_DataProcess) */
    uint32_t nSource;             /* 0 the JobHeader, 1 a job-file image behind a header copy */
    uint32_t nImageLength;        /* source 1: image length in bytes (file length + 320) */
    uint32_t bShortestPath;       /* 1 when the link orders each vector pen's paths itself */
    uint32_t nAnchor;             /* source 0: anchor point 1 to 9 */
    uint32_t nReceiver;           /* receiver id of the progress messages */
    uint32_t nMessage;            /* progress message number, 1125 */
} LinkParams;

#ifdef __cplusplus
}  /* extern "C" */
static_assert(sizeof(JobHeader) == 320, "the job header is 320 bytes");
static_assert(offsetof(JobHeader, nDestination) == 4 && offsetof(JobHeader, szFileName) == 8);
static_assert(offsetof(JobHeader, szFilePath) == 58 && offsetof(JobHeader, dWidth) == 208);
static_assert(offsetof(JobHeader, dHeight) == 216 && offsetof(JobHeader, pExtension) == 224 &&
              sizeof(decltype(JobHeader::pExtension)) == 8, "the extension is a 64-bit pointer in the 8 zero bytes at 224");
static_assert(offsetof(JobHeader, dXOffset) == 232 && offsetof(JobHeader, dYOffset) == 240);
static_assert(offsetof(JobHeader, nZero248) == 248 && offsetof(JobHeader, nCurrentPosition) == 256);
static_assert(offsetof(JobHeader, nPort) == 260 && offsetof(JobHeader, bCopies) == 264);
static_assert(offsetof(JobHeader, nRows) == 268 && offsetof(JobHeader, nColumns) == 272);
static_assert(offsetof(JobHeader, nReserved276) == 276 && offsetof(JobHeader, dColumnInterval) == 280);
static_assert(offsetof(JobHeader, dRowInterval) == 288 && offsetof(JobHeader, nFeedCount) == 296);
static_assert(offsetof(JobHeader, nReserved300) == 300 && offsetof(JobHeader, dFeedLength) == 304);
static_assert(offsetof(JobHeader, pFirstPen) == 312 && sizeof(decltype(JobHeader::pFirstPen)) == 8,
              "the first pen is a 64-bit pointer at 312");
static_assert(sizeof(LinkParams) == 84, "the link parameter block is 84 bytes");
static_assert(offsetof(LinkParams, szCaller) == 4 && offsetof(LinkParams, nZero56) == 56);
static_assert(offsetof(LinkParams, nSource) == 60 && offsetof(LinkParams, nImageLength) == 64);
static_assert(offsetof(LinkParams, bShortestPath) == 68 && offsetof(LinkParams, nAnchor) == 72);
static_assert(offsetof(LinkParams, nReceiver) == 76 && offsetof(LinkParams, nMessage) == 80);
static_assert(sizeof(KS_PenLaser) == 40 && offsetof(KS_PenLaser, nPasses) == 24, "a pen's laser fields are 40 bytes");
static_assert(sizeof(KS_JobExtension) == 16 && offsetof(KS_JobExtension, pPens) == 8, "the extension is 16 bytes");
#endif

#endif /* CORVEXA_LAYOUT_JOB_BLOCKS_H */
