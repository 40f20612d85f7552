#pragma once

#include <QWidget>

namespace wq::shell::qt {

// The main window's decoration behind every control: the rounded rectangles and the callout
// bars, painted in one go.
class Backdrop final : public QWidget {
 public:
  explicit Backdrop(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace wq::shell::qt
