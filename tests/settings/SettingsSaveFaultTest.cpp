// The settings file under faults: a full disk and a failing write while the file has to be
// rewritten in place, and the temporary files that killed saves leave beside it.
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "settings/AssignmentControls.h"
#include "tests/settings/DebianLaunchers.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

namespace wq::settings {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

constexpr uid_t kNobody = 65534;
constexpr int kSkipped = 77;
// A scenario's result that starts with this says why it could not be run here.
constexpr const char* kSkipPrefix = "skip: ";

// How a scenario run in a child process came out.
struct ChildOutcome {
  bool skipped = false;
  std::string text;  // why it was skipped, or what failed ("" for success)
};

// Runs `scenario` in a child process as an ordinary user: permissions stop an ordinary user,
// not root, so root changes to "nobody". With `diskBytes`, the scenario gets a tmpfs of that
// size at `mountPoint`, owned by its user: the child mounts it as root in a mount namespace
// of its own, which goes with the child. Where that cannot be done, or the scenario says so,
// the outcome says why it was skipped.
ChildOutcome AsOrdinaryUser(const fs::path& mountPoint, std::size_t diskBytes,
                            const std::function<std::string()>& scenario) {
  if (::geteuid() == 0) {
    // The user must reach the mount point, and own it when nothing is mounted there.
    ::chmod(mountPoint.parent_path().c_str(), 0755);
    if (::chown(mountPoint.c_str(), kNobody, kNobody) != 0) {
      return {false, std::string("cannot hand the folder to nobody: ") + std::strerror(errno)};
    }
  }
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    return {false, "pipe failed"};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    const auto finish = [&](int code, const std::string& text) {
      [[maybe_unused]] const auto written = ::write(pipeFds[1], text.data(), text.size());
      ::_exit(code);
    };
    if (diskBytes > 0) {
      if (::geteuid() != 0) {
        finish(kSkipped, "mounting a small tmpfs needs root");
      }
      const std::string options = "size=" + std::to_string(diskBytes) + ",mode=0755,uid=" +
                                  std::to_string(kNobody) + ",gid=" + std::to_string(kNobody);
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        finish(kSkipped, std::string("cannot mount a tmpfs here: ") + std::strerror(errno));
      }
    }
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      finish(kSkipped, std::string("cannot change to the user nobody: ") + std::strerror(errno));
    }
    std::string failure;
    try {
      failure = scenario();
    } catch (const std::exception& e) {
      failure = std::string("exception: ") + e.what();
    }
    const bool skipped = failure.rfind(kSkipPrefix, 0) == 0;
    finish(failure.empty() ? 0 : skipped ? kSkipped : 1, skipped ? failure.substr(std::strlen(kSkipPrefix)) : failure);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got = 0; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status)) {
    return {false, "the child did not exit normally: " + text};
  }
  return {WEXITSTATUS(status) == kSkipped, text};
}

// A settings file of 4,125 bytes such as a user's own: other programs' sections and keys
// around the program's, which a save must keep. Its length is the same for every choice.
std::string UsersFile(const std::array<int, 6>& choices = {0, 0, 0, 1, 1, 0}, bool keyboardStyle = false) {
  std::string file = "; shared settings\r\n[Other]\r\nNotes=\r\n[SET1]\r\n";
  for (std::size_t i = 0; i < choices.size(); ++i) {
    file += "C1_0" + std::to_string(i) + "=" + std::to_string(choices[i]) + "\r\n";
  }
  file += "C2_01=https://example.org\r\nC2_02=firefox\r\nC2_03=thunderbird\r\n";
  file += std::string("[SET2]\r\nC9_01=") + (keyboardStyle ? "0" : "1") + "\r\nC9_02=" + (keyboardStyle ? "1" : "0") +
          "\r\nForeign=kept\r\n";
  file.insert(file.find("Notes=") + 6, std::string(4125 - file.size(), 'n'));
  return file;
}

// The save's error text, or "" when it succeeded.
std::string Save(const AssignmentControls& controls, const fs::path& file) {
  try {
    controls.SaveSettings(file);
    return "";
  } catch (const platform::EIniFileException& e) {
    return e.Reason();
  }
}

