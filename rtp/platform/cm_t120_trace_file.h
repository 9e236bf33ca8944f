// Trace devices of the T.120-style front. A device keeps its settings and
// formats each record into its line buffer; no device opens a file, so every
// record is formatted and dropped, and flushing writes nothing.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "outside/util/cm_mutex_thread_recursive.h"
#include "platform/base/export.h"

class QVX_EXPORT CCmT120TraceFile {
 public:
  CCmT120TraceFile(const char* path, long sizeLimit, bool shared);
  CCmT120TraceFile(const CCmT120TraceFile&) = delete;
  CCmT120TraceFile& operator=(const CCmT120TraceFile&) = delete;
  ~CCmT120TraceFile();

  void write(int a, const char* module, const char* text);
  void write_shared(int a, const char* module, const char* text);
  void flush_buffer();
  void refresh_settings(long sizeLimit, int lines);

  const std::string& path() const { return m_path; }
  long size_limit() const { return m_size_limit; }
  int lines_per_flush() const { return m_lines; }
  const char* buffer() const { return m_buffer; }
  size_t buffered() const { return m_fill; }

  // One record "[mm/dd/yyyy hh:mm:ss.mmm pid=P tid=T] module:text\n" (no
  // "module:" without a module); answers its length, cut to size - 1.
  static size_t format_record(char* out, size_t size, bool shared, const char* module,
                              const char* text);

  CCmT120TraceFile* m_next = nullptr;

 private:
  std::string m_path;
  long m_size_limit;
  int m_lines = 1;
  bool m_shared;
  char* m_buffer = nullptr;
  size_t m_buffer_size = 0;
  size_t m_fill = 0;
  int m_count = 0;
  int m_fd = -1;  // never opened
};

class QVX_EXPORT CCmT120TraceFileMgr {
 public:
  CCmT120TraceFileMgr() = default;
  ~CCmT120TraceFileMgr();
  CCmT120TraceFile* open(const char* path, long sizeLimit, bool shared);
  void close(CCmT120TraceFile* device);
  void refresh(long sizeLimit, int lines);
  int count() const { return m_count; }

 private:
  CCmT120TraceFile* m_head = nullptr;
  int m_count = 0;
  CCmMutexThreadRecursive m_mutex;
};

QVX_EXPORT CCmT120TraceFile* T120_Open_Trace_Dev(const char* path, long sizeLimit, bool shared,
                                                 int flag);
QVX_EXPORT void T120_Close_Trace_Dev(CCmT120TraceFile* device);
QVX_EXPORT void T120_Write_Trace_Dev(CCmT120TraceFile* device, int a, const char* module,
                                     const char* text);
QVX_EXPORT void T120_Refresh_Settings(long sizeLimit, int lines);

// The module filter: extended regular expressions, one a line, from the
// trace filter file (or the given file).
QVX_EXPORT void init_reg_filter();
QVX_EXPORT void init_reg_filter_from(const char* path);
QVX_EXPORT bool regex_match(const char* text);
