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

namespace wq::shell::qt {
namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

template <typename Widget>
Widget* Placed(Widget* widget, const char* name, const QRect& place) {
  widget->setObjectName(Text(name));
  widget->setGeometry(place);
  return widget;
}

struct LabelPlace {
  const char* name;
  const char* text;
  QRect place;
};

// The grid right of the list: columns "Input" and "Output", rows "Size", "Count", "Speed",
// units on the right, the counter period under "Output".
constexpr std::array<LabelPlace, 9> kWiiFormLabels{{
    {"Label10", "Input", {208, 8, 42, 14}},
    {"Label4", "Output", {254, 8, 42, 14}},
    {"Label3", "Size", {172, 28, 34, 14}},
    {"Label12", "Count", {172, 52, 34, 14}},
    {"Label14", "Speed", {172, 76, 34, 14}},
    {"Label5", "bytes", {300, 28, 50, 14}},
    {"Label7", "reports", {300, 52, 50, 14}},
    {"Label9", "bytes/s", {300, 76, 50, 14}},
    {"Label18", "ms", {300, 104, 50, 14}},
}};

struct ReadOnlyEdit {
  const char* name;
  platform::TEdit link::TWiiForm1::*member;
  QRect place;
};

constexpr std::array<ReadOnlyEdit, 6> kReadOnlyEdits{{
    {"InRepSizeEdit", &link::TWiiForm1::InRepSizeEdit, {208, 24, 42, 20}},
    {"InRepCountEdit", &link::TWiiForm1::InRepCountEdit, {208, 48, 42, 20}},
    {"InRepSpeedEdit", &link::TWiiForm1::InRepSpeedEdit, {208, 72, 42, 20}},
    {"OutRepSizeEdit", &link::TWiiForm1::OutRepSizeEdit, {254, 24, 42, 20}},
    {"OutRepCountEdit", &link::TWiiForm1::OutRepCountEdit, {254, 48, 42, 20}},
    {"OutRepSpeedEdit", &link::TWiiForm1::OutRepSpeedEdit, {254, 72, 42, 20}},
}};

}  // namespace

WiiFormView::WiiFormView(link::TWiiForm1& form)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName("WiiForm1");
  setWindowTitle("WiiRemote");
  setFixedSize(kClientWidth, kClientHeight);
  Centre(*this);

  auto* list = Placed(new QListWidget(this), "ListBox0", {8, 8, 160, 120});
  Bind(*list, form.ListBox0);

  auto* start = Placed(new QPushButton(Text("スタート"), this), "Button1", {8, 136, 76, 25});
  connect(start, &QPushButton::clicked, this, Guarded([&form](bool) { form.Button1Click(); }));
  auto* stop = Placed(new QPushButton(Text("ストップ"), this), "Button2", {92, 136, 76, 25});
  connect(stop, &QPushButton::clicked, this, Guarded([&form](bool) { form.Button2Click(); }));

  for (const LabelPlace& row : kWiiFormLabels) {
    Placed(new QLabel(Text(row.text), this), row.name, row.place);
  }
  for (const ReadOnlyEdit& row : kReadOnlyEdits) {
    auto* edit = Placed(new QLineEdit(this), row.name, row.place);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    Bind(*edit, form.*row.member);
  }
  auto* edit0 = Placed(new QLineEdit(this), "Edit0", {254, 100, 42, 20});
  edit0->setMaxLength(static_cast<int>(link::TWiiForm1::Edit0MaxLength));
  Bind(*edit0, form.Edit0);

  auto* memo = Placed(new QPlainTextEdit(this), "Memo0", {8, 172, 337, 171});
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setTabChangesFocus(true);
}

}  // namespace wq::shell::qt
