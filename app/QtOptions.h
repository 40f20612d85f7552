#pragma once

#include <QStringList>
#include <string>
#include <vector>

namespace wq::app {

// The command line as the program was started with it, without the options Qt's application
// object reads (those of QGuiApplication, QApplication and the X11 platform) and their
// values: what QCoreApplication::arguments() holds once that object exists. For reading the
// command line before that object, which needs a display, is made.
QStringList WithoutQtsOptions(const QStringList& arguments);

// The arguments in UTF-8.
std::vector<std::string> Utf8Words(const QStringList& arguments);

}  // namespace wq::app
