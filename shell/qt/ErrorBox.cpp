#include "shell/qt/ErrorBox.h"

#include <QMessageBox>
#include <QString>

namespace wq::shell::qt {

std::string ExceptionMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

void ShowErrorBox(const std::string& message) {
  QString text = QString::fromStdString(message);
  if (!text.isEmpty() && !text.endsWith(u'.')) {
    text += u'.';
  }
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok);
  box.exec();
}

void ShowException(const std::exception_ptr& error) { ShowErrorBox(ExceptionMessage(error)); }

void ShowMessageBox(QWidget* parent, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle), QString::fromStdString(text),
                  QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace wq::shell::qt
