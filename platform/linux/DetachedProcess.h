#pragma once

#include "platform/linux/LaunchPlan.h"

namespace wq::platform::launch {

// Starts the command as a detached process: in a session of its own, reparented away from
// this process (nothing to reap, no zombie), stdin, stdout and stderr on /dev/null, no other
// descriptor of this process open, default signal handling, this process's working
// directory. Returns once the start has been handed off; false only when no process could
// be created. Whether the program then runs is not reported.
bool StartDetached(LaunchCommand command);

}  // namespace wq::platform::launch
