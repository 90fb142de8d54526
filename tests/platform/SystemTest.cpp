/*
 * Checks what the platform layer learns from its surroundings: the program's folder, the documents
 * folder and the decimal separator. The folder test steers the lookup through environment
 * variables, which ScopedEnv restores at the end of the test. The locale tests change theirs in
 * child processes that exit, so nothing needs restoring there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "TempDir.h"
#include "platform/System.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied before setenv, which may invalidate the pointer getenv returned. An unset variable
    // leaves old_ empty, so the destructor removes it rather than setting it to "".
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(System, ExecutableFolderHoldsThisTestProgram) {
  const std::string folder = platform::executableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(folder + "/kvr_platform_tests"));
}

TEST(System, DocumentsFolderOnlyWhenItExists) {
  testutil::TempDir home;
  ScopedEnv h("HOME", home.path());
  ScopedEnv x("XDG_CONFIG_HOME", home.file("config"));  // no user-dirs file there
  EXPECT_EQ(platform::documentsFolder(), "");
  std::filesystem::create_directory(home.file("Documents"));
  EXPECT_EQ(platform::documentsFolder(), home.file("Documents"));
}

TEST(System, DecimalSeparatorFollowsTheLocale) {
  // A fresh process per locale: the system locale is read once per run.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto separatorUnder = [](const char* locale, const char* expected) {
    ::setenv("LC_ALL", locale, 1);
    ::setenv("LC_NUMERIC", locale, 1);
    ::setenv("LANG", locale, 1);
    // The child reports through its exit code: 0 for a match, 1 otherwise. Ending here also keeps
    // the changed environment out of the parent.
    std::_Exit(platform::decimalSeparator() == expected ? 0 : 1);
  };
  EXPECT_EXIT(separatorUnder("de_DE.UTF-8", ","), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(separatorUnder("it_IT.UTF-8", ","), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(separatorUnder("en_US.UTF-8", "."), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(separatorUnder("C", "."), testing::ExitedWithCode(0), "");
}
