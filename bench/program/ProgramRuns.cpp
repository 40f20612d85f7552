#include "bench/program/ProgramRuns.h"

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/program/DisplayWatch.h"
#include "bench/program/Figures.h"
#include "shell/qt/MainWindowLayout.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
// Last: Xlib's macros break Qt's headers included after it.
#include "tests/support/Desktop.h"

namespace wq::bench {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr double kStartupGoalMs = 300.0;
constexpr double kMemoryGoalMb = 60.0;
constexpr double kLongRunGrowthGoalKb = 100.0;
constexpr const char* kProgramName = "WiiQuibo_MK-sim";

double Ms(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

// The program copied into a temporary folder, where it keeps its settings file beside itself.
struct ProgramCopy {
  explicit ProgramCopy(const std::filesystem::path& program) {
    executable = folder.Path() / kProgramName;
    std::filesystem::copy_file(program, executable);
    log = folder.Path() / "program-output.txt";
  }

  // The program from the copy, on the private display with its tray host, and nothing of
  // the caller's desktop session: no session manager, no session bus (whose tray would take
  // the icon). Its output goes to the log; a terminal's Ctrl+C reaches it only through the
  // benchmark, which ends it as the session's end does.
  std::unique_ptr<test::ChildProcess> Start(const PrivateDisplay& display, std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), executable.string());
    test::ChildOptions options;
    options.ownProcessGroup = true;
    options.termination = std::chrono::seconds(2);
    return std::make_unique<test::ChildProcess>(std::move(arguments),
                                                std::map<std::string, std::string>{
                                                    {"DISPLAY", display.Name()},
                                                    {"QT_QPA_PLATFORM", "xcb"},
                                                    {"SESSION_MANAGER", ""},
                                                    {"DBUS_SESSION_BUS_ADDRESS", ""},
                                                    {"XDG_CONFIG_HOME", (folder.Path() / "config").string()},
                                                },
                                                log, log, options);
  }

  std::string Output() const {
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  test::TempDir folder;
  std::filesystem::path executable;
  std::filesystem::path log;
};

void Fail(const ProgramCopy& copy, const std::string& what) {
  std::printf("    FAILED: %s\n", what.c_str());
  const std::string output = copy.Output();
  if (!output.empty()) {
    std::printf("    the program's output:\n%s\n", output.c_str());
  }
}

// Clicks the activation button of the main window, as a user does.
void ClickActivation(const PrivateDisplay& display, WindowId mainWindow) {
  test::Desktop desktop(display.Name());
  const test::Rect window = desktop.Geometry(mainWindow);
  const QPoint button = shell::qt::ToQRect(shell::kButton1Place).center();
  desktop.Click(window.x + button.x(), window.y + button.y());
}

// Ends the program as the desktop session's end does and checks that it went as it should.
void EndBySignal(test::ChildProcess& child, const ProgramCopy& copy, std::vector<double>* endTimes,
                 std::vector<std::string>& faults) {
  const Clock::time_point asked = Clock::now();
  child.Signal(SIGTERM);
  const std::optional<std::string> ended = child.WaitForEnd(seconds(10));
  if (!ended) {
    faults.push_back("did not end within 10 s of SIGTERM");
    return;
  }
  if (endTimes != nullptr) {
    endTimes->push_back(Ms(Clock::now() - asked));
  }
  if (*ended != "exit 0") {
    faults.push_back("ended on SIGTERM with " + *ended);
  }
  if (!std::filesystem::exists(copy.folder.Path() / "WiiQuibo_MK.ini")) {
    faults.push_back("wrote no settings file on SIGTERM");
  }
}

// Memory figures of a process from /proc/<pid>/status, in kB.
struct MemoryStatus {
  long VmRSS = 0;
  long VmHWM = 0;
  long RssAnon = 0;
  long RssFile = 0;
  long RssShmem = 0;
};

std::optional<MemoryStatus> ReadMemory(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  if (!in) {
    return std::nullopt;
  }
  MemoryStatus status;
  const std::map<std::string, long*> fields{{"VmRSS:", &status.VmRSS},
                                            {"VmHWM:", &status.VmHWM},
                                            {"RssAnon:", &status.RssAnon},
                                            {"RssFile:", &status.RssFile},
                                            {"RssShmem:", &status.RssShmem}};
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    long value = 0;
    words >> name >> value;
    if (const auto field = fields.find(name); field != fields.end()) {
      *field->second = value;
    }
  }
  return status;
}

