/*
 * Drives the real main window with synthetic clicks, keys and dialog answers, then compares what
 * the widgets show with what the form's controls hold. The fixture builds both, joins them and
 * shows the window before a test body starts, so a test finds its widgets by object name and acts
 * at once. Modal boxes and dialogs run their own event loop inside the triggering click, so their
 * answer has to be armed beforehand and copies out what the test needs before closing them.
 * Launches are recorded as text in the sink's event list, and settings go to a temporary folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "shell/qt/ApplicationLook.h"
#include "shell/qt/MainWindowLayout.h"
#include "shell/qt/WiiFormView.h"
#include "tests/shell_qt/MainFormViewFixture.h"

namespace wq::shell::qt {
namespace {

using Texts = std::vector<std::string>;

using MainFormViewTest = test::MainFormViewFixture;
using test::WhenModalShows;

// What a message or error box showed.
struct ShownBox {
  std::string caption;
  std::string text;
  // Starts as NoIcon, which is also what a plain message has, so the text and caption, not the
  // icon, tell that a box was really read.
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Clicks `button` and answers the box the click shows with OK.
ShownBox ClickAndAnswerTheBox(QAbstractButton& button) {
  ShownBox shown;
  // Armed before the click, because the click does not return until the box is closed: the timer
  // fires inside the box's own event loop.
  WhenModalShows([&](QWidget& modal) {
    // A reference cast, so a modal that is no message box throws instead of being read as one.
    auto& box = dynamic_cast<QMessageBox&>(modal);
    // Copied into the test's own strings before the accept, since the box need not outlive its
    // closing.
    shown = {box.windowTitle().toStdString(), box.text().toStdString(), box.icon()};
    box.accept();
  });
  QTest::mouseClick(&button, Qt::LeftButton);
  return shown;
}

// One widget's expected state: the object name to find it by, its rectangle in its parent's
// coordinates, and a text that serves as the tooltip or, for a label, as the label's own text.
struct PlaceCase {
  const char* name;
  QRect place;
  const char* hint;
};

TEST_F(MainFormViewTest, WindowControlsStandWhereTheyBelongWithTheirHintsAndTabOrder) {
  EXPECT_EQ(view->windowTitle(), QString::fromUtf8("Wii-Quibo: Mouse&Keyboard"));
  EXPECT_EQ(view->size(), QSize(435, 641));
  // Qt has no flag for a fixed size; equal minimum and maximum sizes are what keep the user from
  // resizing.
  EXPECT_EQ(view->minimumSize(), view->maximumSize()) << "fixed size";

  // In tab order.
  const PlaceCase cases[] = {
      {"Button1", {264, 556, 150, 24}, "Wiiリモコンの作動"},
      {"ComboBox0", {248, 24, 145, 20}, "モーションセンサー設定"},
      {"ComboBox1", {248, 60, 130, 20}, "十字キー割り当て"},
      {"ComboBox2", {8, 104, 110, 20}, "Aボタン割り当て"},
      {"ComboBox3", {8, 152, 110, 20}, "-ボタン割り当て"},
      {"ComboBox4", {248, 152, 110, 20}, "+ボタン割り当て"},
      {"Edit1", {248, 178, 160, 20}, "HOMEボタン割り当て(ランチャー)"},
      {"Edit2", {248, 226, 160, 20}, "1ボタン割り当て(ランチャー)"},
      {"Edit3", {248, 252, 160, 20}, "2ボタン割り当て(ランチャー)"},
      {"ComboBox5", {8, 384, 110, 20}, "Bボタン割り当て"},
      {"RadioButton1", {272, 432, 140, 17}, "自動割り当て(マウス優先)"},
      {"RadioButton2", {272, 456, 140, 17}, "自動割り当て(キーボード優先)"},
  };
  // Null for the first row, which has no predecessor to check; the twelve rows thus give eleven
  // neighbouring pairs.
  QWidget* previous = nullptr;
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Find throws when no widget has the name, so a renamed widget ends the test here rather than
    // being dereferenced as null.
    QWidget& widget = Find<QWidget>(c.name);
    EXPECT_EQ(widget.geometry(), c.place);
    EXPECT_EQ(widget.toolTip(), QString::fromUtf8(c.hint));
    if (previous != nullptr) {
      // The focus chain also holds widgets that take no focus, so this asks for direct neighbours:
      // a folder button created between ComboBox4 and Edit1, say, would fail it although Tab would
      // skip it.
      EXPECT_EQ(previous->nextInFocusChain(), &widget) << "tab order";
    }
    previous = &widget;
  }
  // Without an active window focusWidget() is null, so the activation has to be waited for before
  // the focus can be judged.
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  EXPECT_EQ(QApplication::focusWidget(), &Find<QPushButton>("Button1")) << "the focus when shown";
  EXPECT_FALSE(Find<QPushButton>("Button2").isVisible());
  EXPECT_EQ(Find<QPushButton>("Button1").text(), QString::fromUtf8("■ 作動 (タスクトレイへ) ■"));
  // Without focus of their own, these buttons neither become tab stops nor take the focus from the
  // edit when clicked.
  for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3"}) {
    EXPECT_EQ(Find<QToolButton>(name).focusPolicy(), Qt::NoFocus) << name;
  }
  // Of the two radio buttons only the checked one is a tab stop.
  EXPECT_EQ(Find<QRadioButton>("RadioButton1").focusPolicy(), Qt::StrongFocus);
  // ClickFocus still lets the mouse focus the unchecked button while Tab passes it by.
  EXPECT_EQ(Find<QRadioButton>("RadioButton2").focusPolicy(), Qt::ClickFocus);
}

// The controls outside the tab order: the folder buttons with their hints, the labels with
// their texts (in the hint's column).
TEST_F(MainFormViewTest, FolderButtonsAndLabelsStandWhereTheyBelong) {
  const PlaceCase buttons[] = {
      {"SpeedButton1", {408, 178, 20, 20}, "HOMEボタン割り当て(ランチャー)"},
      {"SpeedButton2", {408, 226, 20, 20}, "1ボタン割り当て(ランチャー)"},
      {"SpeedButton3", {408, 252, 20, 20}, "2ボタン割り当て(ランチャー)"},
  };
  for (const PlaceCase& c : buttons) {
    SCOPED_TRACE(c.name);
    const QToolButton& button = Find<QToolButton>(c.name);
    EXPECT_EQ(button.geometry(), c.place);
    EXPECT_EQ(button.toolTip().toStdString(), c.hint);
    EXPECT_TRUE(button.isVisible());
  }
  const PlaceCase labels[] = {
      {"Label1", {72, 32, 45, 12}, "電源オフ"},
      {"Label2", {289, 404, 96, 12}, "かんたんコンフィグ"},
  };
  for (const PlaceCase& c : labels) {
    SCOPED_TRACE(c.name);
    const QLabel& label = Find<QLabel>(c.name);
    EXPECT_EQ(label.geometry(), c.place);
    // For a label the third column is its text, not a tooltip.
    EXPECT_EQ(label.text().toStdString(), c.hint);
    EXPECT_TRUE(label.isVisible());
  }
}

// The pictures are drawn at whatever size a desktop asks for, from a tray's 16 pixels to a
// launcher's 256; the folder glyph has a grey variant of its own for a disabled button.
TEST_F(MainFormViewTest, IconsAreDrawnAtEverySizeAskedFor) {
  // Counts fully opaque pixels only; the half-transparent ones of smoothed edges are left out, so
  // the count is a lower bound of the drawn area.
  const auto opaque = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        count += image.pixelColor(x, y).alpha() == 255 ? 1 : 0;
      }
    }
    return count;
  };
  const QIcon window = view->windowIcon();
  const QIcon folder = Find<QToolButton>("SpeedButton1").icon();
  // 37 is an odd size that no ready-made bitmap is likely to have, so it shows that the picture is
  // drawn to measure.
  for (const int size : {16, 20, 37, 256}) {
    SCOPED_TRACE(size);
    // The ratio of 1.0 keeps a scaled screen from multiplying the pixels: asking for 16 gives 16
    // by 16 whatever the display.
    const QImage app = window.pixmap(QSize(size, size), 1.0).toImage();
    // An icon made of fixed bitmaps may return a smaller picture than asked for; the size is
    // checked first because the pixel thresholds below assume it.
    ASSERT_EQ(app.size(), QSize(size, size));
    // More than a quarter must be solid: at 16 pixels, over 64 of 256. The folder glyph below
    // needs only an eighth, over 32.
    EXPECT_GT(opaque(app), size * size / 4) << "the program's icon";
    const QImage normal = folder.pixmap(QSize(size, size), 1.0, QIcon::Normal).toImage();
    const QImage disabled = folder.pixmap(QSize(size, size), 1.0, QIcon::Disabled).toImage();
    ASSERT_EQ(normal.size(), QSize(size, size));
    EXPECT_GT(opaque(normal), size * size / 8) << "the folder";
    // QImage compares the pixels, so two separately made pictures that look the same would count
    // as equal and fail.
    EXPECT_NE(normal, disabled) << "the disabled folder is drawn in its own grey";
  }
}

TEST_F(MainFormViewTest, ComboBoxesOnlyPickTheirItems) {
  QComboBox& motion = Find<QComboBox>("ComboBox0");
  EXPECT_FALSE(motion.isEditable());
  ASSERT_EQ(motion.count(), 4);
  EXPECT_EQ(motion.itemText(1), QString::fromUtf8("モーションセンサーON"));
  EXPECT_EQ(motion.itemText(2), QString::fromUtf8("モーションセンサーON (手ぶれ補正)"));
  EXPECT_EQ(motion.itemText(3), QString::fromUtf8("IRポインタ (センサーバー)"));
  QComboBox& minus = Find<QComboBox>("ComboBox3");
  EXPECT_EQ(minus.itemText(3), QString::fromUtf8("'Shift+Tab'キー"));
  EXPECT_EQ(minus.currentIndex(), 1) << "Mouse Style";
  // A pick by the user reaches the control; a change of the control shows in the widget.
  minus.setCurrentIndex(2);
  // setCurrentIndex alone does not send activated, which Qt keeps for picks by the user, so the
  // test sends it to stand for one.
  emit minus.activated(2);
  EXPECT_EQ(form->ComboBox3.ItemIndex(), 2);
  // The opposite direction, from control to widget; -1 means no item is chosen and must get
  // through as such.
  form->ComboBox3.SetItemIndex(-1);
  EXPECT_EQ(minus.currentIndex(), -1);
}

// Every callout bar shows whole, over the picture of the Remote up to its button.
TEST_F(MainFormViewTest, CalloutsAreDrawnOverThePicture) {
  const QImage window = view->grab().toImage();
  // The loops below use window coordinates as pixel positions, which holds only while the grabbed
  // picture has the window's own size.
  ASSERT_EQ(window.size(), view->size());
  for (const CalloutRow& callout : kCallouts) {
    const QRect bar = ToQRect(callout.place);
    int shown = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive comparisons.
    for (int y = bar.top(); y <= bar.bottom(); ++y) {
      for (int x = bar.left(); x <= bar.right(); ++x) {
        shown += window.pixelColor(x, y) == Qt::black ? 1 : 0;
      }
    }
    // Each pixel of the bar must be exactly black, so a bar even partly covered by a neighbour or
    // by the picture falls short of width times height.
    EXPECT_EQ(shown, bar.width() * bar.height()) << callout.name << ": pixels of the bar that show";
  }
}

// Whatever the style, and however wide the desktop's font draws the items.
TEST_F(MainFormViewTest, DroppedDownListsShowEveryItemWhole) {
  const QList<QComboBox*> boxes = view->findChildren<QComboBox*>();
  // ComboBox0 to ComboBox5; a wrong number here would mean some list goes unchecked.
  ASSERT_EQ(boxes.size(), 6);
  for (const char* styleName : {"Fusion", "Windows"}) {
    // setStyle does not take ownership, so the style is held here, outside the inner loop, and
    // outlives its use by the boxes.
    const std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromUtf8(styleName)));
    ASSERT_NE(style, nullptr) << styleName;
    for (QComboBox* box : boxes) {
      SCOPED_TRACE(::testing::Message() << styleName << ' ' << box->objectName().toStdString());
      box->setStyle(style.get());
      QFont font = box->font();
      // A large font makes the items wider, so a list that merely took the closed box's width
      // would cut them.
      font.setPixelSize(16);
      box->setFont(font);
      box->showPopup();
      QAbstractItemView& list = *box->view();
      // The popup gets its final size when shown; measuring before it is exposed could read an old
      // width.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(list.window()));
      for (int row = 0; row < box->count(); ++row) {
        const QModelIndex item = box->model()->index(row, 0);
        // The viewport is what remains inside the frame and beside any scroll bar, so it is the
        // width an item really gets.
        EXPECT_GE(list.viewport()->width(), list.sizeHintForIndex(item).width()) << box->itemText(row).toStdString();
      }
      box->hidePopup();
      // Puts the box back on the application's style before this one is destroyed at the end of
      // the round.
      box->setStyle(nullptr);
    }
  }
}

TEST_F(MainFormViewTest, BothWindowsOpenCentredOnTheDesktop) {
  Centre(*view);  // as the program does before its first show
  // Called on the form directly because Button2 is hidden in the window and cannot be clicked
  // there.
  form->Button2Click();
  ASSERT_NE(view->WiiForm(), nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->WiiForm()));
  // The casts give the two window classes one common type, which the braced list needs.
  for (const QWidget* window : {static_cast<QWidget*>(view.get()), static_cast<QWidget*>(view->WiiForm())}) {
    SCOPED_TRACE(window->objectName().toStdString());
    // Measured against the available area, which leaves out panels and taskbars. A width of 435 on
    // an 800-pixel desktop would leave 365 to share, 182 on one side and 183 on the other.
    const QPoint offset = window->geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    // Within a pixel, as an odd size has no middle pixel.
    EXPECT_LE(std::abs(offset.x()), 1);
    EXPECT_LE(std::abs(offset.y()), 1);
  }
}

TEST_F(MainFormViewTest, RadioButtonClicksApplyThePresetsByTheGroupRules) {
  QRadioButton& mouse = Find<QRadioButton>("RadioButton1");
  QRadioButton& keyboard = Find<QRadioButton>("RadioButton2");
  // A marker: if the click below applied the preset again, this hand-made choice would be
  // overwritten.
  form->ComboBox2.SetItemIndex(2);  // changed by hand under Mouse Style
  QTest::mouseClick(&mouse, Qt::LeftButton);
  EXPECT_TRUE(mouse.isChecked()) << "a click on the checked style leaves it checked";
  EXPECT_EQ(form->ComboBox2.ItemIndex(), 2) << "and applies nothing";

  QTest::mouseClick(&keyboard, Qt::LeftButton);
  EXPECT_TRUE(keyboard.isChecked());
  EXPECT_FALSE(mouse.isChecked());
  EXPECT_EQ(Find<QComboBox>("ComboBox3").currentIndex(), 3) << "Keyboard Style preset shown";
  // The marker 2 is gone, so the preset replaced the hand-made choice as well.
  EXPECT_EQ(Find<QComboBox>("ComboBox2").currentIndex(), 1);
  // The tab stop moves with the check: the two policies have changed places since the start.
  EXPECT_EQ(keyboard.focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(mouse.focusPolicy(), Qt::ClickFocus);

  QTest::mouseClick(&mouse, Qt::LeftButton);
  EXPECT_EQ(Find<QComboBox>("ComboBox3").currentIndex(), 1) << "Mouse Style preset again";
}

// The keyboard alone reaches either style: Tab stops at the checked radio button only, and
// the arrow keys move the check (applying the preset) and the focus inside the group.
TEST_F(MainFormViewTest, KeyboardStyleIsChosenWithTabAndTheArrowKeys) {
  QRadioButton& mouse = Find<QRadioButton>("RadioButton1");
  QRadioButton& keyboard = Find<QRadioButton>("RadioButton2");
  view->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  // Sends the key to whatever has the focus and returns what has it afterwards, so each
  // expectation below starts where the one before it ended. The window must be active, or there is
  // no focused widget to send to.
  const auto pressInFocus = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    return QApplication::focusWidget();
  };

  // ComboBox5 comes just before the radio buttons in the tab order, so a single Tab must land in
  // the group.
  Find<QComboBox>("ComboBox5").setFocus();
  EXPECT_EQ(pressInFocus(Qt::Key_Tab), &mouse) << "the checked button is the group's tab stop";
  EXPECT_EQ(pressInFocus(Qt::Key_Down), &keyboard);
  EXPECT_TRUE(keyboard.isChecked());
  EXPECT_FALSE(mouse.isChecked());
  EXPECT_TRUE(form->RadioButton2.Checked());
  EXPECT_EQ(form->ComboBox3.ItemIndex(), 3) << "the Keyboard Style preset, as a click applies it";
  // The second radio button is last in the tab order, so Tab wraps round to the first widget.
  EXPECT_EQ(pressInFocus(Qt::Key_Tab), &Find<QPushButton>("Button1")) << "Tab leaves the group";
  EXPECT_EQ(pressInFocus(Qt::Key_Backtab, Qt::ShiftModifier), &keyboard) << "back to the checked button";

  form->ComboBox2.SetItemIndex(2);  // changed by hand under Keyboard Style
  // From the last button Right has nowhere further to go and wraps to the first.
  EXPECT_EQ(pressInFocus(Qt::Key_Right), &mouse) << "round the group's end";
  EXPECT_TRUE(form->RadioButton1.Checked());
  EXPECT_EQ(form->ComboBox3.ItemIndex(), 1) << "the Mouse Style preset";
  EXPECT_EQ(pressInFocus(Qt::Key_Left), &keyboard);
  EXPECT_EQ(pressInFocus(Qt::Key_Up), &mouse);
  EXPECT_TRUE(mouse.isChecked());
  EXPECT_FALSE(keyboard.isChecked());
  EXPECT_EQ(pressInFocus(Qt::Key_Space), &mouse);
  EXPECT_TRUE(mouse.isChecked()) << "Space on the checked button leaves it checked";
}

TEST_F(MainFormViewTest, TypingInAnEditChangesItsControl) {
  QLineEdit& edit = Find<QLineEdit>("Edit2");
  edit.setFocus();
  // With the old text selected, the first typed character replaces it; otherwise the path would be
  // mixed with what the edit already held.
  edit.selectAll();
  QTest::keyClicks(&edit, "/usr/bin/xterm");
  EXPECT_EQ(form->Edit2.Text(), "/usr/bin/xterm");
}

TEST_F(MainFormViewTest, FilePickerFillsTheEditWhenConfirmedAndLeavesItWhenCancelled) {
  const std::filesystem::path chosen = dir / "launch-me";  // no dot: "*.*" must still show it
  // The file has to exist, as the dialog is later made to accept it as its choice.
  std::ofstream(chosen) << "#!/bin/sh\n";
  form->Edit3.SetText(chosen.string());

  std::string startedFrom;
  WhenModalShows([&](QWidget& modal) {
    auto& dialog = dynamic_cast<QFileDialog&>(modal);
    // value(0) gives an empty string when nothing is selected, so that case fails the comparison
    // below instead of reading past the list's end.
    startedFrom = dialog.selectedFiles().value(0).toStdString();
    dialog.reject();
  });
  QTest::mouseClick(&Find<QToolButton>("SpeedButton3"), Qt::LeftButton);
  EXPECT_EQ(startedFrom, chosen.string()) << "the dialog starts from the edit's text";
  EXPECT_EQ(form->Edit3.Text(), chosen.string());

  // A web address is a valid launcher entry but no file path; the picker must still open from it,
  // and its choice replace it.
  form->Edit1.SetText("https://example.org/");
  QString filter;
  WhenModalShows([&](QWidget& modal) {
    auto& dialog = dynamic_cast<QFileDialog&>(modal);
    // All the filters are joined, so an additional one would also break the comparison below.
    filter = dialog.nameFilters().join(u';');
    dialog.selectFile(QString::fromStdString(chosen.string()));
    // accept() is protected in QFileDialog but public in QDialog, hence the cast; being virtual,
    // it still runs the file dialog's version.
    static_cast<QDialog&>(dialog).accept();  // QFileDialog's own accept checks the choice
  });
  QTest::mouseClick(&Find<QToolButton>("SpeedButton1"), Qt::LeftButton);
  EXPECT_EQ(filter, QString::fromUtf8("すべてのファイル (*.*)"));
  EXPECT_EQ(form->Edit1.Text(), chosen.string());
  EXPECT_EQ(Find<QLineEdit>("Edit1").text(), QString::fromStdString(chosen.string()));
}

// Each folder button's choice goes into the edit beside it, and into no other.
TEST_F(MainFormViewTest, EachFolderButtonFillsItsOwnEdit) {
  const std::array<const char*, 3> buttons{"SpeedButton1", "SpeedButton2", "SpeedButton3"};
  const std::array<const char*, 3> edits{"Edit1", "Edit2", "Edit3"};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(buttons[i]);
    // A different file each round, program-1 to program-3, so a choice landing in the wrong edit
    // cannot be mistaken for the right one.
    const std::filesystem::path chosen = dir / ("program-" + std::to_string(i + 1));
    std::ofstream(chosen) << "#!/bin/sh\n";
    // Taken anew each round, since earlier choices stay: in the second round Edit1 already holds
    // program-1 and must keep it.
    Texts before;
    for (const char* edit : edits) {
      before.push_back(Find<QLineEdit>(edit).text().toStdString());
    }
    WhenModalShows([&](QWidget& modal) {
      auto& dialog = dynamic_cast<QFileDialog&>(modal);
      dialog.selectFile(QString::fromStdString(chosen.string()));
      static_cast<QDialog&>(dialog).accept();
    });
    QTest::mouseClick(&Find<QToolButton>(buttons[i]), Qt::LeftButton);
    for (std::size_t j = 0; j < edits.size(); ++j) {
      EXPECT_EQ(Find<QLineEdit>(edits[j]).text().toStdString(), i == j ? chosen.string() : before[j]) << edits[j];
    }
    // EditText counts from 1, the loop from 0.
    EXPECT_EQ(form->EditText(static_cast<int>(i) + 1), chosen.string());
  }
}

// The file dialog shows every name and detail whole, however narrow it opens: no column of
// it cuts a text short ("PN…ge" for "PNG image").
TEST_F(MainFormViewTest, TheFileDialogShowsItsEntriesWhole) {
  for (const char* name : {"notes.txt", "picture.png", "launch-me", "a-rather-long-program-name.sh"}) {
    // The content matters only for its length, which gives the size column a number of several
    // digits to show.
    std::ofstream(dir / name) << std::string(12345, 'x');
  }
  form->Edit1.SetText((dir / "notes.txt").string());
  // Problems are collected here and judged after the dialog has closed, so that no failure leaves
  // it open with the click still waiting.
  Texts cut;
  int shown = 0;
  WhenModalShows([&](QWidget& modal) {
    auto& dialog = dynamic_cast<QFileDialog&>(modal);
    // Qt's dialog shows the folder in one of two views, by the view mode.
    QAbstractItemView* entries = nullptr;
    for (const char* name : {"listView", "treeView"}) {
      auto* candidate = dialog.findChild<QAbstractItemView*>(QString::fromUtf8(name));
      if (candidate != nullptr && candidate->isVisible()) {
        entries = candidate;
      }
    }
    if (entries == nullptr) {
      cut.push_back("no view of the folder");
      // Needed on this path too: the click returns only once the dialog is closed.
      dialog.reject();
      return;
    }
    // The folder is read in the background: until its entries are there.
    const auto laidOut = [&] {
      // Ready when the four files made above are listed and the fourth, row 3, has a rectangle;
      // rows can exist in the model before the view has laid them out.
      const QModelIndex root = entries->rootIndex();
      return entries->model()->rowCount(root) >= 4 &&
             !entries->visualRect(entries->model()->index(3, 0, root)).isEmpty();
    };
    // The wait keeps processing events, which the folder's reader needs to deliver its rows; a
    // plain sleep would block them.
    if (!QTest::qWaitFor(laidOut, 30000)) {
      cut.push_back("the folder's entries never showed in " + entries->objectName().toStdString());
    }
    const QAbstractItemModel& model = *entries->model();
    for (int row = 0; row < model.rowCount(entries->rootIndex()); ++row) {
      for (int column = 0; column < model.columnCount(entries->rootIndex()); ++column) {
        const QModelIndex index = model.index(row, column, entries->rootIndex());
        const QRect place = entries->visualRect(index);
        if (place.isEmpty()) {
          continue;  // a column the view does not show
        }
        ++shown;
        // The size hint is the room the text needs in the current font; a narrower cell would
        // shorten it with dots.
        if (place.width() < entries->sizeHintForIndex(index).width()) {
          cut.push_back(model.data(index).toString().toStdString());
        }
      }
    }
    dialog.reject();
  });
  QTest::mouseClick(&Find<QToolButton>("SpeedButton1"), Qt::LeftButton);
  // Guards the next check: with no entries examined, the list of cut texts would be empty and
  // prove nothing.
  EXPECT_GE(shown, 4) << "the folder's entries";
  EXPECT_EQ(cut, Texts{});
}

// Qt's own texts are in Japanese, as the program's are, whatever the locale (here C).
TEST_F(MainFormViewTest, QtsOwnTextsAreJapanese) {
  Texts buttons;
  Texts labels;
  WhenModalShows([&](QWidget& modal) {
    for (const QPushButton* button : modal.findChildren<QPushButton*>()) {
      // The dialog also owns buttons it keeps hidden, and those would spoil the exact list
      // expected below.
      if (button->isVisible()) {
        buttons.push_back(button->text().toStdString());
      }
    }
    for (const QLabel* label : modal.findChildren<QLabel*>()) {
      if (label->isVisible() && !label->text().isEmpty()) {
        labels.push_back(label->text().toStdString());
      }
    }
    static_cast<QDialog&>(modal).reject();
  });
  QTest::mouseClick(&Find<QToolButton>("SpeedButton1"), Qt::LeftButton);
  EXPECT_THAT(buttons, testing::UnorderedElementsAre("開く", "キャンセル"));
  EXPECT_THAT(labels, testing::IsSupersetOf({"ファイル名(&N):", "ファイルの種類:"}));

  // The caller owns the menu this creates, hence the unique_ptr.
  const std::unique_ptr<QMenu> menu(Find<QLineEdit>("Edit1").createStandardContextMenu());
  Texts items;
  for (const QAction* action : menu->actions()) {
    // An action's text may carry its shortcut after a tab; only the part before it is the
    // translated label.
    items.push_back(action->text().split(u'\t').front().toStdString());
  }
  EXPECT_THAT(items, testing::Contains("貼り付け(&P)"));
}

// The tray icon's menu: its items and separators in order, each item reached by its access
// key and doing its own thing.
TEST_F(MainFormViewTest, TrayMenuItemsInOrderEachByItsAccessKey) {
  QMenu& menu = view->PopupMenu1();
  Texts items;
  for (const QAction* action : menu.actions()) {
    // The object name goes in front so that separators, which have no text, can still be told
    // apart and their order checked.
    items.push_back(action->objectName().toStdString() + " " +
                    (action->isSeparator() ? std::string("-") : action->text().toStdString()));
  }
  EXPECT_EQ(items, (Texts{"S1 設定(&S)...", "N1 -", "A1 インフォメーション(&I)...", "N2 -", "X1 終了(&X)", "N3 -",
                          "R1 Wiiリモコンが戻ったら再開"}));

  const auto pick = [&menu](char accessKey) {
    menu.popup(QPoint(100, 100));
    // A failed assertion leaves only this lambda, not the test; the checks after each pick then
    // show that the item did nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QTest::keyClick(&menu, accessKey);
  };
  // インフォメーション: the information page.
  pick('i');
  // The launcher writes to the same event list as the input sink, so this also shows that no key
  // or click was sent.
  EXPECT_EQ(sink.events, Texts{"launch " + form->InformationAddress()});
  EXPECT_TRUE(view->isVisible());
  // 設定: the window back.
  view->hide();
  pick('s');
  EXPECT_TRUE(view->isVisible());
  // 終了: the close, which saves first; a save that fails keeps the program, and says so.
  std::filesystem::create_directory(form->SettingsFile());
  QString text;
  // Armed before the key press, because the close, the failed save and its message all happen
  // inside it.
  WhenModalShows([&](QWidget& modal) {
    auto& box = dynamic_cast<QMessageBox&>(modal);
    text = box.text();
    box.accept();
  });
  pick('x');
  EXPECT_EQ(text.toStdString(), form->SettingsFile().string() + " に書き込めません.");
  // Still the single launch from the first pick; the list was not cleared in between.
  EXPECT_EQ(sink.events.size(), 1u) << "nothing else launched";
}

// What the user is told, as opposed to an error: a plain box without an icon, captioned with
// the application title.
TEST_F(MainFormViewTest, PlainMessagesHaveNoIcon) {
  // The cases build on each other and must run in this order: each removes or overtakes the
  // obstacle before it, so that the click gets to the next message.
  struct Case {
    const char* name;
    // A function rather than a ready state, so the change happens in its own round and not while
    // the array is being built.
    std::function<void()> arrange;
    std::string text;
  };
  const Case cases[] = {
      {"input unavailable", [this] { sink.unavailable = "/dev/uinput を使えません"; }, "/dev/uinput を使えません"},
      {"Remote unreadable",
       [this] {
         sink.unavailable.clear();
         // Stays in force in the last case, where the missing Remote is nevertheless what gets
         // reported.
         remote->RefuseReaders("Permission denied");
       },
       "cannot open /dev/hidraw1 for reading: Permission denied"},
      {"Remote missing",
       [this] {
         controller->Unplug(remote);
         // The unplugging reaches the form through the manual loop, so it must run before the
         // click, or the form would not yet know of it.
         ui.RunPending();  // the device change
       },
       "Wiiリモコン(Nintendo RVL-CNT-01)がBluetoothデバイス登録されていません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const ShownBox box = ClickAndAnswerTheBox(Find<QPushButton>("Button1"));
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.caption, "Wii-Quibo: Mouse&Keyboard Style");
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    // A refused start must leave no link behind, which also lets the next case begin from a
    // stopped one.
    EXPECT_FALSE(form->WiiForm1()->Running());
  }
}

TEST_F(MainFormViewTest, AHandlersErrorIsShownInTheErrorBoxAndTheProgramGoesOn) {
  // No notification area on the offscreen platform: activation raises the tray's error.
  const ShownBox box = ClickAndAnswerTheBox(Find<QPushButton>("Button1"));
  EXPECT_EQ(box.caption, "Wii-Quibo: Mouse&Keyboard Style");
  EXPECT_EQ(box.text, "Cannot Create System Shell Notification Icon.");
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_TRUE(view->isVisible()) << "the window stays";
  // The tray's error comes after the link has started and does not undo it.
  EXPECT_TRUE(form->WiiForm1()->Running()) << "the link keeps running";
  form->WiiForm1()->Button2Click();
}

TEST_F(MainFormViewTest, FailedSaveShowsItsErrorAndTheWindowStays) {
  // A directory in the settings file's place makes the write fail whatever rights the test runs
  // with.
  std::filesystem::create_directory(form->SettingsFile());  // cannot be written as a file
  QString text;
  WhenModalShows([&](QWidget& modal) {
    auto& box = dynamic_cast<QMessageBox&>(modal);
    text = box.text();
    box.accept();
  });
  view->close();
  EXPECT_EQ(text, QString::fromStdString(form->SettingsFile().string()) + QString::fromUtf8(" に書き込めません."));
  // The failed save refuses the close, so the settings can still be saved later.
  EXPECT_TRUE(view->isVisible());
}

}  // namespace
}  // namespace wq::shell::qt
