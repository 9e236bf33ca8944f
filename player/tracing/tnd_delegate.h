// Announces the current trace file to other processes of the user:
// "CurrentWriteFileNotification" with { "kCurrentWriteFileNameKey": path },
// posted when the file is made and again on every
// "RequestCurrentWriteFileNotification". Callbacks run on the main run loop.
#pragma once

#include <mutex>
#include <string>

#include "platform/ipc/notifications.h"

namespace tndtrace {

inline constexpr char kCurrentWriteFileNotification[] = "CurrentWriteFileNotification";
inline constexpr char kRequestCurrentWriteFileNotification[] = "RequestCurrentWriteFileNotification";
inline constexpr char kCurrentWriteFileNameKey[] = "kCurrentWriteFileNameKey";

class Tnddelegate {
 public:
  // Created on first use and kept for the life of the process: its observer
  // stays registered until exit.
  static Tnddelegate* sharedInstance();
  // Destroys the shared instance (tests).
  static void ResetForTesting();

  Tnddelegate();  // registers the observer
  ~Tnddelegate();  // removes it
  Tnddelegate(const Tnddelegate&) = delete;
  Tnddelegate& operator=(const Tnddelegate&) = delete;

  std::string filename() const;
  void setFilename(const std::string& filename);

  void sendOutSelfWritingFileNameWhenInit(const std::string& name);
  // The observer of the request: announces the file again.
  void currentWriteFile(const std::string& notification, const platform::ipc::NotificationValues& values);

 private:
  mutable std::mutex mutex_;
  std::string filename_;
  platform::ipc::DistributedNotificationCenter::ObserverId observer_ = 0;
};

// Bridges the bundle's start-up to the announcer and the crash handler.
class TraceInitDelegate {
 public:
  static TraceInitDelegate* getInstance();
  static void ResetForTesting();
  virtual ~TraceInitDelegate() = default;

  // 0 for a null path; else sets the announced name, announces it and
  // installs the crash handler, and answers 1.
  int initFileName(const char* path);
  // Tests switch the notifications off; the crash handler is installed either way.
  void setAnnounces(bool announces) { announces_ = announces; }

 private:
  bool announces_ = true;
};

}  // namespace tndtrace
