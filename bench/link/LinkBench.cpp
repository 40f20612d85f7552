// link_bench [seconds]: prints
//  (a) the time from Stop to the reader thread joined, over 50 runs, while no report comes
//      (the reader is in one of its 100 ms wait slices) and while reports come every ms;
//  (b) the processor time of the whole process while the link runs and no report comes, as
//      a share of one core (default 10 s).
// The link runs on the real Qt event loop with its timers (Timer1 every 10 ms, Timer2 every
// 100 ms writing to the device) against the simulated Remote.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "link/ReportHandlers.h"
#include "link/WiiWindow1.h"
#include "platform/qt/QtUiThread.h"
#include "platform/sim/ScriptPlayer.h"
#include "platform/sim/SimHidController.h"
#include "platform/sim/SimRemote.h"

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

struct Figures {
  double min;
  double median;
  double max;
};

Figures Summarise(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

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

  constexpr int kRuns = 50;
  const Figures idle = Summarise(TimeStops(app, form, kRuns));
  Figures busy{};
  {
    platform::sim::ScriptPlayer player(controller, remote,
                                       platform::sim::ParseScript("1 30 00 08\n1 30 00 00"), true);
    busy = Summarise(TimeStops(app, form, kRuns));
  }
  std::printf("(a) Stop to reader joined, %d runs (goal: about 100 ms at most)\n", kRuns);
  std::printf("    no report coming:      min %6.2f ms  median %6.2f ms  max %6.2f ms\n", idle.min,
              idle.median, idle.max);
  std::printf("    a report every 1 ms:   min %6.2f ms  median %6.2f ms  max %6.2f ms\n", busy.min,
              busy.median, busy.max);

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
