// The menus as data: the document menu (129), the frame's own menu (128), the texts
// of the interface-text table they are rewritten with, the accelerator table and the
// toolbar button orders.
#pragma once

#include <QKeySequence>
#include <vector>

// One item of a popup; nId 0 is a separator.
struct MenuItemDef {
    int nId;
    const char* pszText;  // the resource text, replaced at start-up from the interface texts
};

struct PopupDef {
    const char* pszTitle;  // the resource text of the popup
    std::vector<MenuItemDef> items;
};

// An interface text S.E given to a command (or to a popup by position).
struct TextRef {
    int nKey;  // command id, or popup position
    int nSegment;
    int nEntry;
};

// The rewriting of one menu: popup titles by position, then item texts by id.
struct MenuRewrite {
    std::vector<TextRef> popups;
    std::vector<TextRef> items;
};

const std::vector<PopupDef>& DocumentMenu();  // menu 129, shown while a document window is open
const std::vector<PopupDef>& FrameMenu();     // menu 128, shown while none is

const MenuRewrite& DocumentMenuRewrite();
const MenuRewrite& FrameMenuRewrite();

inline constexpr int kOperationsPopup = 3;  // position of the Operations popup in menu 129
inline constexpr int kFilePopup = 0;
inline constexpr int kDocViewPopup = 2;     // View in menu 129
inline constexpr int kWindowPopup = 4;      // Window in menu 129
inline constexpr int kFrameViewPopup = 1;   // View in menu 128

// The accelerators, in order; the first entry matching a key wins.
struct AcceleratorDef {
    QKeyCombination key;
    int nId;
};
const std::vector<AcceleratorDef>& Accelerators();

// Button orders of the main toolbar (128) and the tools toolbar (162); 0 is a separator.
const std::vector<int>& MainToolbarButtons();
const std::vector<int>& ToolsToolbarButtons();

// The interface text naming a command for tooltips and status tips; {-1, -1} when none.
TextRef CommandText(int nId);

// The icon resource of a toolbar command (":/icons/....svg"), or "".
const char* CommandIcon(int nId);
