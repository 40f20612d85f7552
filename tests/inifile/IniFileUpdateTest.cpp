/*
 * Checks how a save reaches the disk and when it must be refused. SaveValue does one complete save
 * through a new TIniFile and turns its error into text that can be compared. Tests that depend on
 * file permissions set owners and modes first, run the save in a child process through
 * RunUnprivileged, and then examine the file from the parent. A save normally puts a new file in
 * the old one's place; where the directory takes no new file, it rewrites the old one.
 */
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

namespace wq::platform {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Serves as both user id and group id, for the child process and for the files handed to it.
constexpr uid_t kNobody = 65534;

struct stat StatOf(const std::filesystem::path& path) {
  // Zeroed so that a failed stat still returns defined values. The check is an EXPECT because
  // ASSERT cannot be used in a function that returns a value.
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// Saves `value` under [s] k through a fresh TIniFile and gives back the error text, or ""
// when the save succeeded.
std::string SaveValue(const std::filesystem::path& path, const std::string& value) {
  try {
    TIniFile file(path.string());
    file.WriteString("s", "k", value);
    file.UpdateFile();
    return "";
  } catch (const EIniFileException& e) {
    // By the time this runs, unwinding has already destroyed the TIniFile, so its destructor has
    // had its turn as well.
    return e.what();
  }
}

// Runs `scenario` in a child process as an ordinary user: the tests run as root in CI,
// whom file permissions do not stop, so the cases that need them drop to "nobody". Gives
// back the scenario's failure text ("" for success), or nothing when the user cannot be
// changed.
std::optional<std::string> RunUnprivileged(const std::function<std::string()>& scenario) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    return "pipe failed";
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. A process that is not root skips all this and runs the scenario as the user it
    // already is.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(77);
    }
    std::string failure;
    // An exception going further up would carry the child into its own copy of the running tests.
    try {
      // The scenario works on the child's copy of memory: besides what it does to files, only the
      // returned text gets back to the parent.
      failure = scenario();
    } catch (const std::exception& e) {
      failure = std::string("exception: ") + e.what();
    }
    [[maybe_unused]] const auto written = ::write(pipeFds[1], failure.data(), failure.size());
    ::_exit(failure.empty() ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string failure;
  char buffer[256];
  // read returns 0 only when every write end is closed, which is why the parent closed its own
  // copy just above; the child's goes when it exits.
  for (ssize_t got = 0; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    failure.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  // Waiting comes after reading, since a child blocked on a full pipe would never exit.
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    return std::nullopt;
  }
  // A child killed by a signal may have sent no text, which would otherwise pass for success.
  if (!WIFEXITED(status)) {
    return "child did not exit normally";
  }
  return failure;
}

// Hands a path to the user the scenario runs as.
void GiveToChildUser(const std::filesystem::path& path) {
  // Only root may give files away. Otherwise the child runs as the same user as the test, who owns
  // the files already.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
  }
}

// The blank lines an in-place save killed before its cut left after the text's last CRLF go
// at the next save; a file's own blank lines stay.
TEST(UpdateFile, DropsThePaddingOfAnInterruptedSaveAndKeepsTheFilesOwnBlankLines) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // The first row loses 300 bare line feeds because they follow a CRLF. In the third row the text
  // itself ends its lines with LF, so its blank lines cannot be told from padding and stay. The
  // second row shows that the padding goes before anything is appended: [s] follows x=1 directly.
  const Case cases[] = {
      {"padding after CRLF", "[s]\r\nk=1\r\n" + std::string(300, '\n'), "[s]\r\nk=2\r\n"},
      {"padding, then a section added", "[t]\r\nx=1\r\n\n\n", "[t]\r\nx=1\r\n[s]\r\nk=2\r\n"},
      {"blank lines of a file with LF line ends", "[s]\nk=1\n\n\n", "[s]\nk=2\n\n\n"},
      {"one CRLF blank line", "[s]\r\nk=1\r\n\r\n", "[s]\r\nk=2\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = dir / "profile.ini";
    WriteBytes(path, c.before);
    EXPECT_EQ(SaveValue(path, "2"), "");
    EXPECT_EQ(ReadBytes(path), c.after);
  }
}

TEST(UpdateFile, ReplacesTheFileByRenameAndKeepsItsPermissions) {
  TempDir dir;
  const auto path = dir / "profile.ini";
  WriteBytes(path, "[s]\nk=1\n");
  // A mode that a newly created file would not get under the common umask of 022, so it has to be
  // carried over from the old file.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const ino_t before = StatOf(path).st_ino;
  EXPECT_EQ(SaveValue(path, "2"), "");
  EXPECT_EQ(ReadBytes(path), "[s]\nk=2\n");
  // The new file exists beside the old one until the rename, so the two cannot share an inode
  // number.
  EXPECT_NE(StatOf(path).st_ino, before) << "a new file took the old one's place";
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"profile.ini"}) << "no temporary file left";
}

TEST(UpdateFile, ReadOnlyFileIsNeverReplaced) {
  TempDir dir;
  const auto path = dir / "profile.ini";
  const std::string original = "[s]\r\nk=1\r\n";
  WriteBytes(path, original);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);  // no write bit at all: read-only for root too
  // The second round shows that a refused save leaves nothing behind that would let the next one
  // through.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(SaveValue(path, "2"), path.string() + " に書き込めません") << "attempt " << attempt;
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0444u);
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"profile.ini"});
}

