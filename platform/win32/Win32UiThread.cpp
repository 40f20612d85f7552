#include "platform/win32/Win32UiThread.h"

#include <windows.h>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/SynchronizeQueue.h"
#include "platform/win32/ErrorText.h"

namespace wq::platform::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"WiiQuibo.UiThread";
// "Tasks are waiting": it carries no data; the tasks wait in queues of our own.
constexpr UINT kServiceMessage = WM_APP + 1;
// "Post WM_QUIT with the exit code in wParam": PostQuitMessage works on the calling thread
// only, so another thread's Quit has the UI thread call it.
constexpr UINT kQuitMessage = WM_APP + 2;

}  // namespace

class Win32UiThread::Impl {
 public:
  explicit Impl(ExceptionHandler onException) : onException_(std::move(onException)) {
    if (!onException_) {
      throw std::invalid_argument("Win32UiThread needs an exception handler");
    }
    const HINSTANCE module = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &Impl::WindowProcedure;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kWindowClass;
    // The class is the process's, made by the first UI thread object and kept.
    if (::RegisterClassExW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      throw std::runtime_error(StepFailure("RegisterClassExW", ::GetLastError()));
    }
    window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, this);
    if (window_ == nullptr) {
      throw std::runtime_error(StepFailure("CreateWindowExW (message-only)", ::GetLastError()));
    }
  }

  ~Impl() {
    // Messages still queued for the window are dropped with it.
    ::DestroyWindow(window_);
  }

  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  HWND Window() const { return window_; }
  bool OnUiThread() const { return std::this_thread::get_id() == uiThread_; }

  void Post(std::function<void()> task) {
    {
      std::lock_guard lock(postedMutex_);
      posted_.push_back(std::move(task));
    }
    const DWORD error = RequestService();
    if (error != ERROR_SUCCESS) {
      throw std::runtime_error(StepFailure("PostMessageW (posted task)", error));
    }
  }

  void Synchronize(std::function<void()> task) {
    if (OnUiThread()) {
      task();
      return;
    }
    // Should the message not go out, the worker waits on: CheckSynchronize, or the service
    // of the next request, still runs its task.
    synchronize_.RunAndWait(std::move(task), [this] { RequestService(); });
  }

  bool CheckSynchronize(std::chrono::milliseconds timeout) { return synchronize_.Serve(timeout) > 0; }
  void Wake() { synchronize_.Wake(); }

  // UI thread: timer ids are never reused, so a WM_TIMER of a timer gone finds nothing.
  UINT_PTR Register(MessageTimer* timer) {
    const UINT_PTR id = nextTimerId_++;
    timers_.emplace(id, timer);
    return id;
  }
  void Unregister(UINT_PTR id) { timers_.erase(id); }

  // UI thread: runs a handler, giving what it throws to the exception handler.
  void Guarded(const std::function<void()>& handler) noexcept {
    try {
      handler();
    } catch (...) {
      onException_(std::current_exception());
    }
  }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnTimerMessage(UINT_PTR id);

  // Any thread: one service message at a time is enough; Service clears the mark before it
  // looks at the queues, so a task queued after its look gets a new message. Returns the
  // error of PostMessageW, or ERROR_SUCCESS.
  DWORD RequestService() {
    std::lock_guard lock(serviceMutex_);
    if (servicePosted_) {
      return ERROR_SUCCESS;
    }
    if (!::PostMessageW(window_, kServiceMessage, 0, 0)) {
      return ::GetLastError();
    }
    servicePosted_ = true;
    return ERROR_SUCCESS;
  }

  // UI thread, from the message loop: the posted tasks waiting now, then the Synchronize
  // tasks.
  void Service() {
    {
      std::lock_guard lock(serviceMutex_);
      servicePosted_ = false;
    }
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(postedMutex_);
      tasks.swap(posted_);
    }
    for (const auto& task : tasks) {
      Guarded(task);
    }
    synchronize_.Serve(std::chrono::milliseconds(0));
  }

  const std::thread::id uiThread_ = std::this_thread::get_id();
  const ExceptionHandler onException_;
  HWND window_ = nullptr;
  std::map<UINT_PTR, MessageTimer*> timers_;  // UI thread only
  UINT_PTR nextTimerId_ = 1;
  std::mutex postedMutex_;
  std::deque<std::function<void()>> posted_;
  SynchronizeQueue synchronize_;
  std::mutex serviceMutex_;
  bool servicePosted_ = false;
};

