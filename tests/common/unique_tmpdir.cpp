// Gives every test process a temporary folder of its own.  CTest runs the
// tests of one suite as parallel processes; with the shared /tmp, two tests
// writing "book.jdb" would overwrite each other's files.  testing::TempDir()
// reads TEST_TMPDIR, so it is pointed at a fresh folder before main() runs and
// the folder is removed at exit.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct UniqueTmpDir {
    std::string path;
    UniqueTmpDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/srtest.XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
            setenv("TEST_TMPDIR", path.c_str(), 1);
        }
    }
    ~UniqueTmpDir() {
        if (path.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const UniqueTmpDir unique_tmp_dir;

}  // namespace
