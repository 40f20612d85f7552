#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The Remote's memory: its EEPROM and the register blocks of its parts, read with output
// report 0x17 and answered with input reports 0x21, written with 0x16 and acknowledged with
// 0x22.
namespace wq::remote {

// Bit 2 of byte 1 of 0x16 and 0x17.
enum class AddressSpace : std::uint8_t { Eeprom = 0x00, Registers = 0x04 };
constexpr std::uint8_t Byte(AddressSpace space) { return static_cast<std::uint8_t>(space); }

// One answer carries at most this many bytes; a write carries at most as many.
inline constexpr std::size_t kMemoryChunk = 16;

// Error codes of 0x21 and 0x22: a register block with nothing behind it (the extension port
// without an extension, the Motion Plus of a Remote that has none), and an address outside
// the EEPROM.
inline constexpr std::uint8_t kNoSuchRegister = 0x07;
inline constexpr std::uint8_t kBadAddress = 0x08;

// Register blocks (address bits 16-23): speaker, extension, Motion Plus, IR camera; and the
// offset of the six identity bytes in the extension and Motion Plus blocks.
inline constexpr std::uint32_t kSpeakerBlock = 0xA2;
inline constexpr std::uint32_t kExtensionBlock = 0xA4;
inline constexpr std::uint32_t kMotionPlusBlock = 0xA6;
inline constexpr std::uint32_t kCameraBlock = 0xB0;
inline constexpr std::uint32_t kIdentityOffset = 0x00FA;

// A read or write request (0x17: 17 MM AA AA AA SS SS; 0x16: 16 MM AA AA AA SS D*16). In
// the EEPROM only the low 16 bits of the address count.
struct MemoryRequest {
  AddressSpace space = AddressSpace::Eeprom;
  std::uint32_t address = 0;
  std::size_t size = 0;
  std::span<const std::uint8_t> data{};  // a write's bytes, as many as the report holds up to size
};

// The request in an output report 0x17 or 0x16 (report ID first); none for other reports or
// one too short for its header.
std::optional<MemoryRequest> ParseReadRequest(std::span<const std::uint8_t> report);
std::optional<MemoryRequest> ParseWriteRequest(std::span<const std::uint8_t> report);

// An input report 0x21: 21 BB BB SE AA AA D*16. S+1 data bytes were read, E is the error
// code (0: none), AA AA the low 16 bits of the first byte's address.
struct ReadAnswer {
  std::uint8_t error = 0;
  std::uint16_t address = 0;
  std::span<const std::uint8_t> data{};  // S+1 bytes, fewer when the report is cut short
};
std::optional<ReadAnswer> ParseReadAnswer(std::span<const std::uint8_t> report);

// An input report 0x22: 22 BB BB RR EE, the output report acknowledged and its error code.
struct Acknowledgement {
  std::uint8_t report = 0;
  std::uint8_t error = 0;
};
std::optional<Acknowledgement> ParseAcknowledgement(std::span<const std::uint8_t> report);

}  // namespace wq::remote
