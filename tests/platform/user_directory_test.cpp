/*
 * Checks how the per-user directory path is put together from environment, company and title, how
 * it is created on disk, and how the program's own directory is found. The path tests are pure
 * string work; the creation tests run in a temporary directory and read the resulting modes or the
 * logged error.
 */
#include "platform/user_directory.h"

#include "platform/user_environment.h"
#include "support/log_capture.h"
#include "support/test_environment.h"

#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TUserEnvironment Env(const std::string& dataHome, const std::string& home) {
  TUserEnvironment env;
  env.xdgDataHome = dataHome;
  env.home = home;
  return env;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. If stat fails,
// the zeroed struct yields mode 0.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

}  // namespace

TEST(UserDirectory, JoinsDataHomeCompanyAndTitle) {
  struct Case {
    const char* dataHome;
    const char* home;
    const char* company;
    const char* title;
    const char* expected;
  };
  // A data home that is empty or relative is replaced by .local/share under home, and without an
  // absolute home either the result is empty. Separators and control characters become
  // underscores, so "../.." turns into the plain name ".._..". A company of "." or ".." is left
  // out, while such a title, like an empty one, gives no path. The bytes c2 85 are one UTF-8
  // control character and become one underscore; c3 a9 is a letter and stays.
  const Case cases[] = {
      {"/data", "/home/u", "", "Lanterns", "/data/Lanterns/"},
      {"/data", "/home/u", "Studio", "Lanterns", "/data/Studio/Lanterns/"},
      {"/data/", "/home/u", "Studio", "Lanterns", "/data/Studio/Lanterns/"},
      {"/data", "/home/u", "Studio", "", ""},
      {"", "/home/u", "Studio", "Lanterns", "/home/u/.local/share/Studio/Lanterns/"},
      {"relative/data", "/home/u", "", "Lanterns", "/home/u/.local/share/Lanterns/"},
      {"", "", "", "Lanterns", ""},
      {"", "relative", "", "Lanterns", ""},
      // The names come from the game file: they never leave their directory.
      {"/data", "/home/u", "../..", "a/b", "/data/.._../a_b/"},
      {"/data", "/home/u", "..", "Lanterns", "/data/Lanterns/"},
      {"/data", "/home/u", ".", "Lanterns", "/data/Lanterns/"},
      {"/data", "/home/u", "Studio", "..", ""},
      {"/data", "/home/u", "Studio", ".", ""},
      {"/data", "/home/u", "Stu\\dio", "Lan\tterns\n", "/data/Stu_dio/Lan_terns_/"},
      {"/data", "/home/u", "", "Del\x7f\xc2\x85x", "/data/Del__x/"},
      {"/data", "/home/u", "", "Sieben Laternen \xc3\xa9", "/data/Sieben Laternen \xc3\xa9/"},
      {"/data", "/home/u", "", "...", "/data/.../"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildUserDirectory(Env(c.dataHome, c.home), c.company, c.title), c.expected)
        << c.dataHome << " | " << c.home << " | " << c.company << " | " << c.title;
  }
}

TEST(UserDirectory, CreatesMissingDirectoriesPrivately) {
  TTempDir temp;
  chmod(temp.Path().c_str(), 0755);
  // The mask is process-wide, so it is put back before the checks. Under 022 a directory requested
  // with 0777 would end up as 0755, so the 0700 expected below cannot come from the mask.
  mode_t oldMask = umask(022);
  std::string path = BuildUserDirectory(Env(temp.Path() + "/share", ""), "Studio", "Lanterns");
  bool made = MakeUserDirectory(path);
  bool again = MakeUserDirectory(path);
  umask(oldMask);

  EXPECT_TRUE(made);
  EXPECT_TRUE(again);
  // The directory that already existed keeps its mode; only the ones created on the way are
  // private.
  EXPECT_EQ(ModeOf(temp.Path()), 0755u);
  for (const char* made : {"/share", "/share/Studio", "/share/Studio/Lanterns"}) {
    EXPECT_EQ(ModeOf(temp.Path() + made), 0700u) << made;
  }
}

TEST(UserDirectory, AFileInTheWayFailsWithAMessage) {
  TTempDir temp;
  // The temporary stream closes at the end of this statement, leaving a regular file where a
  // directory is needed.
  std::ofstream(temp.File("share")) << "x";
  TLogCapture log;
  EXPECT_FALSE(MakeUserDirectory(temp.Path() + "/share/Lanterns/"));
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0], "Could not create directory '" + temp.Path() + "/share/Lanterns': Not a directory");
}

TEST(UserDirectory, ExecutableDirectoryHoldsTheRunningProgram) {
  std::string directory = GetExecutableDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), '/');
  struct stat info {};
  // The returned path ends in a slash, so the name is appended directly. The test binary has to be
  // called platform_tests for this to hold.
  EXPECT_EQ(stat((directory + "platform_tests").c_str(), &info), 0) << directory;
}
