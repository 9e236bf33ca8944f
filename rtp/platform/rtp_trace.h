// The RTP library's levelled trace "rtp.log". The file lives in the private
// temporary folder, is opened without following links with mode 0600, and
// is emptied in place when it grows beyond "MaxLogFileSize" megabytes.
// Levels: 0 EMERG .. 7 DEBUG; a line is written when the "TraceLevel"
// setting is at least its level.
#pragma once

#include <cstdio>
#include <string>

#include "platform/base/export.h"

class QVX_EXPORT CRtpTraceFile {
 public:
  static CRtpTraceFile* getInstance();
  // Closes the file; the next use opens "rtp.log" in `folder` ("" for the
  // private temporary folder).
  static void reset_for_testing(const std::string& folder);

  CRtpTraceFile(const CRtpTraceFile&) = delete;
  CRtpTraceFile& operator=(const CRtpTraceFile&) = delete;
  ~CRtpTraceFile();

  // Opens the file when it is not open; empties it when it grew too long.
  void Check();
  void print(const char* text);

 private:
  CRtpTraceFile() = default;
  void Open();

  std::string m_folder;
  FILE* m_file = nullptr;
};

QVX_EXPORT void rtp_trace(int level, const char* sourceFile, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
