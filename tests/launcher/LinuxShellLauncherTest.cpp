// The Linux shell launcher starting real processes: recording scripts in a temporary
// directory stand in for programs and for the desktop's opener.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/linux/LinuxShellLauncher.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace wq::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// What one run of a recording script wrote.
struct LaunchRecord {
  pid_t pid = 0;
  std::string directory;
  std::vector<std::string> arguments;  // argv[1] onwards
};

// Parses "<pid>\n<cwd>\n<argc>\n" then one "<length>:<bytes>\n" per argument, then "end\n".
std::optional<LaunchRecord> ParseRecord(const std::string& text) {
  std::istringstream in(text);
  LaunchRecord run;
  std::size_t count = 0;
  if (!(in >> run.pid) || in.get() != '\n' || !std::getline(in, run.directory) ||
      !(in >> count) || in.get() != '\n') {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t length = 0;
    if (!(in >> length) || in.get() != ':') {
      return std::nullopt;
    }
    std::string argument(length, '\0');
    if (!in.read(argument.data(), static_cast<std::streamsize>(length)) || in.get() != '\n') {
      return std::nullopt;
    }
    run.arguments.push_back(argument);
  }
  std::string end;
  if (!std::getline(in, end) || end != "end") {
    return std::nullopt;
  }
  return run;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Restores the working directory when the test ends.
class ScopedCwd {
 public:
  explicit ScopedCwd(const fs::path& to) : saved_(fs::current_path()) { fs::current_path(to); }
  ~ScopedCwd() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// True while this process has a child of any kind, a zombie included.
bool HasChildProcess() {
  int status = 0;
  errno = 0;
  return !(waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD);
}

// Field `index` (1-based, as in proc(5)) of /proc/<pid>/stat; fields 3 onwards only.
long StatField(pid_t pid, int index) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) {
    return -1;
  }
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  for (int i = 3; i <= index && fields >> field; ++i) {
    if (i == index) {
      return field.front() >= '0' && field.front() <= '9' ? std::stol(field) : -1;
    }
  }
  return -1;
}

// The open descriptors of process `pid` and the files they name. One that is closed while
// the list is read is left out.
std::map<int, std::string> OpenDescriptors(pid_t pid) {
  std::map<int, std::string> descriptors;
  std::error_code error;
  const fs::path directory = "/proc/" + std::to_string(pid) + "/fd";
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    std::error_code closed;
    const fs::path file = fs::read_symlink(it->path(), closed);
    if (!closed) {
      descriptors[std::stoi(it->path().filename())] = file.string();
    }
  }
  return descriptors;
}

// Processes in the process table whose parent is this process.
int ChildrenInProcessTable() {
  int children = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    if (StatField(static_cast<pid_t>(std::stoi(name)), 4) == getpid()) {
      ++children;
    }
  }
  return children;
}

class LinuxShellLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    launcher_.emplace(WriteRecorder("opener"));
  }

  void TearDown() override {
    for (const pid_t pid : held_) {
      kill(pid, SIGKILL);
    }
  }

  // An executable script that records one run to <dir>/<name>.ran. With `hold`, it then
  // becomes `sleep` (same process) so the test can look at it while it lives.
  std::string WriteRecorder(const std::string& name, const fs::path& where = {},
                            bool hold = false) {
    const fs::path path = (where.empty() ? dir_.Path() : where) / name;
    const std::string out = (dir_ / name).string();
    std::ofstream script(path);
    script << "#!/bin/sh\n"
           << "{ echo \"$$\"; pwd; echo \"$#\"\n"
           << "  for a in \"$@\"; do printf '%s:%s\\n' \"${#a}\" \"$a\"; done\n"
           << "  echo end; } > '" << out << ".part'\n"
           << "/bin/mv '" << out << ".part' '" << out << ".ran'\n"
           << (hold ? "exec /bin/sleep 30\n" : "");
    script.close();
    chmod(path.c_str(), 0755);
    return path.string();
  }

  bool Ran(const std::string& name) const { return fs::exists(dir_ / (name + ".ran")); }

  // Polls for the record of a run; the deadline only bounds a failure.
  std::optional<LaunchRecord> WaitForRun(const std::string& name) {
    const fs::path record = dir_ / (name + ".ran");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (fs::exists(record)) {
        auto run = ParseRecord(ReadFile(record));
        fs::remove(record);
        return run;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }

  void Launch(std::string_view target) { launcher_->Open(target); }

  TempDir dir_;
  std::optional<platform::launch::LinuxShellLauncher> launcher_;  // opener: the recording script
  std::vector<pid_t> held_;
};

