#include "platform/file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every line comes back without its line end, and the count of lines read
// is the number of the last one, so a reader can say where it stopped.
TEST(InputFile, ReadLineCountsTheLinesItReturns) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty", "", {}},
        {"one line without an end", "abc", {"abc"}},
        {"CR LF and LF ends", "a\r\nb\n\nc", {"a", "b", "", "c"}},
        {"a final line end adds no line", "a\nb\n", {"a", "b"}},
    };
    for (const Case& c : cases) {
        platform::MemoryInputFile f(c.bytes);
        EXPECT_EQ(f.LinesRead(), 0) << c.what;
        std::vector<std::string> got;
        std::string line;
        while (f.ReadLine(line)) {
            got.push_back(line);
            EXPECT_EQ(f.LinesRead(), static_cast<int>(got.size())) << c.what;
        }
        EXPECT_EQ(got, c.lines) << c.what;
        EXPECT_EQ(f.LinesRead(), static_cast<int>(c.lines.size())) << c.what;  // the end adds none
    }
}

TEST(InputFile, ReasonsNameTheirPlace) {
    EXPECT_EQ(platform::LineReason(7, "%menuitem needs four numbers"), "line 7: %menuitem needs four numbers");
    EXPECT_EQ(platform::ByteReason(4294967296ULL, "x"), "byte 4294967296: x");
    EXPECT_EQ(platform::OpenReason("/no/such.dat"), "cannot open /no/such.dat");
}

}  // namespace
