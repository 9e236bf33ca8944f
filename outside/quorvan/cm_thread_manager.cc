/*
 * Keeps one task thread per id in a locked registry and remembers which thread is the main one.
 * The main thread is recognised whenever it passes through LearnIfMain, at load or on a later
 * call, and GetThread can then answer for it from other threads.
 */
#include "outside/quorvan/cm_thread_manager.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

#include "outside/util/cm_error.h"
#include "outside/util/cm_thread_manager.h"
#include "platform/base/run_loop.h"

namespace {

// On Linux the first thread of a process has a thread id equal to the process id.
bool OnMainThread() { return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid(); }

// The main thread seen from elsewhere: it has no queues and is not ours to
// stop.
class MainThreadRecord : public ACmThread {
 public:
  ICmEventQueue* GetEventQueue() override { return nullptr; }
  int Stop(CCmTimeValue*) override { return CM_ERROR_FAILURE; }
  int Join() override { return CM_ERROR_FAILURE; }
  int Terminate() override { return CM_ERROR_FAILURE; }
  int Destory(int) override { return CM_ERROR_FAILURE; }
};

MainThreadRecord g_mainRecord;
std::atomic<bool> g_mainKnown{false};
pthread_t g_mainId{};

// The id is written before the release store, so a thread that reads true with acquire also sees
// the finished id.
void LearnIfMain() {
  if (g_mainKnown.load(std::memory_order_acquire) || !OnMainThread()) return;
  g_mainId = pthread_self();
  g_mainKnown.store(true, std::memory_order_release);
}

// Loading on the main thread is the usual case: an executable's libraries
// load before main runs.
[[maybe_unused]] const bool g_learnedAtLoad = (LearnIfMain(), true);

}  // namespace

CCmThreadManager* CCmThreadManager::Instance() {
  static CCmThreadManager manager;
  LearnIfMain();
  return &manager;
}

namespace {

std::mutex g_registryMu;
std::map<int, ACmThread*>& Registry() {
  static auto* registry = new std::map<int, ACmThread*>();  // lives until the process ends
  return *registry;
}

}  // namespace

int CCmThreadManager::CreateUserTaskThread(const char* aName, ACmThread*& aThread, int aFlag, int aType, int aId) {
  aThread = nullptr;
  if (aId == TT_MAIN || aId == TT_CURRENT) return CM_ERROR_FAILURE;
  // Held while the thread starts, so two callers of one id get one thread.
  std::lock_guard<std::mutex> lock(g_registryMu);
  // An id already in use returns its thread, and the name, flag and type of the new call are
  // ignored.
  auto it = Registry().find(aId);
  if (it != Registry().end()) {
    aThread = it->second;
    return CM_OK;
  }
  ACmThread* made = nullptr;
  const int rv = ::CreateUserTaskThread(aName, &made, aFlag, aType);
  // Nothing is registered on failure, so a later call with the same id tries again.
  if (rv != CM_OK || made == nullptr) return CM_ERROR_FAILURE;
  Registry()[aId] = made;
  aThread = made;
  return CM_OK;
}

int CCmThreadManager::HeartBeat() {
  if (!OnMainThread()) return CM_ERROR_FAILURE;
  LearnIfMain();
  platform::RunLoop::Current().RunUntilIdle();
  return CM_OK;
}

int CCmThreadManager::CleanupOnlyOne() {
  if (!OnMainThread()) return CM_ERROR_FAILURE;
  g_mainKnown.store(false, std::memory_order_release);
  return CM_OK;
}

void CCmThreadManager::ResetForTesting() {
  std::map<int, ACmThread*> threads;
  {
    std::lock_guard<std::mutex> lock(g_registryMu);
    threads.swap(Registry());
  }
  // Destroyed after the lock is released: a thread that is ending may still call GetThread, and
  // the mutex is not recursive.
  for (auto& [id, thread] : threads) thread->Destory(0);
}

ACmThread* CCmThreadManager::GetThread(int aType) {
  if (aType == TT_CURRENT) return GetThreadById(GetThreadSelfId());
  if (aType != TT_MAIN) {
    std::lock_guard<std::mutex> lock(g_registryMu);
    auto it = Registry().find(aType);
    return it != Registry().end() ? it->second : nullptr;
  }
  if (!g_mainKnown.load(std::memory_order_acquire)) return nullptr;
  // A record attached for the main thread is preferred; g_mainRecord is the fallback, without
  // queues and with every stop call failing.
  if (ACmThread* attached = GetThreadById(g_mainId)) return attached;
  return &g_mainRecord;
}

void CCmThreadManager::ForgetMainThreadForTesting() { g_mainKnown.store(false, std::memory_order_release); }

void CCmThreadManager::LearnMainThreadForTesting() { LearnIfMain(); }
