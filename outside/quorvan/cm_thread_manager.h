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
//
// Task threads made through the manager are registered under an id: a
// second request for a registered id answers the thread already made.
// They live until the process ends (or a test resets the manager).
#pragma once

#include "outside/util/cm_thread.h"
#include "platform/base/export.h"

class QVX_EXPORT CCmThreadManager {
 public:
  enum TType { TT_MAIN = 0, TT_CURRENT = 3 };

  static CCmThreadManager* Instance();

  // TT_MAIN: the main thread (null before it is known); TT_CURRENT: the
  // calling thread's object (null when it is not known to the utility
  // framework); any other number: the task thread registered under it.
  ACmThread* GetThread(int aType);

  // A named task thread with its own event queue, registered under aId;
  // the thread already registered under aId when there is one. The flag
  // and type arguments are kept for callers. 0, or CM_ERROR_FAILURE for
  // the reserved ids 0 and 3 or a thread that cannot start.
  int CreateUserTaskThread(const char* aName, ACmThread*& aThread, int aFlag, int aType, int aId);

  // Runs what is due on the main thread's loop without waiting, so an
  // application that owns its own main loop can drive the framework's
  // work on that thread. CM_ERROR_FAILURE on any other thread.
  int HeartBeat();
  // The framework's end on the main thread: it is forgotten as such until
  // it next asks the manager. Task threads live on.
  int CleanupOnlyOne();

  // Tests: stop, join and drop every registered task thread.
  static void ResetForTesting();

  // Tests: forget the main thread, or learn the caller as the main thread
  // (it must be the main thread).
  static void ForgetMainThreadForTesting();
  static void LearnMainThreadForTesting();

 private:
  CCmThreadManager() = default;
};
