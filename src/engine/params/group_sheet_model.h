// The rules of the group-settings sheet of a picture, without a window. Page 1
// assigns blocks to groups in a working pair list; pages 2 and 3 edit the view's
// working records of the groups (1..255). What reaches the document is decided by
// the group-settings command (sheet_results.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/geometry.h"
#include "engine/model/param_record.h"
#include "engine/model/pen_color.h"
#include "engine/params/laser_fields_model.h"
#include "engine/params/page_controls.h"
#include "engine/params/record_extras.h"
#include "engine/view/canvas.h"

class CCorvexaDoc;

inline constexpr int kGroupMax = 255;          // groups are records 1..255
inline constexpr int kThumbnailSide = 140;     // pixels of the preview's longer side
inline constexpr int kThumbnailMinSide = 70;   // pixels the shorter side never drops below
inline constexpr CanvasPoint kPreviewOrigin{20, 95};  // top-left corner of the preview on page 1

// Size of the preview of a w x h picture: the longer side 140, the shorter
// 140 x shorter / longer (integer), at least 70.
CanvasPoint ThumbnailSize(int32_t w, int32_t h);

// Page 1: blocks to groups, with a preview.
class CGroupPage1Model {
public:
    // First showing in an opening: the working pairs take the committed ones, the
    // block boxes are made in millimetres and both lists are filled.
    void OnCreate(const CCorvexaDoc& doc, const std::vector<BlockGroupPair>& committed,
                  const std::vector<int32_t>& selection);
    // Each time the page becomes active.
    void OnActivate();
    // Entry nEntry of the block list (or of the group list) is chosen.
    void OnSelectBlock(int nEntry);
    void OnSelectGroup(int nEntry);
    // Leaving the page: the block counts of working records 1..255 follow the pairs.
    void OnLeave(ParamRecord* pWorking) const;
    // Paints the preview with its top-left corner at origin.
    void PaintPreview(Canvas& canvas, CanvasPoint origin = kPreviewOrigin) const;

    int BlockCount() const { return static_cast<int>(m_arrBoxes.size()); }
    CanvasPoint Thumbnail() const;

    int m_nCurBlock = 0;                     // block shown, 0 none
    std::vector<BlockGroupPair> m_arrPairs;  // working pairs
    std::vector<CDRect> m_arrBoxes;          // block boxes, millimetres, block i + 1 at index i
    ComboState m_cbBlock;                    // "0" and block numbers, sorted as text
    ComboState m_cbGroup;                    // "0".."G", entry n is group n
    EditState m_edTopLeft, m_edBottomRight;  // "%d,%d" millimetres

private:
    void ShowWholePicture();
    const CCorvexaDoc* m_pDoc = nullptr;
    std::vector<int32_t> m_arrSelection;     // the blocks under the context point
};

// The group list of pages 2 and 3: "none" at entry 0, then the numbers of the groups
// that hold blocks (and, with a selection, one of the selected blocks), sorted as text.
ComboState GroupList(const ParamRecord* pWorking, const std::vector<BlockGroupPair>& pairs,
                     const std::vector<int32_t>& selection, const std::string& strNone);

// Page 2: method, sweep direction and precision of a group.
class CGroupPage2Model {
public:
    void OnActivate(ParamRecord* pWorking, const std::vector<BlockGroupPair>& pairs,
                    const std::vector<int32_t>& selection);
    void OnSelectGroup(int nEntry);
    void OnMethod(int nIndex);  // radio index: Outline, TowardLine, FemaleCarve, MaleCarve
    void OnFemaleDirection(int nDirection);
    void OnMaleDirection(int nDirection);
    void OnPrecisionText(const std::string& strText);

    // The working record of the chosen group; null for "none".
    ParamRecord* Record() const;

    ComboState m_cbGroup;
    CheckState m_rbMethod[4];
    ComboState m_cbFemale, m_cbMale;  // directions in the order of their numbers
    EditState m_edPrecision;

private:
    void ShowDirection(ComboState& cb, bool bEnabled, int nDirection);
    ParamRecord* m_pParams = nullptr;
};

// Page 3: incline, speed and depths of a group.
class CGroupPage3Model {
public:
    void OnActivate(ParamRecord* pWorking, const std::vector<BlockGroupPair>& pairs,
                    const std::vector<int32_t>& selection);
    void OnSelectGroup(int nEntry);
    void OnSpeedDefault();
    void OnSpeedDefine();
    void OnDepthDefault();
    void OnDepthOwn();
    void OnInclineText(const std::string& strText);
    void OnSpeedText(const std::string& strText);
    void OnLeastText(const std::string& strText);
    void OnMostText(const std::string& strText);

    ParamRecord* Record() const;

    // The view's working extra fields of the records (null: none).
    void SetWorkingExtras(RecordExtras* pExtras) { m_pExtras = pExtras; }

    ComboState m_cbGroup;
    EditState m_edIncline, m_edSpeed, m_edLeast, m_edMost;
    CheckState m_rbSpeedDefault, m_rbSpeedDefine, m_rbDepthDefault, m_rbDepthOwn;
    CLaserFieldsModel m_laser;  // power, passes and air assist of the chosen group, beside the speed

private:
    void EnableRadios(bool bEnabled);
    ParamRecord* m_pParams = nullptr;
    RecordExtras* m_pExtras = nullptr;  // not owned
};

class CGroupSheetModel {
public:
    // Starts an opening on the document, the view's working records, the committed
    // pairs and the blocks under the context point.
    void Open(const CCorvexaDoc& doc, ParamRecord* pWorking, const std::vector<BlockGroupPair>& committed,
              const std::vector<int32_t>& selection, RecordExtras* pExtras = nullptr);
    // Leaves the active page, creates page 1 on its first showing, activates nPage.
    void ShowPage(int nPage);
    void LeavePage();

    // The sheet's working pairs.
    const std::vector<BlockGroupPair>& Pairs() const { return m_page1.m_arrPairs; }

    CGroupPage1Model m_page1;
    CGroupPage2Model m_page2;
    CGroupPage3Model m_page3;

private:
    const CCorvexaDoc* m_pDoc = nullptr;
    ParamRecord* m_pParams = nullptr;
    std::vector<BlockGroupPair> m_arrCommitted;
    std::vector<int32_t> m_arrSelection;
    bool m_bPage1Created = false;
    int m_nActive = -1;
};
