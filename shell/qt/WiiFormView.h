#pragma once

#include <QWidget>

#include "shell/WiiFormLayout.h"

namespace wq::link {
class TWiiForm1;
}

namespace wq::shell::qt {

// TWiiForm1's view: the link window on screen ("WiiRemote"), with the device list, Start and
// Stop, the report sizes and the counter period. It stays hidden in normal use; the hidden WiiForm button of the
// main window shows it. The link window must outlive it. UI thread only.
class WiiFormView final : public QWidget {
 public:
  explicit WiiFormView(link::TWiiForm1& form);

  static constexpr int kClientWidth = kWiiFormClientWidth;
  static constexpr int kClientHeight = kWiiFormClientHeight;
};

}  // namespace wq::shell::qt
