/*
 * Sends trace statements to rolling log files or to the binary trace area, and prunes old log
 * files through an index. In mode 1 write_trace passes the collected text to the static
 * CTraceFile::log, which builds a record and gives it to the file object of its module. That
 * object opens or rolls its file in createNewLogFile, which expires old files first and then
 * enters the new name in the index. The two file objects and the index manager are singletons that
 * share the settings below.
 */
#include "recdecode/arm/qvxarm/TraceLog.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/base/file_io.h"
#include "platform/base/paths.h"
#include "recdecode/arm/qvxarm/T120_Platform.h"
#include "recdecode/arm/qvxarm/T120_Timer.h"
#include "recdecode/arm/qvxarm/TraceSupport.h"

namespace {

constexpr int kDefaultHoursKeep = 6;
constexpr int kDefaultHoursPerLog = 2;
constexpr int kDefaultTraceLevel = 4;
constexpr size_t kMaxDir = 511;
// An index grows by one short entry every few hours; one this large is not ours.
constexpr long kMaxIndexBytes = 4 << 20;

int s_hoursKeep = kDefaultHoursKeep;
int s_hoursPerLog = kDefaultHoursPerLog;
int s_traceLevel = kDefaultTraceLevel;
std::string s_currentPath;

// A directory as the log files take it: at most 511 characters, one
// trailing separator removed.
std::string NormalDir(const char* dir) {
  // dir must not be null. "/tmp/logs/" becomes "/tmp/logs", and "/" becomes an empty string, to
  // which PartPath and Path add the "/" again.
  std::string out(dir, strnlen(dir, kMaxDir));
  if (!out.empty() && (out.back() == '/' || out.back() == '\\')) out.pop_back();
  return out;
}

bool SameDir(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// module "_" 8 digits "_" 14 digits "_" part ".log": the names createNewLogFile
// makes, so no "/" or ".." can reach the delete.
bool IsOurLogName(const std::string& name) {
  // The lambdas share this cursor and move it on a match, so the order of the && chain below is
  // the order of the name's parts.
  size_t at = 0;
  auto run = [&](auto is, size_t min, size_t max) {
    const size_t start = at;
    while (at < name.size() && at - start < max && is(static_cast<unsigned char>(name[at]))) ++at;
    return at - start >= min;
  };
  auto lit = [&](const char* text) {
    const size_t n = std::strlen(text);
    if (name.compare(at, n, text) != 0) return false;
    at += n;
    return true;
  };
  auto alpha = [](unsigned char c) { return std::isalpha(c) != 0; };
  auto digit = [](unsigned char c) { return std::isdigit(c) != 0; };
  // 31 letters is the cut the CTraceFile constructor makes, and ten digits hold the largest 32-bit
  // part, 4294967295. The last test refuses a name that goes on after ".log".
  return run(alpha, 1, 31) && lit("_") && run(digit, 8, 8) && lit("_") && run(digit, 14, 14) && lit("_") &&
         run(digit, 1, 10) && lit(".log") && at == name.size();
}

}  // namespace

// --- CTraceIndexMgr --------------------------------------------------------

CTraceIndexMgr::~CTraceIndexMgr() { close(); }

void CTraceIndexMgr::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void CTraceIndexMgr::reset(const char* dir) {
  close();
  dir_ = dir;
  chosen_ = false;
  check_header_ = true;
}

// Keeps the entries when both magics match. A newly created index yields no bytes and takes the
// same path as a foreign one: emptied, then given a header with the current time. False means the
// header could not be written.
bool CTraceIndexMgr::CheckHeader() {
  uint8_t bytes[TraceIndexHeader::kSize];
  std::rewind(file_);
  const size_t got = std::fread(bytes, 1, sizeof bytes, file_);
  TraceIndexHeader header;
  if (got == sizeof bytes && header.Read(bytes)) return true;
  // A foreign or cut header: start the index afresh.
  header.time = static_cast<uint32_t>(trace_wall_seconds());
  header.Write(bytes);
  if (ftruncate(fileno(file_), 0) != 0) return false;
  // Truncating does not move the stream's position, and an update stream needs a reposition
  // between a read and a write.
  std::rewind(file_);
  return std::fwrite(bytes, 1, sizeof bytes, file_) == sizeof bytes && std::fflush(file_) == 0;
}

// With force an open stream is dropped and the path opened again, which checkExpire and logPath
// need after they replace or move the file.
int CTraceIndexMgr::open(bool force) {
  if (file_ != nullptr && !force) return 1;
  close();
  const std::string path = Path();
  file_ = trace_fopen(path, TraceOpen::kUpdate);
  // Created only when missing. kCreate empties what it finds, so after another error the index is
  // left alone.
  if (file_ == nullptr && errno == ENOENT) file_ = trace_fopen(path, TraceOpen::kCreate);
  if (file_ == nullptr) return 0;
  if (check_header_) {
    check_header_ = false;
    if (!CheckHeader()) {
      close();
      return 0;
    }
  }
  std::fseek(file_, 0, SEEK_END);
  return 1;
}

// An index that cannot be opened, or an entry that Write refuses, is passed over in silence; the
// log file itself is still written.
void CTraceIndexMgr::add(const INDEX_ITEM& entry) {
  if (open(false) == 0) return;
  std::vector<uint8_t> bytes;
  if (!entry.Write(bytes)) return;
  std::fseek(file_, 0, SEEK_END);
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
  std::fflush(file_);
}

// Walks from the front, where the oldest appended entries are, and stops at the first log of ours
// that is young enough. With hours 6, keep is 21600 seconds: an entry of that age stays, one of
// 21601 goes. Foreign entries met before that point go whatever their age.
void CTraceIndexMgr::checkExpire(int hours) {
  if (open(false) == 0) return;
  if (std::fseek(file_, 0, SEEK_END) != 0) return;
  const long size = std::ftell(file_);
  if (size <= static_cast<long>(TraceIndexHeader::kSize) || size > kMaxIndexBytes) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  std::rewind(file_);
  if (std::fread(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return;
  std::fseek(file_, 0, SEEK_END);

  const int64_t now = trace_wall_seconds();
  const int64_t keep = int64_t{hours} * 3600;
  const std::span<const uint8_t> all(bytes);
  size_t at = TraceIndexHeader::kSize;
  bool removed = false;
  while (at < all.size()) {
    INDEX_ITEM entry;
    const size_t taken = entry.Read(all.subspan(at));
    // A cut last entry ends the walk; its bytes stay in the tail copied below.
    if (taken == 0) break;
    if (IsOurLogName(entry.name)) {
      if (now - int64_t{entry.time} <= keep) break;
      ::unlink((dir_ + "/" + entry.name).c_str());
    }
    at += taken;
    removed = true;
  }
  if (!removed) return;

  TraceIndexHeader header;
  header.time = static_cast<uint32_t>(now);
  uint8_t head[TraceIndexHeader::kSize];
  header.Write(head);
  std::vector<uint8_t> rewritten(head, head + sizeof head);
  // at is now the offset of the first entry to keep, so the tail is copied byte for byte.
  rewritten.insert(rewritten.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  // The old stream goes before the path is rewritten, and the forced open then gives add a stream
  // on the new content.
  close();
  platform::WriteFileAtomically(Path(), rewritten, 0600);
  open(true);
}

const char* CTraceIndexMgr::logPath(const char* dir) {
  if (dir != nullptr) {
    const std::string next = NormalDir(dir);
    if (!SameDir(next, dir_)) {
      close();
      // Path() still names the old folder here, so the rename must come before dir_ changes. A
      // failed rename is ignored, and open creates an index in the new folder if none is there.
      std::rename(Path().c_str(), (next + "/" + kFileName).c_str());
      dir_ = next;
      chosen_ = true;
      open(true);
    }
  } else if (!chosen_) {
    // Without a chosen folder, asking also sets dir_ to the application folder.
    dir_ = TndFileTraceGetCurrentPath();
  }
  return dir_.c_str();
}

// --- CTraceFile ------------------------------------------------------------

int CTraceFile::hoursKeepLog() { return s_hoursKeep; }
void CTraceFile::hoursKeepLog(int hours) { s_hoursKeep = hours; }
int CTraceFile::hoursPerLogFile() { return s_hoursPerLog; }
void CTraceFile::hoursPerLogFile(int hours) { s_hoursPerLog = hours; }
int CTraceFile::traceLevel() { return s_traceLevel; }
void CTraceFile::traceLevel(int level) { s_traceLevel = level; }

CTraceFile::CTraceFile(const char* module) : module_(module, strnlen(module, 31)) {}

CTraceFile::~CTraceFile() {
  CloseFile();
  closed_ = true;
}

void CTraceFile::CloseFile() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void CTraceFile::reset() {
  CloseFile();
  base_.clear();
  dir_ = "./";
  chosen_ = false;
  created_ = 0;
  part_ = 0;
  first_part_ = 0;
  closed_ = false;
  mode_ = 0;
}

std::string CTraceFile::PartPath(const std::string& dir, uint32_t part) const {
  return dir + "/" + base_ + "_" + std::to_string(part) + ".log";
}

// A set returns the mode now in force. -1 has no single mode to report and gives 160; an unknown
// which gives 255.
unsigned char CTraceFile::queryTraceMode(int which, unsigned char mode) {
  if (which == -1) {
    if (mode != 255) {
      getArmTraceFile().mode_ = mode;
      getQUORVANTraceFile().mode_ = mode;
    }
    return 160;
  }
  if (which != 0 && which != 1) return 255;
  CTraceFile& file = which == 1 ? getArmTraceFile() : getQUORVANTraceFile();
  if (mode != 255) file.mode_ = mode;
  return file.mode_;
}

const char* CTraceFile::configPath(const char* dir) {
  getArmTraceFile().logPath(dir);
  getQUORVANTraceFile().logPath(dir);
  return nullptr;
}

const char* CTraceFile::logPath(const char* dir) {
  if (dir != nullptr) {
    const std::string next = NormalDir(dir);
    if (!SameDir(next, dir_)) {
      CloseFile();
      if (!base_.empty()) {
        // The parts written so far move under their old names, after the stream on the current one
        // was closed. A part that cannot be moved is skipped.
        for (uint32_t part = first_part_; part <= part_; ++part) {
          std::rename(PartPath(dir_, part).c_str(), PartPath(next, part).c_str());
        }
      }
      dir_ = next;
      chosen_ = true;
      // The index has to move first, because createNewLogFile adds its entry there.
      getTraceIndexMgr().logPath(dir_.c_str());
      createNewLogFile(false);
    }
  } else if (!chosen_) {
    dir_ = TndFileTraceGetCurrentPath();
  }
  return dir_.c_str();
}

// Opens the file that log writes to. Without a base the name is built from module, process number
// and local time, and the part is 0 whatever next says. With a base, next starts the following
// part, while false resumes the current one after a move.
void CTraceFile::createNewLogFile(bool next) {
  // A keep time of 0 skips expiry, and -1 takes the hours per log file as the limit.
  if (s_hoursKeep != 0) getTraceIndexMgr().checkExpire(s_hoursKeep == -1 ? s_hoursPerLog : s_hoursKeep);
  const int64_t now = trace_wall_seconds();
  if (base_.empty()) {
    const std::tm local = trace_local_time(now);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    char process[16];
    std::snprintf(process, sizeof process, "%08u", trace_process_id());
    base_ = module_ + "_" + process + "_" + stamp;
    part_ = 0;
  } else if (next) {
    ++part_;
  }
  const std::string path = PartPath(dir_, part_);
  CloseFile();
  // Resuming must not empty the part, so it is opened for update and continued at its end; kCreate
  // follows only when that fails.
  if (!next) {
    file_ = trace_fopen(path, TraceOpen::kUpdate);
    if (file_ != nullptr) std::fseek(file_, 0, SEEK_END);
  }
  if (file_ == nullptr) file_ = trace_fopen(path, TraceOpen::kCreate);
  if (file_ == nullptr) return;
  created_ = now;
  INDEX_ITEM entry;
  entry.module = INDEX_ITEM::ModuleCode(module_);
  entry.time = static_cast<uint32_t>(now);
  entry.name = base_ + "_" + std::to_string(part_) + ".log";
  getTraceIndexMgr().add(entry);
}

// The caller must have set item.length to len, as the header is written from item and the data
// from len.
void CTraceFile::log(TRACE_ITEM& item, const unsigned char* data, int len) {
  if (item.magic != TRACE_ITEM::kMagic || closed_) return;
  const int64_t age = trace_wall_seconds() - created_;
  // With 2 hours per file, an age of 7200 seconds still uses the open file and 7201 starts the
  // next part.
  if (file_ == nullptr || base_.empty() || age > int64_t{s_hoursPerLog} * 3600) createNewLogFile(true);
  if (file_ == nullptr) return;
  uint8_t header[TRACE_ITEM::kSize];
  item.Write(header);
  std::fwrite(header, 1, sizeof header, file_);
  if (data != nullptr && len > 0) std::fwrite(data, 1, static_cast<size_t>(len), file_);
  std::fflush(file_);
}

void CTraceFile::log(int level, int module, int code1, int code2, unsigned short value, int value2,
                     CTraceString& text) {
  // At the default level 4, a statement of level 5 is dropped.
  if (level > s_traceLevel) return;
  if (module != 0 && module != 1) return;
  TRACE_ITEM item;
  item.length = static_cast<uint16_t>(std::min<uint32_t>(text.length(), TRACE_ITEM::kMaxData));
  item.module = static_cast<uint8_t>(module);
  item.code1 = static_cast<uint8_t>(code1);
  item.code2 = static_cast<uint8_t>(code2);
  item.value = value;
  item.value2 = static_cast<uint16_t>(value2);
  item.time = static_cast<uint32_t>(trace_wall_seconds());
  // Taken from the T.120 clock, not the wall clock: 1234567 microseconds give 234.
  item.milliseconds = static_cast<uint16_t>(t120_microseconds() / 1000 % 1000);
  item.process = trace_process_id();
  item.thread = GetCurrentThreadId();
  CTraceFile& file = module == 0 ? getQUORVANTraceFile() : getArmTraceFile();
  file.log(item, text.data(), item.length);
}

// --- Singletons ------------------------------------------------------------

CTraceFile& getQUORVANTraceFile() {
  static CTraceFile file("QUORVAN");
  return file;
}

CTraceFile& getArmTraceFile() {
  static CTraceFile file("ARM");
  static bool placed = false;
  // Outside the construction: the placing asks for this very singleton.
  if (!placed) {
    // Set before configPath, which calls back into this function; the other order would recurse
    // without end.
    placed = true;
    if (getQUORVANTraceFile().mode() == 1) CTraceFile::configPath(nullptr);
  }
  return file;
}

CTraceIndexMgr& getTraceIndexMgr() {
  static CTraceIndexMgr manager;
  return manager;
}

// The pointer holds until reset_trace_log_for_testing clears the string.
const char* TndFileTraceGetCurrentPath() {
  if (s_currentPath.empty()) {
    s_currentPath = platform::paths::ApplicationFolder();
    if (s_currentPath.empty()) s_currentPath = "./";
  }
  return s_currentPath.c_str();
}

void reset_trace_log_for_testing() {
  getArmTraceFile().reset();
  getQUORVANTraceFile().reset();
  getTraceIndexMgr().reset();
  s_hoursKeep = kDefaultHoursKeep;
  s_hoursPerLog = kDefaultHoursPerLog;
  s_traceLevel = kDefaultTraceLevel;
  s_currentPath.clear();
}

// --- CLogAdapter -----------------------------------------------------------

unsigned char CLogAdapter::Mode() const { return CTraceFile::queryTraceMode(static_cast<int>(module_), 255); }

// With 8 values to a formator, counts 0 to 8 give 0, 9 to 16 give 1 and 17 gives 2. The remainder
// keeps the index below kFormators.
uint32_t CLogAdapter::FormatorOf(uint32_t value) {
  // Values 0 to 8 fall to the first formator (which refuses the ninth),
  // eight to each one after it.
  const uint32_t n = value > 0 ? value - 1 : 0;
  return n / CTndTraceFormator::kMaxValues % kFormators;
}

CTndTraceFormator& CLogAdapter::Next() { return formators_[FormatorOf(count_)]; }

CLogAdapter& CLogAdapter::operator<<(const char* text) {
  const unsigned char mode = Mode();
  if (mode == 1) {
    string_ << text;
  } else if (mode == 0) {
    Next() << text;
    ++count_;
  }
  return *this;
}

CLogAdapter& CLogAdapter::operator<<(int value) {
  const unsigned char mode = Mode();
  if (mode == 1) {
    string_ << value;
  } else if (mode == 0) {
    // -1 goes in as 4294967295; without the 32-bit step a 64-bit unsigned long would be filled
    // with sign bits.
    Next() << static_cast<unsigned long>(static_cast<uint32_t>(value));
    ++count_;
  }
  return *this;
}

CLogAdapter& CLogAdapter::operator<<(unsigned int value) {
  const unsigned char mode = Mode();
  if (mode == 1) {
    string_ << value;
  } else if (mode == 0) {
    Next() << static_cast<unsigned long>(value);
    ++count_;
  }
  return *this;
}

// count_ - 1 was the count when the last value went in, so it picks the last formator used: 10
// values give FormatorOf(9), which is 1, and two traces. A statement without values still writes
// one.
void CLogAdapter::write_multi_trace(int ring, int code1, int code2, CTndTraceFile& area) {
  const uint32_t last = count_ == 0 ? 0 : FormatorOf(count_ - 1);
  for (uint32_t i = 0; i <= last; ++i) {
    area.WriteTrace(ring, static_cast<unsigned char>(code1), static_cast<unsigned char>(code2), formators_[i]);
  }
}

void CLogAdapter::write_trace(int level, int ring, CTndTraceFile& area, int code1, int code2, CLogAdapter& adapter) {
  const unsigned char mode = adapter.Mode();
  if (mode == 1) {
    CTraceFile::log(level, static_cast<int>(adapter.module_), code1, code2, 0, 463, adapter.string_);
  } else if (mode == 0) {
    // A ring above 1 stands for both: the statement goes to ring 1 and then to ring 0.
    if (ring > 1) {
      adapter.write_multi_trace(1, code1, code2, area);
      adapter.write_multi_trace(0, code1, code2, area);
    } else {
      adapter.write_multi_trace(ring, code1, code2, area);
    }
  }
  // Freed in every mode, also when the statement was dropped, so the caller must not touch the
  // adapter after this call.
  delete &adapter;
}
