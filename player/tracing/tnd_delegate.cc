/*
 * Makes the current trace file known to other processes and arms the crash handler. initFileName
 * stores the path in the shared Tnddelegate and posts it; later requests reach currentWriteFile
 * through the observer, which posts the stored name again. g_instances_mutex guards both singleton
 * pointers, while each Tnddelegate guards its name with its own mutex.
 */
#include "player/tracing/tnd_delegate.h"

#include <memory>

#include "player/tracing/tnd_exception_handler.h"

namespace tndtrace {
namespace {

using platform::ipc::DistributedNotificationCenter;

// Never destroyed at exit: the notification centre may be gone by then.
Tnddelegate* g_shared_delegate = nullptr;
TraceInitDelegate* g_init_delegate = nullptr;
std::mutex g_instances_mutex;

}  // namespace

Tnddelegate* Tnddelegate::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_instances_mutex);
  // The constructor runs with g_instances_mutex held, so it must not call sharedInstance or
  // getInstance: the mutex is not recursive.
  if (g_shared_delegate == nullptr) g_shared_delegate = new Tnddelegate;
  return g_shared_delegate;
}

void Tnddelegate::ResetForTesting() {
  // Declared outside the inner block so that the destructor, which calls RemoveObserver, runs
  // after the lock is released.
  std::unique_ptr<Tnddelegate> old;
  {
    std::lock_guard<std::mutex> lock(g_instances_mutex);
    old.reset(g_shared_delegate);
    g_shared_delegate = nullptr;
  }
}

Tnddelegate::Tnddelegate() {
  observer_ = DistributedNotificationCenter::Default().AddObserver(
      kRequestCurrentWriteFileNotification,
      [this](const std::string& name, const platform::ipc::NotificationValues& values) {
        currentWriteFile(name, values);
      });
}

Tnddelegate::~Tnddelegate() {
  if (observer_ != 0) DistributedNotificationCenter::Default().RemoveObserver(observer_);
}

std::string Tnddelegate::filename() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return filename_;
}

void Tnddelegate::setFilename(const std::string& filename) {
  std::lock_guard<std::mutex> lock(mutex_);
  filename_ = filename;
}

void Tnddelegate::sendOutSelfWritingFileNameWhenInit(const std::string& name) {
  // A failed post only means nobody hears of the file.
  DistributedNotificationCenter::Default().Post(kCurrentWriteFileNotification,
                                               {{kCurrentWriteFileNameKey, name}});
}

void Tnddelegate::currentWriteFile(const std::string&, const platform::ipc::NotificationValues&) {
  // filename() returns a copy, so mutex_ is already free when the post goes out.
  sendOutSelfWritingFileNameWhenInit(filename());
}

TraceInitDelegate* TraceInitDelegate::getInstance() {
  std::lock_guard<std::mutex> lock(g_instances_mutex);
  if (g_init_delegate == nullptr) g_init_delegate = new TraceInitDelegate;
  return g_init_delegate;
}

void TraceInitDelegate::ResetForTesting() {
  // Must come before the lock below, because it takes the same mutex itself.
  Tnddelegate::ResetForTesting();
  std::unique_ptr<TraceInitDelegate> old;
  {
    std::lock_guard<std::mutex> lock(g_instances_mutex);
    old.reset(g_init_delegate);
    g_init_delegate = nullptr;
  }
}

int TraceInitDelegate::initFileName(const char* path) {
  if (path == nullptr) return 0;
  if (announces_) {
    Tnddelegate* announcer = Tnddelegate::sharedInstance();
    // Stored before it is posted, so a request prompted by the announcement finds the new name.
    announcer->setFilename(path);
    announcer->sendOutSelfWritingFileNameWhenInit(path);
  }
  TndExceptionHandler::installSignalHandler();
  return 1;
}

}  // namespace tndtrace
