// The Remote's vocabulary against the simulated Remote, which answers as a Remote does: what
// the link asks is understood, and what comes back is read the way it was meant.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/RemoteModel.h"
#include "remote/DataReports.h"
#include "remote/InputReport.h"
#include "remote/Memory.h"
#include "remote/OutputReports.h"
#include "remote/Status.h"

namespace wq::remote {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::sim::RemoteKind;
using platform::sim::RemoteModel;

TEST(DataReports, WhatEachReportIdCarries) {
  struct Case {
    std::uint8_t id;
    bool buttons;
    bool accelerometer;
    bool requestAnswer;
  };
  const std::vector<Case> cases = {
      {0x20, true, false, true},   {0x21, true, false, true},   {0x22, true, false, true},
      {0x30, true, false, false},  {0x31, true, true, false},   {0x32, true, false, false},
      {0x33, true, true, false},   {0x34, true, false, false},  {0x35, true, true, false},
      {0x36, true, false, false},  {0x37, true, true, false},   {0x3D, false, false, false},
      {0x3E, true, false, false},  {0x3F, true, false, false},  {0x23, false, false, false},
      {0x38, false, false, false}, {0x11, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CarriesCoreButtons(c.id), c.buttons) << std::hex << int{c.id};
    EXPECT_EQ(CarriesAccelerometer(c.id), c.accelerometer) << std::hex << int{c.id};
    EXPECT_EQ(IsRequestAnswer(c.id), c.requestAnswer) << std::hex << int{c.id};
  }
}

TEST(RemoteStatus, TheBatteryAndTheFlagsOfAStatusReport) {
  struct Case {
    Bytes report;
    std::optional<RemoteStatus> status;
  };
  const std::vector<Case> cases = {
      // A held, LED 1 lit, battery low, an extension in: 20 BB BB LF 00 00 VV.
      {{0x20, 0x00, 0x28, 0x13, 0x00, 0x00, 0x1A}, RemoteStatus{0x0008, 0x13, 0x1A}},
      {{0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC8}, RemoteStatus{0x0000, 0x00, 0xC8}},
      {{0x20, 0x00, 0x00, 0x00, 0x00, 0x00}, std::nullopt},  // cut short
      {{0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC8}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<RemoteStatus> status = ParseStatus(c.report);
    ASSERT_EQ(status.has_value(), c.status.has_value()) << testing::PrintToString(c.report);
    if (status) {
      EXPECT_EQ(status->buttons, c.status->buttons);
      EXPECT_EQ(status->battery, c.status->battery);
      EXPECT_EQ(status->Leds(), c.status->flags & 0xF0);
      EXPECT_EQ(status->BatteryLow(), (c.status->flags & 0x01) != 0);
      EXPECT_EQ(status->ExtensionPlugged(), (c.status->flags & 0x02) != 0);
    }
  }
  RemoteModel model(RemoteKind::ProController);  // a Remote with something in its port
  model.Receive(LedsReport(kLed1));
  const std::vector<Bytes> answers = model.Receive(StatusRequest());
  ASSERT_EQ(answers.size(), 1u);
  const std::optional<RemoteStatus> status = ParseStatus(answers[0]);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->battery, RemoteModel::kBattery);
  EXPECT_EQ(status->Leds(), kLed1);
  EXPECT_TRUE(status->ExtensionPlugged());
  EXPECT_FALSE(status->BatteryLow());
}

TEST(RemoteStatus, TheBatteryLevelAsAPercentage) {
  struct Case {
    std::uint8_t level;
    int percent;
  };
  const std::vector<Case> cases = {
      {0xFF, 100}, {0xD0, 100}, {0xC8, 100},  // fresh cells, and above
      {0xB3, 91},                              // above this SDL says full
      {0x69, 60},                              // the console's four bars begin
      {0x50, 41},  {0x33, 20},                 // SDL's medium ends
      {0x0E, 5},   {0x0D, 5},  {0x00, 0},      // SDL's empty
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BatteryPercent(c.level), c.percent) << std::hex << int{c.level};
  }
  int before = 0;
  for (int level = 0; level <= 0xFF; ++level) {
    const int percent = BatteryPercent(static_cast<std::uint8_t>(level));
    EXPECT_GE(percent, before) << "never falls as the level rises: " << level;
    before = percent;
  }
}

