// wq_hid_probe.exe: what the Windows HID layer shows the program, for trying Wine's HID bus
// against real devices (its hidraw backend): every HID device the controller lists, then, for
// the first Wii Remote, a status request written and the reports read back for two seconds.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/sim/ManualUiThread.h"
#include "platform/win32/Win32HidController.h"

int wmain() {
  using namespace wq::platform;
  sim::ManualUiThread ui;
  win32::Win32HidController controller(ui);
  int remote = -1;
  int listed = 0;
  controller.Enumerate([&](const HidDeviceInfo& device, int index) {
    std::printf("device %d: %04X:%04X \"%s\" %s\n", index, device.Attributes.VendorID, device.Attributes.ProductID,
                device.ProductName.c_str(), device.Path.c_str());
    if (remote < 0 && device.Attributes.VendorID == 0x057E &&
        (device.Attributes.ProductID == 0x0306 || device.Attributes.ProductID == 0x0330)) {
      remote = index;
    }
    ++listed;
    return true;
  });
  std::printf("%d HID devices listed\n", listed);
  if (remote < 0) {
    std::printf("no Wii Remote among them\n");
    return 1;
  }
  std::unique_ptr<HidDevice> device = controller.CheckOutByIndex(remote);
  const HidCaps caps = device->GetCaps();
  std::printf("Remote: input report %u bytes, output report %u bytes\n", caps.InputReportByteLength,
              caps.OutputReportByteLength);
  std::unique_ptr<HidReader> reader;
  try {
    reader = device->OpenReader();
  } catch (const HidError& error) {
    std::printf("cannot read: %s\n", error.what());
    return 1;
  }
  std::vector<std::uint8_t> request(caps.OutputReportByteLength > 0 ? caps.OutputReportByteLength : 22, 0);
  request[0] = 0x15;
  const HidWrite written = device->WriteFile(request);
  std::printf("status request: %s\n", written.Taken() ? "taken" : written.error.c_str());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::vector<std::uint8_t> buffer(64);
  int reports = 0;
  while (std::chrono::steady_clock::now() < until) {
    const HidRead read = reader->Read(buffer, std::chrono::milliseconds(200));
    if (read.outcome == HidRead::Outcome::Failed) {
      std::printf("read failed\n");
      break;
    }
    if (read.outcome == HidRead::Outcome::Report) {
      std::string hex;
      for (std::size_t i = 0; i < read.length && i < 8; ++i) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02x ", buffer[i]);
        hex += digits;
      }
      std::printf("report: %s\n", hex.c_str());
      ++reports;
    }
  }
  std::printf("%d reports read\n", reports);
  return reports > 0 ? 0 : 1;
}
