// The decoder's trace log. A CLogAdapter collects the values of one trace
// statement and hands them, by the trace mode of its module, to the binary
// trace area (mode 0, where every module starts) or to rolling log files
// of TRACE_ITEM records with the index "tndtrace.idx" (mode 1); other
// modes drop the statement. Times come from the trace wall clock, ticks
// from the T.120 clock; tests replace both. Single-threaded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "recdecode/arm/qvxarm/TndTraceFile.h"
#include "recdecode/arm/qvxarm/TraceRecords.h"

class CTraceIndexMgr {
 public:
  static constexpr const char* kFileName = "tndtrace.idx";

  CTraceIndexMgr() = default;
  ~CTraceIndexMgr();
  CTraceIndexMgr(const CTraceIndexMgr&) = delete;
  CTraceIndexMgr& operator=(const CTraceIndexMgr&) = delete;

  // 1 with the index open (and positioned at its end), 0 without.
  int open(bool force);
  void add(const INDEX_ITEM& entry);
  // Deletes the log files of entries older than hours, from the first, and
  // rewrites the index without them. Only names of the log files we make
  // are deleted, inside the log directory; any other entry is dropped from
  // the index with nothing deleted.
  void checkExpire(int hours);
  const char* logPath(const char* dir);

  void close();
  // Back to the start state (in dir, not chosen), the header to be
  // checked again.
  void reset(const char* dir = "./");

 private:
  std::string Path() const { return dir_ + "/" + kFileName; }
  bool CheckHeader();
  FILE* file_ = nullptr;
  std::string dir_ = "./";
  bool chosen_ = false;
  bool check_header_ = true;
};

class CTraceFile {
 public:
  // Settings shared by every module.
  static int hoursKeepLog();
  static void hoursKeepLog(int hours);  // 0 keeps everything, -1 follows hoursPerLogFile
  static int hoursPerLogFile();
  static void hoursPerLogFile(int hours);
  static int traceLevel();
  static void traceLevel(int level);

  explicit CTraceFile(const char* module);
  ~CTraceFile();
  CTraceFile(const CTraceFile&) = delete;
  CTraceFile& operator=(const CTraceFile&) = delete;

  // which: 1 "ARM", 0 "QUORVAN", -1 both; mode 255 asks, anything else sets.
  static unsigned char queryTraceMode(int which, unsigned char mode);
  static const char* configPath(const char* dir);
  static void log(int level, int module, int code1, int code2, unsigned short value, int value2,
                  CTraceString& text);

  const char* logPath(const char* dir);
  void log(TRACE_ITEM& item, const unsigned char* data, int len);
  void createNewLogFile(bool next);

  unsigned char mode() const { return mode_; }
  const std::string& base_name() const { return base_; }
  uint32_t part() const { return part_; }
  // Closes the file and forgets the file set; the mode back to 0.
  void reset();

 private:
  std::string PartPath(const std::string& dir, uint32_t part) const;
  void CloseFile();

  FILE* file_ = nullptr;
  std::string base_;
  std::string module_;
  std::string dir_ = "./";
  bool chosen_ = false;
  int64_t created_ = 0;
  uint32_t part_ = 0;
  uint32_t first_part_ = 0;
  bool closed_ = false;
  unsigned char mode_ = 0;
};

CTraceFile& getArmTraceFile();
CTraceFile& getQUORVANTraceFile();
CTraceIndexMgr& getTraceIndexMgr();
// The folder of the running application, looked up once per process.
const char* TndFileTraceGetCurrentPath();
// The singletons, the settings and that folder back to their start, for tests.
void reset_trace_log_for_testing();

// One trace statement. Made with new: write_trace deletes it.
class CLogAdapter {
 public:
  static constexpr int kFormators = 10;

  CLogAdapter& operator<<(const char* text);
  CLogAdapter& operator<<(int value);
  CLogAdapter& operator<<(unsigned int value);

  static void write_trace(int level, int ring, CTndTraceFile& area, int code1, int code2, CLogAdapter& adapter);
  void write_multi_trace(int ring, int code1, int code2, CTndTraceFile& area);

  uint32_t count() const { return count_; }

 private:
  // The mode of this statement's module; a value goes into the formator
  // the count picks.
  unsigned char Mode() const;
  static uint32_t FormatorOf(uint32_t value);
  CTndTraceFormator& Next();

  CTraceString string_;
  CTndTraceFormator formators_[kFormators];
  uint32_t count_ = 0;
  uint32_t module_ = 1;
};
