// wq_input_recorder.exe LOG: records the keys, mouse buttons and pointer moves that programs
// send through SendInput (the injected ones), one line each, in LOG: "key 0D down",
// "left up", "move 120,340". Low-level hooks see them whichever window has the focus. Writes
// "ready" once its hooks are in place; ends when its window is closed or LOG's folder holds a
// file named "stop".
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

FILE* logFile = nullptr;
std::filesystem::path stopFile;

void Record(const std::string& line) {
  std::fprintf(logFile, "%s\n", line.c_str());
  std::fflush(logFile);
}

LRESULT CALLBACK KeyboardHook(int code, WPARAM message, LPARAM data) {
  const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
  if (code == HC_ACTION && (key->flags & LLKHF_INJECTED) != 0) {
    char line[32];
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    std::snprintf(line, sizeof line, "key %02X %s", static_cast<unsigned>(key->vkCode), down ? "down" : "up");
    Record(line);
  }
  return ::CallNextHookEx(nullptr, code, message, data);
}

LRESULT CALLBACK MouseHook(int code, WPARAM message, LPARAM data) {
  const auto* mouse = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
  if (code == HC_ACTION && (mouse->flags & LLMHF_INJECTED) != 0) {
    switch (message) {
      case WM_LBUTTONDOWN: Record("left down"); break;
      case WM_LBUTTONUP: Record("left up"); break;
      case WM_RBUTTONDOWN: Record("right down"); break;
      case WM_RBUTTONUP: Record("right up"); break;
      case WM_MOUSEMOVE: Record("move " + std::to_string(mouse->pt.x) + "," + std::to_string(mouse->pt.y)); break;
      default: break;
    }
  }
  return ::CallNextHookEx(nullptr, code, message, data);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wq_input_recorder LOG\n");
    return 2;
  }
  const std::filesystem::path log(argv[1]);
  logFile = _wfopen(log.c_str(), L"w");
  if (logFile == nullptr) {
    std::fprintf(stderr, "wq_input_recorder: cannot write the log\n");
    return 2;
  }
  stopFile = log.parent_path() / "stop";
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  HHOOK keyboard = ::SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHook, instance, 0);
  HHOOK mouse = ::SetWindowsHookExW(WH_MOUSE_LL, MouseHook, instance, 0);
  if (keyboard == nullptr || mouse == nullptr) {
    std::fprintf(stderr, "wq_input_recorder: cannot set the hooks\n");
    return 2;
  }
  Record("ready");
  // The hooks run in this thread's message loop; a timer looks for the stop file.
  ::SetTimer(nullptr, 0, 100, nullptr);
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_TIMER && std::filesystem::exists(stopFile)) {
      break;
    }
    ::DispatchMessageW(&message);
  }
  ::UnhookWindowsHookEx(mouse);
  ::UnhookWindowsHookEx(keyboard);
  std::fclose(logFile);
  return 0;
}
