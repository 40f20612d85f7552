#include "bench/program/Latency.h"

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/program/DisplayWatch.h"
#include "bench/program/Figures.h"
#include "tests/support/TempDir.h"
#include "mapping/Injection.h"
#include "platform/qt/QtUiThread.h"
#include "platform/sim/SimHidController.h"
#include "platform/sim/SimRemote.h"
#include "platform/x11/X11InputSink.h"
#include "shell/MainView.h"
#include "shell/MainWindow1.h"

namespace wq::bench {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr double kAddedGoalUs = 100.0;
constexpr double kP99RatioGoal = 1.2;
constexpr int kWarmUpReports = 20;

double Us(Clock::duration span) { return std::chrono::duration<double, std::micro>(span).count(); }

// The main window with nothing on screen: activation and restore act on the link only.
class OffscreenView final : public shell::MainView {
 public:
  void ShowWindow() override {}
  void HideWindow() override {}
  void MinimizeApplication() override {}
  void RestoreApplication() override {}
  void SetTrayIconVisible(bool) override {}
  void SetTrayStatus(const std::string&) override {}
  void ShowTrayBalloon(const std::string&) override {}
  std::optional<std::string> PickFile(const std::string&) override { return std::nullopt; }
  void ShowWiiForm() override {}
  void MessageBeep() override {}
  void ShowMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
  void EndProgram() override {}
};

class NoLauncher final : public platform::ShellLauncher {
 public:
  void Open(std::string_view) override {}
};

// The moments the measuring thread cannot see, each the latest one; steady_clock ticks.
struct Stamps {
  std::atomic<Clock::rep> readerAwake{0};  // the reader thread's wait saw a report
  std::atomic<Clock::rep> handedOver{0};   // the hand-off reached the button handler

  static void Note(std::atomic<Clock::rep>& stamp) {
    stamp.store(Clock::now().time_since_epoch().count(), std::memory_order_release);
  }
  static Clock::time_point Read(const std::atomic<Clock::rep>& stamp) {
    return Clock::time_point(Clock::duration(stamp.load(std::memory_order_acquire)));
  }
};

// The main window's logic as the program has it, noting when the link's hand-off reaches the
// button handler.
class TimedMainForm final : public shell::TMainForm1 {
 public:
  TimedMainForm(shell::MainFormServices services, shell::MainView& view, Stamps& stamps)
      : TMainForm1(std::move(services), view), stamps_(stamps) {}

  void HandleButtons(const link::DecodedState& decoded) override {
    Stamps::Note(stamps_.handedOver);
    TMainForm1::HandleButtons(decoded);
  }

 private:
  Stamps& stamps_;
};

struct Series {
  std::vector<double> program;     // Deliver to the press received
  std::vector<double> wakeUp;      // Deliver to the reader awake
  std::vector<double> handOff;     // the reader awake to HandleButtons entered
  std::vector<double> injection;   // HandleButtons entered to the press received
  std::vector<double> roundTrip;   // XTest press to the press received
  int lost = 0;
};

void RunLoopFor(milliseconds span) {
  QTimer::singleShot(span, qApp, &QCoreApplication::quit);
  QCoreApplication::exec();
}

// The measuring thread: the Remote's reports and the idle connection's events, each after
// the idle gap, and their receipt on a connection of its own.
class Driver {
 public:
  Driver(const std::string& displayName, platform::UiThread& ui, TimedMainForm& form, const Stamps& stamps,
         std::shared_ptr<platform::sim::SimRemote> remote, milliseconds gap)
      : watch_(displayName),
        injector_(displayName, "Return"),
        ui_(ui),
        form_(form),
        stamps_(stamps),
        remote_(std::move(remote)),
        gap_(gap) {}

  Series Run(int reports) {
    Series series;
    for (int i = 0; i < kWarmUpReports + reports; ++i) {
      const bool counted = i >= kWarmUpReports;
      ProgramSample(counted ? &series : nullptr);
      RoundTripSample(counted ? &series : nullptr);
    }
    return series;
  }

 private:
  void ProgramSample(Series* series) {
    std::vector<std::uint8_t> press{0x30, 0x00, 0x08};  // A held
    std::this_thread::sleep_for(gap_);
    const Clock::time_point sent = Clock::now();
    remote_->Deliver(std::move(press));
    const std::optional<Clock::time_point> received = watch_.WaitForPress(sent + seconds(2));
    remote_->Deliver({0x30, 0x00, 0x00});  // released
    if (series != nullptr) {
      if (!received) {
        ++series->lost;
      } else {
        series->program.push_back(Us(*received - sent));
        const Clock::time_point awake = Stamps::Read(stamps_.readerAwake);
        const Clock::time_point handed = Stamps::Read(stamps_.handedOver);
        if (sent <= awake && awake <= handed && handed <= *received) {
          series->wakeUp.push_back(Us(awake - sent));
          series->handOff.push_back(Us(handed - awake));
          series->injection.push_back(Us(*received - handed));
        }
      }
    }
    WaitUntilReleaseHandled();
  }

  void RoundTripSample(Series* series) {
    std::this_thread::sleep_for(gap_);
    const Clock::time_point sent = Clock::now();
    injector_.Press();
    const std::optional<Clock::time_point> received = watch_.WaitForPress(sent + seconds(2));
    injector_.ReleaseAndSync();
    if (series != nullptr) {
      if (received) {
        series->roundTrip.push_back(Us(*received - sent));
      } else {
        ++series->lost;
      }
    }
  }

