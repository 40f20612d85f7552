#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LinkFixture.h"
#include "remote/IrDots.h"

namespace wq::link::test {
namespace {

class CameraTest : public LinkTest {
 protected:
  // The report IDs of the writes that are not the counter reports, in order.
  static std::vector<std::uint8_t> SentIds(const SimHidDevice& device) {
    std::vector<std::uint8_t> ids;
    for (const Bytes& write : device.Writes()) {
      if (write.front() != 0x00) {
        ids.push_back(write.front());
      }
    }
    return ids;
  }

  bool StatusHandedOver(std::size_t count) {
    return WaitUntil([&] {
      ui.RunPending();
      return handlers.batteries.size() >= count;
    });
  }
};

// Where nobody else owns the Remote's mode, the link starts the camera itself, keeps the mode
// after a status report (the Remote stops reporting until it is set again) and switches the
// camera off when it stops.
TEST_F(CameraTest, WithoutADriverTheLinkRunsTheCameraAndStopSwitchesItOff) {
  Create({remote});
  EXPECT_FALSE(form->SetCameraOn(3)) << "not while the link is stopped";
  form->Button1Click();
  ASSERT_TRUE(form->SetCameraOn(3));
  EXPECT_TRUE(form->CameraOn());
  ASSERT_TRUE(WaitUntil([&] {
    ui.RunPending();
    return !form->SequencePending();
  }));
  EXPECT_EQ(remote->CameraFormat(), remote::IrFormat::Basic);
  EXPECT_EQ(remote->Mode(), 0x37);

  remote->ClearWrites();
  remote->Deliver({0x20, 0x00, 0x00, 0x10, 0x00, 0x00, 0xA0});
  ASSERT_TRUE(StatusHandedOver(1));
  const std::vector<Bytes> modes = WritesWithId(*remote, 0x12);
  ASSERT_EQ(modes.size(), 1u);
  EXPECT_EQ(Bytes(modes[0].begin(), modes[0].begin() + 3), (Bytes{0x12, 0x04, 0x37}));

  remote->ClearWrites();
  form->Button2Click();
  EXPECT_EQ(SentIds(*remote), (std::vector<std::uint8_t>{0x13, 0x1A, 0x12}));
  EXPECT_EQ(WritesWithId(*remote, 0x12).front()[2], 0x30) << "buttons only, on change";
  EXPECT_FALSE(remote->CameraFormat().has_value());
  EXPECT_FALSE(form->CameraOn());
}

// Where a driver owns the mode, the link holds its sensor devices and writes nothing of the
// camera or the mode; the stop lets go of them. Devices that cannot be held leave the camera off.
TEST_F(CameraTest, WithADriverTheLinkHoldsItsSensorDevicesAndWritesNothingOfTheCamera) {
  for (const auto driver : {SimDeviceProfile::Driver::SensorsOpen, SimDeviceProfile::Driver::SensorsRefused}) {
    const bool opens = driver == SimDeviceProfile::Driver::SensorsOpen;
    SCOPED_TRACE(opens ? "devices open" : "devices refused");
    SimDeviceProfile profile{{0x057E, 0x0306}, "/dev/hidraw4", {22, 22}};
    profile.ModeDriver = driver;
    const auto bound = std::make_shared<SimHidDevice>(profile);
    form.reset();
    handlers = RecordingHandlers{};
    Create({bound});
    form->Button1Click();
    ASSERT_TRUE(form->Running());
    EXPECT_EQ(form->SetCameraOn(3), opens);
    EXPECT_EQ(form->CameraOn(), opens);
    EXPECT_EQ(bound->DriverSensorsHeld(), opens);
    bound->Deliver({0x20, 0x00, 0x00, 0x10, 0x00, 0x00, 0xA0});
    ASSERT_TRUE(StatusHandedOver(1));
    form->Button2Click();
    EXPECT_FALSE(bound->DriverSensorsHeld());
    EXPECT_TRUE(SentIds(*bound).empty()) << SentIds(*bound).size() << " reports written";
  }
}

}  // namespace
}  // namespace wq::link::test
