// link_bench [seconds]: prints
//  (a) the time from Stop to the reader thread joined while no report comes (the reader is
//      in one of its 100 ms wait slices), for the simulated Remote and for the hidraw
//      backend's reader over a socket standing in for the Remote's hidraw node; and for the
//      simulated Remote while reports come every ms;
//  (b) the processor time of the whole process while the link runs and no report comes, as
//      a share of one core (default 10 s).
// The link runs on the real Qt event loop with its timers (Timer1 every 10 ms, Timer2 every
// 100 ms writing to the device).

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/program/Figures.h"
#include "link/ReportHandlers.h"
#include "link/WiiWindow1.h"
#include "platform/hidraw/HidrawController.h"
#include "platform/qt/QtUiThread.h"
#include "platform/sim/ScriptPlayer.h"
#include "platform/sim/SimHidController.h"
#include "platform/sim/SimRemote.h"
#include "tests/hidraw/NodeStandIn.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using namespace wq;

class IdleHandlers : public link::ReportHandlers {
 public:
  void HandleButtons(const link::DecodedState&) override { ++reports; }
  void HandleCrossKey(const link::DecodedState&) override { ++ticks; }
  long reports = 0;
  long ticks = 0;
};

void RunLoopFor(QCoreApplication& app, milliseconds span) {
  QTimer::singleShot(span, &app, &QCoreApplication::quit);
  app.exec();
}

double CpuSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void PrintStops(const char* what, const bench::Samples& stops) {
  std::printf("    %-34s min %6.2f ms  median %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", what, stops.Min(),
              stops.Median(), stops.Quantile(0.99), stops.Max());
}

// The hidraw backend with one Remote, whose hidraw node stands in as a socket (which keeps
// reports apart as hidraw does) and whose report descriptor is in a sysfs of its own.
class StandInRemote {
 public:
  StandInRemote() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wq-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed for " + pattern);
    }
    root_ = pattern;
    test::WriteSysfsDescriptor(root_, "hidraw0", test::ReadDescriptorHex(WQ_REMOTE_DESCRIPTOR_HEX));
  }
  ~StandInRemote() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  platform::hidraw::HidrawControllerOptions Options() const {
    const platform::HidDeviceInfo remote{{0x057E, 0x0306}, (root_ / "hidraw0").string()};
    return {root_, [remote] { return std::vector{remote}; },
            [this](const std::string&, int, int&) { return node_.Open(); }};
  }

  // Takes what the link wrote to the Remote, so that nothing piles up.
  void Drain() const { node_.Received(); }

 private:
  std::filesystem::path root_;
  test::NodeStandIn node_;
};

// Starts the link, lets it run for a while that varies from run to run (so Stop lands
// anywhere in a wait slice), and times Stop.
std::vector<double> TimeStops(QCoreApplication& app, link::TWiiForm1& form, int runs) {
  std::vector<double> stops;
  for (int run = 0; run < runs; ++run) {
    form.Button1Click();
    if (!form.Running()) {
      std::fprintf(stderr, "the link did not start\n");
      std::exit(1);
    }
    RunLoopFor(app, milliseconds(20 + (run * 37) % 150));
    const auto before = Clock::now();
    form.Button2Click();
    stops.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
  }
  return stops;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  QCoreApplication app(argc, argv);
  platform::qt::QtUiThread ui;
  auto remote = std::make_shared<platform::sim::SimRemote>();
  auto controllerOwned = std::make_unique<platform::sim::SimHidController>(
      ui, std::vector<std::shared_ptr<platform::sim::SimHidDevice>>{remote});
  auto& controller = *controllerOwned;
  IdleHandlers handlers;
  link::TWiiForm1 form(ui, std::move(controllerOwned), handlers, link::WiiFormHooks{});
  RunLoopFor(app, milliseconds(10));  // the first device change builds the list

  constexpr int kIdleRuns = 100;
  constexpr int kBusyRuns = 50;
  const bench::Samples idle(TimeStops(app, form, kIdleRuns));
  bench::Samples busy({});
  {
    platform::sim::ScriptPlayer player(controller, remote,
                                       platform::sim::ParseScript("1 30 00 08\n1 30 00 00"), true);
    busy = bench::Samples(TimeStops(app, form, kBusyRuns));
  }
  bench::Samples hidraw({});
  {
    const StandInRemote standIn;
    IdleHandlers hidrawHandlers;
    link::TWiiForm1 hidrawForm(ui, std::make_unique<platform::hidraw::HidrawController>(ui, standIn.Options()),
                               hidrawHandlers, link::WiiFormHooks{});
    RunLoopFor(app, milliseconds(10));
    hidraw = bench::Samples(TimeStops(app, hidrawForm, kIdleRuns));
    standIn.Drain();
  }
  std::printf("(a) Stop to reader joined (goal: 5 ms at most at the 99th percentile, no report coming)\n");
  PrintStops("simulated, no report coming:", idle);
  PrintStops("hidraw on a socket, no report:", hidraw);
  PrintStops("simulated, a report every 1 ms:", busy);
  std::printf("    (%d runs without reports, %d with)\n", kIdleRuns, kBusyRuns);

  remote->ClearWrites();
  form.Button1Click();
  const long ticksBefore = handlers.ticks;
  const double cpuBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  const double uiBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  const auto wallBefore = Clock::now();
  RunLoopFor(app, std::chrono::seconds(seconds));
  const double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore;
  const double uiCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - uiBefore;
  const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
  const long ticks = handlers.ticks - ticksBefore;
  form.Button2Click();
  std::printf("(b) processor time while the link runs and no report comes (goal: 0.5%% at most)\n");
  std::printf("    %.3f s of CPU in %.2f s: %.3f%% of one core\n", cpu, wall, 100.0 * cpu / wall);
  std::printf("    of which the UI thread (event loop, %ld Timer1 ticks, %zu counter writes) %.3f%%,\n",
              ticks, remote->Writes().size(), 100.0 * uiCpu / wall);
  std::printf("    the reader thread and the rest %.3f%%\n", 100.0 * (cpu - uiCpu) / wall);
  return 0;
}
