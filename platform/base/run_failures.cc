/*
 * Collects failure messages from any thread in one list under a mutex, until a caller takes them
 * all.
 */
#include "platform/base/run_failures.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {

struct Failures {
  std::mutex mutex;
  std::vector<std::string> noted;
};

Failures& Noted() {
  // Never destroyed, so threads still running at exit can note failures.
  static auto* failures = new Failures;
  return *failures;
}

}  // namespace

void NoteRunFailure(const std::string& what) {
  Failures& f = Noted();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.noted.push_back(what);
}

std::vector<std::string> TakeRunFailures() {
  Failures& f = Noted();
  std::lock_guard<std::mutex> lock(f.mutex);
  return std::exchange(f.noted, {});
}

}  // namespace platform
