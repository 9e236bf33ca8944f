/*
 * Finds the trace files of three kinds in one folder and orders them by the time in their names.
 * TndLogCollector holds one collector per kind, and each differs in takesName, which findAllLogs
 * asks about every directory entry. A collector searches on its first allLogsSortedByTimestamp
 * call and keeps that list, so the folder must be set before then. allLatestLogs takes the front
 * of each list, and the reporter zips those.
 */
#include "companion/issuereporter/log_collector.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

const char* const defaultLogFolderPath = "/tmp";
const char* const TndMeetingLogExtension = "ykt";
const char* const TndMeetingLogPrefix = "tndtra_";
const char* const TndGpcLogKeywork = "gpc";
// Lacks the "tndtra_" prefix, so neither of the prefix-based collectors takes this file as well.
const char* const TndGpcLogName = "tndgpc.ykt";
const char* const TndChromeGpcLogExtension = "ykt";
const char* const TndChromeGpcLogPrefix = "tndtra_";
const char* const zipFileName = "Log";

namespace {

// The text after the last "." of a name that has one.
std::string Extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  // A leading dot marks a hidden file, not an extension: ".ykt" has none.
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

std::string ExpandTilde(const std::string& path) {
  if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + path.substr(1);
}

bool TraceName(const std::string& name, const char* extension, const char* prefix) {
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  return Extension(name) == extension && name.rfind(prefix, 0) == 0;
}

}  // namespace

std::optional<std::string> getTimeStringFromLogFile(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  // Searches from the start after each removal, so a ".ykt" formed by joining the pieces goes too.
  for (std::size_t at; (at = name.find(".ykt")) != std::string::npos;) name.erase(at, 4);
  std::string digits;
  for (char c : name)
    if (c >= '0' && c <= '9') digits += c;
  // Digits count wherever they stand in the name, and those after the fourteenth are dropped.
  // "/tmp/tndtra_03152024101530.ykt" gives "03152024101530"; a digit placed before the date would
  // shift all fields.
  if (digits.size() < 14) return std::nullopt;
  return digits.substr(0, 14);
}

// Reads the digits as month, day, year, hour, minute and second. "03152024101530" gives tm_mon 2,
// tm_mday 15, tm_year 124 and 10:15:30, since tm counts months from 0 and years from 1900.
std::optional<std::time_t> timestampFromLogFile(const std::string& path) {
  const std::optional<std::string> s = getTimeStringFromLogFile(path);
  if (!s || s->empty()) return std::nullopt;
  auto num = [&](std::size_t at, std::size_t n) { return std::atoi(s->substr(at, n).c_str()); };
  std::tm tm{};
  tm.tm_mon = num(0, 2) - 1;
  tm.tm_mday = num(2, 2);
  tm.tm_year = num(4, 4) - 1900;
  tm.tm_hour = num(8, 2);
  tm.tm_min = num(10, 2);
  tm.tm_sec = num(12, 2);
  // Lets mktime work out whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  const std::tm asked = tm;
  // Ranges are checked first because mktime does not reject a month 13 or a minute 75 but carries
  // it over into the next field.
  if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 59)
    return std::nullopt;
  const std::time_t t = std::mktime(&tm);
  // A day that does not exist in its month (31 February) is no date.
  if (t == static_cast<std::time_t>(-1) || tm.tm_mday != asked.tm_mday || tm.tm_mon != asked.tm_mon)
    return std::nullopt;
  return t;
}

