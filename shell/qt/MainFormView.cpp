#include "shell/qt/MainFormView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgWidget>
#include <QToolButton>
#include <variant>
#include <vector>

#include "platform/Overloaded.h"
#include "shell/MainWindow1.h"
#include "shell/qt/Art.h"
#include "shell/qt/Backdrop.h"
#include "shell/qt/Bindings.h"
#include "shell/qt/DropDownList.h"
#include "shell/qt/ErrorBox.h"
#include "shell/qt/MainWindowLayout.h"
#include "shell/qt/TrayIcon.h"
#include "shell/qt/TrayIconClicks.h"
#include "shell/qt/WiiFormView.h"

namespace wq::shell::qt {
namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

void PlaceWidget(QWidget& widget, const char* name, const QRect& place) {
  widget.setObjectName(Text(name));
  widget.setGeometry(place);
}

// The user's action runs the form's handler; its errors go to the error box.
template <typename Sender, typename Signal>
void ConnectHandler(Sender& sender, Signal signal, TMainForm1& form, void (TMainForm1::*handler)()) {
  QObject::connect(&sender, signal, &sender, Guarded([&form, handler](auto&&...) { (form.*handler)(); }));
}

QPushButton& AddPushButton(QWidget& parent, const ButtonRow& row, TMainForm1& form) {
  auto* button = new QPushButton(Text(row.caption), &parent);
  PlaceWidget(*button, row.name, ToQRect(row.place));
  button->setToolTip(Text(row.hint));
  ConnectHandler(*button, &QPushButton::clicked, form, row.handler);
  return *button;
}

// A picture button with a folder on it, which picks a file for the edit beside it.
void AddFolderButton(QWidget& parent, const ButtonRow& row, TMainForm1& form) {
  auto* button = new QToolButton(&parent);
  PlaceWidget(*button, row.name, ToQRect(row.place));
  button->setToolTip(Text(row.hint));
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRaise(true);
  button->setIcon(FolderIcon());
  button->setIconSize(QSize(16, 16));
  ConnectHandler(*button, &QToolButton::clicked, form, row.handler);
}

// The widget of one assignment control, bound to it; the control's kind chooses the widget.
QWidget& AddAssignmentWidget(QWidget& parent, const AssignmentRow& row, TMainForm1& form,
                             std::vector<QRadioButton*>& radioGroup) {
  QWidget* widget = std::visit(
      platform::Overloaded{
          [&](platform::TComboBox TMainForm1::*member) -> QWidget* {
            auto* box = new DropDownList(&parent);
            box->setMaxVisibleItems(20);
            box->setCursor(Qt::PointingHandCursor);
            Bind(*box, form.*member);
            return box;
          },
          [&](platform::TEdit TMainForm1::*member) -> QWidget* {
            auto* edit = new QLineEdit(&parent);
            Bind(*edit, form.*member);
            return edit;
          },
          [&](platform::TRadioButton TMainForm1::*member) -> QWidget* {
            auto* radio = new QRadioButton(&parent);
            QFont font = radio->font();
            font.setPixelSize(16);
            radio->setFont(font);
            QPalette white = radio->palette();
            white.setColor(QPalette::WindowText, Qt::white);
            radio->setPalette(white);
            Bind(*radio, form.*member);
            radioGroup.push_back(radio);
            return radio;
          },
      },
      row.control);
  PlaceWidget(*widget, row.name, ToQRect(row.place));
  widget->setToolTip(Text(row.hint));
  return *widget;
}

void FillMenu(QMenu& menu, TMainForm1& form) {
  for (const MenuRow& row : kPopupMenu1) {
    if (row.caption == nullptr) {
      menu.addSeparator()->setObjectName(Text(row.name));
      continue;
    }
    QAction* action = menu.addAction(Text(row.caption));
    action->setObjectName(Text(row.name));
    ConnectHandler(*action, &QAction::triggered, form, row.handler);
    if (row.setting != nullptr) {
      action->setCheckable(true);
      // As the setting is whenever the menu opens: the settings file may have turned it on.
      QObject::connect(&menu, &QMenu::aboutToShow, action,
                       [action, &form, setting = row.setting] { action->setChecked(form.*setting); });
    }
  }
}

// The file filter of the pickers. As on the desktop it comes from, "*.*" means every file,
// those without a dot in their name included.
constexpr const char* kAllFilesFilter = "すべてのファイル (*.*)";

}  // namespace

