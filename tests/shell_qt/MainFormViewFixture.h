#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sim/ManualUiThread.h"
#include "platform/sim/SimHidController.h"
#include "platform/sim/SimRemote.h"
#include "shell/MainWindow1.h"
#include "shell/qt/ApplicationLook.h"
#include "shell/qt/MainFormView.h"
#include "tests/mapping/FakeTargets.h"
#include "tests/support/RecordingInputSink.h"
#include "tests/support/TempDir.h"

namespace wq::shell::qt::test {

// One QApplication for the whole test program on the platform named, gone before the exit
// handlers run (Qt's own statics must outlive it).
class QtApplicationEnvironment : public testing::Environment {
 public:
  explicit QtApplicationEnvironment(const char* platform) : platform_(platform) {}
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", platform_);
    app_ = std::make_unique<QApplication>(argc_, argv_);
    SetApplicationFont();  // as the program does at start
  }
  void TearDown() override { app_.reset(); }

 private:
  const char* platform_;
  int argc_ = 1;
  char name_[16] = "wq_shell_qt";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

// Answers the next modal dialog once it shows: `answer` gets it.
inline void WhenModalShows(std::function<void(QWidget&)> answer) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      answer(*modal);
    }
  });
  timer->start(5);
}

// The real main window over the real form, the simulated Remote on the manual loop, input
// and launches recorded, the settings file in a folder of its own. The window is shown.
class MainFormViewFixture : public testing::Test {
 protected:
  MainFormViewFixture() {
    view = std::make_unique<MainFormView>();
    form = std::make_unique<TMainForm1>(
        MainFormServices{ui,
                         [this] {
                           auto made = std::make_unique<platform::sim::SimHidController>(
                               ui, std::vector<std::shared_ptr<platform::sim::SimHidDevice>>{remote});
                           controller = made.get();
                           return made;
                         },
                         input, launcher, dir / "WiiQuibo_MK.ini", "WiiQuibo_MK"},
        *view);
    view->BindForm(*form);
    form->FormCreate();
    ui.RunPending();
    view->show();
  }
  ~MainFormViewFixture() override {
    if (form->WiiForm1() != nullptr) {
      form->WiiForm1()->Button2Click();  // no reader left for the link window's end
    }
  }

  template <typename Widget>
  Widget& Find(const char* name) {
    auto* widget = view->findChild<Widget*>(QString::fromUtf8(name));
    if (widget == nullptr) {
      throw std::runtime_error(std::string("no widget ") + name);
    }
    return *widget;
  }

  wq::test::TempDir dir;
  platform::sim::ManualUiThread ui;
  std::shared_ptr<platform::sim::SimRemote> remote = std::make_shared<platform::sim::SimRemote>();
  // The link window's HID controller, once FormCreate has made it; owned by the link window.
  platform::sim::SimHidController* controller = nullptr;
  wq::test::RecordingInputSink sink;
  mapping::Injection input{sink};
  mapping::test::RecordingShell launcher{sink.events};
  std::unique_ptr<MainFormView> view;
  std::unique_ptr<TMainForm1> form;
};

}  // namespace wq::shell::qt::test
