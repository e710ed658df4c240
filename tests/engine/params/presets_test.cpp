// The material library: presets made from a record, applied through the field table,
// and a file that keeps what it cannot use.
#include "engine/params/presets.h"

#include <gtest/gtest.h>

#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/text/added_texts.h"
#include "engine/text/interface_text.h"
#include "engine/text/texts_presets.h"
#include "support/temp_dir.h"

namespace {

ParamRecord CutRecord() {
    ParamRecord rec;
    rec.nMethod = 6;
    rec.fOutlineSpeed = 0.6f;
    rec.nDepthMost = 150;
    return rec;
}

Preset Birch() {
    RecordExtras extras;
    extras.laser.power = 60;
    extras.laser.passes = 2;
    return PresetFromRecord("Birch plywood 3 mm - cut", CutRecord(), extras);
}

}  // namespace

TEST(Presets, MadeFromARecordAndAppliedToAnother) {
    TempDataDir data;
    const Preset p = Birch();
    ParamRecord rec;
    RecordExtras extras;
    std::vector<std::string> notes;
    ASSERT_TRUE(ApplyPreset(p, rec, extras, ParamUse::kPen, notes));
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(rec.nMethod, 6);
    EXPECT_EQ(rec.fOutlineSpeed, 0.6f);
    EXPECT_EQ(rec.nDepthMost, 150);
    EXPECT_EQ(extras.laser.power, 60.0);
    EXPECT_EQ(extras.laser.passes, 2);
    EXPECT_FALSE(extras.laser.airAssist.has_value()) << "unset fields stay unset";

    // A pen's method on a group: every other field goes in, the method is named.
    ParamRecord group;
    group.nMethod = 4;
    RecordExtras groupExtras;
    ApplyPreset(p, group, groupExtras, ParamUse::kPicture, notes);
    EXPECT_EQ(group.nMethod, 4);
    EXPECT_EQ(group.fOutlineSpeed, 0.6f);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("method"), std::string::npos);
}

TEST(Presets, NamesThatAreRefused) {
    TempDataDir data;
    EXPECT_EQ(PresetNameProblem("Birch 3mm cut"), "");
    EXPECT_EQ(PresetNameProblem(std::string(100, 'x')), "");
    EXPECT_EQ(PresetNameProblem("桦木胶合板 3 mm"), "");
    EXPECT_EQ(PresetNameProblem(""), IText(kPresetSegment, kTextPresetNameEmpty));
    EXPECT_EQ(PresetNameProblem(std::string(10000, 'x')), IText(kPresetSegment, kTextPresetNameLong));
    EXPECT_EQ(PresetNameProblem("wood/cut"), IText(kPresetSegment, kTextPresetNameSlash));
    EXPECT_EQ(PresetNameProblem("a\nb"), IText(kPresetSegment, kTextPresetNameText));
    EXPECT_EQ(PresetNameProblem("\xFF\xFE"), IText(kPresetSegment, kTextPresetNameText));
    CPresetLibrary lib;
    std::string err;
    Preset p = Birch();
    p.strName = "a/b";
    EXPECT_FALSE(lib.Put(p, false, err));
    EXPECT_FALSE(err.empty());
}

TEST(Presets, SaveRenameDeleteAndReadBack) {
    TempDataDir data;
    const std::string path = data.File("presets.json");
    CPresetLibrary lib;
    std::vector<std::string> notes;
    lib.Load(path, notes);
    EXPECT_TRUE(notes.empty());
    std::string err;
    ASSERT_TRUE(lib.Put(Birch(), false, err)) << err;
    EXPECT_FALSE(lib.Put(Birch(), false, err)) << "taken";
    ASSERT_TRUE(lib.Rename("Birch plywood 3 mm - cut", "Birch 3mm", err)) << err;
    Preset other = Birch();
    other.strName = "Other";
    ASSERT_TRUE(lib.Put(other, false, err));
    EXPECT_FALSE(lib.Rename("Other", "Birch 3mm", err));
    ASSERT_TRUE(lib.Remove("Other", err));
    EXPECT_FALSE(lib.Remove("Other", err));
    ASSERT_TRUE(lib.Save());
    const auto j = nlohmann::json::parse(data.Read("presets.json"));
    EXPECT_EQ(j["format"], "corvexa-presets");
    ASSERT_EQ(j["presets"].size(), 1u);
    EXPECT_EQ(j["presets"][0]["name"], "Birch 3mm");
    EXPECT_EQ(j["presets"][0]["fields"]["outlineSpeed"], 0.6);
    EXPECT_EQ(j["presets"][0]["fields"]["power"], 60);

    CPresetLibrary again;
    again.Load(path, notes);
    EXPECT_TRUE(notes.empty());
    ASSERT_NE(again.Find("Birch 3mm"), nullptr);
    // The same values reach a record from the file as from the preset it was saved from.
    ParamRecord a, b;
    RecordExtras ea, eb;
    ApplyPreset(*again.Find("Birch 3mm"), a, ea, ParamUse::kPen, notes);
    ApplyPreset(*lib.Find("Birch 3mm"), b, eb, ParamUse::kPen, notes);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(ea, eb);
    EXPECT_TRUE(notes.empty());
}

