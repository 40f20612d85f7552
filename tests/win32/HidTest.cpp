#include "platform/win32/Win32HidController.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include <array>
#include <chrono>
#include <iostream>
#include <map>
#include <thread>

#include "platform/sim/ManualUiThread.h"
#include "platform/win32/ErrorText.h"
#include "platform/win32/Win32HidReader.h"
#include "platform/win32/WideText.h"
#include "remote/Identity.h"

namespace wq::platform::win32 {
namespace {

using namespace std::chrono_literals;

// A device as the fake system gives it.
struct FakeDevice {
  std::optional<HidAttributes> attributes;
  std::wstring product;
  std::wstring serial;
  HidCaps caps{22, 22};
  bool opens = true;
};

// The HID calls over a table of devices. Handles are events, which stand for the devices'
// handles; writes are recorded, and each channel takes them or fails with its error code.
class FakeHidApi final : public HidApi {
 public:
  std::vector<std::pair<std::wstring, FakeDevice>> devices;
  std::vector<std::vector<std::uint8_t>> interruptWrites;
  std::vector<std::vector<std::uint8_t>> controlWrites;
  DWORD interruptError = 0;  // 0: WriteFile takes the report
  DWORD controlError = 0;    // 0: HidD_SetOutputReport takes it
  std::vector<DWORD> openAccess;

  std::vector<std::wstring> DevicePaths() override {
    std::vector<std::wstring> paths;
    for (const auto& [path, device] : devices) {
      paths.push_back(path);
    }
    return paths;
  }
  UniqueHandle Open(const std::wstring& path, DWORD access, bool) override {
    openAccess.push_back(access);
    const FakeDevice& device = Find(path);
    if (!device.opens) {
      ::SetLastError(ERROR_ACCESS_DENIED);
      return UniqueHandle();
    }
    UniqueHandle handle(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    handles_[handle.Get()] = path;
    return handle;
  }
  std::optional<HidAttributes> Attributes(HANDLE handle) override { return Of(handle).attributes; }
  std::wstring ProductString(HANDLE handle) override { return Of(handle).product; }
  std::wstring SerialNumber(HANDLE handle) override { return Of(handle).serial; }
  std::optional<HidCaps> Caps(HANDLE handle) override { return Of(handle).caps; }
  bool Write(HANDLE, std::span<const std::uint8_t> report) override {
    return Record(interruptWrites, interruptError, report);
  }
  bool SetOutputReport(HANDLE, std::span<const std::uint8_t> report) override {
    return Record(controlWrites, controlError, report);
  }

 private:
  const FakeDevice& Find(const std::wstring& path) const {
    for (const auto& [name, device] : devices) {
      if (name == path) {
        return device;
      }
    }
    throw std::logic_error("no such fake device");
  }
  const FakeDevice& Of(HANDLE handle) const { return Find(handles_.at(handle)); }
  static bool Record(std::vector<std::vector<std::uint8_t>>& writes, DWORD error,
                     std::span<const std::uint8_t> report) {
    if (error != 0) {
      ::SetLastError(error);
      return false;
    }
    writes.emplace_back(report.begin(), report.end());
    return true;
  }

  std::map<HANDLE, std::wstring> handles_;
};

using Reports = std::vector<std::vector<std::uint8_t>>;

constexpr HidAttributes kRemote{remote::kVendorId, remote::kRemoteProductId};
constexpr HidAttributes kRemotePlus{remote::kVendorId, remote::kRemotePlusProductId};

class Win32Hid : public testing::Test {
 protected:
  Win32HidController& Controller() {
    if (!controller_) {
      controller_ = std::make_unique<Win32HidController>(ui_, std::unique_ptr<HidApi>(api_));
    }
    return *controller_;
  }
  std::vector<HidDeviceInfo> Listed() {
    std::vector<HidDeviceInfo> listed;
    Controller().Enumerate([&listed](const HidDeviceInfo& info, int index) {
      EXPECT_EQ(index, static_cast<int>(listed.size()));
      listed.push_back(info);
      return true;
    });
    return listed;
  }
  std::unique_ptr<HidDevice> OneRemote() {
    api_->devices = {{L"\\\\?\\hid#remote", {kRemote, L"Nintendo RVL-CNT-01", L"", {22, 22}}}};
    Listed();
    return Controller().CheckOutByIndex(0);
  }

