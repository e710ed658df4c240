// --preset NAME --preset-to pen:N,...|group:N,...|whole on job, gcode and send: a
// preset of the material library applied to records of the opened document.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/params/presets.h"

class CCorvexaDoc;

// The records a preset goes to.
struct PresetTarget {
    enum class Kind { kPen, kGroup, kWhole };
    Kind nKind = Kind::kPen;
    int nNumber = 0;  // pen or group number; 0 for whole
};

// What --preset and --preset-to ask for.
struct PresetChoice {
    Preset preset;
    std::vector<PresetTarget> targets;
};

// Adds --preset and --preset-to to cmd.
void AddPresetOptions(CLI::App* cmd, std::string& strPreset, std::string& strPresetTo);

// Reads the targets ("pen:1,3,pen:5", "group:2", "whole"); throws CliBadArgument for a
// malformed list or one given without the other option.
std::vector<PresetTarget> ParsePresetTargets(const std::string& strPreset, const std::string& strTo);

// After start-up: the preset named strPreset from the data folder's library, with the
// targets; nothing without --preset. Throws CliError when the library has no such preset.
std::optional<PresetChoice> ReadPresetChoice(const std::string& strPreset, const std::string& strTo);

// Applies the choice to doc's records; throws CliBadArgument for a pen the document
// does not have or a group or whole record on a drawing. Fields that do not fit a
// record (a pen's method on a group) are named in a note.
void ApplyPresetChoice(CCorvexaDoc& doc, const PresetChoice& choice);
