// Prints the activation button's centre in the main window's client area, "x y", from the
// window's layout table, for the package test's click.
#include <iostream>

#include "shell/qt/MainWindowLayout.h"

int main() {
  const QPoint centre = wq::shell::qt::ToQRect(wq::shell::kButton1Place).center();
  std::cout << centre.x() << ' ' << centre.y() << '\n';
  return 0;
}
