#pragma once

#include <array>

#include "link/WiiWindow1.h"
#include "shell/MainWindowLayout.h"

// The link window's places and texts as data, for every view of it ("WiiRemote"): the device
// list with Start and Stop under it; right of the list a grid with columns "Input" and
// "Output", rows "Size", "Count", "Speed", units on the right, the counter period under
// "Output"; the log below.
namespace wq::shell {

inline constexpr int kWiiFormClientWidth = 353;
inline constexpr int kWiiFormClientHeight = 351;
inline constexpr const char* kWiiFormCaption = "WiiRemote";

inline constexpr Rect kWiiFormList{8, 8, 160, 120};
inline constexpr Rect kWiiFormStart{8, 136, 76, 25};
inline constexpr Rect kWiiFormStop{92, 136, 76, 25};
inline constexpr const char* kWiiFormStartCaption = "スタート";
inline constexpr const char* kWiiFormStopCaption = "ストップ";
inline constexpr Rect kWiiFormEdit0{254, 100, 42, 20};
inline constexpr Rect kWiiFormMemo{8, 172, 337, 171};

struct WiiFormLabel {
  const char* name;
  const char* text;
  Rect place;
};
inline constexpr std::array<WiiFormLabel, 9> kWiiFormLabels{{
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

struct WiiFormReadOnlyEdit {
  const char* name;
  platform::TEdit link::TWiiForm1::*member;
  Rect place;
};
inline constexpr std::array<WiiFormReadOnlyEdit, 6> kWiiFormReadOnlyEdits{{
    {"InRepSizeEdit", &link::TWiiForm1::InRepSizeEdit, {208, 24, 42, 20}},
    {"InRepCountEdit", &link::TWiiForm1::InRepCountEdit, {208, 48, 42, 20}},
    {"InRepSpeedEdit", &link::TWiiForm1::InRepSpeedEdit, {208, 72, 42, 20}},
    {"OutRepSizeEdit", &link::TWiiForm1::OutRepSizeEdit, {254, 24, 42, 20}},
    {"OutRepCountEdit", &link::TWiiForm1::OutRepCountEdit, {254, 48, 42, 20}},
    {"OutRepSpeedEdit", &link::TWiiForm1::OutRepSpeedEdit, {254, 72, 42, 20}},
}};

}  // namespace wq::shell
