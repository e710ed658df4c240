// The document: the drawing model of one open file and the state the output engine
// builds in it. The view takes over the vector data at its first update; the
// document keeps the committed parameters, the bitmap layer, the blocks and the job.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document/doc_kind.h"
#include "engine/model/bmp_info.h"
#include "engine/model/geometry.h"
#include "engine/model/param_record.h"
#include "engine/model/pen_color.h"
#include "engine/model/pen_list.h"
#include "engine/params/record_extras.h"
#include "layout/job_blocks.h"

class CCorvexaDoc {
public:
    CCorvexaDoc();
    CCorvexaDoc(const CCorvexaDoc&) = delete;
    CCorvexaDoc& operator=(const CCorvexaDoc&) = delete;
    virtual ~CCorvexaDoc();

    // Closing: frees the bitmap layer; for a vector document writes back to the
    // parameter store what this document changed (WriteChangesToStore, with
    // pPenColors the view's table; null: the document's own); frees the pen list.
    void OnCloseDocument(const std::vector<PenColor>* pPenColors = nullptr);

    // Parameter store operations (RegMsg at g_strRegMsgPath), each on one whole
    // version of the store (see StoreLock). ReadParamsFromStore reads the records and
    // returns a note
    // ("" none). A store that does not exist leaves the document as it was. One that
    // exists but cannot be read (a folder, a link to nothing or round in a loop, …)
    // gives the records of a fresh store (method 6, sweep 1, precision 1000), every pen
    // the default colour and name, and a note naming it and why; the anchor stays as
    // it was. Values beyond the fields' limits are limited, with a note. Reading the
    // records also reads their extra fields (RegMsgExtra.json beside the store;
    // missing: all unset), noting in m_arrNotes what it could not take.
    // ReadParamsAndColorsFromStore reads the records and the pen colour table from one
    // version of the store.
    std::string ReadParamsFromStore();
    std::string ReadParamsAndColorsFromStore();
    void ReadPenColorsFromStore();
    void ReadAnchorFromStore();
    // Writes the records, their extra fields and the colours of pens 1..8 of penColors under the store's
    // lock, replacing it whole; false (with the reason in words in *pWhy) when the
    // store cannot be written.
    bool WriteParamsToStore(const std::vector<PenColor>& penColors, std::string* pWhy = nullptr) const;

    // The store as this document last saw it (read or written), so that several open
    // drawings share it without one writing a stale copy over another's settings.
    // Writes the records whose stored fields (or extra fields, into the store's
    // RegMsgExtra.json as it is now) differ from what the document last saw and the
    // colours/names of pens 1..8 of penColors that differ likewise; nothing else. What was written becomes what the document last saw. False when the store
    // cannot be written (the changes stay pending for the next write).
    bool WriteChangesToStore(const std::vector<PenColor>& penColors);
    // Takes what other documents wrote since: every record (and, in penColors, every
    // colour/name of pens 1..8) that this document has not changed takes the store's
    // value; pWorking (the view's working records, or null) follows the records whose
    // stored fields it shares with the document, pWorkingExtras (457 entries, or null)
    // likewise their extra fields. Only for documents whose parameters come from the
    // store (m_bParamsFromStore). False when it does not open.
    bool TakeChangesFromStore(std::vector<PenColor>& penColors, ParamRecord* pWorking,
                              RecordExtras* pWorkingExtras = nullptr);
    // Makes the current records and pen colours (penColors) what the document last saw
    // in the store: they count as unchanged (an opened project, a new document).
    void MarkStoreSeen(const std::vector<PenColor>& penColors);
    // After opening: the pen colours as the drawing gives them (its own colours over
    // the store's) count as unchanged, and stay until the operator changes them or
    // another drawing commits a colour of the same pen.
    void MarkColorsOpened(const std::vector<PenColor>& penColors);
    // How many times WriteChangesToStore wrote changes of this document.
    uint32_t StoreWrites() const { return m_nStoreWrites; }

    // Frees the bitmap layer (description, pixels and grey levels); the palette stays.
    void FreeBitmap();

    // Bytes of the pixel buffer (bytes per row x height), 0 without a picture.
    size_t BitsSize() const;

