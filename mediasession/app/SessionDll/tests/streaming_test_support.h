// What the streaming client's tests share: a recording sink, captured
// trace lines, a plain scripted HTTP server and pumps of the main loop.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mediasession/app/SessionDll/IStreamingSession.h"
#include "outside/quorvan/cm_thread_manager.h"
#include "outside/util/cm_event.h"
#include "outside/util/cm_event_queue.h"
#include "outside/util/util_adapter_trace.h"
#include "platform/base/run_loop.h"
#include "platform/base/testing/scripted_http_server.h"

namespace streaming_testing {

struct Call {
  std::string what;
  int value;
  std::thread::id thread;
};

class RecordingSink : public IStreamingSessionSink {
 public:
  int OnJoinSession(int v) override { return Add("join", v); }
  int OnLeaveSession(int v) override { return Add("leave", v); }
  int OnSessionStatus(int v) override { return Add("status", v); }
  int OnDataIndication(unsigned char*, unsigned int n) override { return Add("data", static_cast<int>(n)); }
  int OnConnectionIndication(int v) override { return Add("connection", v); }
  int OnStreamingEventNotify(int t, void* info) override {
    std::lock_guard<std::mutex> lock(mu);
    lastInfo = info;
    calls.push_back({"event", t, std::this_thread::get_id()});
    return 0;
  }
  void OnDataPathSwitched(unsigned char) override { Add("switched", 0); }

  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> lock(mu);
    return calls;
  }
  std::string Summary() {
    std::string s;
    for (const Call& c : Calls()) s += c.what + ":" + std::to_string(c.value) + " ";
    return s;
  }
  bool Has(const std::string& what, int value) {
    for (const Call& c : Calls())
      if (c.what == what && c.value == value) return true;
    return false;
  }

  std::mutex mu;
  std::vector<Call> calls;
  void* lastInfo = nullptr;

 private:
  int Add(const char* what, int v) {
    std::lock_guard<std::mutex> lock(mu);
    calls.push_back({what, v, std::this_thread::get_id()});
    return 0;
  }
};

// Keeps the bytes of every packet the session hands over, as well.
class BytesSink : public RecordingSink {
 public:
  int OnDataIndication(unsigned char* aData, unsigned int aLen) override {
    packets.emplace_back(reinterpret_cast<char*>(aData), aLen);
    return RecordingSink::OnDataIndication(aData, aLen);
  }
  std::vector<std::string> packets;
};

class TraceLines {
 public:
  TraceLines() { Install(); }
  // Again after util_reset_for_testing, which drops every capture.
  void Install() {
    util_set_trace_capture_for_testing([this](int, std::string_view line) {
      std::lock_guard<std::mutex> lock(m_mu);
      m_lines.emplace_back(line);
    });
  }
  ~TraceLines() { util_set_trace_capture_for_testing(nullptr); }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(m_mu);
    return m_lines;
  }
  int Count(const std::string& part) {
    int n = 0;
    for (const auto& l : Lines())
      if (l.find(part) != std::string::npos) ++n;
    return n;
  }
  bool Has(const std::string& part) { return Count(part) > 0; }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_mu);
    m_lines.clear();
  }

 private:
  std::mutex m_mu;
  std::vector<std::string> m_lines;
};

// Runs the main loop until the condition holds (at most ten seconds).
template <class Pred>
bool PumpUntil(Pred pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    platform::RunLoop::Current().RunUntilIdle();
    std::this_thread::yield();
  }
  return true;
}

inline void PumpIdle() {
  for (int i = 0; i < 5; ++i) platform::RunLoop::Current().RunUntilIdle();
}

class Noop : public ICmEvent {
 public:
  int OnEventFire() override { return 0; }
};

// Returns once everything queued on the thread so far has run.
inline void DrainThread(int id) {
  ACmThread* t = CCmThreadManager::Instance()->GetThread(id);
  if (t != nullptr && t->GetEventQueue() != nullptr) t->GetEventQueue()->SendEvent(new Noop);
}

// One scripted HTTP connection at a time on a free loopback port, on the
// main loop.
using PlainHttpServer = qvx_testing::ScriptedHttpServer;

}  // namespace streaming_testing

#include "mediasession/app/SessionDll/CABSessionThreadProxy.h"
#include "mediasession/app/SessionDll/CSession.h"
#include "outside/util/cm_com_auto_ptr.h"

namespace streaming_testing {

// A session on the main thread with its proxy, as the unsplit factory
// makes them, so tests reach the session itself.
struct SessionRig {
  SessionRig() {
    session = new CSession(nullptr);
    proxy = new CABSessionThreadProxy(CCmThreadManager::Instance()->GetThread(CCmThreadManager::TT_MAIN), session,
                                      &sink);
    session->SetSink(proxy.Get());
  }
  ~SessionRig() {
    if (proxy) proxy->Destroy();
  }
  RecordingSink sink;
  CSession* session;
  CCmComAutoPtr<CABSessionThreadProxy> proxy;
};

}  // namespace streaming_testing
