// One folder of test voices (tests/app/wave_builder.h) for the whole test
// program: made at the first use, removed when the program ends.
#pragma once

#include <filesystem>
#include <string>

#include "tests/app/wave_builder.h"

namespace test_wave {

inline const std::string& SharedVoiceFolder() {
    struct Folder {
        std::string path = MakeVoiceFolder("shared_voices");
        ~Folder() { std::filesystem::remove_all(path); }
    };
    static const Folder folder;
    return folder.path;
}

}  // namespace test_wave
