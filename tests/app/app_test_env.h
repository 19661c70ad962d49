// What every test that starts the application sets up: an install folder
// with the voices and the built design and training data, an empty profile
// folder, and the start-up options they share.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QSettings>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/srs2_app.h"
#include "tests/app/wave_builder.h"

namespace app_test {

inline std::string TestName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

// An install folder of the name: the test voices, and data/ with the
// design and training files the build generated.
inline std::string MakeInstallFolder(const std::string& name) {
    namespace fs = std::filesystem;
    std::string install = test_wave::MakeVoiceFolder(name);
    fs::create_directories(fs::path(install) / "data");
    for (const char* f : {"configV5.dat", "training.dat"})
        fs::copy_file(fs::path(SR_BIN_DIR) / "data" / f, fs::path(install) / "data" / f,
                      fs::copy_options::overwrite_existing);
    return install;
}

// An empty folder of the name under the test folder, made the place of the
// user's profile.
inline std::string MakeProfileFolder(const std::string& name) {
    namespace fs = std::filesystem;
    const std::string config = (fs::path(testing::TempDir()) / name).string();
    fs::remove_all(config);
    fs::create_directories(config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(config));
    return config;
}

// The options a test run starts from: a single-instance name of its own,
// the install folder, enough memory and disk, and no start menu.
inline StartupOptions BaseOptions(const std::string& instance_prefix, const std::string& install) {
    StartupOptions o;
    o.run_start_menu = [](CSRS2View&, int&) { return -1; };
    o.instance_name = instance_prefix + std::to_string(getpid()) + "-" + TestName();
    o.install_folder = install;
    o.physical_memory_mb = [] { return int64_t{1024}; };
    o.free_disk_mb = [] { return int64_t{1000}; };
    return o;
}

}  // namespace app_test
