/*
 * Runs the manager's side of XSMP on a thread of its own, so that a test can drive it with plain
 * calls. A public call queues a command and writes a byte to a pipe; Serve polls that pipe, the
 * listening sockets and the client's connection, and runs the commands. libSM calls the static
 * callbacks from inside IceProcessMessages, on the serving thread, and they record what the client
 * did in state_, which Snapshot copies out. mutex_ guards state_, commands_ and stop_; ice_ and
 * client_ have no lock, because the destructor touches them only after it has joined the thread.
 */
#include "tests/program/SessionManager.h"


#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace wq::test {
namespace {

// Every host may connect: the manager is private to the test, on this machine.
Bool AnyHost(char* /*hostName*/) { return True; }

// A connection that breaks is handled where IceProcessMessages reports it; ICE's own handler
// would end the whole test program.
void IgnoreIoError(IceConn /*connection*/) {}

// Left unanswered: the saves come from RegisterClient and from the test's commands.
void SaveYourselfRequest(SmsConn /*connection*/, SmPointer /*self*/, int /*saveType*/, Bool /*shutdown*/,
                         int /*interactStyle*/, Bool /*fast*/, Bool /*global*/) {}
// Granted at once: with a single client there are no others whose first phase must end before.
void SaveYourselfPhase2Request(SmsConn connection, SmPointer /*self*/) { SmsSaveYourselfPhase2(connection); }
// libSM hands the list and its properties over to the callback, so both are freed here, the
// elements first.
void SetProperties(SmsConn /*connection*/, SmPointer /*self*/, int count, SmProp** properties) {
  for (int i = 0; i < count; ++i) {
    SmFreeProperty(properties[i]);
  }
  std::free(properties);
}
void DeleteProperties(SmsConn /*connection*/, SmPointer /*self*/, int count, char** names) {
  for (int i = 0; i < count; ++i) {
    std::free(names[i]);
  }
  std::free(names);
}
// An empty list is still a reply; without one the client would go on waiting for it.
void GetProperties(SmsConn connection, SmPointer /*self*/) { SmsReturnProperties(connection, 0, nullptr); }

}  // namespace

SessionManager::SessionManager() {
  char error[256] = "";
  // `this` comes back to NewClient as its `self`, and NewClient passes it on to the other
  // callbacks.
  if (SmsInitialize("wq-test", "1.0", &SessionManager::NewClient, this, AnyHost, sizeof error, error) == 0) {
    throw std::runtime_error(std::string("cannot start a session manager: ") + error);
  }
  if (IceListenForConnections(&listenCount_, &listenObjects_, sizeof error, error) == 0) {
    throw std::runtime_error(std::string("a session manager cannot listen: ") + error);
  }
  // AnyHost is set twice because ICE authenticates twice: here for the connection itself, in
  // SmsInitialize for XSMP on top of it.
  for (int i = 0; i < listenCount_; ++i) {
    IceSetHostBasedAuthProc(listenObjects_[i], AnyHost);
  }
  // The list is allocated for the caller: address_ keeps a copy and the original is freed.
  char* address = IceComposeNetworkIdList(listenCount_, listenObjects_);
  address_ = address;
  std::free(address);
  previousIoErrorHandler_ = IceSetIOErrorHandler(IgnoreIoError);
  // Non-blocking, so that the loop in Serve that empties the pipe ends when nothing is left
  // instead of hanging.
  if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) {
    // The destructor does not run for a constructor that throws, so the listening sockets are
    // freed by hand.
    IceFreeListenObjs(listenCount_, listenObjects_);
    throw std::runtime_error("a session manager cannot make its wake-up pipe");
  }
  thread_ = std::thread(&SessionManager::Serve, this);
}

SessionManager::~SessionManager() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // Serve polls without a time limit; the byte wakes it to see stop_.
  [[maybe_unused]] const auto written = ::write(wakeFds_[1], "x", 1);
  thread_.join();
  // Safe to touch only after the join. The session's part goes before the ICE connection that it
  // runs on.
  if (client_ != nullptr) {
    SmsCleanUp(client_);
  }
  if (ice_ != nullptr) {
    IceSetShutdownNegotiation(ice_, False);
    IceCloseConnection(ice_);
  }
  IceFreeListenObjs(listenCount_, listenObjects_);
  IceSetIOErrorHandler(previousIoErrorHandler_);
  ::close(wakeFds_[0]);
  ::close(wakeFds_[1]);
}

