#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/ReportDescriptor.h"

namespace wq::platform {

// The check a write passes before it reaches a hidraw node, as the Windows HID stack checks
// a WriteFile: byte 0 of `report` must be the ID of an output report the device declares
// (0 where it numbers no reports), so a report 0x00 never reaches a device with numbered
// reports, and the buffer must hold that whole report. Gives the number of bytes to write:
// the report ID byte and the declared report's own data bytes, however long the buffer is.
// The Windows stack takes a buffer of OutputReportByteLength bytes and sends the report
// with the length it knows; hidraw sends exactly the bytes it is given, so it must get the
// report's true size and not the zero padding up to the longest report.
// Nothing when the write is to be refused. Pure; any thread.
std::optional<std::size_t> OutputReportWriteLength(const ReportLayout& layout,
                                                   std::span<const std::uint8_t> report);

}  // namespace wq::platform
