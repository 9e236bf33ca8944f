// Thread lookup: the framework's thread object of a thread, by thread id.
// Task threads (CreateUserTaskThread) are known for as long as they run;
// any other thread, the main one included, becomes known by attaching
// itself, which wraps its run loop (RunLoop::Current()) in a thread object
// that offers a timer queue and, unless asked for one, no event queue.
#pragma once

#include <pthread.h>

#include "outside/util/cm_thread.h"
#include "platform/base/export.h"

using CM_THREAD_ID = pthread_t;

QVX_EXPORT CM_THREAD_ID GetThreadSelfId();
// Null for a thread that is not known.
QVX_EXPORT ACmThread* GetThreadById(CM_THREAD_ID aId);

// Posts to a thread object only while that thread is known: a task thread
// until its loop has ended, an attached one until it detaches; either may
// be gone by then. CM_OK once queued; otherwise CM_ERROR_FAILURE with the
// event disposed of. The queueing, and the disposal of an event the queue
// refuses, happen under the lock lookups take, which that disposal may
// take again on its own thread but must not wait for another thread that
// looks threads up. For the rare post that may come after the thread's end.
QVX_EXPORT int PostToKnownThread(ACmThread* aThread, ICmEvent* aEvent);

// CM_OK, also when the thread is known already. Detaching drops the
// attached object and every timer of its queue; it does nothing for a
// task thread or an unknown one.
QVX_EXPORT int CmAttachCurrentThread();
// The same, and the attached object gets an event queue whose events run
// as tasks of the thread's run loop, in posting order, whenever that loop
// runs (an application that owns its main loop drives them there). A task
// thread keeps its own queue. Events posted before a detach still run on
// the loop.
QVX_EXPORT int CmAttachCurrentThreadWithEventQueue();
QVX_EXPORT void CmDetachCurrentThread();
