/*
 * Collects trace notifications: lines go to the trace file, and the newest warnings and errors are
 * kept in memory to answer queries. Both kinds of notification arrive through observers set up in
 * the constructor; a query gets its answer in the notification's reply. m_allTraceInfo and
 * m_encodedLengths run in parallel, one length per line, and have to be changed together. A single
 * counted instance does the work, shared through initGlobal and releaseGlobal.
 */
#include "gpc/plugin/gpc_trace_catcher.h"

#include <memory>

#include "gpc/common/gpc_trace.h"
#include "gpc/common/gpc_url_encode.h"
#include "platform/base/encoding.h"
#include "platform/base/paths.h"
#include "player/tracing/tndtrace.h"

namespace {

std::unique_ptr<GPCTraceCatcher>& Global() {
  static std::unique_ptr<GPCTraceCatcher> catcher;
  return catcher;
}

// Allows six output bytes for each input byte. The buffer starts zeroed and is one byte longer
// than the limit passed on, so the result is terminated even for empty content.
std::string Encode(const std::string& content) {
  std::vector<char> buffer(6 * content.size() + 1);
  URLEncode(content.c_str(), buffer.data(), 6 * content.size());
  return buffer.data();
}

bool IsWarningOrError(int64_t level) { return level == 2 || level == 3; }

}  // namespace

// The handlers capture a bare this, so both observers must be gone before the object is.
GPCTraceCatcher::GPCTraceCatcher() {
  auto& center = platform::NotificationCenter::Default();
  m_traceObserver = platform::ScopedObserver(center, kGpcTraceNotificationName,
                                             [this](const platform::Notification& n) { _traceCatcherEntery(n); });
  m_queryObserver = platform::ScopedObserver(center, kGpcTraceQueryName,
                                             [this](const platform::Notification& n) { handleQueryTraces(n); });
}

GPCTraceCatcher::~GPCTraceCatcher() {
  m_allTraceInfo.clear();
  m_traceObserver.Reset();
  m_queryObserver.Reset();
  tndtrace::TNDTRACERAW(2, kGpcTraceModule, nullptr, "Gpctracecatcher dealloc");
}

// Creating the catcher counts as the first reference; later calls add none. The returned pointer
// is borrowed and ends with the last releaseGlobal.
GPCTraceCatcher* GPCTraceCatcher::sharedInstance() {
  auto& catcher = Global();
  if (!catcher) {
    catcher.reset(new GPCTraceCatcher());
    catcher->m_retain = 1;
  }
  return catcher.get();
}

// Two calls followed by two releases take the count through 1, 2, 1 and 0, and the catcher is
// destroyed at 0.
void GPCTraceCatcher::initGlobal() {
  auto& catcher = Global();
  if (catcher)
    ++catcher->m_retain;
  else
    sharedInstance();
}

void GPCTraceCatcher::releaseGlobal() {
  // The plug-in hands out one reference per load and per instance; the
  // catcher goes when the last is given back, and the next sharedInstance
  // makes a new one.
  auto& catcher = Global();
  if (catcher && --catcher->m_retain <= 0) catcher.reset();
}

void GPCTraceCatcher::ResetForTesting() {
  // Ignores the count. The catcher goes first because its destructor still writes a trace line
  // through tndtrace.
  Global().reset();
  tndtrace::ResetForTesting();
}

std::string GPCTraceCatcher::TraceFilePath() {
  std::string folder = platform::paths::TemporaryItemsFolder();
  if (folder.empty()) return "";
  return folder + "/" + kGpcTraceFileName;
}

bool GPCTraceCatcher::OpenTraceFile(const std::string& tracer_name) {
  std::string path = TraceFilePath();
  return !path.empty() && tndtrace::LoadFixedFile(path, tracer_name);
}

