// The templates and artwork every front end builds its window from.
#include <gtest/gtest.h>

#include <set>

#include "resources/Artwork.h"
#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"

namespace {

// The plus sign's pixel count compares whole colours with this, where the chevron count at the
// base size looks at the red channel alone.
constexpr resources::PaletteColour kWhiteColour{255, 255, 255};

using resources::ControlKind;

// Collects the ids of the controls that carry the tab stop style, in the order the template lists
// them, and compares the two lists whole. A control moved, added or dropped changes the keyboard
// order and fails here. The order is not numeric: 1048 comes after 1053, and 1028 after 1066.
TEST(DialogTemplates, TabStopsFollowTheTemplateOrder) {
    const std::vector<int> tabOrder = {2,    1005, 1007, 1008, 1011, 1012, 1013, 1015, 1016, 1019,
                                       1020, 1023, 1024, 1025, 1026, 1031, 1034, 1035, 1033, 1036,
                                       1038, 1039, 1040, 1042, 1043, 1044, 1045, 1046, 1047, 1049,
                                       1050, 1053, 1048, 1051, 1055, 1056, 1058, 1059, 1062, 1066,
                                       1028, 1030, 1029, 1017, 1018, 1037, 1072, 1073, 1032};
    std::vector<int> tabStops;
    for (const resources::ControlTemplate& c : resources::ControllerDialog().controls) {
        if (c.styles & resources::style::kTabStop) tabStops.push_back(c.id);
    }
    EXPECT_EQ(tabStops, tabOrder);
}

// Pins the window's own size and font, then looks up a sample of controls by id and compares kind,
// caption and rectangle. The two group boxes start at -1 and are 327 wide, so they end at 326, the
// width of the dialog.
TEST(DialogTemplates, ControllerWindowGeometryAndMarks) {
    const resources::DialogTemplate& d = resources::ControllerDialog();
    EXPECT_EQ(d.caption, L"Quivelta USB controller");
    EXPECT_EQ(d.fontFace, L"MS Shell Dlg");
    EXPECT_EQ(d.fontPoints, 8);
    EXPECT_EQ(d.cx, 326);
    EXPECT_EQ(d.cy, 382);
    struct Case {
        int id;
        ControlKind kind;
        const wchar_t* caption;
        resources::DluRect rect;
    };
    const Case cases[] = {
        {1052, ControlKind::kGroupBox, L"", {-1, -1, 327, 120}},
        {1054, ControlKind::kGroupBox, L"", {-1, -1, 327, 231}},
        {1028, ControlKind::kRichEdit, L"", {42, 9, 201, 45}},
        {1062, ControlKind::kComboBox, L"", {275, 7, 48, 58}},
        {2, ControlKind::kPushButton, L"Close", {267, 89, 54, 14}},
        {1019, ControlKind::kPushButton, L"Save all settings to flash", {121, 233, 50, 30}},
        {1064, ControlKind::kUpDown, L"", {165, 76, 86, 6}},
        {1073, ControlKind::kCheckBox, L"Monitor", {173, 234, 41, 13}},
        {1059, ControlKind::kEdit, L"", {59, 352, 57, 14}},
    };
    for (const Case& c : cases) {
        // The lines below dereference the result, so a missing id has to end the test here, which
        // ASSERT does and EXPECT would not.
        const resources::ControlTemplate* t = resources::FindControl(d, c.id);
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_EQ(t->kind, c.kind) << c.id;
        EXPECT_EQ(t->caption, c.caption) << c.id;
        EXPECT_EQ(t->rect.x, c.rect.x);
        EXPECT_EQ(t->rect.y, c.rect.y);
        EXPECT_EQ(t->rect.cx, c.rect.cx);
        EXPECT_EQ(t->rect.cy, c.rect.cy);
    }
    // Only the two size marks start hidden.
    std::set<int> hidden;
    for (const resources::ControlTemplate& c : d.controls) {
        if (c.styles & resources::style::kHidden) hidden.insert(c.id);
    }
    EXPECT_EQ(hidden, (std::set<int>{1052, 1054}));
    // Dereferenced without a check because id 2 is a row of the table above, whose ASSERT_NE has
    // already ended the test if the control is missing.
    EXPECT_NE(resources::FindControl(d, 2)->styles & resources::style::kDefault, 0u);
}

TEST(DialogTemplates, AboutBoxAndStrings) {
    const resources::DialogTemplate& d = resources::AboutDialog();
    EXPECT_EQ(d.caption, L"About QuiveltaUSB");
    EXPECT_EQ(d.cx, 184);
    EXPECT_EQ(d.cy, 62);
    // Taken by position, so the order of the About box's controls matters here; the button on the
    // next line is looked up by its id.
    EXPECT_EQ(d.controls[1].caption, L"QuiveltaUSB, Version 2.212");
    EXPECT_EQ(resources::FindControl(d, 1)->caption, L"OK");
    EXPECT_EQ(resources::StringResource(101), L"&About QuiveltaUSB...");
    EXPECT_EQ(resources::kLinkChoices.front(), L"USB");
    EXPECT_EQ(resources::kLinkChoices.back(), L"COM15");
}

// Reads each face pixel by pixel and gathers the distinct colours as tuples, which have the
// ordering std::set needs. Set equality demands that both colours occur and that no third one
// does, so a blended edge shade would fail.
TEST(Artwork, KeyFacesAreWhiteSymbolsOnDarkBlue) {
    for (int id : {1029, 1030, 1031, 1032}) {
        const resources::IndexedImage image = resources::KeyBitmap(id);
        EXPECT_EQ(image.width, 70);
        EXPECT_EQ(image.height, 48);
        EXPECT_EQ(image.colours, 256);
        std::set<std::tuple<int, int, int>> used;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const resources::PaletteColour c = image.At(x, y);
                used.insert({c.r, c.g, c.b});
            }
        }
        EXPECT_EQ(used, (std::set<std::tuple<int, int, int>>{{0, 0, 153}, {255, 255, 255}})) << id;
    }
    // The chevrons point opposite ways: each is the other's mirror image.
    const resources::IndexedImage right = resources::KeyBitmap(1031);
    // Columns run from 0 to 69, so column x of one face is compared with column 69 - x of the
    // other: 0 with 69, 34 with 35.
    const resources::IndexedImage left = resources::KeyBitmap(1032);
    int white = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 70; ++x) {
            ASSERT_EQ(right.At(x, y), left.At(69 - x, y)) << x << ", " << y;
            // The comparison adds 1 or 0. Red alone tells white from the background, as the loop
            // above has found just (0, 0, 153) and (255, 255, 255) in these faces.
            white += right.At(x, y).r == 255;
        }
    }
    EXPECT_GT(white, 0) << "a blank face mirrors itself";
}

