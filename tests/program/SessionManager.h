#pragma once

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace wq::test {

// A desktop's session manager as the program meets it: the X session management protocol
// (XSMP over ICE, libSM's manager side) for one client, served on a thread of its own. The
// client registers when it starts (with SESSION_MANAGER set to Address()) and is asked for
// the first save, of its session state only, as a session manager asks every new client; the
// test then asks for a log-out's save, cancels the log-out or ends the session. libSM keeps
// a manager's callbacks for the whole process: one object at a time.
class SessionManager {
 public:
  struct State {
    bool registered = false;
    int savesDone = 0;  // SaveYourselfDone messages, the first save's included
    bool lastSaveSucceeded = false;
    bool connectionClosed = false;
    int interactions = 0;            // the client's requests to ask the user, each granted
    bool shutdownCancelled = false;  // the client cancelled a log-out when it was done asking
    // Cancellations of a log-out the client has read: each is followed by a ping, which the
    // client's ICE answers once it has dealt with what came before it.
    int cancelsTaken = 0;
  };

  // Listens; raises std::runtime_error when it cannot.
  SessionManager();
  ~SessionManager();
  SessionManager(const SessionManager&) = delete;
  SessionManager& operator=(const SessionManager&) = delete;

  // The value of SESSION_MANAGER for the client.
  const std::string& Address() const { return address_; }
  State Snapshot() const;

  // As a log-out does: SaveYourself (global and local data, shutdown, the user may be asked).
  void SaveForLogOut();
  // The log-out is cancelled: ShutdownCancelled.
  void CancelLogOut();
  // The session ends: Die.
  void Die();
  // The manager's process dies: the connection breaks without a word.
  void Crash();

 private:
  enum class Command { SaveForLogOut, CancelLogOut, Die, Crash };

  static Status NewClient(SmsConn connection, SmPointer self, unsigned long* mask, SmsCallbacks* callbacks,
                          char** failureReason);
  static Status RegisterClient(SmsConn connection, SmPointer self, char* previousId);
  static void InteractRequest(SmsConn connection, SmPointer self, int dialogType);
  static void InteractDone(SmsConn connection, SmPointer self, Bool cancelShutdown);
  static void SaveYourselfDone(SmsConn connection, SmPointer self, Bool success);
  static void CloseConnection(SmsConn connection, SmPointer self, int count, char** reasons);

  void Post(Command command);
  void Serve();
  void Run(Command command);

  int listenCount_ = 0;
  IceListenObj* listenObjects_ = nullptr;
  std::string address_;
  IceIOErrorHandler previousIoErrorHandler_ = nullptr;
  int wakeFds_[2] = {-1, -1};

  // The serving thread's own.
  IceConn ice_ = nullptr;
  SmsConn client_ = nullptr;

  mutable std::mutex mutex_;
  State state_;
  std::deque<Command> commands_;
  bool stop_ = false;
  std::thread thread_;  // last: starts once the rest is set up
};

}  // namespace wq::test
