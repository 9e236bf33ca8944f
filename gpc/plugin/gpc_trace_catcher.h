// The one trace catcher of the plug-in process: it takes every trace line
// the plug-in and its extension post, writes it to the plug-in's trace file
// "tndgpc.ykt" (in the private temporary folder), and keeps the recent
// warnings and errors for the error logs, which ask for them with the
// query notification and get the newest lines that fit 3,000 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/base/notification_center.h"

inline constexpr char kGpcTraceQueryName[] = "QUERYWARINGMESSAGENOTIFICTION";
inline constexpr char kGpcTraceQueryResetKey[] = "RESETTRACES";
inline constexpr char kGpcTraceQueryAnswerKey[] = "QUERYTRACESKEY";
inline constexpr char kGpcTraceFileName[] = "tndgpc.ykt";
inline constexpr size_t kGpcTraceAnswerLimit = 3000;

class GPCTraceCatcher {
 public:
  struct TraceLine {
    int64_t level = 0;
    std::string content;
    std::string module;
    int64_t traceLevel() const { return level; }
    const std::string& traceContent() const { return content; }
  };

  static GPCTraceCatcher* sharedInstance();
  static void initGlobal();
  static void releaseGlobal();
  // Drops the catcher and closes the trace file, so a test starts afresh.
  static void ResetForTesting();

  // Opens the plug-in's trace file (the plug-in's load step); false when it
  // cannot be made. Debug records go to it only while "tndtracer" ran then.
  static bool OpenTraceFile(const std::string& tracer_name = "tndtracer");
  static std::string TraceFilePath();

  ~GPCTraceCatcher();

  std::vector<TraceLine> filterAllTraceWithCondition(int condition) const;
  static std::string stringValueForAllTrace_sizeLimit(const std::vector<TraceLine>& lines, size_t limit);
  const std::deque<TraceLine>& allTraceInfo() const { return m_allTraceInfo; }
  // Replaces the kept lines (none drops them); only what an answer can use stays.
  void setAllTraceInfo(std::deque<TraceLine> lines);

  // The answer a query gets: the kept warnings and errors, or "no%20error";
  // reset clears what is kept afterwards.
  std::string QueryTraces(bool reset);

 private:
  GPCTraceCatcher();
  void _traceCatcherEntery(const platform::Notification& n);
  void handleQueryTraces(const platform::Notification& n);
  void Keep(TraceLine line);

  std::deque<TraceLine> m_allTraceInfo;
  // Encoded length of each kept line, parallel to m_allTraceInfo.
  std::deque<size_t> m_encodedLengths;
  platform::ScopedObserver m_traceObserver;
  platform::ScopedObserver m_queryObserver;
  int m_retain = 0;
};
