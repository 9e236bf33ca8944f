// The progress window's contract with its clients. The classes cross
// separately built binaries by pointer: the order of their virtual
// functions is the contract and must never change.
#pragma once

#include <cstdint>
#include <string>

enum FUZZY_WINDOW_STRING_KEY {
  FUZZY_WINDOW_STRING_MEETING_TOPIC = 0,
  FUZZY_WINDOW_STRING_HOST_LABEL = 1,
  FUZZY_WINDOW_STRING_HOST_NAME = 2,
  FUZZY_WINDOW_STRING_PREPARING = 3,
  FUZZY_WINDOW_STRING_CONNECTING = 4,
};

// Implemented by the client; the framework never deletes it.
class IGpcFuzzyWindowDelegate {
 public:
  virtual void stopGpc() = 0;                                                       // slot 0
  virtual std::string getLocalizedLanguageId() { return "English"; }                // 1
  virtual std::string getLocailizedStringValueByKey(FUZZY_WINDOW_STRING_KEY key) = 0;  // 2
  virtual std::string getFakeClientAppVersion() = 0;                                // 3
  virtual std::string getAppPListPath() = 0;                                        // 4
  virtual std::string getAppLastPositionFile() = 0;                                 // 5
  virtual std::string getDefInstallPath() = 0;                                      // 6
  virtual std::string getGpcWindowTitle() = 0;                                      // 7
  virtual bool isGpcSupportSSL() = 0;                                               // 8
  virtual void traceInfo(const std::string& line) = 0;                              // 9
  virtual void traceWarning(const std::string& line) = 0;                           // 10
  virtual void traceError(const std::string& line) = 0;                             // 11
  virtual std::string sha256(const char* path) = 0;                                 // 12
  virtual void onWindowDisappear() {}                                               // 13
  virtual ~IGpcFuzzyWindowDelegate() = default;                                     // 14, 15
};

// Implemented by the framework; a client hands it back to
// destroyGpcFuzzyWindow and never deletes it.
class IGpcFuzzyWindowManager {
 public:
  virtual void start() = 0;                                      // slot 0
  virtual void stop() = 0;                                       // 1
  virtual void noticeDownloadSuccess() = 0;                      // 2
  virtual bool isReady() = 0;                                    // 3
  virtual bool isNeedUpdateGpcIni() = 0;                         // 4
  virtual std::string getSavedGpcIniPath() = 0;                  // 5
  virtual void saveGpcIniFile(const char* path) = 0;             // 6
  virtual void setTotalDownloadSize(std::uint32_t bytes) = 0;    // 7
  virtual void updateDownloadedSize(std::uint32_t bytes) = 0;    // 8
  virtual bool getShouldDelayLoadMeetingFlag() { return false; }   // 9
  virtual bool getShouldCancelLoadMeetingFlag() { return false; }  // 10

 protected:
  ~IGpcFuzzyWindowManager() = default;  // not deleted through this class
};