  sim::ManualUiThread ui_;
  FakeHidApi* api_ = new FakeHidApi;  // owned by the controller once it is made
  std::unique_ptr<Win32HidController> controller_;
};

TEST_F(Win32Hid, ListsEveryDeviceThatAnswersWithItsIdsAndStrings) {
  api_->devices = {
      {L"\\\\?\\hid#keyboard", {HidAttributes{0x046D, 0xC31C}, L"USB Keyboard", L"", {9, 2}}},
      {L"\\\\?\\hid#remote", {kRemote, L"Nintendo RVL-CNT-01", L"00191d5a3c01", {22, 22}}},
      {L"\\\\?\\hid#locked", {kRemote, L"", L"", {22, 22}, false}},
      {L"\\\\?\\hid#silent", {std::nullopt, L"", L"", {22, 22}}},
      {L"\\\\?\\hid#plus", {kRemotePlus, L"Nintendo RVL-CNT-01-TR", L"", {22, 22}}},
      {L"\\\\?\\hid#pro", {kRemotePlus, L"Nintendo RVL-CNT-01-UC", L"", {49, 49}}},
      {L"\\\\?\\hid#名前", {HidAttributes{0x1234, 0x5678}, L"ゲームパッド", L"", {8, 8}}},
  };
  const std::vector<HidDeviceInfo> listed = Listed();
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_EQ(listed[0].Path, "\\\\?\\hid#keyboard");
  EXPECT_EQ(listed[1].Attributes.ProductID, remote::kRemoteProductId);
  EXPECT_EQ(listed[1].ProductName, "Nintendo RVL-CNT-01");
  EXPECT_EQ(listed[1].Unique, "00191d5a3c01");
  EXPECT_EQ(listed[2].ProductName, remote::kRemotePlusName);
  EXPECT_EQ(listed[3].Attributes.ProductID, remote::kRemotePlusProductId);
  EXPECT_NE(listed[3].ProductName, remote::kRemotePlusName);
  EXPECT_EQ(listed[4].Path, "\\\\?\\hid#名前");
  EXPECT_EQ(listed[4].ProductName, "ゲームパッド");
  // Enumeration only asks: no device is opened for reading or writing.
  for (const DWORD access : api_->openAccess) {
    EXPECT_EQ(access, 0u);
  }

  int calls = 0;
  Controller().Enumerate([&calls](const HidDeviceInfo&, int) { return ++calls < 2; });
  EXPECT_EQ(calls, 2);
}

TEST_F(Win32Hid, TellsOfDeviceChangesFirstOnceOnTheUiThread) {
  int changes = 0;
  Controller().SetOnDeviceChange([&changes] { ++changes; });
  EXPECT_EQ(changes, 0);
  ui_.RunPending();
  EXPECT_EQ(changes, 1);

  controller_.reset();  // a notice still queued when the controller is gone does nothing
  auto api = std::make_unique<FakeHidApi>();
  {
    Win32HidController gone(ui_, std::move(api));
    gone.SetOnDeviceChange([&changes] { ++changes; });
  }
  ui_.RunPending();
  EXPECT_EQ(changes, 1);
}

// Every HID interface that arrives or goes is told, from the event loop; other notices of the
// system (a volume, a change of the device tree) are not.
TEST_F(Win32Hid, TellsOfEachHidDeviceThatArrivesOrGoes) {
  int changes = 0;
  Controller().SetOnDeviceChange([&changes] { ++changes; });
  ui_.RunPending();
  HWND window = ::FindWindowExW(HWND_MESSAGE, nullptr, HidArrivals::kWindowClass, nullptr);
  ASSERT_NE(window, nullptr) << "the window of the device notices";
  const auto notice = [window](WPARAM event, DWORD type) {
    DEV_BROADCAST_DEVICEINTERFACE_W header{};
    header.dbcc_size = sizeof header;
    header.dbcc_devicetype = type;
    ::SendMessageW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&header));
  };
  notice(DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE);
  EXPECT_EQ(changes, 1) << "not from within the window procedure";
  ui_.RunPending();
  EXPECT_EQ(changes, 2);
  notice(DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE);
  notice(DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME);
  notice(DBT_DEVNODES_CHANGED, DBT_DEVTYP_DEVICEINTERFACE);
  ui_.RunPending();
  EXPECT_EQ(changes, 3);
}

TEST_F(Win32Hid, ChecksOutEachListedDeviceOnceAtATime) {
  std::unique_ptr<HidDevice> device = OneRemote();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->Info().Path, "\\\\?\\hid#remote");
  EXPECT_EQ(Controller().CheckOutByIndex(0), nullptr);
  EXPECT_EQ(Controller().CheckOutByIndex(1), nullptr);
  EXPECT_EQ(Controller().CheckOutByIndex(-1), nullptr);
  device.reset();
  EXPECT_NE(Controller().CheckOutByIndex(0), nullptr);
}

