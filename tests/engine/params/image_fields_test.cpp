// The photo-engraving fields of picture records: the field table and their JSON.
#include <gtest/gtest.h>

#include <string>

#include "engine/params/param_fields.h"
#include "engine/params/record_extras.h"
#include "engine/text/interface_text.h"

namespace {

struct Case {
    const char* key;
    const char* text;
    FieldStore result;
    const char* shown;  // FormatParamField afterwards
};

TEST(ImageFields, TheTableStoresLimitsAndRefuses) {
    theInterfaceText.FillBuiltInTexts();
    const Case cases[] = {
        {"imageMode", "jarvis", FieldStore::kStored, "jarvis"},
        {"imageMode", " Floyd ", FieldStore::kStored, "floyd"},
        {"imageMode", "dots", FieldStore::kRefused, "threshold"},
        {"threshold", "90", FieldStore::kStored, "90"},
        {"threshold", "300", FieldStore::kClamped, "255"},
        {"threshold", "9.5", FieldStore::kRefused, "128"},
        {"brightness", "-20.5", FieldStore::kStored, "-20.50"},
        {"contrast", "150", FieldStore::kClamped, "100.00"},
        {"gamma", "2.2", FieldStore::kStored, "2.20"},
        {"gamma", "0", FieldStore::kRefused, "1.00"},
        {"gamma", "-1", FieldStore::kRefused, "1.00"},
        {"gamma", "nan", FieldStore::kRefused, "1.00"},
        {"invert", "1", FieldStore::kStored, "1"},
        {"powerCurve", "0:0,50:30,100:100", FieldStore::kStored, "0:0,50:30,100:100"},
        {"powerCurve", "50:0,10:1", FieldStore::kRefused, ""},
        {"halftoneCells", "0", FieldStore::kRefused, "20.00"},
        {"halftoneCells", "30", FieldStore::kStored, "30.00"},
        {"halftoneAngle", "15", FieldStore::kStored, "15.00"},
        {"imageWidth", "120", FieldStore::kStored, "120.000"},
        {"imageWidth", "0", FieldStore::kRefused, ""},
        {"imageHeight", "1000000", FieldStore::kRefused, ""},
        {"imageHeight", "1e3", FieldStore::kRefused, ""},
        {"lineInterval", "0.1", FieldStore::kStored, "0.1000"},
        {"lineInterval", "254lpi", FieldStore::kStored, "0.1000"},
        {"lineInterval", "0", FieldStore::kRefused, ""},
        {"lineInterval", "-0.1", FieldStore::kRefused, ""},
        {"overscan", "3", FieldStore::kStored, "3.00"},
        {"overscan", "-1", FieldStore::kRefused, "0.00"},
        {"scanOffset", "0.125", FieldStore::kStored, "0.125"},
        {"scanOffset", "-20", FieldStore::kClamped, "-10.000"},
    };
    for (const Case& c : cases) {
        const std::optional<ParamField> field = FindParamField(c.key);
        ASSERT_TRUE(field) << c.key;
        EXPECT_TRUE(IsImageField(*field));
        ParamRecord rec{};
        RecordExtras extras;
        EXPECT_EQ(StoreParamField(rec, extras, *field, c.text, ParamUse::kPicture), c.result) << c.key << "=" << c.text;
        EXPECT_EQ(FormatParamField(rec, extras, *field), c.shown) << c.key << "=" << c.text;
        if (c.result == FieldStore::kRefused) {
            EXPECT_FALSE(extras.AnySet()) << "a refused value stores nothing: " << c.key;
            EXPECT_FALSE(RefusedImageFieldText(*field).empty());
        }
    }
    // An empty text unsets a field again.
    ParamRecord rec{};
    RecordExtras extras;
    ASSERT_EQ(StoreParamField(rec, extras, ParamField::kImageWidth, "50", ParamUse::kPicture), FieldStore::kStored);
    ASSERT_EQ(StoreParamField(rec, extras, ParamField::kImageWidth, "", ParamUse::kPicture), FieldStore::kStored);
    EXPECT_FALSE(extras.AnySet());
}

TEST(ImageFields, JsonKeepsEveryFieldAndDropsBadValues) {
    RecordExtrasTable table = MakeRecordExtrasTable();
    ImageFields& f = table[0].image;
    f.mode = ImageMode::kHalftone;
    f.threshold = 100;
    f.brightness = 10.5;
    f.contrast = -5;
    f.gamma = 1.8;
    f.invert = true;
    f.powerCurve = "0:0,100:80";
    f.halftoneCells = 25;
    f.halftoneAngle = 30;
    f.width = 80;
    f.height = 60.5;
    f.lineInterval = 0.085;
    f.overscan = 4;
    f.scanOffset = -0.15;
    table[7].image.mode = ImageMode::kGrayscale;
    const std::string text = RecordExtrasJson(table.data(), table.size(), kProjectExtrasFormat);
    RecordExtrasTable back = MakeRecordExtrasTable();
    std::vector<std::string> notes;
    ASSERT_TRUE(ReadRecordExtrasJson(text, kProjectExtrasFormat, back.data(), back.size(), notes));
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(back[0].image, f);
    EXPECT_EQ(back[7].image.Mode(), ImageMode::kGrayscale);
    EXPECT_FALSE(back[1].AnySet());

    const std::string bad = R"({"format":"corvexa-project-extras","version":1,"records":{"0":)"
                            R"({"imageMode":"sepia","gamma":0,"lineInterval":-1,"imageWidth":1e9,"powerCurve":"x","threshold":12}}})";
    ASSERT_TRUE(ReadRecordExtrasJson(bad, kProjectExtrasFormat, back.data(), back.size(), notes));
    EXPECT_EQ(notes.size(), 5u);
    ImageFields only;
    only.threshold = 12;
    EXPECT_EQ(back[0].image, only);
}

}  // namespace
