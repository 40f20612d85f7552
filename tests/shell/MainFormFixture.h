#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/ManualUiThread.h"
#include "platform/sim/SimHidController.h"
#include "platform/sim/SimRemote.h"
#include "shell/MainWindow1.h"
#include "tests/mapping/FakeTargets.h"
#include "tests/shell/RecordingView.h"
#include "tests/support/RecordingInputSink.h"
#include "tests/support/TempDir.h"

namespace wq::shell::test {

using Bytes = std::vector<std::uint8_t>;
using Texts = std::vector<std::string>;
using platform::sim::SimDeviceProfile;
using platform::sim::SimHidController;
using platform::sim::SimHidDevice;
using platform::sim::SimRemote;

// The main window's logic on the manual loop, over a simulated mouse and Remote, with a
// recording view, input sink and launcher; its settings file in a folder of its own.
class MainFormTest : public testing::Test {
 protected:
  MainFormTest() {
    MakeForm();
  }

  void MakeForm() {
    form = std::make_unique<TMainForm1>(
        MainFormServices{ui,
                         [this] {
                           auto made = std::make_unique<SimHidController>(ui, devices);
                           controller = made.get();
                           return made;
                         },
                         input, launcher, settingsFile, "WiiQuibo_MK"},
        view);
  }

  // Start-up up to the running loop: the creation event, then the first device change.
  void StartUp() {
    form->FormCreate();
    ui.RunPending();
  }

  void WriteSettings(const std::string& text) { std::ofstream(settingsFile) << text; }

  link::TWiiForm1& Link() { return *form->WiiForm1(); }

  // Output reports the Remote received, as "11 10", "12 00 30" (the first three bytes).
  Texts Reports() {
    Texts found;
    for (const Bytes& write : remote->Writes()) {
      char text[16];
      std::snprintf(text, sizeof text, "%02x %02x %02x", write[0], write.size() > 1 ? write[1] : 0,
                    write.size() > 2 ? write[2] : 0);
      found.emplace_back(text);
    }
    return found;
  }

  wq::test::TempDir dir;
  std::filesystem::path settingsFile = dir / "WiiQuibo_MK.ini";
  platform::sim::ManualUiThread ui;
  std::shared_ptr<SimHidDevice> mouse = std::make_shared<SimHidDevice>(
      SimDeviceProfile{{0x046D, 0xC077}, "/dev/hidraw0", {5, 0}});
  std::shared_ptr<SimRemote> remote = std::make_shared<SimRemote>("/dev/hidraw1");
  std::vector<std::shared_ptr<SimHidDevice>> devices{mouse, remote};
  wq::test::RecordingInputSink sink;
  mapping::Injection input{sink};
  mapping::test::RecordingShell launcher{sink.events};
  RecordingView view;
  SimHidController* controller = nullptr;  // the link window's, once it is made
  std::unique_ptr<TMainForm1> form;        // last: goes first
};

}  // namespace wq::shell::test
