// Drives a view model like the window does: client points, a scroll position and
// a client size, with the scrolls and the timer the handlers ask for.
#pragma once

#include <string>
#include <vector>

#include "engine/document/corvexa_doc.h"
#include "engine/document/prompts.h"
#include "engine/view/view_model.h"

// Answers the open dialog with a fixed path and collects the messages.
class ScriptedPrompts : public QuietPrompts {
public:
    bool AskOpenPath(const std::string& strFilter, std::string& strPath) override {
        m_strFilter = strFilter;
        if (m_strOpenPath.empty()) return false;
        strPath = m_strOpenPath;
        return true;
    }
    std::string m_strOpenPath;         // "" answers Cancel
    std::string m_strFilter;           // the filter the dialog was given
    std::vector<std::string> messages;
    void ShowMessage(const std::string& strText) override {
        QuietPrompts::ShowMessage(strText);
        messages.push_back(strText);
    }
};

class ToolHarness {
public:
    explicit ToolHarness(CCorvexaDoc& doc, int cw = 800, int ch = 600) : view(doc), vp{0, 0, cw, ch} {
        view.SetPrompts(&prompts);
        view.OnInitialUpdate();
    }

    ViewEffects Press(int x, int y) { return Apply(view.OnLButtonDown({x, y}, vp)); }
    ViewEffects Move(int x, int y) { return Apply(view.OnMouseMove({x, y}, vp)); }
    ViewEffects Release(int x, int y) { return Apply(view.OnLButtonUp({x, y}, vp)); }
    ViewEffects Tick() { return Apply(view.OnTimer(vp)); }
    void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }
    ViewEffects RightClick(int x, int y) {
        ViewEffects fx = Apply(view.OnRButtonDown({x, y}, vp));
        Apply(view.OnRButtonUp({x, y}, vp));
        return fx;
    }
    // A press, moves in nSteps equal steps and a release.
    void Drag(int x0, int y0, int x1, int y1, int nSteps = 4) {
        Press(x0, y0);
        for (int i = 1; i <= nSteps; ++i) Move(x0 + (x1 - x0) * i / nSteps, y0 + (y1 - y0) * i / nSteps);
        Release(x1, y1);
    }
    void Tool(ViewTool nTool) { view.SelectTool(nTool); }

    ViewEffects Apply(const ViewEffects& fx) {
        if (fx.bScrollTo) {
            vp.sx = fx.nScrollX;
            vp.sy = fx.nScrollY;
        }
        if (fx.bStartTimer) bTimer = true;
        if (fx.bStopTimer) bTimer = false;
        return fx;
    }

    ScriptedPrompts prompts;
    CViewModel view;
    ViewPort vp;
    bool bTimer = false;  // the auto-scroll timer runs
};
