// Runs the headless programs in-process and gives each test a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "headless/render_cli.h"
#include "headless/survey_cli.h"

namespace headlesstest {

// status stays -1 unless a command returned one.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs renderCommand in the test's own process, with string streams standing for standard output
// and error, so a test sees exactly what was written to each.
inline Outcome render(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = renderCommand(args, out, err);
    return {status, out.str(), err.str()};
}

inline Outcome survey(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = surveyCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
inline std::vector<uint8_t> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Binary mode, so text is written byte for byte; an existing file is truncated.
inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The format is taken from the bytes; data that does not load gives a null QImage.
inline QImage loadImage(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = fileBytes(path);
    QImage image;
    image.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    return image;
}

// A fresh, empty folder per test and process, removed afterwards.
class HeadlessTest : public ::testing::Test {
protected:
    // The process id and the suite and test names keep parallel runs and tests out of each other's
    // folders; removing first clears anything an earlier run left under the same name.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("stratile-headless-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" +
               info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The full path of name inside the test's folder, as a string for command arguments.
    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

}  // namespace headlesstest
