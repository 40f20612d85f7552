#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Hid.h"
#include "platform/UniqueFd.h"

namespace wq::platform {

// The milliseconds poll(2) is given for a wait slice: within 0 and INT_MAX.
int PollMilliseconds(std::chrono::milliseconds slice);

// A read of a hidraw node, waited on in slices. Each wait polls the node together with a
// wake-up eventfd, so that Wake ends it at once; once the node is readable it reads one
// report (report ID first, cut to the buffer). Created on the UI thread, then used and
// destroyed by the reader thread alone; Wake may come from any thread meanwhile.
class SlicedReader final : public HidReader {
 public:
  // `node`: the node open for reading, best non-blocking; `wake`: an eventfd, non-blocking.
  SlicedReader(UniqueFd node, UniqueFd wake);

  // False once a read has failed (the device is gone, as a Windows read cannot be started
  // after a removal) and for a buffer that cannot hold a report.
  bool StartRead(std::span<std::uint8_t> buffer) override;
  // Waits at most `slice`: true when the read completed, with a report or failed (the node
  // reported an error or hang-up, or its read failed: the device went away). False when the
  // slice ran out, a Wake ended it, or a signal interrupted it; the read then stays
  // outstanding.
  bool WaitForRead(std::chrono::milliseconds slice) override;
  std::size_t ReadResult() override { return result_; }
  void CancelRead() override;
  void Wake() override;

 private:
  bool Fail();

  const UniqueFd node_;
  const UniqueFd wake_;
  std::span<std::uint8_t> buffer_;
  bool outstanding_ = false;
  bool dead_ = false;
  std::size_t result_ = 0;
};

}  // namespace wq::platform
