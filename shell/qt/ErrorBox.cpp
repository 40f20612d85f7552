#include "shell/qt/ErrorBox.h"

#include <QMessageBox>
#include <QString>

#include "shell/ErrorMessages.h"

namespace wq::shell::qt {

void ShowErrorBox(const std::string& message) {
  const QString text = QString::fromStdString(ErrorBoxText(message));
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