// A Timer as SetTimer on the UI thread's window, under an id of its own.
class Win32UiThread::MessageTimer : public Timer {
 public:
  explicit MessageTimer(Impl& impl) : impl_(impl), id_(impl.Register(this)) {}
  ~MessageTimer() override {
    ::KillTimer(impl_.Window(), id_);
    impl_.Unregister(id_);
  }
  MessageTimer(const MessageTimer&) = delete;
  MessageTimer& operator=(const MessageTimer&) = delete;

  void SetEnabled(bool enabled) override {
    if (enabled == enabled_) {
      return;
    }
    enabled_ = enabled;
    Update();
  }
  bool Enabled() const override { return enabled_; }

  void SetInterval(std::uint32_t milliseconds) override {
    if (milliseconds == interval_) {
      return;
    }
    interval_ = milliseconds;
    Update();
  }
  std::uint32_t Interval() const override { return interval_; }

  bool Running() const { return enabled_ && interval_ > 0; }

 private:
  // SetTimer on an id the window has already replaces that timer and starts its period anew.
  // An interval of 0 does not run at all, as with TTimer (SetTimer would make it 10 ms).
  void Update() {
    if (!Running()) {
      ::KillTimer(impl_.Window(), id_);
      return;
    }
    if (::SetTimer(impl_.Window(), id_, interval_, nullptr) == 0) {
      throw std::runtime_error(StepFailure("SetTimer", ::GetLastError()));
    }
  }

  Impl& impl_;
  const UINT_PTR id_;
  bool enabled_ = false;
  std::uint32_t interval_ = 1000;
};

LRESULT CALLBACK Win32UiThread::Impl::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* impl = reinterpret_cast<Impl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (impl != nullptr) {
    switch (message) {
      case WM_TIMER:
        impl->OnTimerMessage(wParam);
        return 0;
      case kServiceMessage:
        impl->Service();
        return 0;
      case kQuitMessage:
        ::PostQuitMessage(static_cast<int>(wParam));
        return 0;
      case WM_NCDESTROY:
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        break;
      default:
        break;
    }
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void Win32UiThread::Impl::OnTimerMessage(UINT_PTR id) {
  const auto found = timers_.find(id);
  // KillTimer leaves a WM_TIMER already queued where it is: a timer stopped since then
  // does not fire.
  if (found == timers_.end() || !found->second->Running()) {
    return;
  }
  // A copy: the handler may destroy its timer, and with it OnTimer.
  const std::function<void()> handler = found->second->OnTimer;
  if (handler) {
    Guarded(handler);
  }
}

Win32UiThread::Win32UiThread(ExceptionHandler onException)
    : impl_(std::make_unique<Impl>(std::move(onException))) {}

Win32UiThread::~Win32UiThread() = default;

std::unique_ptr<Timer> Win32UiThread::CreateTimer() { return std::make_unique<MessageTimer>(*impl_); }

void Win32UiThread::Post(std::function<void()> task) { impl_->Post(std::move(task)); }

void Win32UiThread::Synchronize(std::function<void()> task) { impl_->Synchronize(std::move(task)); }

bool Win32UiThread::CheckSynchronize(std::chrono::milliseconds timeout) {
  return impl_->CheckSynchronize(timeout);
}

void Win32UiThread::Wake() { impl_->Wake(); }

void Win32UiThread::Dispatch(MSG& message) {
  // A window that holds controls (WS_EX_CONTROLPARENT) gets the dialog keys: Tab and
  // Shift+Tab between its controls, the arrow keys within a group of radio buttons.
  HWND top = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  if (top != nullptr && (::GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0 &&
      ::IsDialogMessageW(top, &message)) {
    return;
  }
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

int Win32UiThread::Run() {
  MSG message;
  for (;;) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) {
      throw std::runtime_error(StepFailure("GetMessageW", ::GetLastError()));
    }
    if (got == 0) {
      return static_cast<int>(message.wParam);
    }
    Dispatch(message);
  }
}

bool Win32UiThread::ProcessMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));  // back for Run
      return false;
    }
    Dispatch(message);
  }
  return true;
}

void Win32UiThread::Quit(int exitCode) {
  if (!::PostMessageW(impl_->Window(), kQuitMessage, static_cast<WPARAM>(exitCode), 0)) {
    throw std::runtime_error(StepFailure("PostMessageW (quit)", ::GetLastError()));
  }
}

}  // namespace wq::platform::win32