  // The press's handler has slept its pause and the release has been decoded and handled:
  // the UI thread and the reader are idle again.
  void WaitUntilReleaseHandled() {
    const Clock::time_point deadline = Clock::now() + seconds(5);
    while (Clock::now() < deadline) {
      std::promise<bool> released;
      ui_.Post([this, &released] {
        const link::TWiiForm1* link = form_.WiiForm1();
        released.set_value(link != nullptr && link->Decoded().Report.buttons == 0x0000);
      });
      if (released.get_future().get()) {
        return;
      }
      std::this_thread::sleep_for(milliseconds(1));
    }
    std::fprintf(stderr, "the release report was not handled within 5 s\n");
  }

  RawPressWatch watch_;
  KeyInjector injector_;
  platform::UiThread& ui_;
  TimedMainForm& form_;
  const Stamps& stamps_;
  const std::shared_ptr<platform::sim::SimRemote> remote_;
  const milliseconds gap_;
};

void PrintRow(const char* name, const Samples& samples) {
  std::printf("    %-34s %8.1f %8.1f %8.1f %8.1f %9.1f\n", name, samples.Min(), samples.Median(),
              samples.Quantile(0.9), samples.Quantile(0.99), samples.Max());
}

}  // namespace

bool BenchLatency(const PrivateDisplay& display, int reports, milliseconds gap) {
  std::printf("(3) latency: from a report made available by the simulated Remote to the key press\n"
              "    received by a separate X client (XInput 2 raw event on the root window), %d reports,\n"
              "    each after an idle gap of %lld ms, beside the X round trip alone measured the same way\n"
              "    in the same run (one XTest key press from an idle connection after the same gap)\n",
              reports, static_cast<long long>(gap.count()));
  std::fflush(stdout);

  const test::TempDir folder;
  setenv("DISPLAY", display.Name().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);  // private (0700), as Qt wants it
  }
  int qtArgc = 1;
  char qtName[] = "program_bench";
  char* qtArgv[] = {qtName, nullptr};
  QApplication application(qtArgc, qtArgv);
  QApplication::setQuitOnLastWindowClosed(false);

  platform::qt::QtUiThread ui;
  const std::unique_ptr<platform::InputSink> sink = platform::x11::OpenX11InputSink(display.Name());
  mapping::Injection input(*sink);
  NoLauncher launcher;
  OffscreenView view;
  auto remote = std::make_shared<platform::sim::SimRemote>();
  Stamps stamps;
  remote->SetNotices({.readerOpened = nullptr, .reportRead = [&stamps] { Stamps::Note(stamps.readerAwake); }});
  TimedMainForm form(
      shell::MainFormServices{
          ui,
          [&ui, remote] {
            return std::make_unique<platform::sim::SimHidController>(
                ui, std::vector<std::shared_ptr<platform::sim::SimHidDevice>>{remote});
          },
          input,
          launcher,
          folder.Path() / "WiiQuibo_MK.ini",
          "WiiQuibo_MK-sim",
      },
      view, stamps);
  form.FormCreate();
  RunLoopFor(milliseconds(50));  // the first device change builds the list
  form.ComboBox0.SetItemIndex(0);  // motion sensor off
  form.ComboBox2.SetItemIndex(1);  // A: the Enter key
  form.Button1Click();
  if (form.WiiForm1() == nullptr || !form.WiiForm1()->Running()) {
    std::printf("    FAILED: the link did not start\n");
    return false;
  }

  Series series;
  Driver driver(display.Name(), ui, form, stamps, remote, gap);
  std::thread measuring([&] {
    series = driver.Run(reports);
    ui.Post([] { QCoreApplication::quit(); });
  });
  QCoreApplication::exec();
  measuring.join();
  form.S1Click();  // restore: the link stops

  if (series.program.empty() || series.roundTrip.empty()) {
    std::printf("    FAILED: no key press reached the X client (%d lost)\n", series.lost);
    return false;
  }
  const Samples program(series.program);
  const Samples roundTrip(series.roundTrip);
  std::printf("    in µs                                   min   median      p90      p99       max\n");
  PrintRow("program: Deliver to press received", program);
  PrintRow("X round trip alone", roundTrip);
  if (!series.handOff.empty()) {
    std::printf("    the program's steps, %zu samples:\n", series.handOff.size());
    PrintRow("  Deliver to the reader awake", Samples(series.wakeUp));
    PrintRow("  reader to HandleButtons", Samples(series.handOff));
    PrintRow("  HandleButtons to press received", Samples(series.injection));
  }
  const double added = program.Median() - roundTrip.Median();
  const double ratio = program.Quantile(0.99) / roundTrip.Quantile(0.99);
  std::printf("    the program adds %.1f µs at the median (ratio %.2f)   goal: %.0f µs at most, %s\n", added,
              program.Median() / roundTrip.Median(), kAddedGoalUs, added <= kAddedGoalUs ? "met" : "NOT met");
  std::printf("    p99 program / p99 round trip = %.2f (%+.1f µs)        goal: %.1f at most, %s\n", ratio,
              program.Quantile(0.99) - roundTrip.Quantile(0.99), kP99RatioGoal,
              ratio <= kP99RatioGoal ? "met" : "NOT met");
  std::printf("    %zu program samples, %zu round-trip samples, %d presses lost; after each press the\n"
              "    handler pauses %u ms, which is the remaining budget\n",
              program.Count(), roundTrip.Count(), series.lost, mapping::Injection::kPressPauseMs);
  return true;
}

}  // namespace wq::bench
