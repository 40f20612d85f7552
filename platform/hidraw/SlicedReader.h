#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Hid.h"
#include "platform/UniqueFd.h"

namespace wq::platform::hidraw {

// The milliseconds poll(2) is given for a wait slice: within 0 and INT_MAX.
int PollMilliseconds(std::chrono::milliseconds slice);

// The reads of a hidraw node, each waited for at most the time the reader thread gives it.
// Each wait polls the node together with a wake-up eventfd, so that Wake ends it at once; once
// the node is readable it reads one report (report ID first, cut to the buffer). Created on
// the UI thread, then used and destroyed by the reader thread alone; Wake may come from any
// thread meanwhile.
class SlicedReader final : public HidReader {
 public:
  // `node`: the node open for reading, best non-blocking; `wake`: an eventfd, non-blocking.
  SlicedReader(UniqueFd node, UniqueFd wake);

  // Failed when the node reported an error or hang-up or its read failed (the device went
  // away), and from then on at once; also for a buffer that cannot hold a report. Nothing
  // when the time ran out, a Wake ended the wait, or a signal interrupted it.
  HidRead Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
  void Wake() override;

 private:
  HidRead Fail();

  const UniqueFd node_;
  const UniqueFd wake_;
  bool dead_ = false;
};

}  // namespace wq::platform::hidraw
