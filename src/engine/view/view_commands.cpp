#include "engine/view/view_commands.h"

#include "engine/document/corvexa_doc.h"
#include "engine/text/added_texts.h"
#include "engine/text/texts_presets.h"
#include "engine/view/view_model.h"

bool ViewCommandState(const CViewModel& view, int nId, CommandState& state) {
    const CCorvexaDoc& doc = view.Doc();
    const bool bVector = doc.m_nDocKind == DocKind::Vector;
    const bool bBitmap = doc.m_nDocKind == DocKind::Bitmap;
    auto tool = [&](ViewTool nTool) {
        state.bChecked = view.CurrentTool() == nTool;
        return true;
    };
    state = CommandState{};
    switch (nId) {
    case kCmdArrowPointer: return tool(ViewTool::Arrow);
    case kCmdZoomIn: return tool(ViewTool::ZoomIn);
    case kCmdZoomOut: return tool(ViewTool::ZoomOut);
    case kCmdRectTool: return tool(ViewTool::Rectangle);
    case kCmdLineTool: return tool(ViewTool::Line);
    case kCmdAdjustSelection:
        state.bEnabled = !doc.m_arrGroupRects.empty();
        return tool(ViewTool::AdjustRect);
    case kCmdAdjustLine:
        state.bEnabled = !doc.m_arrGroupPointCounts.empty();
        return tool(ViewTool::AdjustLine);
    case kCmdRestorePicture:
    case kCmdWholeSettings:
    case kCmdCarveOut:
    case kCmdMachineSetting:
    case kCmdMachineOperation:
    case kCmdRemoveBlock:
    case kCmdFilePrint:
    case kCmdFilePrintDirect:
    case kCmdFilePrintPreview: return true;
    case kCmdGroupSettings: state.bEnabled = bBitmap; return true;
    case kCmdApplyPreset: state.bEnabled = bBitmap || bVector; return true;
    case kCmdAddPen:
    case kCmdUndoPlot:
    case kCmdDeletePlot: state.bEnabled = bVector; return true;
    case kCmdImportPlot: state.bEnabled = doc.m_nDocKind != DocKind::None; return true;
    case kCmdImportSettings: state.bEnabled = bBitmap && !view.PenColors().empty(); return true;
    default: return false;
    }
}

std::vector<ContextMenuItem> ContextMenuItems(const CViewModel& view) {
    static constexpr struct {
        int nId, nSegment, nEntry;
    } kItems[] = {
        {kCmdRemoveBlock, 17, 0},      {kCmdArrowPointer, 17, 1},     {kCmdRestorePicture, 17, 2},
        {kCmdZoomIn, 17, 3},           {kCmdZoomOut, 17, 4},          {kCmdRectTool, 17, 5},
        {kCmdAdjustSelection, 17, 6},  {kCmdLineTool, 17, 7},         {kCmdAdjustLine, 17, 8},
        {kCmdWholeSettings, 17, 9},    {kCmdGroupSettings, 17, 10},   {kCmdAddPen, 17, 11},
        {kCmdDeletePlot, 17, 12},      {kCmdUndoPlot, 17, 13},        {kCmdCarveOut, 17, 15},
        {kCmdMachineOperation, 20, 0}, {kCmdApplyPreset, kPresetSegment, kTextPresetApplyMenu},
    };
    std::vector<ContextMenuItem> items;
    for (const auto& item : kItems) {
        CommandState state;
        ViewCommandState(view, item.nId, state);
        items.push_back(ContextMenuItem{item.nId, item.nSegment, item.nEntry, state.bEnabled});
    }
    return items;
}