// One copy under the lock, so the fields belong to the same moment.
SessionManager::State SessionManager::Snapshot() const {
  std::lock_guard lock(mutex_);
  return state_;
}

// These four return before anything is sent; a test sees the effect by watching Snapshot.
void SessionManager::SaveForLogOut() { Post(Command::SaveForLogOut); }
void SessionManager::CancelLogOut() { Post(Command::CancelLogOut); }
void SessionManager::Die() { Post(Command::Die); }
void SessionManager::Crash() { Post(Command::Crash); }

// The command is queued before the byte is written, so a round woken by this byte can find it. The
// write's result is not needed: on a full pipe it fails, but poll then has bytes to wake on
// already.
void SessionManager::Post(Command command) {
  {
    std::lock_guard lock(mutex_);
    commands_.push_back(command);
  }
  [[maybe_unused]] const auto written = ::write(wakeFds_[1], "x", 1);
}

void SessionManager::Run(Command command) {
  // A command without a client is dropped, not kept for later. A test that waits for `registered`
  // first knows that client_ has been set.
  if (client_ == nullptr) {
    return;
  }
  switch (command) {
    case Command::SaveForLogOut:
      SmsSaveYourself(client_, SmSaveBoth, True, SmInteractStyleAny, False);
      break;
    case Command::CancelLogOut:
      SmsShutdownCancelled(client_);
      // The reply arrives through IceProcessMessages in a later round of Serve, which is where the
      // lambda runs and takes the lock.
      IcePing(
          ice_,
          [](IceConn, IcePointer self) {
            auto* manager = static_cast<SessionManager*>(self);
            std::lock_guard lock(manager->mutex_);
            ++manager->state_.cancelsTaken;
          },
          this);
      IceFlush(ice_);
      break;
    case Command::Die:
      SmsDie(client_);
      break;
    // Nothing is cleaned up here: Serve meets the broken connection as an I/O error, releases it
    // and sets connectionClosed.
    case Command::Crash:
      // The client's end of the connection reads its end of file, as when the manager's
      // process dies; this side answers no more.
      ::shutdown(IceConnectionNumber(ice_), SHUT_RDWR);
      break;
  }
}