TEST_F(Win32Hid, WritesPaddedReportsToTheInterruptChannelElseTheControlChannel) {
  std::unique_ptr<HidDevice> device = OneRemote();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->GetCaps().OutputReportByteLength, 22);
  std::vector<std::uint8_t> padded(22, 0);
  padded[0] = 0x11;
  padded[1] = 0x10;

  const std::uint8_t leds[] = {0x11, 0x10};
  HidWrite write = device->WriteFile(leds);
  EXPECT_TRUE(write.Taken()) << write.error;
  EXPECT_EQ(write.written, 22u);
  EXPECT_EQ(api_->interruptWrites, Reports{padded});
  EXPECT_TRUE(api_->controlWrites.empty());

  api_->interruptError = ERROR_INVALID_FUNCTION;
  write = device->WriteFile(leds);
  EXPECT_TRUE(write.Taken()) << write.error;
  EXPECT_EQ(api_->controlWrites, Reports{padded});

  api_->controlError = ERROR_DEVICE_NOT_CONNECTED;
  write = device->WriteFile(leds);
  EXPECT_FALSE(write.Taken());
  EXPECT_EQ(write.written, 0u);
  EXPECT_EQ(write.error, StepFailure("write to \\\\?\\hid#remote (057E:0306)", ERROR_INVALID_FUNCTION) + "; " +
                             StepFailure("HidD_SetOutputReport", ERROR_DEVICE_NOT_CONNECTED));

  const std::vector<std::uint8_t> tooLong(23, 0x16);
  write = device->WriteFile(tooLong);
  EXPECT_EQ(write.error,
            "a report of 23 bytes does not fit the output reports of \\\\?\\hid#remote (057E:0306) (22 bytes)");
}

TEST_F(Win32Hid, ADeviceThatCannotBeOpenedSaysSoOnWriteAndOnRead) {
  std::unique_ptr<HidDevice> device = OneRemote();
  ASSERT_NE(device, nullptr);
  api_->devices[0].second.opens = false;
  EXPECT_FALSE(device->OpenFile());
  const std::uint8_t status[] = {0x15, 0x00};
  EXPECT_EQ(device->WriteFile(status).error, StepFailure("open \\\\?\\hid#remote (057E:0306)", ERROR_ACCESS_DENIED));
  try {
    device->OpenReader();
    FAIL() << "a reader was opened";
  } catch (const HidError& e) {
    EXPECT_EQ(std::string(e.what()),
              StepFailure("open \\\\?\\hid#remote (057E:0306) for reading", ERROR_ACCESS_DENIED));
  }
}

