// The streaming client's two exported factories. Each makes a streaming
// session and its thread proxy and hands the proxy out as the caller's
// interface; the split flag puts the session on the shared thread
// "ABSession_task" (id 2001), else on the main thread.
#pragma once

#include "mediasession/app/SessionDll/IStreamingSession.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "platform/base/export.h"

// The id of the shared streaming session thread.
constexpr int kABSessionThreadId = 2001;

// The instance must be empty; it receives the proxy with one reference.
extern "C" QVX_EXPORT int MMCreateStreamingSessionInstance(IStreamingSessionSink* aSink,
                                                         CCmComAutoPtr<IStreamingSessionInterface>& aInstance,
                                                         bool aSplit);

// The caller holds no reference of its own: the object lives until the
// caller's Destroy, after which the pointer is not used. A null place is
// refused (10005) before anything is made.
extern "C" QVX_EXPORT int CreateStreamingSessionInstance(IStreamingSessionSink* aSink,
                                                       IStreamingSessionInterface** aInstance, bool aSplit);
