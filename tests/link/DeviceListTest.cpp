/*
 * Checks how the form fills its device list, finds the Remote in it when Start (Button1Click) is
 * pressed, and reads the report sizes of a chosen entry. Most tests build the form through the
 * fixture's Create, drive it with clicks, plugging or queued UI work, then look at list items,
 * selection, reader state and the beeps, messages and closes counted by the hooks. The list exists
 * once the first device change has been delivered, so tests of earlier behaviour create the form
 * without running the loop. Two suites take their inputs from tables; the last test swaps in a
 * controller whose device cannot report its sizes.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "LinkFixture.h"

namespace wq::link::test {
namespace {

// The message a user without a registered Remote reads.
constexpr const char* kRemoteMissing = "Wiiリモコン(Nintendo RVL-CNT-01)がBluetoothデバイス登録されていません。";

// One lookup: the names in `devices` are keys of RemoteLookup::byName, and `items` is the expected
// list text in the same order.
struct LookupCase {
  const char* name;
  std::vector<std::string> devices;  // by name, in enumeration order
  std::vector<std::string> items;
  int selected;  // -1: the Remote is missing
};

class RemoteLookup : public LinkTest, public testing::WithParamInterface<LookupCase> {
 protected:
  std::shared_ptr<SimRemote> secondRemote = std::make_shared<SimRemote>("/dev/hidraw3");
  std::shared_ptr<SimHidDevice> remotePlus =
      MakeDevice(0x057E, 0x0330, "/dev/hidraw5", {22, 22}, "Nintendo RVL-CNT-01-TR");
  // The Wii U Pro Controller shares the Remote Plus's IDs.
  std::shared_ptr<SimHidDevice> proController =
      MakeDevice(0x057E, 0x0330, "/dev/hidraw6", {22, 22}, "Nintendo RVL-CNT-01-UC");
  // Declared after the device pointers because members are initialised in declaration order and
  // this map copies them; placed higher, it would copy pointers that are not constructed yet.
  std::map<std::string, std::shared_ptr<SimHidDevice>> byName{{"mouse", mouse},
                                                              {"remote", remote},
                                                              {"keyboard", keyboard},
                                                              {"secondRemote", secondRemote},
                                                              {"remotePlus", remotePlus},
                                                              {"proController", proController}};
};

// The search looks at item 0 last, as LB_SELECTSTRING does when told to start after item 0. In
// TwoRemotesTheLaterFirst items 0 and 2 carry the same text and 2 is selected; in OnlyDevice the
// search comes round to 0.
TEST_P(RemoteLookup, ListsEveryDeviceAndSelectsTheRemoteAsLbSelectStringDoes) {
  const LookupCase& c = GetParam();
  std::vector<std::shared_ptr<SimHidDevice>> devices;
  for (const std::string& name : c.devices) {
    // at() throws on a misspelled name, where operator[] would quietly add a null device to the
    // list.
    devices.push_back(byName.at(name));
  }
  Create(devices);

  EXPECT_EQ(form->ListBox0.Items(), c.items);
  EXPECT_EQ(form->ListBox0.ItemIndex(), -1);
  // Fatal on a mismatch, since the loop below indexes `devices` by the form's own count.
  ASSERT_EQ(form->DeviceCount(), static_cast<int>(devices.size()));
  for (int i = 0; i < form->DeviceCount(); ++i) {
    ASSERT_NE(form->DeviceAt(i), nullptr);
    EXPECT_EQ(form->DeviceAt(i)->Info().Path, devices[static_cast<std::size_t>(i)]->Profile().Path);
  }

  form->Button1Click();
  if (c.selected < 0) {
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(messages, std::vector<std::string>{kRemoteMissing});
    EXPECT_FALSE(form->Running());
    EXPECT_EQ(form->ReaderThread(), nullptr);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(form->ListBox0.ItemIndex(), -1);
    // Leaves before `selected` is used as an index: -1 cast to size_t would be far out of range.
    return;
  }
  EXPECT_EQ(beeps, 0);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(form->Running());
  EXPECT_EQ(form->ListBox0.ItemIndex(), c.selected);
  // The reader reads the selected device and no other.
  const auto& chosen = devices[static_cast<std::size_t>(c.selected)];
  // Item text cannot tell two Remotes apart, so the open reader on the simulated device proves
  // which one was really taken.
  EXPECT_EQ(chosen->OpenReaders(), 1);
  for (const auto& device : devices) {
    if (device != chosen) {
      EXPECT_EQ(device->OpenReaders(), 0);
    }
  }
  chosen->Deliver({0x30, 0x00, 0x08});
  ServeHandOff();
  EXPECT_EQ(handlers.buttons, std::vector<std::string>{"30:0008"});
}

// Product 0306 wins over 0330 wherever both are listed, even at item 0, which is otherwise
// searched last. The Remote Plus and the Pro Controller give identical item text, so text alone
// cannot decide: PlusAfterAProController must pass over item 0 and take 2, and ProControllerAlone
// must end as missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteLookup,
    testing::Values(
        LookupCase{"RemoteSecondOfThree",
                   {"mouse", "remote", "keyboard"},
                   {"Vendor=046D Product=C077", "Vendor=057E Product=0306", "Vendor=04D9 Product=1702"},
                   1},
        LookupCase{"OnlyDevice", {"remote"}, {"Vendor=057E Product=0306"}, 0},
        LookupCase{"TwoRemotesTheLaterFirst",
                   {"remote", "mouse", "secondRemote"},
                   {"Vendor=057E Product=0306", "Vendor=046D Product=C077", "Vendor=057E Product=0306"},
                   2},
        LookupCase{"NoRemote",
                   {"mouse", "keyboard"},
                   {"Vendor=046D Product=C077", "Vendor=04D9 Product=1702"},
                   -1},
        LookupCase{"NoDevice", {}, {}, -1},
        LookupCase{"RemotePlusAlone",
                   {"mouse", "remotePlus"},
                   {"Vendor=046D Product=C077", "Vendor=057E Product=0330"},
                   1},
        LookupCase{"OriginalRemoteBeforeAnEarlierPlus",
                   {"remotePlus", "mouse", "remote"},
                   {"Vendor=057E Product=0330", "Vendor=046D Product=C077", "Vendor=057E Product=0306"},
                   2},
        LookupCase{"OriginalRemoteAtItemZeroBeforeAPlus",
                   {"remote", "remotePlus"},
                   {"Vendor=057E Product=0306", "Vendor=057E Product=0330"},
                   0},
        LookupCase{"ProControllerAlone",
                   {"mouse", "proController"},
                   {"Vendor=046D Product=C077", "Vendor=057E Product=0330"},
                   -1},
        LookupCase{"PlusAfterAProController",
                   {"proController", "mouse", "remotePlus"},
                   {"Vendor=057E Product=0330", "Vendor=046D Product=C077", "Vendor=057E Product=0330"},
                   2},
        LookupCase{"PlusAtItemZeroBeforeAProController",
                   {"remotePlus", "proController"},
                   {"Vendor=057E Product=0330", "Vendor=057E Product=0330"},
                   0}),
    [](const testing::TestParamInfo<LookupCase>& param) { return param.param.name; });

// Item 1 is clicked first so that an untouched selection differs from the -1 of a fresh list.
TEST_F(LinkTest, MissingRemoteLeavesTheSelectionWhereItWas) {
  Create({mouse, keyboard});
  form->ListBox0.Click(1);
  form->Button1Click();
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(form->ListBox0.ItemIndex(), 1);
  EXPECT_FALSE(form->Running());
}

TEST_F(LinkTest, StartBeforeTheFirstDeviceChangeFindsNoRemote) {
  Create({mouse, remote}, /*runLoop=*/false);
  EXPECT_FALSE(form->HasDeviceList());
  form->Button1Click();
  EXPECT_EQ(messages, std::vector<std::string>{kRemoteMissing});
  EXPECT_FALSE(form->Running());

  ui.RunPending();  // the event loop delivers the first device change
  EXPECT_TRUE(form->HasDeviceList());
  // The same form starts now, so the failed attempt left nothing behind that blocks a later one.
  form->Button1Click();
  EXPECT_TRUE(form->Running());
}