TEST(Memory, RequestsCarryTheirSpaceAddressAndSize) {
  const std::optional<MemoryRequest> read =
      ParseReadRequest(ReadMemoryRequest(AddressSpace::Registers, 0xB00030, 0x0102));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->space, AddressSpace::Registers);
  EXPECT_EQ(read->address, 0xB00030u);
  EXPECT_EQ(read->size, 0x0102u);
  // In the EEPROM only the low 16 bits of the address count.
  EXPECT_EQ(ParseReadRequest(Bytes{0x17, 0x00, 0x12, 0x34, 0x56, 0x00, 0x01})->address, 0x3456u);

  const Bytes data = {0x08, 0x01};
  const Bytes write = WriteMemoryRequest(AddressSpace::Registers, 0xB00030, data);
  EXPECT_EQ(write.size(), 22u) << "a write report always carries 16 data bytes";
  const std::optional<MemoryRequest> parsed = ParseWriteRequest(write);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->address, 0xB00030u);
  EXPECT_EQ(Bytes(parsed->data.begin(), parsed->data.end()), data);
  EXPECT_THROW(WriteMemoryRequest(AddressSpace::Eeprom, 0, Bytes(17, 0x00)), std::invalid_argument);

  EXPECT_FALSE(ParseReadRequest(Bytes{0x17, 0x00, 0x00, 0x00, 0x16, 0x00}));  // cut short
  EXPECT_FALSE(ParseWriteRequest(ReadMemoryRequest(AddressSpace::Eeprom, 0x16, 1)));
}

TEST(Memory, AWriteIsAcknowledgedAndReadsBackFromTheSimulatedRemote) {
  RemoteModel model;
  const Bytes data = {0x08, 0x01, 0x02};
  const std::vector<Bytes> acks = model.Receive(WriteMemoryRequest(AddressSpace::Registers, 0xB00030, data));
  ASSERT_EQ(acks.size(), 1u);
  const std::optional<Acknowledgement> ack = ParseAcknowledgement(acks[0]);
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->report, Byte(OutputReportId::WriteMemory));
  EXPECT_EQ(ack->error, 0x00);

  const std::vector<Bytes> answers = model.Receive(ReadMemoryRequest(AddressSpace::Registers, 0xB00030, 3));
  ASSERT_EQ(answers.size(), 1u);
  const std::optional<ReadAnswer> answer = ParseReadAnswer(answers[0]);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->error, 0x00);
  EXPECT_EQ(answer->address, 0x0030);
  EXPECT_EQ(Bytes(answer->data.begin(), answer->data.end()), data);

  // An original Remote has no Motion Plus behind 0xA600FA.
  const std::vector<Bytes> missing = model.Receive(ReadMemoryRequest(AddressSpace::Registers, 0xA600FA, 6));
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(ParseReadAnswer(missing[0])->error, kNoSuchRegister);
  // A read of 20 bytes comes in two answers, 16 and 4.
  const std::vector<Bytes> two = model.Receive(ReadMemoryRequest(AddressSpace::Eeprom, 0x0000, 20));
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(ParseReadAnswer(two[0])->data.size(), 16u);
  EXPECT_EQ(ParseReadAnswer(two[1])->data.size(), 4u);
  EXPECT_EQ(ParseReadAnswer(two[1])->address, 0x0010);
}

TEST(OutputReports, TheModeAndLedsAsTheSimulatedRemoteTakesThem) {
  RemoteModel model;
  const std::vector<Bytes> answers = model.Receive(ReportingModeReport(InputReportId::ButtonData1, true));
  EXPECT_EQ(model.Mode(), 0x31);
  EXPECT_TRUE(model.Continuous());
  ASSERT_EQ(answers.size(), 1u);
  const InputReport report = ParseInputReport(answers[0], {});
  EXPECT_TRUE(report.Is(InputReportId::ButtonData1));
  EXPECT_TRUE(report.accel);

  model.Receive(ReportingModeReport(InputReportId::ButtonData0));
  EXPECT_EQ(model.Mode(), 0x30);
  EXPECT_FALSE(model.Continuous());
  model.Receive(LedsReport(0xA0));
  EXPECT_EQ(model.Leds(), 0xA0);
  EXPECT_FALSE(model.Rumble());
}

}  // namespace
}  // namespace wq::remote