// A file with presets that cannot be used: the good ones open, the others are named,
// and the next save writes every one of them back.
TEST(Presets, BadEntriesAreNamedAndKept) {
    TempDataDir data;
    const std::string text = R"({"format": "corvexa-presets", "version": 1, "presets": [
        {"name": "good", "fields": {"method": 6, "outlineSpeed": "0.5", "power": 40}},
        {"name": "odd fields", "fields": {"method": 6, "colour": 3, "power": 400, "passes": "many", "speed": 1}},
        {"name": "", "fields": {}},
        {"name": "a/b", "fields": {}},
        {"fields": {}},
        17,
        {"name": "good", "fields": {"power": 1}},
        {"name": "method", "fields": {"method": 77}}
    ], "future": true})";
    data.Write("presets.json", text);
    CPresetLibrary lib;
    std::vector<std::string> notes;
    lib.Load(data.File("presets.json"), notes);
    ASSERT_EQ(lib.Presets().size(), 3u);
    EXPECT_EQ(lib.Presets()[0].strName, "good");
    EXPECT_EQ(lib.Presets()[1].strName, "odd fields");
    EXPECT_EQ(lib.Presets()[1].fields.size(), 2u) << "method and speed";
    EXPECT_EQ(lib.Presets()[2].strName, "method");
    EXPECT_TRUE(lib.Presets()[2].fields.empty());
    EXPECT_EQ(notes.size(), 4u + 5u) << testing::PrintToString(notes);  // 4 fields, 5 presets
    std::string err;
    ASSERT_TRUE(lib.Put(Birch(), false, err));
    ASSERT_TRUE(lib.Save());
    const auto j = nlohmann::json::parse(data.Read("presets.json"));
    ASSERT_EQ(j["presets"].size(), 9u) << "nothing lost";
    EXPECT_EQ(j["presets"][1]["fields"]["colour"], 3);
    EXPECT_EQ(j["presets"][1]["fields"]["power"], 400);
    EXPECT_EQ(j["presets"][1]["fields"]["passes"], "many");
}

TEST(Presets, ADamagedFileOpensEmptyAndIsKeptAside) {
    TempDataDir data;
    for (const std::string& bad : {std::string(R"({"format": "corvexa-presets", "presets": [{"name": "cut)"),
                                  std::string("not json at all"), std::string("[1, 2]"), std::string("\xFF\x00\x01", 3)}) {
        data.Write("presets.json", bad);
        CPresetLibrary lib;
        std::vector<std::string> notes;
        lib.Load(data.File("presets.json"), notes);
        EXPECT_TRUE(lib.Presets().empty());
        ASSERT_EQ(notes.size(), 1u);
        std::string err;
        ASSERT_TRUE(lib.Put(Birch(), false, err));
        ASSERT_TRUE(lib.Save());
        EXPECT_EQ(data.Read("presets.json.damaged"), bad) << "the old bytes stay";
        EXPECT_EQ(nlohmann::json::parse(data.Read("presets.json"))["presets"].size(), 1u);
    }
}

TEST(Presets, TenThousandAreReadAndTheRestKept) {
    TempDataDir data;
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 100000; ++i) list.push_back({{"name", "p" + std::to_string(i)}, {"fields", {{"power", 50}}}});
    data.Write("presets.json", nlohmann::json{{"format", "corvexa-presets"}, {"version", 1}, {"presets", list}}.dump());
    CPresetLibrary lib;
    std::vector<std::string> notes;
    lib.Load(data.File("presets.json"), notes);
    EXPECT_EQ(lib.Presets().size(), kPresetsMax);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("90000"), std::string::npos);
    ASSERT_TRUE(lib.Save());
    EXPECT_EQ(nlohmann::json::parse(data.Read("presets.json"))["presets"].size(), 100000u);
}

TEST(Presets, FieldsFromTheCommandLine) {
    TempDataDir data;
    std::vector<std::pair<ParamField, std::string>> fields;
    std::vector<std::string> notes;
    std::string err;
    ASSERT_TRUE(ParsePresetFields({"power=60", "outlineSpeed=0.6", "passes=2", "power=65"}, fields, notes, err)) << err;
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], std::make_pair(ParamField::kPower, std::string("65")));
    EXPECT_TRUE(notes.empty());
    ASSERT_TRUE(ParsePresetFields({"repair=5"}, fields, notes, err));
    EXPECT_EQ(notes.size(), 1u) << "limited, with a note";
    for (const char* bad : {"colour=3", "power", "power=abc", "power=nan", "method=77"}) {
        EXPECT_FALSE(ParsePresetFields({bad}, fields, notes, err)) << bad;
        EXPECT_FALSE(err.empty()) << bad;
    }
}