// The reader over a named pipe in message mode, which completes overlapped reads as a HID
// device does: one message a report, a read outstanding until one comes.
class Win32HidReaderTest : public testing::Test {
 protected:
  Win32HidReaderTest() {
    const std::wstring name = L"\\\\.\\pipe\\wq-hid-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++serial_);
    UniqueHandle server(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                                           PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1, 0, 64, 0, nullptr));
    device_.Reset(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(server && device_) << ErrorText(::GetLastError());
    reader_ = std::make_unique<Win32HidReader>(std::move(server), 22);
  }
  void Send(std::vector<std::uint8_t> report) {
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(device_.Get(), report.data(), static_cast<DWORD>(report.size()), &written, nullptr));
  }

  static inline int serial_ = 0;
  UniqueHandle device_;  // the device's side: what it sends, the reader reads
  std::unique_ptr<Win32HidReader> reader_;
  std::array<std::uint8_t, 22> buffer_{};
};

TEST_F(Win32HidReaderTest, ReadsEachReportWhetherItCameBeforeOrDuringTheWait) {
  EXPECT_EQ(reader_->Read(buffer_, 0ms).outcome, HidRead::Outcome::Nothing);
  Send({0x30, 0x00, 0x08});  // completes the read left outstanding
  HidRead read = reader_->Read(buffer_, 10s);
  ASSERT_EQ(read.outcome, HidRead::Outcome::Report);
  EXPECT_EQ(read.length, 3u);
  EXPECT_EQ(buffer_[2], 0x08);

  std::thread device([this] { Send({0x31, 0x00, 0x00, 0x82, 0x82, 0x9c}); });
  read = reader_->Read(buffer_, 10s);
  device.join();
  ASSERT_EQ(read.outcome, HidRead::Outcome::Report);
  EXPECT_EQ(read.length, 6u);
  EXPECT_EQ(buffer_[5], 0x9c);

  Send({0x30, 0x01, 0x02});
  std::array<std::uint8_t, 2> small{};
  read = reader_->Read(small, 10s);
  EXPECT_EQ(read.length, 2u) << "cut to the buffer";
  EXPECT_EQ(small[1], 0x01);
}

TEST_F(Win32HidReaderTest, AWakeEndsTheWaitNowOrTheNextOne) {
  reader_->Wake();
  EXPECT_EQ(reader_->Read(buffer_, 60s).outcome, HidRead::Outcome::Nothing);

  const auto start = std::chrono::steady_clock::now();
  std::thread waker([this] { reader_->Wake(); });
  // A wake that came first, before the wait began, ends it as well.
  EXPECT_EQ(reader_->Read(buffer_, 60s).outcome, HidRead::Outcome::Nothing);
  waker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);

  Send({0x30, 0x00, 0x00});  // the read outstanding through the wakes still takes it
  EXPECT_EQ(reader_->Read(buffer_, 10s).outcome, HidRead::Outcome::Report);
}

TEST_F(Win32HidReaderTest, ADeviceThatGoesFailsThisReadAndEveryLaterOne) {
  EXPECT_EQ(reader_->Read(buffer_, 0ms).outcome, HidRead::Outcome::Nothing);
  device_.Reset();
  EXPECT_EQ(reader_->Read(buffer_, 10s).outcome, HidRead::Outcome::Failed);
  EXPECT_EQ(reader_->Read(buffer_, 10s).outcome, HidRead::Outcome::Failed);
}

// The system's SetupAPI and hid.dll, where Wine has them: whatever it lists answers, and a
// list without a device is no error.
TEST(Win32SystemHid, EnumeratesWhatThereIsCleanly) {
  sim::ManualUiThread ui;
  Win32HidController controller(ui);
  int listed = 0;
  controller.Enumerate([&listed](const HidDeviceInfo& info, int) {
    EXPECT_FALSE(info.Path.empty());
    EXPECT_NE(info.Attributes.VendorID, 0);
    ++listed;
    return true;
  });
  EXPECT_EQ(controller.CheckOutByIndex(listed), nullptr);
  std::cout << "HID devices that Wine lists here: " << listed << '\n';
}

}  // namespace
}  // namespace wq::platform::win32