double Mb(long kiloBytes) { return static_cast<double>(kiloBytes) * 1024.0 / 1e6; }

void PrintFaults(const std::vector<std::string>& faults) {
  for (const std::string& fault : faults) {
    std::printf("    FAULT: the program %s\n", fault.c_str());
  }
}

// The replay: presses of A (a left click in the Mouse Style preset) every 80 ms, and every
// second a cross-key direction held for 200 ms (the cursor moves on every Timer1 tick).
std::string ReplayScript(seconds span, int& reports) {
  std::ostringstream script;
  script << "# A pressed and released, and the cross key held now and then\n";
  const char* directions[] = {"30 08 00", "30 01 00", "30 04 00", "30 02 00"};
  reports = 0;
  for (long elapsed = 0, step = 0; elapsed < span.count() * 1000; ++step) {
    if (step % 12 == 11) {
      script << "40 " << directions[(step / 12) % 4] << "\n200 30 00 00\n";
      elapsed += 240;
    } else {
      script << "40 30 00 08\n40 30 00 00\n";
      elapsed += 80;
    }
    reports += 2;
  }
  return script.str();
}

}  // namespace

bool BenchStartup(const PrivateDisplay& display, const std::filesystem::path& program, int starts) {
  std::printf("(1) start-up: from the start of the process to the main window mapped, %d starts\n", starts);
  std::printf("    (goal: %.0f ms at most)\n", kStartupGoalMs);
  std::fflush(stdout);
  ProgramCopy copy(program);
  WindowWatch watch(display.Name());
  std::vector<double> times;
  std::vector<double> endTimes;
  std::vector<std::string> faults;
  for (int run = 0; run < starts; ++run) {
    watch.Drain();
    const Clock::time_point started = Clock::now();
    const auto child = copy.Start(display, {});
    const auto shown = watch.WaitForMap(kMainWindowTitle, started + seconds(20));
    if (!shown) {
      Fail(copy, "no main window within 20 s");
      return false;
    }
    times.push_back(Ms(shown->at - started));
    // Lets the program come to rest before it is asked to end.
    std::this_thread::sleep_for(milliseconds(300));
    EndBySignal(*child, copy, &endTimes, faults);
  }
  const Samples all(times);
  const Samples ends(endTimes);
  std::printf("    first start %7.1f ms (the first with no settings file)\n", times.front());
  std::printf("    all starts: min %7.1f ms  median %7.1f ms  max %7.1f ms   goal %s at the median, %s at the max\n",
              all.Min(), all.Median(), all.Max(), all.Median() <= kStartupGoalMs ? "met" : "NOT met",
              all.Max() <= kStartupGoalMs ? "met" : "NOT met");
  if (!ends.Empty()) {
    std::printf("    SIGTERM to the process ended (settings written): median %.1f ms  max %.1f ms\n", ends.Median(),
                ends.Max());
  }
  PrintFaults(faults);
  return true;
}

bool BenchMemory(const PrivateDisplay& display, const std::filesystem::path& program, seconds replay) {
  std::printf("(2) resident memory of the running program (goal: %.0f MB at most; 1 MB = 10^6 bytes)\n",
              kMemoryGoalMb);
  std::fflush(stdout);
  ProgramCopy copy(program);
  int reports = 0;
  const std::filesystem::path script = copy.folder.Path() / "replay.txt";
  std::ofstream(script) << ReplayScript(replay, reports);
  const std::filesystem::path outputLog = copy.folder.Path() / "output-reports.txt";

  WindowWatch watch(display.Name());
  RawPressWatch presses(display.Name());
  const Clock::time_point started = Clock::now();
  const auto child = copy.Start(display, {"--replay", script.string(), "--log", outputLog.string()});
  const auto shown = watch.WaitForMap(kMainWindowTitle, started + seconds(20));
  if (!shown) {
    Fail(copy, "no main window within 20 s");
    return false;
  }
  std::this_thread::sleep_for(seconds(1));
  const std::optional<MemoryStatus> idle = ReadMemory(child->Pid());
  if (!idle) {
    Fail(copy, "the program ended by itself");
    return false;
  }
  std::printf("    window shown, idle 1 s:  VmRSS %6.1f MB  (anonymous %.1f, file-backed %.1f, shared %.1f)\n",
              Mb(idle->VmRSS), Mb(idle->RssAnon), Mb(idle->RssFile), Mb(idle->RssShmem));

  // Activation: a click on the button, as a user makes it; the window then hides.
  ClickActivation(display, shown->window);
  if (!watch.WaitForUnmap(shown->window, Clock::now() + seconds(5))) {
    Fail(copy, "the main window stayed after a click on the activation button");
    return false;
  }
  presses.DrainPresses();  // the activation click itself

  long peak = 0;
  int samples = 0;
  const Clock::time_point replayEnd = Clock::now() + replay + milliseconds(500);
  while (Clock::now() < replayEnd) {
    std::this_thread::sleep_for(milliseconds(250));
    if (const auto now = ReadMemory(child->Pid())) {
      peak = std::max(peak, now->VmRSS);
      ++samples;
    }
  }
  const int received = presses.DrainPresses();
  const std::optional<MemoryStatus> active = ReadMemory(child->Pid());
  if (!active) {
    Fail(copy, "the program ended by itself while active");
    return false;
  }
  std::printf("    active, replay playing:  VmRSS %6.1f MB at most over %d samples\n", Mb(peak), samples);
  std::printf("    after the replay:        VmRSS %6.1f MB  (anonymous %.1f, file-backed %.1f, shared %.1f)\n",
              Mb(active->VmRSS), Mb(active->RssAnon), Mb(active->RssFile), Mb(active->RssShmem));
  std::printf("    peak over the whole run: VmHWM %6.1f MB   goal %s\n", Mb(active->VmHWM),
              Mb(active->VmHWM) <= kMemoryGoalMb ? "met" : "NOT met");
  std::printf("    replay: %d reports played, %d clicks received by the X server\n", reports, received);

  std::vector<std::string> faults;
  EndBySignal(*child, copy, nullptr, faults);
  PrintFaults(faults);
  return true;
}

