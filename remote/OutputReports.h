#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "remote/Memory.h"
#include "remote/ReportIds.h"

// The output reports the program sends the Remote, built in one place. Each is the report
// as it goes out, report ID first; the sender pads it to the device's output report length.
namespace wq::remote {

using OutputReport = std::vector<std::uint8_t>;

// Byte 1 of every output report: bit 0 runs the rumble motor, bit 1 asks for an
// acknowledgement (0x22). No report built here sets either.
inline constexpr std::uint8_t kRumbleFlag = 0x01;
inline constexpr std::uint8_t kAcknowledgeFlag = 0x02;
// Byte 1 of 0x12: send reports even when nothing changed.
inline constexpr std::uint8_t kContinuousFlag = 0x04;
// Byte 1 of 0x11: LED 1 to LED 4 in bits 4 to 7.
inline constexpr std::uint8_t kLed1 = 0x10;

// Whether the Remote answers `report` (report ID first) with an acknowledgement (0x22): a
// memory write always does, any other report when it sets kAcknowledgeFlag.
bool AsksForAcknowledgement(std::span<const std::uint8_t> report);

// 11 LL: the player LEDs (`leds` in bits 4-7).
OutputReport LedsReport(std::uint8_t leds);

// 12 TT MM: the data reporting mode `mode` (0x30-0x3F); reports only on change unless
// `continuous`.
OutputReport ReportingModeReport(InputReportId mode, bool continuous = false);

// 15 00: asks for a status report (0x20).
OutputReport StatusRequest();

// 17 MM AA AA AA SS SS: asks for `size` bytes from `address`, answered with 0x21 reports of
// up to kMemoryChunk bytes each.
OutputReport ReadMemoryRequest(AddressSpace space, std::uint32_t address, std::uint16_t size);

// 16 MM AA AA AA SS D*16: writes `data` (at most kMemoryChunk bytes) at `address`, answered
// with 0x22.
OutputReport WriteMemoryRequest(AddressSpace space, std::uint32_t address, std::span<const std::uint8_t> data);

// The read of the accelerometer's factory calibration (kCalibrationLength bytes at
// kCalibrationAddress in the EEPROM).
OutputReport CalibrationReadRequest();

}  // namespace wq::remote
