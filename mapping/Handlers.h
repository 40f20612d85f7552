#pragma once

#include <cstdint>
#include <string>

#include "mapping/AssignmentView.h"
#include "mapping/Injection.h"
#include "platform/ShellLauncher.h"

namespace wq::mapping {

// Everything the two handlers act on.
struct MappingTargets {
  const AssignmentView& controls;
  Injection& input;
  platform::ShellLauncher& shell;
};

// The motion offsets of the latest report and whether that report carried them.
struct MotionOffsets {
  std::int32_t AccelX = 0;
  std::int32_t AccelY = 0;
  bool Delivered = false;
};

// A launch text must fit the launch buffer with its terminating zero.
inline constexpr std::size_t kLaunchBufferSize = 1000;

// Once per decoded report: first the motion step (the cursor follows the accelerometer
// when the motion sensor is on and the report carried it), then at most one of the seven
// buttons acts, as the user assigned it. A click or key repeats for every report that
// shows its button held; a launch happens only in the report in which its button becomes
// pressed (`previousButtonText`: the report before, empty when there was none).
void HandleButtons(const MappingTargets& targets, const std::string& reportIdText,
                   const std::string& buttonText, const std::string& previousButtonText,
                   const MotionOffsets& motion);

// On every tick of the cross-key timer, with the latest report's texts: the held direction
// moves the cursor, presses the arrow keys, or presses Shift+Tab or Tab, by ComboBox1.
void HandleCrossKey(const MappingTargets& targets, const std::string& reportIdText,
                    const std::string& buttonText);

}  // namespace wq::mapping