bool BenchLongRun(const PrivateDisplay& display, const std::filesystem::path& program, std::chrono::minutes span) {
  std::printf("(4) resident memory over %ld minutes active with the motion sensor on (the mode written every\n"
              "    10 ms; goal: flat within %.0f KB after the first minute)\n",
              static_cast<long>(span.count()), kLongRunGrowthGoalKb);
  std::fflush(stdout);
  ProgramCopy copy(program);
  std::ofstream(copy.folder.Path() / "WiiQuibo_MK.ini") << "[SET1]\r\nC1_00=1\r\n";
  const std::filesystem::path outputLog = copy.folder.Path() / "output-reports.txt";

  WindowWatch watch(display.Name());
  const Clock::time_point started = Clock::now();
  const auto child = copy.Start(display, {"--log", outputLog.string()});
  const auto shown = watch.WaitForMap(kMainWindowTitle, started + seconds(20));
  if (!shown) {
    Fail(copy, "no main window within 20 s");
    return false;
  }
  ClickActivation(display, shown->window);
  if (!watch.WaitForUnmap(shown->window, Clock::now() + seconds(5))) {
    Fail(copy, "the activation button did not activate the program");
    return false;
  }

  // One sample a minute, each after the minute has passed.
  const Clock::time_point active = Clock::now();
  std::vector<MemoryStatus> minutes;
  for (long minute = 1; minute <= span.count(); ++minute) {
    std::this_thread::sleep_until(active + std::chrono::minutes(minute));
    const std::optional<MemoryStatus> now = ReadMemory(child->Pid());
    if (!now) {
      Fail(copy, "the program ended by itself while active");
      return false;
    }
    minutes.push_back(*now);
    std::printf("    after %2ld min: VmRSS %8ld kB  anonymous %8ld kB\n", minute, now->VmRSS, now->RssAnon);
    std::fflush(stdout);
  }
  std::ifstream log(outputLog);
  const auto writes = std::count(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>(), '\n');
  const long growth = minutes.back().VmRSS - minutes.front().VmRSS;
  const long anonymousGrowth = minutes.back().RssAnon - minutes.front().RssAnon;
  const double perMinute = minutes.size() > 1 ? static_cast<double>(growth) / static_cast<double>(minutes.size() - 1) : 0;
  std::printf("    from minute 1 to minute %ld: VmRSS %+ld kB (%+.1f kB a minute), anonymous %+ld kB   goal %s\n",
              static_cast<long>(span.count()), growth, perMinute, anonymousGrowth,
              growth <= static_cast<long>(kLongRunGrowthGoalKb) ? "met" : "NOT met");
  std::printf("    output reports the Remote took: %ld (the mode toggled about every 10 ms)\n", static_cast<long>(writes));

  std::vector<std::string> faults;
  EndBySignal(*child, copy, nullptr, faults);
  PrintFaults(faults);
  return true;
}

}  // namespace wq::bench