// Plug alone changes nothing the test relies on; the stop and the rebuild are checked after
// RunPending has delivered the change.
TEST_F(LinkTest, DeviceChangeStopsTheLinkAndRebuildsTheListWithNothingSelected) {
  Create({mouse, remote});
  form->Button1Click();
  ASSERT_TRUE(form->Running());

  controller->Plug(keyboard);  // a HID device arrives while the link runs
  ui.RunPending();
  EXPECT_FALSE(form->Running());
  EXPECT_EQ(form->ReaderThread(), nullptr);
  EXPECT_FALSE(form->Timer1->Enabled());
  EXPECT_FALSE(form->Timer2->Enabled());
  EXPECT_EQ(remote->OpenReaders(), 0);
  EXPECT_EQ(form->ListBox0.Count(), 3);
  EXPECT_EQ(form->ListBox0.ItemIndex(), -1);
  // The old entries were given back before the new check-out, so every device is held again.
  ASSERT_EQ(form->DeviceCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(form->DeviceAt(i), nullptr) << i;
  }
  // A device change stops the link quietly: it is neither an error that closes the window nor a
  // missing Remote that beeps.
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(beeps, 0);

  controller->Unplug(remote);
  ui.RunPending();
  EXPECT_EQ(form->ListBox0.Items(),
            (std::vector<std::string>{"Vendor=046D Product=C077", "Vendor=04D9 Product=1702"}));
}

