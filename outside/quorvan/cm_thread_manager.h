// Our build of the outside transport framework's thread manager, only as far
// as its callers need it: the one thread manager of the process and its
// main-thread object.
//
// The main thread is the process's first thread. It is known once it has
// loaded the framework or asked the manager for anything; from then on
// GetThread(TT_MAIN) answers its object on any thread. That object is the
// utility framework's own one while the main thread has attached itself,
// else a plain record of the thread with neither event nor timer queue,
// which refuses to be stopped, joined or destroyed.
#pragma once

#include "outside/util/cm_thread.h"
#include "platform/base/export.h"

class QVX_EXPORT CCmThreadManager {
 public:
  enum TType { TT_MAIN = 0 };

  static CCmThreadManager* Instance();

  // The thread of the given type; null for another type, or before the
  // main thread is known.
  ACmThread* GetThread(int aType);

  // Tests: forget the main thread, or learn the caller as the main thread
  // (it must be the main thread).
  static void ForgetMainThreadForTesting();
  static void LearnMainThreadForTesting();

 private:
  CCmThreadManager() = default;
};
