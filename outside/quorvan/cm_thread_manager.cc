#include "outside/quorvan/cm_thread_manager.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "outside/util/cm_error.h"
#include "outside/util/cm_thread_manager.h"

namespace {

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

ACmThread* CCmThreadManager::GetThread(int aType) {
  if (aType != TT_MAIN || !g_mainKnown.load(std::memory_order_acquire)) return nullptr;
  if (ACmThread* attached = GetThreadById(g_mainId)) return attached;
  return &g_mainRecord;
}

void CCmThreadManager::ForgetMainThreadForTesting() { g_mainKnown.store(false, std::memory_order_release); }

void CCmThreadManager::LearnMainThreadForTesting() { LearnIfMain(); }
