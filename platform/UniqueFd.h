#pragma once

// The owner of a file descriptor lives with the POSIX file backend; the Linux backends and
// their tests reach it through this name as well.
#include "platform/posix/UniqueFd.h"