// Drawn for a DPI, a key face grows with it and so do its strokes: the plus sign's arms reach
// 12 design pixels from the centre and its bars are 4 thick (sizes rounded to whole pixels).
TEST(Artwork, KeyFacesAreDrawnLargerForHigherDpi) {
    struct Case {
        int dpi, width, height, plusWhite;
    };
    // The expected white count is two crossed bars, each twice the arm's reach long, less the
    // square where they overlap, which would otherwise count twice. At 96 DPI that is 24 * 4 * 2 =
    // 192, less 16, giving 176. The face scales by dpi / 96 and rounds: at 120 DPI the width 70 *
    // 1.25 = 87.5 becomes 88 and the height 48 * 1.25 is 60.
    for (const Case& c : {
             Case{96, 70, 48, 24 * 4 * 2 - 4 * 4},    // 176
             Case{120, 88, 60, 30 * 6 * 2 - 6 * 6},   // arms 15, bars 6: 324
             Case{144, 105, 72, 36 * 6 * 2 - 6 * 6},  // arms 18, bars 6: 396
             Case{192, 140, 96, 48 * 8 * 2 - 8 * 8},  // arms 24, bars 8: 704
         }) {
        for (int id : {1029, 1030, 1031, 1032}) {
            const resources::IndexedImage face = resources::KeyBitmap(id, c.dpi);
            EXPECT_EQ(face.width, c.width) << c.dpi;
            EXPECT_EQ(face.height, c.height) << c.dpi;
        }
        const resources::IndexedImage plus = resources::KeyBitmap(1029, c.dpi);
        int white = 0;
        for (int y = 0; y < plus.height; ++y) {
            for (int x = 0; x < plus.width; ++x) white += plus.At(x, y) == kWhiteColour;
        }
        EXPECT_EQ(white, c.plusWhite) << c.dpi;
        // The chevrons stay each other's mirror image.
        const resources::IndexedImage right = resources::KeyBitmap(1031, c.dpi);
        const resources::IndexedImage left = resources::KeyBitmap(1032, c.dpi);
        for (int y = 0; y < right.height; ++y) {
            for (int x = 0; x < right.width; ++x) {
                // The last column is width - 1, so the mirror holds for odd widths too: at 105
                // wide, column 52 is compared with itself.
                ASSERT_EQ(right.At(x, y), left.At(right.width - 1 - x, y)) << c.dpi;
            }
        }
    }
    // The 96-DPI face is the resource's.
    EXPECT_EQ(resources::KeyBitmap(1031, 96).pixels, resources::KeyBitmap(1031).pixels);
}

