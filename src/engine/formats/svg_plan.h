// Checking and planning an SVG document before it reaches the renderer, with expat:
// the XML must be well formed (entity expansion bounded by expat, nothing outside the
// file is ever loaded), nest at most kSvgMaxDepth elements deep, and its references
// (href, url(#...)) may neither loop nor chain deeper than kSvgMaxRefDepth. The plan
// gives the root's viewport in plotter units and the documents handed to the
// renderer: the file with the elements that must not be drawn or read taken out
// (clip paths, masks, images, foreign objects, scripts), symbols turned into groups
// kept in defs, and each use of a symbol with a view box given the transform that
// maps the view box onto the use's x, y, width and height; a large file whose parts
// do not refer to each other is cut into several documents at element boundaries,
// each with the root, the shared definitions and the open groups of its part, so
// that they can be drawn in parallel.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats/svg_reader.h"

inline constexpr int kSvgMaxDepth = 512;     // elements nested in each other
inline constexpr int kSvgMaxRefDepth = 256;  // references followed one through another

class CSvgPlan {
public:
    // Checks xml (kept by the caller while the plan lives) and plans it in parts of
    // about nPartBytes. False, with the reason, when the document is refused. While
    // planning, onPart(i, document) is offered each part as soon as it is found, on
    // the calling thread; the offers hold only when EarlyPartsHold() says so after.
    bool Plan(std::string_view xml, size_t nPartBytes, SvgFailure& failure,
              const std::function<void(size_t, std::string&&)>& onPart = {});

    const SvgViewport& Viewport() const { return m_vp; }
    size_t PartCount() const { return m_aParts.size(); }
    // The self-contained document of part i.
    std::string PartDocument(size_t i) const;
    // The same without a copy where none is needed: the file itself when it is one
    // part that needed no change, else the document made in buf.
    std::string_view PartText(size_t i, std::string& buf) const;
    // Parts offered while planning: how many, and whether they are the plan's own
    // (the file was cut, and no shared definition came after the first offer).
    size_t EarlyParts() const { return m_nOffered; }
    bool EarlyPartsHold() const { return m_bSplit && m_nSharedEdits == m_nSharedAtFirstOffer && !m_bLateEdits; }

    struct Edit {
        size_t nBegin = 0;
        size_t nEnd = 0;
        std::string strText;  // replacement
        bool bShared = false;  // a shared definition: left out of the parts' own bytes
    };
    struct Part {
        size_t nBegin = 0;
        size_t nEnd = 0;
        std::vector<std::pair<size_t, size_t>> aOpenTags;  // start tags of the groups open at nBegin
        std::vector<std::string> aCloseNames;               // names of the groups open at nEnd, innermost last
    };

private:
    enum class Emit { Whole, Body, Shared };
    void EmitRange(size_t nBegin, size_t nEnd, Emit mode, std::string& out) const;
    std::string SplitPartDocument(const Part& part) const;

    std::string_view m_xml;
    SvgViewport m_vp;
    size_t m_nRootTagEnd = 0;
    std::string m_strRootName;
    bool m_bSplit = false;
    std::vector<Edit> m_aEdits;  // sorted by nBegin, nested ones after their container
    std::vector<Part> m_aParts;
    size_t m_nOffered = 0;            // parts offered while planning
    size_t m_nSharedEdits = 0;        // shared definitions in the whole file
    size_t m_nSharedAtFirstOffer = 0;  // shared definitions met before the first offer
    bool m_bLateEdits = false;         // edits made after the pass (uses before their symbol)
    const std::function<void(size_t, std::string&&)>* m_pOnPart = nullptr;

    friend struct SvgPlanner;
};

// The viewport of a root element from its width, height, viewBox and
// preserveAspectRatio attributes (empty views: not given). False when the values
// make no finite, positive drawing size.
bool SvgRootViewport(std::string_view width, std::string_view height, std::string_view viewBox,
                     std::string_view aspect, SvgViewport& vp);
