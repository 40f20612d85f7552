#include "shell/qt/WiiFormView.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>

#include "link/WiiWindow1.h"
#include "shell/qt/ApplicationLook.h"
#include "shell/qt/Bindings.h"
#include "shell/qt/ErrorBox.h"
#include "shell/qt/MainWindowLayout.h"
#include "shell/WiiFormLayout.h"

namespace wq::shell::qt {
namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

template <typename Widget>
Widget* Placed(Widget* widget, const char* name, const Rect& place) {
  widget->setObjectName(Text(name));
  widget->setGeometry(ToQRect(place));
  return widget;
}

}  // namespace

WiiFormView::WiiFormView(link::TWiiForm1& form)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName("WiiForm1");
  setWindowTitle(kWiiFormCaption);
  setFixedSize(kClientWidth, kClientHeight);
  Centre(*this);

  auto* list = Placed(new QListWidget(this), "ListBox0", kWiiFormList);
  Bind(*list, form.ListBox0);

  auto* start = Placed(new QPushButton(Text(kWiiFormStartCaption), this), "Button1", kWiiFormStart);
  connect(start, &QPushButton::clicked, this, Guarded([&form](bool) { form.Button1Click(); }));
  auto* stop = Placed(new QPushButton(Text(kWiiFormStopCaption), this), "Button2", kWiiFormStop);
  connect(stop, &QPushButton::clicked, this, Guarded([&form](bool) { form.Button2Click(); }));

  for (const WiiFormLabel& row : kWiiFormLabels) {
    Placed(new QLabel(Text(row.text), this), row.name, row.place);
  }
  for (const WiiFormReadOnlyEdit& row : kWiiFormReadOnlyEdits) {
    auto* edit = Placed(new QLineEdit(this), row.name, row.place);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    Bind(*edit, form.*row.member);
  }
  auto* edit0 = Placed(new QLineEdit(this), "Edit0", kWiiFormEdit0);
  edit0->setMaxLength(static_cast<int>(link::TWiiForm1::Edit0MaxLength));
  Bind(*edit0, form.Edit0);

  auto* memo = Placed(new QPlainTextEdit(this), "Memo0", kWiiFormMemo);
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setTabChangesFocus(true);
}

}  // namespace wq::shell::qt