TEST_F(LinuxShellLauncherTest, AbsolutePathToAnExecutableRunsItDirectly) {
  const std::string program = WriteRecorder("program");
  Launch(program);
  const auto run = WaitForRun("program");
  ASSERT_TRUE(run);
  EXPECT_TRUE(run->arguments.empty());
  EXPECT_FALSE(Ran("opener"));
}

TEST_F(LinuxShellLauncherTest, BareNameFoundOnThePathRunsIt) {
  ScopedEnv restore("PATH");
  fs::create_directory(dir_ / "bin");
  WriteRecorder("tool", dir_ / "bin");
  setenv("PATH", ("/nonexistent:" + (dir_ / "bin").string()).c_str(), 1);
  Launch("tool");
  const auto run = WaitForRun("tool");
  ASSERT_TRUE(run);
  EXPECT_TRUE(run->arguments.empty());
  EXPECT_FALSE(Ran("opener"));
}

// Empty and relative PATH entries would run whatever file of that name lies in the
// current directory.
TEST_F(LinuxShellLauncherTest, BareNameIsNotLookedUpInTheCurrentDirectory) {
  ScopedEnv restore("PATH");
  ScopedCwd cwd(dir_.Path());
  WriteRecorder("tool");
  setenv("PATH", ":.:bin", 1);
  Launch("tool");
  const auto run = WaitForRun("opener");
  ASSERT_TRUE(run);
  EXPECT_THAT(run->arguments, ElementsAre("tool"));
  EXPECT_FALSE(Ran("tool"));
}

TEST_F(LinuxShellLauncherTest, DocumentsAndAddressesGoToTheOpenerAsOneArgument) {
  std::ofstream(dir_ / "report.pdf") << "%PDF-1.4\n";
  fs::create_directory(dir_ / "folder");
  const std::string texts[] = {
      (dir_ / "report.pdf").string(),
      (dir_ / "folder").string(),
      "/nonexistent/missing document.odt",
      "notes/today.txt",
      "https://example.org/info.php?pf=w&sn=Example",
      "mailto:someone@example.org?subject=Hello World",
      "  leading and trailing spaces  ",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    Launch(text);
    const auto run = WaitForRun("opener");
    ASSERT_TRUE(run);
    EXPECT_THAT(run->arguments, ElementsAre(text));
  }
}

TEST_F(LinuxShellLauncherTest, ShellMetacharactersAreNeverInterpreted) {
  const std::string d = dir_.Path().string();
  const std::string program = WriteRecorder("program");
  const std::string texts[] = {
      "; touch " + d + "/x1",
      "$(touch " + d + "/x2)",
      "`touch " + d + "/x3`",
      "| touch " + d + "/x4",
      "&& touch " + d + "/x5",
      program + "; touch " + d + "/x6",
      program + " && touch " + d + "/x7",
      "https://example.org/?a=1&b=$(touch " + d + "/x8)",
      "\ntouch " + d + "/x9",
      "'quoted' \"double\" \\ * ? ~ $HOME > " + d + "/x10",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    Launch(text);
    const auto run = WaitForRun("opener");
    ASSERT_TRUE(run);
    EXPECT_THAT(run->arguments, ElementsAre(text));
  }
  for (int i = 1; i <= 10; ++i) {
    EXPECT_FALSE(fs::exists(dir_ / ("x" + std::to_string(i)))) << "x" << i;
  }
  EXPECT_FALSE(Ran("program"));
}

// A text that starts with "-" reaches the opener as a file in the working directory, never
// as an option: xdg-open would print its help or manual page, and it takes no "--". The
// opener runs in this process's working directory, where "./" names that file.
TEST_F(LinuxShellLauncherTest, TextsStartingWithADashReachTheOpenerAsFilesNeverAsOptions) {
  ScopedCwd cwd(dir_.Path());
  const std::string texts[] = {"--help", "--manual", "--version", "-", "--", "-x y", "--/etc/passwd", "-\n--help"};
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    Launch(text);
    const auto run = WaitForRun("opener");
    ASSERT_TRUE(run);
    EXPECT_THAT(run->arguments, ElementsAre("./" + text));
    EXPECT_EQ(run->directory, dir_.Path().string());
  }
}

