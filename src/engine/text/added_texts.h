// Segments added to the interface-text table after the original 24: one segment
// per part of the program, each listed in a file of its own, so that a language
// file carries them like the others. A language file without a segment keeps the
// built-in wording for it. Entries keep their numbers once released: add new texts
// at the end of a segment.
#pragma once

#include <span>

// One added entry: its English wording (the name translators and the English
// language file start from) and the built-in wording shown without a language file.
struct AddedText {
    const char* pszEnglish;
    const char* pszBuiltIn;
};

// Numbers of the added segments.
enum AddedSegment : int {
    kWindowSegment = 24,   // main window: window list, language, fit to window, message details
    kMachineSegment = 25,  // machine dialog: live status, unlock, homing, jogging, framing
    kOutputSegment = 26,   // output dialog: job preview, running time, job files
    kToolSegment = 27,     // view tools and selection edits
    kSheetSegment = 28,    // parameter sheets
    kFormatSegment = 29,   // file formats added to the opener
    kLaserSegment = 30,     // laser fields: power, minimum power, passes, air assist, power mode
    kImageSegment = 31,     // photo engraving: image modes, adjustments, size, overscan
    kPresetSegment = 32,    // kept settings: material presets, test card, unsaved work
    kRunSegment = 33,       // run control: work area, pause, resume, overrides, start from a line
    kMotionSegment = 34,    // motion safety: jog bounds, stops, laser-on framing
    kPortSegment = 35,      // controllers: ports present, network controllers, machines
    kCheckSegment = 36,     // program checks before sending, store and project damage
    kWelcomeSegment = 37,   // first start, rulers, printing, undo, day-one wording
    kSpareSegment38 = 38,
    kSpareSegment39 = 39,
};

// The entries of added segment nSegment (24..39); empty for one not in use.
std::span<const AddedText> AddedTexts(int nSegment);

// Entries of each added segment, one function per file.
std::span<const AddedText> WindowTexts();   // texts_window.cpp
std::span<const AddedText> MachineTexts();  // texts_machine.cpp
std::span<const AddedText> OutputTexts();   // texts_output.cpp
std::span<const AddedText> ToolTexts();     // texts_tools.cpp
std::span<const AddedText> SheetTexts();    // texts_sheets.cpp
std::span<const AddedText> FormatTexts();   // texts_formats.cpp
std::span<const AddedText> LaserTexts();    // texts_laser.cpp
std::span<const AddedText> ImageTexts();    // texts_image.cpp
std::span<const AddedText> PresetTexts();   // texts_presets.cpp
std::span<const AddedText> RunTexts();      // texts_run.cpp
std::span<const AddedText> MotionTexts();   // texts_motion.cpp
std::span<const AddedText> PortTexts();     // texts_ports.cpp
std::span<const AddedText> CheckTexts();    // texts_checks.cpp
std::span<const AddedText> WelcomeTexts();  // texts_welcome.cpp
