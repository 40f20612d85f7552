#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "mapping/Handlers.h"
#include "tests/support/RecordingInputSink.h"

namespace wq::mapping::test {

// Buttons written as four hex digits, first byte first ("0008" is A); none for "".
inline std::optional<remote::CoreButtons> Buttons(const std::string& hex) {
  if (hex.empty()) {
    return std::nullopt;
  }
  return static_cast<remote::CoreButtons>(std::stoul(hex, nullptr, 16));
}

// The assignment controls as plain values.
struct FakeAssignments : AssignmentView {
  std::array<int, 6> comboBoxes = {0, 0, 0, 1, 1, 0};  // the Mouse Style preset
  std::array<std::string, 4> edits = {"", "https://home.example", "/usr/bin/one", "two"};
  int ComboBoxItemIndex(int comboBox) const override { return comboBoxes.at(static_cast<std::size_t>(comboBox)); }
  std::string EditText(int edit) const override { return edits.at(static_cast<std::size_t>(edit)); }
};

// Records launches into the same event list as the input, so their order shows.
struct RecordingShell : platform::ShellLauncher {
  explicit RecordingShell(std::vector<std::string>& events) : events_(events) {}
  void Open(std::string_view target) override { events_.push_back("launch " + std::string(target)); }
  std::vector<std::string>& events_;
};

struct MappingFixture {
  wq::test::RecordingInputSink sink;
  Injection input{sink};
  FakeAssignments controls;
  RecordingShell shell{sink.events};
  MappingTargets targets{controls, input, shell};
};

}  // namespace wq::mapping::test
