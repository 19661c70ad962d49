// Picture names from the design file are file names in the bitmaps folder:
// a name with a path separator or ".." is refused when the pictures are
// read, as a missing picture is, while the design file itself is still
// taken.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/design_data.h"
#include "app/view_pictures.h"

namespace {

namespace fs = std::filesystem;

const std::string Built = std::string(SR_BIN_DIR) + "/";

TEST(PictureNames, OnlyPlainNamesAreTaken) {
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {
        {"kaya_tile.bmp", true}, {"a.b.bmp", true},     {"", false},          {"..", false},
        {"../x.bmp", false},     {"x/../y.bmp", false}, {"sub/x.bmp", false}, {"/etc/passwd", false},
        {"sub\\x.bmp", false},   {"..\\x.bmp", false},  {"x..bmp", false},    {"\\x.bmp", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainPictureName(c.name), c.plain) << c.name;
}

TEST(PictureNames, TheViewRefusesEachPictureNamedOutsideTheBitmapsFolder) {
    DesignSet designs;
    ASSERT_TRUE(designs.Load(Built + "data/configV5.dat")) << designs.LastError();
    int setting = 0, size = 0, piece_set = 0;
    DesignData* design = ViewPictures::ChooseLayout(designs, setting, 800, 600, size);
    ASSERT_NE(design, nullptr);
    std::string message;
    ViewPictures plain;
    ASSERT_TRUE(plain.Load(Built, designs, *design, piece_set, size, message)) << plain.LoadError();
    // Each picture's name through a way that reaches the same file.
    std::string* names[] = {&design->current.layout_picture, &design->background, &design->current.clock_picture};
    for (std::string* name : names) {
        const std::string kept = *name;
        for (const std::string& unsafe : {"../bitmaps/" + kept, "./" + kept, ".\\" + kept}) {
            *name = unsafe;
            ViewPictures pictures;
            message.clear();
            EXPECT_FALSE(pictures.Load(Built, designs, *design, piece_set, size, message)) << unsafe;
            EXPECT_FALSE(message.empty()) << unsafe;
            EXPECT_NE(pictures.LoadError().find(unsafe + ": not a plain file name"), std::string::npos)
                << pictures.LoadError();
        }
        *name = kept;
    }
}

TEST(PictureNames, ADesignFileWithSuchNamesIsStillRead) {
    std::ifstream in(Built + "data/configV5.dat", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const size_t at = s.find("%menufile ");
    ASSERT_NE(at, std::string::npos);
    s.insert(at + 10, "../");
    DesignSet designs;
    ASSERT_TRUE(designs.LoadFromText(s)) << designs.LastError();
    EXPECT_EQ(designs.Design(0)->menu.picture.substr(0, 3), "../");
}

}  // namespace