TEST(UpdateFile, ErrorNamesTheFileAndKeepsTheReason) {
  TempDir dir;
  const auto path = dir / "profile.ini";
  WriteBytes(path, "");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  TIniFile file(path.string());
  file.WriteString("s", "k", "v");
  try {
    file.UpdateFile();
    FAIL() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), path.string() + " に書き込めません");
    // what() holds only the message with the path; the cause is kept apart in Reason().
    EXPECT_NE(e.Reason().find("read-only"), std::string::npos) << e.Reason();
  }
}

TEST(UpdateFile, DirectoryThatCannotHoldTheFileFails) {
  TempDir dir;
  WriteBytes(dir / "plain-file", "not a directory");
  // The parent of the settings path is a regular file: creating anything there fails for
  // every user, root included.
  const auto path = dir / "plain-file" / "profile.ini";
  EXPECT_EQ(SaveValue(path, "1"), path.string() + " に書き込めません");
  // A missing parent directory is an error too; the save does not create it.
  const auto missing = dir / "no-such-dir" / "profile.ini";
  EXPECT_EQ(SaveValue(missing, "1"), missing.string() + " に書き込めません");
  EXPECT_EQ(ReadBytes(dir / "plain-file"), "not a directory");
}

TEST(UpdateFile, DestructorSwallowsTheError) {
  TempDir dir;
  WriteBytes(dir / "plain-file", "");
  // The save is attempted by the destructor at the end of the block. Destructors are noexcept by
  // default, so an exception leaving this one would end the process.
  EXPECT_NO_THROW({
    TIniFile file((dir / "plain-file" / "profile.ini").string());
    file.WriteString("s", "k", "v");
  });
}

TEST(UpdateFile, WritesThroughASymbolicLink) {
  TempDir dir;
  std::filesystem::create_directory(dir / "real");
  WriteBytes(dir / "real" / "profile.ini", "[s]\nk=1\n");
  std::filesystem::create_symlink(dir / "real" / "profile.ini", dir / "link.ini");
  EXPECT_EQ(SaveValue(dir / "link.ini", "2"), "");
  // A rename onto the link's own path would have replaced the link with a regular file and left
  // the real one stale.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
  EXPECT_EQ(ReadBytes(dir / "real" / "profile.ini"), "[s]\nk=2\n");
}

TEST(UpdateFile, WritableFileInADirectoryThatTakesNoNewFileIsUpdatedInPlace) {
  TempDir dir;
  const auto sub = dir / "locked";
  const auto path = sub / "profile.ini";
  std::filesystem::create_directory(sub);
  WriteBytes(path, "; kept\n[s]\nk=1\n");
  // Lets the child's user pass through the temporary directory to reach the one below it.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  GiveToChildUser(sub);
  GiveToChildUser(path);
  ASSERT_EQ(::chmod(sub.c_str(), 0555), 0);  // its owner may not add files
  const ino_t before = StatOf(path).st_ino;

  const auto failure = RunUnprivileged([&]() -> std::string {
    // If the mode bits do not bind this user, the save could create a new file as usual and the
    // test would show nothing about rewriting in place.
    if (::access(sub.c_str(), W_OK) == 0) {
      return "the directory is still writable for the test user";
    }
    std::string error = SaveValue(path, "a longer value");
    if (!error.empty()) {
      return error;
    }
    return SaveValue(path, "2");  // shorter again: the rest must be cut off
  });
  if (!failure) {
    GTEST_SKIP() << "cannot change to an ordinary user";
  }
  EXPECT_EQ(*failure, "");
  EXPECT_EQ(ReadBytes(path), "; kept\n[s]\nk=2\n");
  EXPECT_EQ(StatOf(path).st_ino, before) << "the same file, rewritten";
}

TEST(UpdateFile, FileTheUserMayNotWriteIsRefusedInAWritableDirectory) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs a file owned by another user";
  }
  TempDir dir;
  const auto path = dir / "profile.ini";
  WriteBytes(path, "[s]\nk=1\n");
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);          // only root may write it...
  // Renaming needs write permission on the directory only, so the system would allow the
  // replacement; the save itself has to respect the file's own mode.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);    // ...yet anyone may rename over it
  const auto failure = RunUnprivileged([&] {
    const std::string error = SaveValue(path, "2");
    return error == path.string() + " に書き込めません" ? std::string() : "unexpected result: '" + error + "'";
  });
  if (!failure) {
    GTEST_SKIP() << "cannot change to an ordinary user";
  }
  EXPECT_EQ(*failure, "");
  EXPECT_EQ(ReadBytes(path), "[s]\nk=1\n");
  EXPECT_EQ(StatOf(path).st_uid, 0u);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"profile.ini"});
}

TEST(UpdateFile, FileThatCannotBeReadIsNotOverwritten) {
  TempDir dir;
  const auto path = dir / "profile.ini";
  WriteBytes(path, "[s]\nother=keep me\n");
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  GiveToChildUser(path);
  // Writing would succeed here, but the save cannot know what the file holds, and writing only its
  // own key would lose the other one.
  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);  // write-only
  const auto failure = RunUnprivileged([&] {
    TIniFile file(path.string());
    // The default coming back confirms that the content really was out of reach for this user.
    if (file.ReadString("s", "other", "<default>") != "<default>") {
      return std::string("the file was readable after all");
    }
    file.WriteString("s", "k", "v");
    try {
      file.UpdateFile();
    } catch (const EIniFileException&) {
      return std::string();
    }
    return std::string("the save succeeded");
  });
  if (!failure) {
    GTEST_SKIP() << "cannot change to an ordinary user";
  }
  EXPECT_EQ(*failure, "");
  // Makes the file readable again for a test that does not run as root.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(ReadBytes(path), "[s]\nother=keep me\n");
}

}  // namespace
}  // namespace wq::platform