std::string Names(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) {
    text += (text.empty() ? "" : " ") + name;
  }
  return text;
}

// The program's folder on the small disk, which its user may not add files to, holding the
// user's settings file: a save can only rewrite the file in place.
struct LockedFolder {
  explicit LockedFolder(const fs::path& disk) : folder(disk / "program"), file(folder / "WiiQuibo_MK.ini") {
    fs::create_directory(folder);
    WriteBytes(file, UsersFile());
    ::chmod(folder.c_str(), 0555);
  }
  // Whether a new file cannot be made there, as the scenario needs.
  bool Locked() const { return ::access(folder.c_str(), W_OK) != 0; }

  fs::path folder;
  fs::path file;
};

// Fills the disk to its last block.
void FillDisk(const fs::path& disk) {
  std::ofstream filler(disk / "filler", std::ios::binary);
  const std::string block(4096, 'f');
  while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
  }
}

class SettingsSaveOnASmallDisk : public ::testing::Test {
 protected:
  void Run(std::size_t diskBytes, const std::function<std::string()>& scenario) {
    fs::create_directory(disk_);
    const ChildOutcome outcome = AsOrdinaryUser(disk_, diskBytes, scenario);
    if (outcome.skipped) {
      GTEST_SKIP() << outcome.text;
    }
    EXPECT_EQ(outcome.text, "");
  }

  TempDir dir_;
  fs::path disk_ = dir_ / "disk";
};

TEST_F(SettingsSaveOnASmallDisk, AFullDiskFailsTheSaveWithTheFileUntouchedAndASaveThatFitsStillWorks) {
  Run(64 * 1024, [&]() -> std::string {
    const LockedFolder program(disk_);
    if (!program.Locked()) {
      return "the program's folder is still writable";
    }
    AssignmentControls controls{kDebianLaunchers};
    controls.LoadSettings(program.file);
    // Longer by some 6,000 bytes: the file needs more blocks than the disk has left.
    controls.Edit1.SetText("https://example.org/" + std::string(2000, 'a'));
    controls.Edit2.SetText("/opt/" + std::string(2000, 'b'));
    controls.Edit3.SetText("/opt/" + std::string(2000, 'c'));
    FillDisk(disk_);
    const std::string error = Save(controls, program.file);
    if (error.find("No space left on device") == std::string::npos) {
      return "the save on a full disk gave '" + error + "'";
    }
    if (ReadBytes(program.file) != UsersFile()) {
      return "the file changed on a full disk";
    }
    if (Names(program.folder) != "WiiQuibo_MK.ini") {
      return "the folder holds " + Names(program.folder);
    }

    // A choice changed, the texts as long as before: no more room needed.
    AssignmentControls shorter{kDebianLaunchers};
    shorter.LoadSettings(program.file);
    shorter.RadioButton2.Click();
    if (const std::string again = Save(shorter, program.file); !again.empty()) {
      return "a save that fits failed: " + again;
    }
    if (ReadBytes(program.file) != UsersFile({0, 1, 1, 3, 3, 1}, true)) {
      return "after the save that fits the file holds:\n" + ReadBytes(program.file);
    }

    // With room again, the long texts are saved whole.
    fs::remove(disk_ / "filler");
    if (const std::string withRoom = Save(controls, program.file); !withRoom.empty()) {
      return "the save failed with room on the disk: " + withRoom;
    }
    AssignmentControls reread{kDebianLaunchers};
    reread.LoadSettings(program.file);
    if (reread.Edit3.Text() != controls.Edit3.Text() ||
        ReadBytes(program.file).find("Foreign=kept\r\n") == std::string::npos) {
      return "the long save did not read back whole";
    }
    return "";
  });
}