MainFormView::MainFormView()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      PopupMenu1_(new QMenu(this)) {
  setObjectName("MainForm1");
  setWindowTitle(Text(kMainCaption));
  setFixedSize(kMainClientWidth, kMainClientHeight);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(128, 128, 128));
  setPalette(grey);
  setAutoFillBackground(true);
  setWindowIcon(ApplicationIcon());

  new Backdrop(this);
  auto* image = new QSvgWidget(Text(kRemotePicture), this);
  PlaceWidget(*image, "Image1", ToQRect(kImage1));
  new Callouts(this);
  for (const LabelRow& row : kLabels) {
    auto* label = new QLabel(Text(row.text), this);
    PlaceWidget(*label, row.name, ToQRect(row.place));
    label->setAlignment((row.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
  }

  PopupMenu1_->setObjectName("PopupMenu1");
}

MainFormView::~MainFormView() = default;

void MainFormView::BindForm(TMainForm1& form) {
  form_ = &form;

  QPushButton& button1 = AddPushButton(*this, kButton1, form);
  button1.setCursor(Qt::PointingHandCursor);
  AddPushButton(*this, kButton2, form).setVisible(false);

  // The assignment controls follow Button1 in tab order, as their table lists them.
  QWidget* previous = &button1;
  std::vector<QRadioButton*> radioGroup;
  for (const AssignmentRow& row : kAssignmentRows) {
    QWidget& widget = AddAssignmentWidget(*this, row, form, radioGroup);
    setTabOrder(previous, &widget);
    previous = &widget;
  }
  GroupRadioButtons(radioGroup);

  for (const ButtonRow& row : kSpeedButtons) {
    AddFolderButton(*this, row, form);
  }

  FillMenu(*PopupMenu1_, form);
  // The icon restores on a double click of any button where the tray embeds it (XEmbed), and
  // on the host's activation of the icon, its click, where a StatusNotifier host draws it.
  const auto restore = Guarded([&form] { form.S1Click(); });
  new TrayIconClicks(*PopupMenu1_, restore, this);
  TrayIcon1_ = new TrayIcon(*PopupMenu1_, restore, this);

  button1.setFocus();
}

void MainFormView::closeEvent(QCloseEvent* event) {
  // The window itself never closes: the program ends when the form's close completes.
  event->ignore();
  if (form_ != nullptr) {
    Guarded([this] { form_->Close(); })();
  }
}

void MainFormView::ShowWindow() { show(); }

void MainFormView::HideWindow() { hide(); }

// The program's windows are hidden right after this, and a hidden window keeps none of its
// own taskbar place here: minimised, it would take "initially iconic" into its next show,
// and the window manager's un-minimise would then race the restore. So the window's state is
// left alone, and a restore shows it normal.
void MainFormView::MinimizeApplication() {}

void MainFormView::RestoreApplication() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
}

void MainFormView::SetTrayIconVisible(bool visible) {
  if (visible && !TrayIcon::Available()) {
    throw ETrayIconError(kCannotCreateTrayIcon);
  }
  if (TrayIcon1_ != nullptr) {
    TrayIcon1_->SetVisible(visible);
  }
}

void MainFormView::SetTrayStatus(const std::string& line) {
  if (TrayIcon1_ != nullptr) {
    TrayIcon1_->SetStatus(Text(line.c_str()));
  }
}

void MainFormView::ShowTrayBalloon(const std::string& title) {
  if (TrayIcon1_ != nullptr) {
    TrayIcon1_->ShowBalloon(Text(title.c_str()));
  }
}

std::optional<std::string> MainFormView::PickFile(const std::string& fileName) {
  QFileDialog OpenDialog1(this);
  OpenDialog1.setObjectName("OpenDialog1");
  OpenDialog1.setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog1.setFileMode(QFileDialog::ExistingFile);
  OpenDialog1.setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1.setNameFilter(Text(kAllFilesFilter));
  // The names alone, each whole: at the dialog's size the detail view cuts its columns short
  // ("PN…ge" for "PNG image"). The user may still switch to it.
  OpenDialog1.setViewMode(QFileDialog::List);
  if (auto* model = OpenDialog1.findChild<QFileSystemModel*>()) {
    model->setNameFilters({});
  }
  OpenDialog1.selectFile(QString::fromStdString(fileName));
  if (OpenDialog1.exec() != QDialog::Accepted || OpenDialog1.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return OpenDialog1.selectedFiles().front().toStdString();
}

void MainFormView::ShowWiiForm() {
  if (!wiiForm_ && form_ != nullptr && form_->WiiForm1() != nullptr) {
    wiiForm_ = std::make_unique<WiiFormView>(*form_->WiiForm1());
  }
  if (wiiForm_) {
    wiiForm_->show();
    wiiForm_->raise();
  }
}

void MainFormView::MessageBeep() { QApplication::beep(); }

void MainFormView::ShowMessage(const std::string& text) { ShowMessageBox(isVisible() ? this : nullptr, text); }

void MainFormView::EndProgram() {
  if (TrayIcon1_ != nullptr) {
    TrayIcon1_->SetVisible(false);
  }
  // Leaves the event loop without a quit, which is the session's end.
  QCoreApplication::exit(0);
}

}  // namespace wq::shell::qt