TEST_F(LinkTest, DeviceThatCannotBeCheckedOutKeepsItsItemAndCountsAsMissing) {
  Create({mouse, remote}, /*runLoop=*/false);
  // Taken before the first device change is delivered, so the form's own check-out of the Remote
  // fails. The variable has to live to the end of the test to keep the device held.
  auto heldElsewhere = remote->CheckOut();
  ui.RunPending();
  ASSERT_EQ(form->ListBox0.Count(), 2);
  ASSERT_EQ(form->DeviceCount(), 2);
  EXPECT_EQ(form->DeviceAt(1), nullptr);

  form->ListBox0.Click(1);  // nothing to read the sizes of
  EXPECT_EQ(form->InRepSizeEdit.Text(), "");
  form->Button1Click();
  EXPECT_FALSE(form->Running());
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(messages, std::vector<std::string>{kRemoteMissing});
  EXPECT_EQ(closes, 0);
}

// `caps` holds the lengths the device states, report ID byte included; `in` and `out` are the
// sizes the form should show.
struct SizesCase {
  platform::HidCaps caps;
  std::uint16_t in;
  std::uint16_t out;
};

class ReportSizes : public LinkTest, public testing::WithParamInterface<SizesCase> {};

TEST_P(ReportSizes, LeaveOutTheReportIdByteButZeroStaysZero) {
  Create({MakeDevice(0x1234, 0x5678, "/dev/hidraw9", GetParam().caps)});
  // Filled beforehand so that the click's emptying of these four fields can be seen.
  form->InRepCountEdit.SetText("1");
  form->InRepSpeedEdit.SetText("2");
  form->OutRepCountEdit.SetText("3");
  form->OutRepSpeedEdit.SetText("4");
  form->ListBox0.Click(0);
  EXPECT_EQ(form->InReportSize(), GetParam().in);
  EXPECT_EQ(form->OutReportSize(), GetParam().out);
  EXPECT_EQ(form->InRepSizeEdit.Text(), std::to_string(GetParam().in));
  EXPECT_EQ(form->OutRepSizeEdit.Text(), std::to_string(GetParam().out));
  for (const auto* edit : {&form->InRepCountEdit, &form->InRepSpeedEdit, &form->OutRepCountEdit,
                           &form->OutRepSpeedEdit}) {
    EXPECT_EQ(edit->Text(), "");
  }
}