    std::vector<CDRect> m_arrGroupRects;          // rectangle blocks (pixels), or selection/frame rectangles
    std::vector<CDPoint> m_arrGroupPoints;        // vertices of all polygons, one after the other
    std::vector<int32_t> m_arrGroupPointCounts;   // vertices of each polygon
    std::vector<BlockGroupPair> m_arrGroupPairs;  // committed block-to-group assignments
    std::vector<PenColor> m_arrPenColors;         // pen colour table as built at load time
    std::unique_ptr<BmpInfo> m_pBmpInfo;          // description of the black-and-white picture
    std::unique_ptr<uint8_t[]> m_pBits;           // 8-bit pixel buffer, rows bottom-up
    std::unique_ptr<uint8_t[]> m_pGrey;           // the picture's grey levels, same layout as m_pBits; null: as m_pBits
    std::vector<uint8_t> m_arrShown;              // the view's processed picture (photo engraving), bottom-up; empty: m_pBits
    int32_t m_nShownWidth = 0, m_nShownHeight = 0; // its size in pixels
    std::string m_strBitsSha256;                  // SHA-256 of m_pBits worked out while reading; "" when not
    std::unique_ptr<uint8_t[]> m_pPalette;        // 1024-byte palette block
    std::unique_ptr<ParamRecord[]> m_pParams;     // the 457 committed parameter records
    RecordExtrasTable m_arrExtras;                // the extra fields of those records, same numbers
    std::vector<std::string> m_arrNotes;          // what reading the extra fields could not take, for the caller to show
    JobHeader m_JobHeader;                        // job block handed to the machine link
    std::vector<KS_PenLaser> m_arrJobLaser;       // laser fields of the job's pens, in ring order (empty: none set)
    KS_JobExtension m_JobExtension{};             // what m_JobHeader.pExtension names while a job has laser fields
    PenNode*& m_pPenList = m_JobHeader.pFirstPen; // pen list head (drawing, or the job during a run)
    double m_dUnitsPerInch = 0.0;                 // units per inch (bitmap: its resolution)
    double m_dWidth = 0.0;                        // drawing width, its units (bitmap: pixels)
    double m_dHeight = 0.0;                       // drawing height, its units (bitmap: pixels)
    DocKind m_nDocKind = DocKind::None;           // what the document holds
    uint8_t m_nAnchor = 3;                        // anchor point 1..9 of the job
    double m_dJobX0 = 0.0, m_dJobY0 = 0.0;        // job extent set by the output run
    double m_dJobX1 = 0.0, m_dJobY1 = 0.0;
    int32_t m_nScaleDiv = 1;                      // divisor applied to very large drawings
    std::string m_strPathName;                    // the file the document was opened from or saved to
    bool m_bParamsFromStore = false;              // records and colours follow the shared store
    bool m_bKeepsPlotUnits = false;               // a drawing in units the operator did not answer (SVG, DXF, stitch
                                                  // files, the test card, any reduced drawing), or a project that
                                                  // recorded them: its projects record the units of their plot
                                                  // text and reopen without the precision question

private:
    std::string ReadParamsFromImage(std::string_view image);
    void ReadPenColorsFromImage(std::string_view image);
    // One pen colour record: what the store held when the document last saw it, and
    // what the document held then (a drawing's own colours, SVG or DXF, differ).
    struct SeenColor {
        bool bSeen = false;
        uint32_t crStore = 0;
        std::string strStore;
        uint32_t crBase = 0;
        std::string strBase;
    };
    void SeeColors(const std::vector<PenColor>& penColors);
    std::unique_ptr<ParamRecord[]> m_pSeenParams;  // the store's records as last seen
    RecordExtrasTable m_arrSeenExtras;             // their extra fields as last seen (RegMsgExtra.json)
    std::array<SeenColor, 9> m_aSeenColors;        // pens 1..8 (entry 0 unused)
    uint32_t m_nStoreWrites = 0;                   // writes of this document's changes
    bool m_bRewriteExtras = false;                 // RegMsgExtra.json was damaged: the next write makes it anew
};