void SessionManager::Serve() {
  for (;;) {
    // Rebuilt every round, since the connection comes and goes. The order is fixed: the pipe at 0,
    // the listening sockets from 1, the connection last.
    std::vector<pollfd> watched{{wakeFds_[0], POLLIN, 0}};
    for (int i = 0; i < listenCount_; ++i) {
      watched.push_back({IceGetListenConnectionNumber(listenObjects_[i]), POLLIN, 0});
    }
    if (ice_ != nullptr) {
      watched.push_back({IceConnectionNumber(ice_), POLLIN, 0});
    }
    if (::poll(watched.data(), watched.size(), -1) < 0) {
      continue;
    }
    std::deque<Command> commands;
    {
      std::lock_guard lock(mutex_);
      // Checked before the commands are taken, so those still queued at destruction are not run.
      if (stop_) {
        return;
      }
      commands.swap(commands_);
    }
    if ((watched[0].revents & POLLIN) != 0) {
      char buffer[64];
      while (::read(wakeFds_[0], buffer, sizeof buffer) > 0) {
      }
    }
    // Run and IceProcessMessages are called with mutex_ free: the callbacks lock it themselves,
    // and it is not recursive.
    for (const Command command : commands) {
      Run(command);
    }
    for (int i = 0; i < listenCount_; ++i) {
      // Slot i + 1 because the pipe has slot 0. Only one connection is served at a time.
      if ((watched[static_cast<std::size_t>(i) + 1].revents & POLLIN) != 0 && ice_ == nullptr) {
        IceAcceptStatus status{};
        ice_ = IceAcceptConnection(listenObjects_[i], &status);
      }
    }
    // The size tells whether the connection was polled in this round. With two listening sockets a
    // polled connection makes four entries; one accepted just above leaves three, and back() would
    // then be a listening socket.
    if (ice_ != nullptr && watched.size() > static_cast<std::size_t>(listenCount_) + 1 &&
        (watched.back().revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const IceProcessMessagesStatus status = IceProcessMessages(ice_, nullptr, nullptr);
      if (status == IceProcessMessagesIOError) {
        if (client_ != nullptr) {
          SmsCleanUp(client_);
          client_ = nullptr;
        }
        // The peer is gone, so the connection is closed without negotiating the shutdown with it.
        IceSetShutdownNegotiation(ice_, False);
        IceCloseConnection(ice_);
      }
      // After an orderly close, CloseConnection has already released the connection, and only the
      // pointer is left to clear.
      if (status != IceProcessMessagesSuccess) {
        ice_ = nullptr;
        std::lock_guard lock(mutex_);
        state_.connectionClosed = true;
      }
    }
  }
}

Status SessionManager::NewClient(SmsConn connection, SmPointer self, unsigned long* mask, SmsCallbacks* callbacks,
                                 char** /*failureReason*/) {
  auto* manager = static_cast<SessionManager*>(self);
  // Set before the client registers, as libSM calls this when the protocol is set up.
  manager->client_ = connection;
  *callbacks = SmsCallbacks{};
  callbacks->register_client = {&SessionManager::RegisterClient, self};
  callbacks->interact_request = {&SessionManager::InteractRequest, self};
  callbacks->interact_done = {&SessionManager::InteractDone, self};
  callbacks->save_yourself_request = {SaveYourselfRequest, self};
  callbacks->save_yourself_phase2_request = {SaveYourselfPhase2Request, self};
  callbacks->save_yourself_done = {&SessionManager::SaveYourselfDone, self};
  callbacks->close_connection = {&SessionManager::CloseConnection, self};
  callbacks->set_properties = {SetProperties, self};
  callbacks->delete_properties = {DeleteProperties, self};
  callbacks->get_properties = {GetProperties, self};
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
          SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
          SmsGetPropertiesProcMask;
  return 1;
}

Status SessionManager::RegisterClient(SmsConn connection, SmPointer self, char* previousId) {
  auto* manager = static_cast<SessionManager*>(self);
  // The id is allocated for the caller and is needed only until the reply has been sent.
  char* id = SmsGenerateClientID(connection);
  const Status replied = SmsRegisterClientReply(connection, id);
  std::free(id);
  // A client new to the session is asked at once to save its state.
  if (previousId == nullptr) {
    SmsSaveYourself(connection, SmSaveLocal, False, SmInteractStyleNone, False);
  }
  // The callback owns previousId; free accepts the null of a new client.
  std::free(previousId);
  std::lock_guard lock(manager->mutex_);
  manager->state_.registered = replied != 0;
  return replied;
}

// Counted before the grant is sent, so a client that has its grant is already in the count. The
// lock is released before the call into libSM.
void SessionManager::InteractRequest(SmsConn connection, SmPointer self, int /*dialogType*/) {
  auto* manager = static_cast<SessionManager*>(self);
  {
    std::lock_guard lock(manager->mutex_);
    ++manager->state_.interactions;
  }
  SmsInteract(connection);
}

void SessionManager::InteractDone(SmsConn /*connection*/, SmPointer self, Bool cancelShutdown) {
  auto* manager = static_cast<SessionManager*>(self);
  std::lock_guard lock(manager->mutex_);
  // Stays true once set: a first dialog that cancels and a second that does not still leave it
  // true.
  manager->state_.shutdownCancelled = manager->state_.shutdownCancelled || cancelShutdown != 0;
}

// A new client that has done its first save and one log-out's save brings savesDone to 2;
// lastSaveSucceeded speaks of the latest only.
void SessionManager::SaveYourselfDone(SmsConn /*connection*/, SmPointer self, Bool success) {
  auto* manager = static_cast<SessionManager*>(self);
  std::lock_guard lock(manager->mutex_);
  ++manager->state_.savesDone;
  manager->state_.lastSaveSucceeded = success != 0;
}

void SessionManager::CloseConnection(SmsConn connection, SmPointer self, int count, char** reasons) {
  auto* manager = static_cast<SessionManager*>(self);
  SmFreeReasons(count, reasons);
  // Fetched before SmsCleanUp, which frees the SmsConn it is read from.
  IceConn ice = SmsGetIceConnection(connection);
  SmsCleanUp(connection);
  // ice_ is left to Serve: this runs inside IceProcessMessages, whose status then tells Serve to
  // clear it.
  manager->client_ = nullptr;
  IceSetShutdownNegotiation(ice, False);
  IceCloseConnection(ice);
}

}  // namespace wq::test