bool IsOwnRegularFile(const std::string& path) {
  struct stat st;
  // lstat looks at a link itself, so a link to the user's own file fails the regular-file test.
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

LogCollector::LogCollector() : logFolderPath_(defaultLogFolderPath) {}

bool LogCollector::takesName(const std::string&) const { return false; }

// Meeting and Chrome logs share prefix and extension; the keyword alone divides them, so no file
// lands in both lists.
bool MeetingLogCollector::takesName(const std::string& name) const {
  return TraceName(name, TndMeetingLogExtension, TndMeetingLogPrefix) && name.find(TndGpcLogKeywork) == std::string::npos;
}

bool ChromeGpcLogCollector::takesName(const std::string& name) const {
  return TraceName(name, TndChromeGpcLogExtension, TndChromeGpcLogPrefix) &&
         name.find(TndGpcLogKeywork) != std::string::npos;
}

bool GpcLogCollector::takesName(const std::string& name) const { return name == TndGpcLogName; }

std::string LogCollector::fullPathForLogFile(const std::string& name) const {
  return ExpandTilde(logFolderPath_) + "/" + name;
}

// Appends without clearing the list, so a second direct call would enter the files twice;
// allLogsSortedByTimestamp guards against that with searched_. A folder that cannot be opened adds
// nothing.
void LogCollector::findAllLogs() {
  DIR* dir = ::opendir(ExpandTilde(logFolderPath_).c_str());
  if (dir == nullptr) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
  ::closedir(dir);
  for (const std::string& name : names) {
    if (!takesName(name)) continue;
    const std::string path = fullPathForLogFile(name);
    if (IsOwnRegularFile(path)) allLogs_.push_back(path);
  }
}

// An insertion sort: a dated file goes before the first entry that is older or undated, and after
// those with an equal time. From undated U, then March, then May, the list grows as U; March, U;
// May, March, U.
void LogCollector::sortLogsByTimeStamp() {
  const std::vector<std::string> copy = allLogs_;
  std::vector<std::pair<std::string, std::optional<std::time_t>>> out;
  for (const std::string& path : copy) {
    const std::optional<std::time_t> date = timestampFromLogFile(path);
    if (!date) {
      out.emplace_back(path, date);
      continue;
    }
    auto it = out.begin();
    while (it != out.end() && it->second && *it->second >= *date) ++it;
    out.insert(it, {path, date});
  }
  allLogs_.clear();
  for (auto& [path, date] : out) allLogs_.push_back(path);
}

const std::vector<std::string>& LogCollector::allLogsSortedByTimestamp() {
  if (!searched_) {
    // Set before the search and whatever it finds, so an empty result is kept too and not looked
    // for again.
    searched_ = true;
    findAllLogs();
    if (sorts()) sortLogsByTimeStamp();
  }
  return allLogs_;
}

// The list is newest first, so the front is the latest. The collector that does not sort takes one
// fixed name, which a folder can hold only once.
std::string LogCollector::latestLog() {
  const std::vector<std::string>& all = allLogsSortedByTimestamp();
  return all.empty() ? std::string() : all.front();
}

TndLogCollector::TndLogCollector()
    : meetingLogCollector(std::make_unique<MeetingLogCollector>()),
      gpcLogCollector(std::make_unique<GpcLogCollector>()),
      chromeGpcLogCollector(std::make_unique<ChromeGpcLogCollector>()) {}

void TndLogCollector::setLogFolderPath(const std::string& folder) {
  meetingLogCollector->setLogFolderPath(folder);
  gpcLogCollector->setLogFolderPath(folder);
  chromeGpcLogCollector->setLogFolderPath(folder);
}

std::vector<std::string> TndLogCollector::allMeetingLogsSortedByTimestamp() {
  return meetingLogCollector->allLogsSortedByTimestamp();
}
std::string TndLogCollector::latestMeetingLog() { return meetingLogCollector->latestLog(); }
std::vector<std::string> TndLogCollector::allGpcLogsSortedByTimestamp() {
  return gpcLogCollector->allLogsSortedByTimestamp();
}
std::string TndLogCollector::latestGpcLog() { return gpcLogCollector->latestLog(); }
std::vector<std::string> TndLogCollector::allChromeGpcLogsSortedByTimestamp() {
  return chromeGpcLogCollector->allLogsSortedByTimestamp();
}
std::string TndLogCollector::latestChromeGpcLog() { return chromeGpcLogCollector->latestLog(); }

std::vector<std::string> TndLogCollector::allLogs() {
  std::vector<std::string> out = allMeetingLogsSortedByTimestamp();
  for (auto& p : allGpcLogsSortedByTimestamp()) out.push_back(p);
  for (auto& p : allChromeGpcLogsSortedByTimestamp()) out.push_back(p);
  return out;
}

std::vector<std::string> TndLogCollector::allLatestLogs() {
  // A kind without files keeps its place as "", which WriteLogArchive skips.
  return {latestMeetingLog(), latestGpcLog(), latestChromeGpcLog()};
}

std::unique_ptr<TndLogCollector> TndLogCollectorConfigurator::tndLogCollector() {
  // Every call builds a new set of collectors that have not searched yet.
  return std::make_unique<TndLogCollector>();
}