// Checks each icon image for consistency and gathers (width, colours) pairs, so the order of the
// images does not matter but a missing or extra combination does. Width stands for the size
// because each image has been checked to be square.
TEST(Artwork, IconComesInFourSizesAndTwoDepths) {
    std::set<std::pair<int, int>> variants;
    for (const resources::IndexedImage& image : resources::AppIconImages()) {
        EXPECT_EQ(image.width, image.height);
        EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width * image.height));
        // The mask has one entry per pixel and is indexed as the pixels are, row by row.
        EXPECT_EQ(image.mask.size(), image.pixels.size());
        // The palette may hold fewer entries than the depth allows, so this is an upper bound and
        // not an equality.
        EXPECT_LE(image.palette.size(), static_cast<std::size_t>(image.colours));
        variants.insert({image.width, image.colours});
    }
    // Any other size is drawn too: a 64-pixel icon, transparent in its corners, blue inside.
    const resources::IndexedImage large = resources::AppIconImage(64, 256);
    // The size is asserted first because the next lines index the mask directly.
    ASSERT_EQ(large.mask.size(), 64u * 64u);
    EXPECT_TRUE(large.mask[0]);
    // Row 32, column 4 of a 64-wide image is entry 32 * 64 + 4 = 2052. A true entry means
    // transparent, so this pixel is drawn. The next line reads the same pixel through At, which
    // takes the column first.
    EXPECT_FALSE(large.mask[32 * 64 + 4]);
    EXPECT_EQ(large.At(4, 32), (resources::PaletteColour{0, 0, 153}));
    EXPECT_EQ(
        variants,
        (std::set<std::pair<int, int>>{
            {48, 16}, {48, 256}, {32, 16}, {32, 256}, {24, 16}, {24, 256}, {16, 16}, {16, 256}}));
}

// The desktop's larger icons are the same drawing: transparent corners, the blue tank, the
// middle ripple line through the centre (sin 2 pi = 0), blue between the ripple lines.
TEST(Artwork, LargerIconsAndTheScalableOneAreTheSameDrawing) {
    // The sample points are fractions of the size, so they fall on the same part of the drawing
    // each time. For 64 pixels they are the centre (32, 32), a point above it at row 24, between
    // two ripple lines, and (1, 32), just inside the left edge of the circle.
    const resources::PaletteColour blue{0, 0, 153};
    const resources::PaletteColour white{255, 255, 255};
    for (int size : {64, 128, 256}) {
        const resources::IndexedImage image = resources::AppIconImage(size, 256);
        ASSERT_EQ(image.width, size);
        ASSERT_EQ(image.height, size);
        EXPECT_TRUE(image.mask[0]) << size;
        EXPECT_TRUE(image.mask.back()) << size;
        EXPECT_EQ(image.At(size / 2, size / 2), white) << size;
        EXPECT_EQ(image.At(size / 2, size * 3 / 8), blue) << size;
        EXPECT_EQ(image.At(1, size / 2), blue) << size;
    }
    const std::string svg = resources::AppIconSvg();
    // A search backwards from position 0 can match at 0 or not at all, so the result 0 means that
    // the text begins with this tag.
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    // The circle has radius 24 about (24, 24), so it fills a drawing 48 units wide and high.
    EXPECT_NE(svg.find("<circle cx=\"24.00\" cy=\"24.00\" r=\"24.00\" fill=\"#000099\"/>"),
              std::string::npos);
    // The first ripple line starts at column 8: 12 + 3 sin(8 * 2 pi / 24), plus half its
    // 2-unit stroke.
    EXPECT_NE(svg.find("points=\"8.50,15.60 "), std::string::npos) << svg;
    std::size_t lines = 0;
    // The step past each match keeps find from returning the same one again. Each ripple line is
    // one polyline, hence three.
    for (std::size_t at = 0; (at = svg.find("<polyline", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 3u);
}

}  // namespace
