#include "shell/MainWindowLayout.h"

namespace wq::shell {
namespace {

constexpr const char* kEdit1Hint = "HOMEボタン割り当て(ランチャー)";
constexpr const char* kEdit2Hint = "1ボタン割り当て(ランチャー)";
constexpr const char* kEdit3Hint = "2ボタン割り当て(ランチャー)";

}  // namespace

constexpr std::array<AssignmentRow, kAssignmentControlCount> kAssignmentRows{{
    {"ComboBox0", &TMainForm1::ComboBox0, {248, 24, 145, 20}, "モーションセンサー設定"},
    {"ComboBox1", &TMainForm1::ComboBox1, {248, 60, 130, 20}, "十字キー割り当て"},
    {"ComboBox2", &TMainForm1::ComboBox2, {8, 104, 110, 20}, "Aボタン割り当て"},
    {"ComboBox3", &TMainForm1::ComboBox3, {8, 152, 110, 20}, "-ボタン割り当て"},
    {"ComboBox4", &TMainForm1::ComboBox4, {248, 152, 110, 20}, "+ボタン割り当て"},
    {"Edit1", &TMainForm1::Edit1, {248, 178, 160, 20}, kEdit1Hint},
    {"Edit2", &TMainForm1::Edit2, {248, 226, 160, 20}, kEdit2Hint},
    {"Edit3", &TMainForm1::Edit3, {248, 252, 160, 20}, kEdit3Hint},
    {"ComboBox5", &TMainForm1::ComboBox5, {8, 384, 110, 20}, "Bボタン割り当て"},
    {"RadioButton1", &TMainForm1::RadioButton1, {272, 432, 140, 17}, "自動割り当て(マウス優先)"},
    {"RadioButton2", &TMainForm1::RadioButton2, {272, 456, 140, 17}, "自動割り当て(キーボード優先)"},
}};

constexpr std::array<ButtonRow, 3> kSpeedButtons{{
    {"SpeedButton1", {408, 178, 20, 20}, "", kEdit1Hint, &TMainForm1::SpeedButton1Click},
    {"SpeedButton2", {408, 226, 20, 20}, "", kEdit2Hint, &TMainForm1::SpeedButton2Click},
    {"SpeedButton3", {408, 252, 20, 20}, "", kEdit3Hint, &TMainForm1::SpeedButton3Click},
}};

constexpr std::array<LabelRow, 2> kLabels{{
    {"Label1", {72, 32, 45, 12}, "電源オフ", true},
    {"Label2", {289, 404, 96, 12}, "かんたんコンフィグ", false},
}};

constexpr std::array<ShapeRow, 4> kShapes{{
    {"Shape13", {0, 0, kMainClientWidth, kMainClientHeight}, {192, 192, 192}, false, true},  // silver
    {"Shape12", {84, 8, 240, 626}, {225, 225, 225}, false, true},
    {"Shape11", {132, 16, 100, 610}, {255, 255, 255}, false, true},
    {"Shape14", {264, 420, 150, 65}, {128, 128, 128}, true, false},
}};

// The picture sits at (144, 20); each bar ends at the edge of its button there.
constexpr std::array<CalloutRow, 10> kCallouts{{
    {"Shape5", {117, 37, 59, 2}},   // Label1 - power button (182, 38)
    {"Shape6", {195, 69, 53, 2}},   // cross key (182, 70) - ComboBox1
    {"Shape7", {118, 113, 56, 2}},  // ComboBox2 - A button (182, 114)
    {"Shape1", {118, 161, 39, 2}},  // ComboBox3 - minus button (162, 162)
    {"Shape2", {207, 161, 41, 2}},  // plus button (202, 162) - ComboBox4
    {"Shape10", {181, 167, 2, 22}}, // HOME button (182, 162), down to Shape9
    {"Shape9", {181, 187, 67, 2}},  // - Edit1
    {"Shape3", {188, 235, 60, 2}},  // button 1 (182, 236) - Edit2
    {"Shape4", {188, 261, 60, 2}},  // button 2 (182, 262) - Edit3
    {"Shape8", {118, 393, 53, 2}},  // ComboBox5 - B trigger (182, 394)
}};

constexpr std::array<MenuRow, 7> kPopupMenu1{{
    {"S1", "設定(&S)...", &TMainForm1::S1Click},
    {"N1", nullptr, nullptr},
    {"A1", "インフォメーション(&I)...", &TMainForm1::A1Click},
    {"N2", nullptr, nullptr},
    {"X1", "終了(&X)", &TMainForm1::X1Click},
    {"N3", nullptr, nullptr},
    {"R1", "Wiiリモコンが戻ったら再開", &TMainForm1::R1Click, &TMainForm1::Resume},
}};

}  // namespace wq::shell