// 22 becomes 21, and 65535 becomes 65534 without loss. Zero is the special case: taking one from
// it in 16 bits would wrap to 65535, a size for a report the device does not have.
INSTANTIATE_TEST_SUITE_P(Cases, ReportSizes,
                         testing::Values(SizesCase{{0, 22}, 0, 21}, SizesCase{{22, 0}, 21, 0},
                                         SizesCase{{1, 65535}, 0, 65534}));

// Calls the handler directly with the selection at -1. The "7" survives, whereas a click on a real
// item empties that field.
TEST_F(LinkTest, ListBox0ClickWithNothingSelectedChangesNothing) {
  Create({remote});
  form->InRepCountEdit.SetText("7");
  form->ListBox0Click();
  EXPECT_EQ(form->InReportSize(), 0);
  EXPECT_EQ(form->InRepSizeEdit.Text(), "");
  EXPECT_EQ(form->InRepCountEdit.Text(), "7");
}

// A controller whose one device, a Remote, fails to give its capabilities.
class BrokenCapsController : public platform::HidController {
 public:
  class Device : public platform::HidDevice {
   public:
    const platform::HidDeviceInfo& Info() const override { return info_; }
    platform::HidCaps GetCaps() override { throw platform::HidError("/dev/hidraw4: capabilities unreadable"); }
    bool OpenFile() override { return true; }
    void CloseFile() override {}
    platform::HidWrite WriteFile(std::span<const std::uint8_t>) override { return {0, "/dev/hidraw4: refused"}; }
    std::unique_ptr<platform::HidReader> OpenReader() override {
      // Recorded as a failure before the throw, because the form may catch the exception and the
      // test would otherwise pass unnoticed.
      ADD_FAILURE() << "no reader may be opened";
      throw platform::HidError("unexpected");
    }

   private:
    platform::HidDeviceInfo info_{{0x057E, 0x0306}, "/dev/hidraw4"};
  };

  // Keeps the handler without calling it, so the test decides when the first device change
  // happens.
  void SetOnDeviceChange(std::function<void()> handler) override { onChange = std::move(handler); }
  void Enumerate(const std::function<bool(const platform::HidDeviceInfo&, int)>& handler) override {
    // The temporary Device lives until this full expression ends, so the reference from Info() is
    // valid during the handler call but not after it.
    handler(Device().Info(), 0);
  }
  std::unique_ptr<platform::HidDevice> CheckOutByIndex(int) override { return std::make_unique<Device>(); }

  std::function<void()> onChange;
};

// The click and Start each run into the throwing GetCaps, hence one close after the first and two
// after the second. Start has to fail before it opens a reader, which OpenReader would report.
TEST_F(LinkTest, UnreadableSizesCloseTheMainWindowAndStartGoesNoFurther) {
  auto broken = std::make_unique<BrokenCapsController>();
  // Taken before the move hands ownership to the form; the pointer is good for as long as the form
  // keeps the controller.
  auto* brokenRaw = broken.get();
  form = std::make_unique<TWiiForm1>(ui, std::move(broken), handlers,
                                     WiiFormHooks{{}, {}, [this] { ++closes; }, {}});
  brokenRaw->onChange();
  form->ListBox0.Click(0);
  EXPECT_EQ(closes, 1);

  form->Button1Click();
  EXPECT_EQ(closes, 2);
  EXPECT_FALSE(form->Running());
  EXPECT_EQ(form->ReaderThread(), nullptr);
  EXPECT_FALSE(form->Timer1->Enabled());
}

}  // namespace
}  // namespace wq::link::test