// A write that fails after the first bytes of the file were replaced: the file may grow no
// further than it is (the file-size limit), and disk file systems check that limit at the
// write, not when the room is reserved, so the rewrite stops part way.
TEST_F(SettingsSaveOnASmallDisk, AWriteThatFailsPartWayPutsTheEarlierBytesBack) {
  Run(0, [&]() -> std::string {
    const LockedFolder program(disk_);
    if (!program.Locked()) {
      return "the program's folder is still writable";
    }
    AssignmentControls controls{kDebianLaunchers};
    controls.LoadSettings(program.file);
    controls.Edit1.SetText("https://example.org/" + std::string(500, 'a'));
    const rlimit limit{UsersFile().size(), UsersFile().size()};
    if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      return std::string("cannot limit the file size: ") + std::strerror(errno);
    }
    const std::string error = Save(controls, program.file);
    if (error.rfind("make room", 0) == 0) {
      return kSkipPrefix + std::string("this file system checks the size limit when room is reserved: ") + error;
    }
    if (error.rfind("write " + program.file.string() + ": File too large", 0) != 0 ||
        error.find("put back") != std::string::npos) {
      return "the save gave '" + error + "'";
    }
    if (ReadBytes(program.file) != UsersFile()) {
      return "the file was left changed";
    }
    return "";
  });
}

// Temporary files beside the settings file, named as a save names them: after the pid, six
// letters or digits, or the stamp and attempt of earlier versions.
class LeftoverTemporaries : public ::testing::Test {
 protected:
  std::string Temporary(pid_t pid, const std::string& rest = "aB3xY9.tmp") const {
    return ".WiiQuibo_MK.ini." + std::to_string(pid) + "." + rest;
  }

  // A save in a process killed as it writes its temporary file: the file-size limit is
  // smaller than the file, and the signal that exceeding it raises ends the process.
  pid_t KilledSave() {
    const pid_t child = ::fork();
    if (child == 0) {
      const rlimit noCore{0, 0};
      const rlimit limit{16, 16};
      ::setrlimit(RLIMIT_CORE, &noCore);
      ::signal(SIGXFSZ, SIG_DFL);
      ::setrlimit(RLIMIT_FSIZE, &limit);
      AssignmentControls controls{kDebianLaunchers};
      Save(controls, file_);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not killed part way";
    return child;
  }

  TempDir dir_;
  fs::path file_ = dir_ / "WiiQuibo_MK.ini";
};

TEST_F(LeftoverTemporaries, TheNextSaveRemovesThoseOfProcessesThatAreGoneAndNothingElse) {
  const pid_t killed = KilledSave();
  ASSERT_EQ(Names(dir_.Path()).find(Temporary(killed, "")), 0u)
      << "a killed save leaves its temporary file: " << Names(dir_.Path());

  // pid_max bounds every process ID: no process has it.
  pid_t never = 4194304;
  std::ifstream("/proc/sys/kernel/pid_max") >> never;
  const std::vector<std::string> gone = {Temporary(never), Temporary(never, "1.99.tmp")};
  const std::vector<std::string> kept = {
      Temporary(1),                               // a save going on in a process that exists
      Temporary(::getpid()),                      // this process's own
      ".other.ini." + std::to_string(never) + ".1.0.tmp",  // another file's
      Temporary(never, "x.0.tmp"),                // not the pattern
      Temporary(never, "1.tmp"),
      Temporary(never, "1.0.tmp.bak"),
      "WiiQuibo_MK.ini." + std::to_string(never) + ".1.0.tmp",
      ".WiiQuibo_MK.ini.-5.1.0.tmp",
  };
  for (const std::string& name : gone) {
    WriteBytes(dir_ / name, "C1_00=1\r\n");
  }
  for (const std::string& name : kept) {
    WriteBytes(dir_ / name, "not the program's leftover\n");
  }
  fs::create_directory(dir_ / Temporary(never, "2.0.tmp"));  // a directory is never removed

  AssignmentControls controls{kDebianLaunchers};
  ASSERT_EQ(Save(controls, file_), "");

  std::vector<std::string> expected = kept;
  expected.push_back("WiiQuibo_MK.ini");
  expected.push_back(Temporary(never, "2.0.tmp"));
  std::sort(expected.begin(), expected.end());
  std::string expectedNames;
  for (const std::string& name : expected) {
    expectedNames += (expectedNames.empty() ? "" : " ") + name;
  }
  EXPECT_EQ(Names(dir_.Path()), expectedNames);
}

}  // namespace
}  // namespace wq::settings
