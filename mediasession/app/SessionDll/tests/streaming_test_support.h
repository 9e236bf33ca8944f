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
// main loop: reply sees what was read so far and answers the bytes to
// send, after which the connection closes.
class PlainHttpServer {
 public:
  using Reply = std::function<std::string(const std::string& readSoFar)>;
  PlainHttpServer() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_fd, 8);
    socklen_t len = sizeof a;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    m_src = platform::RunLoop::Current().AddFdSource(m_fd, platform::RunLoop::kReadable, [this](int) { Accept(); });
  }
  ~PlainHttpServer() {
    CloseConn();
    platform::RunLoop::Current().RemoveFdSource(m_src);
    ::close(m_fd);
  }
  std::uint16_t port = 0;
  std::string read;
  Reply reply;

 private:
  void CloseConn() {
    if (m_connSrc) platform::RunLoop::Current().RemoveFdSource(m_connSrc);
    m_connSrc = 0;
    if (m_conn >= 0) ::close(m_conn);
    m_conn = -1;
  }
  void Accept() {
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK);
    if (fd < 0) return;
    CloseConn();
    m_conn = fd;
    m_connSrc = platform::RunLoop::Current().AddFdSource(fd, platform::RunLoop::kReadable, [this](int) { Step(); });
  }
  void Step() {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(m_conn, buf, sizeof buf)) > 0) read.append(buf, static_cast<std::size_t>(n));
    const std::string out = reply ? reply(read) : std::string();
    if (!out.empty()) {
      (void)::send(m_conn, out.data(), out.size(), MSG_NOSIGNAL);
      CloseConn();
      return;
    }
    if (n == 0) CloseConn();
  }
  int m_fd = -1;
  int m_conn = -1;
  platform::RunLoop::SourceId m_src = 0, m_connSrc = 0;
};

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
