// Finding the newest trace files of the launch helpers and the meeting
// application in the trace folder. Only regular files owned by the user
// count: a link or someone else's file planted under a trace file's name
// is passed over, so the report never carries a file it was not meant to.
#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern const char* const defaultLogFolderPath;
extern const char* const TndMeetingLogExtension;
extern const char* const TndMeetingLogPrefix;
extern const char* const TndGpcLogKeywork;
extern const char* const TndGpcLogName;
extern const char* const TndChromeGpcLogExtension;
extern const char* const TndChromeGpcLogPrefix;
extern const char* const zipFileName;

// The 14 digits of a trace file's name ("MMddyyyyHHmmss"): every ".ykt"
// removed from the last path component, then every non-digit; none when
// fewer than 14 remain.
std::optional<std::string> getTimeStringFromLogFile(const std::string& path);
// The local time those digits name; none when they name no valid time.
std::optional<std::time_t> timestampFromLogFile(const std::string& path);
// True for a regular file (not a link) owned by the effective user.
bool IsOwnRegularFile(const std::string& path);

class LogCollector {
 public:
  LogCollector();
  virtual ~LogCollector() = default;

  const std::string& logFolderPath() const { return logFolderPath_; }
  void setLogFolderPath(std::string folder) { logFolderPath_ = std::move(folder); }

  // The first call searches the folder; later calls answer the same list.
  const std::vector<std::string>& allLogsSortedByTimestamp();
  // The newest, or "" when there is none.
  std::string latestLog();
  const std::vector<std::string>& allLogs() const { return allLogs_; }

  void findAllLogs();
  std::string fullPathForLogFile(const std::string& name) const;
  // Newest first; undated files after the dated ones, in folder order.
  void sortLogsByTimeStamp();

 protected:
  virtual bool takesName(const std::string& name) const;
  virtual bool sorts() const { return true; }

 private:
  std::string logFolderPath_;
  std::vector<std::string> allLogs_;
  bool searched_ = false;
};

class MeetingLogCollector : public LogCollector {
 protected:
  bool takesName(const std::string& name) const override;
};

class ChromeGpcLogCollector : public LogCollector {
 protected:
  bool takesName(const std::string& name) const override;
};

class GpcLogCollector : public LogCollector {
 protected:
  bool takesName(const std::string& name) const override;
  bool sorts() const override { return false; }
};

class TndLogCollector {
 public:
  TndLogCollector();
  // Points every collector at the folder (tests).
  void setLogFolderPath(const std::string& folder);

  std::vector<std::string> allMeetingLogsSortedByTimestamp();
  std::string latestMeetingLog();
  std::vector<std::string> allGpcLogsSortedByTimestamp();
  std::string latestGpcLog();
  std::vector<std::string> allChromeGpcLogsSortedByTimestamp();
  std::string latestChromeGpcLog();
  // Meeting, plug-in container and Chrome plug-in container logs joined.
  std::vector<std::string> allLogs();
  // Exactly three entries, "" where a kind has none.
  std::vector<std::string> allLatestLogs();

  std::unique_ptr<MeetingLogCollector> meetingLogCollector;
  std::unique_ptr<GpcLogCollector> gpcLogCollector;
  std::unique_ptr<ChromeGpcLogCollector> chromeGpcLogCollector;
};

class TndLogCollectorConfigurator {
 public:
  static std::unique_ptr<TndLogCollector> tndLogCollector();
};
