#include "platform/qt/QtUiThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/SynchronizeQueue.h"
#include "platform/qt/QtTimer.h"

namespace wq::platform::qt {
namespace {

// The one event this backend posts: "tasks are waiting". It carries no data; the tasks wait
// in queues of our own, guarded by our own locks.
constexpr auto kServiceEvent = static_cast<QEvent::Type>(QEvent::User + 0x5157);

void WriteToStandardError(std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    std::cerr << "Unhandled exception in the event loop: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "Unhandled exception in the event loop\n";
  }
}

}  // namespace

class QtUiThread::Impl {
 public:
  explicit Impl(ExceptionHandler onException)
      : onException_(onException ? std::move(onException) : ExceptionHandler(WriteToStandardError)),
        receiver_(*this) {}

  bool OnUiThread() const { return std::this_thread::get_id() == uiThread_; }
  const ExceptionHandler& OnException() const { return onException_; }

  void Post(std::function<void()> task) {
    {
      std::lock_guard lock(postedMutex_);
      posted_.push_back(std::move(task));
    }
    RequestService();
  }

  void Synchronize(std::function<void()> task) {
    if (OnUiThread()) {
      task();
      return;
    }
    synchronize_.RunAndWait(std::move(task), [this] { RequestService(); });
  }

  bool CheckSynchronize(std::chrono::milliseconds timeout) { return synchronize_.Serve(timeout) > 0; }
  void Wake() { synchronize_.Wake(); }

 private:
  class Receiver : public QObject {
   public:
    explicit Receiver(Impl& impl) : impl_(impl) {}
    bool event(QEvent* event) override {
      impl_.AcquireServiceEvent();
      if (event->type() == kServiceEvent) {
        impl_.Service();
        return true;
      }
      return QObject::event(event);
    }

   private:
    Impl& impl_;
  };

  // Any thread: one service event at a time is enough; Service clears the mark before it
  // looks at the queues, so a task queued after its look gets a new event. The event is
  // made and posted under serviceMutex_, and the receiver takes that lock before it looks at
  // an event: Qt's own locks are invisible to ThreadSanitizer, ours make the hand-over of
  // the event object visible to it.
  void RequestService() {
    std::lock_guard lock(serviceMutex_);
    if (!servicePosted_) {
      servicePosted_ = true;
      QCoreApplication::postEvent(&receiver_, new QEvent(kServiceEvent));
    }
  }

  // UI thread, before an event of the receiver is looked at.
  void AcquireServiceEvent() { std::lock_guard lock(serviceMutex_); }

  // UI thread, from the event loop.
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
    for (auto& task : tasks) {
      try {
        task();
      } catch (...) {
        onException_(std::current_exception());
      }
    }
    synchronize_.Serve(std::chrono::milliseconds(0));
  }

  const std::thread::id uiThread_ = std::this_thread::get_id();
  const ExceptionHandler onException_;
  std::mutex postedMutex_;
  std::deque<std::function<void()>> posted_;
  SynchronizeQueue synchronize_;
  std::mutex serviceMutex_;
  bool servicePosted_ = false;
  Receiver receiver_;  // last: destroyed first, with the events still posted to it
};

QtUiThread::QtUiThread(ExceptionHandler onException)
    : impl_(std::make_unique<Impl>(std::move(onException))) {}

QtUiThread::~QtUiThread() = default;

std::unique_ptr<Timer> QtUiThread::CreateTimer() {
  return std::make_unique<QtTimer>(impl_->OnException());
}

void QtUiThread::Post(std::function<void()> task) { impl_->Post(std::move(task)); }

void QtUiThread::Synchronize(std::function<void()> task) { impl_->Synchronize(std::move(task)); }

bool QtUiThread::CheckSynchronize(std::chrono::milliseconds timeout) {
  return impl_->CheckSynchronize(timeout);
}

void QtUiThread::Wake() { impl_->Wake(); }

}  // namespace wq::platform::qt
