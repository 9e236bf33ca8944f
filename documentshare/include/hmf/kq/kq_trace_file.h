// The file sink of the utility layer's traces: one process-wide trace file,
// appended to and flushed line by line; nothing is written while none is
// open.
#pragma once

#include <cstdio>

#include "documentshare/include/hmf/kq/kq_util.h"

class TraceFile {
 public:
  static TraceFile& Instance();
  // Closes the current file and opens path for appending (created 0600).
  // False when it cannot be opened; the sink then writes nothing.
  bool SetFile(const char* path);
  void Close();
  static void vtrace(ETracePriority priority, const void* module, const void* format, va_list args,
                     int wide);

  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

 private:
  TraceFile();
  ~TraceFile();
  FILE* m_file = nullptr;
};