void GPCTraceCatcher::Keep(TraceLine line) {
  // Only warnings and errors are ever answered, and only the newest that
  // fit the answer: nothing else is kept.
  if (!IsWarningOrError(line.level) || line.content.empty()) return;
  // Measured before the move below, which takes the content away.
  size_t encoded = Encode(line.content).size();
  m_allTraceInfo.push_back(std::move(line));
  m_encodedLengths.push_back(encoded);
  // Counts from the newest line back, with one byte for each line break. Were the limit 100 and
  // the lengths 50, 30 and 40, oldest first, the totals would run 40, 71 and 122, so two lines
  // stay. A newest line that reaches the limit alone empties the store. The sums must agree with
  // stringValueForAllTrace_sizeLimit.
  size_t total = 0;
  size_t keep = 0;
  for (size_t i = m_encodedLengths.size(); i-- > 0;) {
    size_t added = m_encodedLengths[i] + (total ? 1 : 0);
    if (total + added >= kGpcTraceAnswerLimit) break;
    total += added;
    ++keep;
  }
  while (m_allTraceInfo.size() > keep) {
    m_allTraceInfo.pop_front();
    m_encodedLengths.pop_front();
  }
}

// Passes each line through Keep, so the level filter and the size limit hold here too.
void GPCTraceCatcher::setAllTraceInfo(std::deque<TraceLine> lines) {
  m_allTraceInfo.clear();
  m_encodedLengths.clear();
  for (TraceLine& line : lines) Keep(std::move(line));
}

void GPCTraceCatcher::_traceCatcherEntery(const platform::Notification& n) {
  auto level = n.values.find(kGpcTraceLevelKey);
  auto content = n.values.find(kGpcTraceContentKey);
  auto module = n.values.find(kGpcTraceModuleKey);
  if (level == n.values.end() || content == n.values.end() || module == n.values.end()) return;
  const int64_t* lv = std::get_if<int64_t>(&level->second);
  const std::string* text = std::get_if<std::string>(&content->second);
  const std::string* mod = std::get_if<std::string>(&module->second);
  // Values of another type than expected, or text that is not valid UTF-8, drop the whole
  // notification.
  if (!lv || !text || !mod || !platform::text::IsValidUtf8(*text)) return;
  static const int kFileLevels[] = {1, 2, 4, 8};
  // Level n becomes the file level 1 << n, so 3 is written as 8. The range test protects the array
  // index.
  if (*lv >= 0 && *lv <= 3) tndtrace::TNDTRACERAW(kFileLevels[*lv], kGpcTraceModule, nullptr, text->c_str());
  Keep(TraceLine{*lv, *text, *mod});
}

std::vector<GPCTraceCatcher::TraceLine> GPCTraceCatcher::filterAllTraceWithCondition(int /*condition*/) const {
  std::vector<TraceLine> out;
  for (const TraceLine& line : m_allTraceInfo)
    if (IsWarningOrError(line.level)) out.push_back(line);
  return out;
}

std::string GPCTraceCatcher::stringValueForAllTrace_sizeLimit(const std::vector<TraceLine>& lines, size_t limit) {
  std::string text;
  for (size_t i = lines.size(); i-- > 0;) {
    if (lines[i].content.empty()) continue;
    std::string encoded = Encode(lines[i].content);
    size_t added = encoded.size() + (text.empty() ? 0 : 1);
    if (text.size() + added >= limit) break;
    // Walking backwards and putting each line in front leaves the oldest first: "one" followed by
    // "two" gives "one", a line break, "two".
    text = text.empty() ? encoded : encoded + "\n" + text;
    if (text.size() >= limit) break;
  }
  return text;
}

// The answer is built before a reset empties the store. The fallback text is already URL-encoded,
// like the lines it stands in for.
std::string GPCTraceCatcher::QueryTraces(bool reset) {
  std::string answer = stringValueForAllTrace_sizeLimit(filterAllTraceWithCondition(5), kGpcTraceAnswerLimit);
  if (answer.empty()) answer = "no%20error";
  if (reset) {
    m_allTraceInfo.clear();
    m_encodedLengths.clear();
  }
  return answer;
}

void GPCTraceCatcher::handleQueryTraces(const platform::Notification& n) {
  // Without a place for the answer the query is dropped, and its reset is not carried out either.
  if (!n.reply) return;
  bool reset = n.Get<bool>(kGpcTraceQueryResetKey, false);
  (*n.reply)[kGpcTraceQueryAnswerKey] = QueryTraces(reset);
}
