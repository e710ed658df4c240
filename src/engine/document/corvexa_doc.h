// The document: the drawing model of one open file and the state the output engine
// builds in it. The view takes over the vector data at its first update; the
// document keeps the committed parameters, the bitmap layer, the blocks and the job.
#pragma once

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

    // Closing: frees the bitmap layer; for a vector document writes the parameter
    // records and the colours of pens 1..8 of pPenColors (the view's table; null: the
    // document's own) back to the parameter store; frees the pen list.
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

private:
    std::string ReadParamsFromImage(std::string_view image);
    void ReadPenColorsFromImage(std::string_view image);
};