// A program of such a name on the search path is still started by its full path.
TEST_F(LinuxShellLauncherTest, ProgramWithADashNameOnThePathRunsDirectly) {
  ScopedEnv restore("PATH");
  fs::create_directory(dir_ / "bin");
  WriteRecorder("-tool", dir_ / "bin");
  setenv("PATH", (dir_ / "bin").c_str(), 1);
  Launch("-tool");
  const auto run = WaitForRun("-tool");
  ASSERT_TRUE(run);
  EXPECT_TRUE(run->arguments.empty());
  EXPECT_FALSE(Ran("opener"));
}

// Each of these opens nothing; a launch of a second program afterwards shows that the
// launcher has carried them out by then.
TEST_F(LinuxShellLauncherTest, EmptyTextAndEmbeddedNulOpenNothing) {
  const std::string program = WriteRecorder("program");
  const std::string afterwards = WriteRecorder("afterwards");
  Launch("");
  const std::string withNul = program + std::string(1, '\0') + "x";
  Launch(withNul);
  Launch(afterwards);
  ASSERT_TRUE(WaitForRun("afterwards"));
  EXPECT_FALSE(Ran("program"));
  EXPECT_FALSE(Ran("opener"));
}

TEST_F(LinuxShellLauncherTest, NoChildIsLeftBehind) {
  const std::string program = WriteRecorder("program");
  Launch(program);
  EXPECT_FALSE(HasChildProcess());
  Launch("https://example.org/");
  EXPECT_FALSE(HasChildProcess());
  ASSERT_TRUE(WaitForRun("program"));
  ASSERT_TRUE(WaitForRun("opener"));
  EXPECT_FALSE(HasChildProcess());
  EXPECT_EQ(ChildrenInProcessTable(), 0);
}

TEST_F(LinuxShellLauncherTest, MissingOpenerPassesSilently) {
  ScopedEnv restore("PATH");
  setenv("PATH", dir_.Path().c_str(), 1);
  for (const char* opener : {"/nonexistent/opener", "xdg-open"}) {
    SCOPED_TRACE(opener);
    platform::launch::LinuxShellLauncher launcher(opener);
    EXPECT_NO_THROW(launcher.Open("https://example.org/"));
    EXPECT_FALSE(HasChildProcess());
  }
}

// The started program lives in a session of its own, has stdin, stdout and stderr on
// /dev/null and nothing else open, and default signal handling, whatever this process had.
TEST_F(LinuxShellLauncherTest, ProgramIsDetachedWithOnlyStdioOnDevNull) {
  const std::string holder = WriteRecorder("holder", {}, true);
  const int leakedFile = open((dir_ / "leak").c_str(), O_WRONLY | O_CREAT, 0600);
  int leakedPipe[2] = {-1, -1};
  ASSERT_GE(leakedFile, 0);
  ASSERT_EQ(pipe(leakedPipe), 0);
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGUSR1, &ignore, &previous);

  Launch(holder);

  sigaction(SIGUSR1, &previous, nullptr);
  close(leakedFile);
  close(leakedPipe[0]);
  close(leakedPipe[1]);

  const auto run = WaitForRun("holder");
  ASSERT_TRUE(run);
  held_.push_back(run->pid);
  const fs::path proc = "/proc/" + std::to_string(run->pid);
  // Until `sleep` runs, the shell and then the loader hold files of their own open (the
  // script, the libraries being mapped). A descriptor inherited from this process stays
  // open throughout, so the program's set is waited for; the deadline only bounds a failure.
  const std::map<int, std::string> stdioOnDevNull{{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}};
  std::map<int, std::string> descriptors;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    descriptors = OpenDescriptors(run->pid);
    if ((ReadFile(proc / "comm") == "sleep\n" && descriptors == stdioOnDevNull) ||
        std::chrono::steady_clock::now() > deadline) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(ReadFile(proc / "comm"), "sleep\n");
  EXPECT_THAT(descriptors, ElementsAre(std::pair(0, "/dev/null"), std::pair(1, "/dev/null"),
                                       std::pair(2, "/dev/null")));

  EXPECT_NE(StatField(run->pid, 6), getsid(0));  // session
  EXPECT_NE(StatField(run->pid, 4), getpid());   // parent

  const std::string status = ReadFile(proc / "status");
  EXPECT_NE(status.find("\nSigBlk:\t0000000000000000\n"), std::string::npos) << status;
  EXPECT_NE(status.find("\nSigIgn:\t0000000000000000\n"), std::string::npos) << status;
}

}  // namespace
}  // namespace wq::test
