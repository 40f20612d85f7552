#pragma once

#include <cstdint>

// The Remote's report IDs, byte 0 of every report it sends or takes.
namespace wq::remote {

// What the host sends.
enum class OutputReportId : std::uint8_t {
  Rumble = 0x10,
  Leds = 0x11,               // 11 LL: player LEDs in bits 4-7
  DataReportingMode = 0x12,  // 12 TT MM: continuous flag, mode (an input report ID 0x30-0x3F)
  IrCameraEnable = 0x13,
  SpeakerEnable = 0x14,
  StatusRequest = 0x15,  // 15 00
  WriteMemory = 0x16,    // 16 MM AA AA AA SS D*16
  ReadMemory = 0x17,     // 17 MM AA AA AA SS SS
  SpeakerData = 0x18,
  SpeakerMute = 0x19,
  IrCameraEnable2 = 0x1A,
};

// The first and last output report the Remote declares.
inline constexpr OutputReportId kFirstOutputReport = OutputReportId::Rumble;
inline constexpr OutputReportId kLastOutputReport = OutputReportId::IrCameraEnable2;

// What the Remote sends. The data reports 0x30-0x3F are named by what follows the report ID:
// B core buttons (2 bytes), A accelerometer (3), I IR camera, E extension.
enum class InputReportId : std::uint8_t {
  StatusReport = 0x20,       // 20 BB BB LF 00 00 VV
  ReadMemory = 0x21,   // 21 BB BB SE AA AA D*16
  Acknowledge = 0x22,  // 22 BB BB RR EE
  ButtonData0 = 0x30,  // B
  ButtonData1 = 0x31,  // B A
  ButtonData2 = 0x32,  // B E*8
  ButtonData3 = 0x33,  // B A I*12
  ButtonData4 = 0x34,  // B E*19
  ButtonData5 = 0x35,  // B A E*16
  ButtonData6 = 0x36,  // B I*10 E*9
  ButtonData7 = 0x37,  // B A I*10 E*6
  ButtonDataD = 0x3D,  // E*21, no buttons
  ButtonDataE = 0x3E,  // interleaved halves of a B A I*36 report
  ButtonDataF = 0x3F,
};

constexpr std::uint8_t Byte(OutputReportId id) { return static_cast<std::uint8_t>(id); }
constexpr std::uint8_t Byte(InputReportId id) { return static_cast<std::uint8_t>(id); }

}  // namespace wq::remote
