#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace sky::test {

// A fresh, empty folder of the running test's own, under the test temp folder: "<prefix>-<pid>-<test>".
inline std::filesystem::path freshTestFolder(const std::string& prefix) {
    auto dir = std::filesystem::path(::testing::TempDir()) /
               (prefix + "-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace sky::test
