#include "mediasession/app/NewClientSession/MmSessionThreadProxy.h"

#include <poll.h>

#include <cstring>
#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "mediasession/app/NewClientSession/MmClientSession.h"
#include "mediasession/app/NewClientSession/MmClientSessionManager.h"
#include "mediasession/app/NewClientSession/MmCrcModule.h"
#include "mediasession/app/NewClientSession/MmDataTransport.h"
#include "mediasession/common/Mediaconfticket/MediaConfTicketFormat.h"
#include "mediasession/common/Mediaconfticket/NewMultMediaEncrypt.h"
#include "mediasession/common/ms_light_lock.h"
#include "mediasession/common/ms_trace.h"
#include "outside/quorvan/cm_connection_manager.h"
#include "outside/quorvan/cm_thread_manager.h"
#include "outside/util/cm_event.h"
#include "outside/util/cm_event_queue.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_prefetch.h"
#include "outside/util/cm_thread_manager.h"
#include "platform/base/run_loop.h"

namespace _NEWCS_ {

CMmClientSessionManager* s_pSessManager = nullptr;

namespace {

constexpr int kTaskThreadId = 2000;
constexpr int kForwardThreadId = 2002;
constexpr int kSendThreadId = 2006;

using Bytes = std::vector<unsigned char>;

Bytes CopyOf(const void* aData, unsigned int aLen) {
  const auto* p = static_cast<const unsigned char*>(aData);
  return p != nullptr && aLen != 0 ? Bytes(p, p + aLen) : Bytes();
}
unsigned char* DataOf(Bytes& aBytes) { return aBytes.empty() ? nullptr : aBytes.data(); }
unsigned int LenOf(const Bytes& aBytes) { return static_cast<unsigned int>(aBytes.size()); }

// The lock of the proxied sessions. The task thread holds it whenever it
// is not waiting in its loop, so its events, timers and socket indications
// all run under it. The send thread holds it across a run of sends: it
// gives it back when its loop waits, every kSendRun sends, and at the next
// send once another thread waits for it, and then lets that thread have
// it before it takes it again. Any other event on the send thread may run
// inside such a run, so none may wait on a thread that takes the lock.
// Within its hold the send thread may keep its data transport's lock too
// (see ms::LightRecursiveLock); it lets go of that first whenever it lets
// go of this one, so a thread that holds this one never waits for it.
std::mutex s_SessLock;

// Threads waiting for the lock, and the turns they got; each on a line of
// its own, read by the send thread for each send.
alignas(64) std::atomic<unsigned> s_Waiting{0};
alignas(64) std::atomic<unsigned> s_Turns{0};

constexpr unsigned kSendRun = 32;

// Takes the lock; a thread that finds it held says so while it waits.
void TakeSessLock() {
  if (s_SessLock.try_lock()) return;
  s_Waiting.fetch_add(1);
  s_SessLock.lock();
  s_Waiting.fetch_sub(1, std::memory_order_relaxed);
  s_Turns.fetch_add(1, std::memory_order_release);
  s_Turns.notify_all();
}

// This thread's hold on the lock; a thread that ends holding it lets go.
struct SessHold {
  bool held = false;
  bool installed = false;  // the loop's waiter lets go of it
  unsigned run = 0;        // sends under this hold, on the send thread
  ~SessHold() {
    if (held) Release();
  }
  void Release() {
    ms::LightRecursiveLock::LetGoKept();
    held = false;
    s_SessLock.unlock();
  }
};
thread_local SessHold t_Hold;

// The lock, unless this thread holds it already.
class SessGuard {
 public:
  SessGuard() : m_bTook(!t_Hold.held) {
    if (m_bTook) TakeSessLock();
  }
  ~SessGuard() {
    if (m_bTook) s_SessLock.unlock();
  }
  SessGuard(const SessGuard&) = delete;
  SessGuard& operator=(const SessGuard&) = delete;

 private:
  bool m_bTook;
};

// A loop's wait: the lock is free while the loop waits. The task thread
// takes it back when the wait ends; the send thread at its next send.
class CSessLoopWaiter final : public platform::RunLoopWaiter {
 public:
  explicit CSessLoopWaiter(bool aRetake) : m_bRetake(aRetake) {}
  int Wait(std::span<pollfd> fds, platform::Duration timeout) override {
    if (t_Hold.held) t_Hold.Release();
    timespec ts{};
    timespec* limit = nullptr;
    if (timeout >= platform::Duration::zero()) {
      auto secs = std::chrono::duration_cast<std::chrono::seconds>(timeout);
      ts.tv_sec = static_cast<time_t>(secs.count());
      ts.tv_nsec = static_cast<long>((timeout - secs).count());
      limit = &ts;
    }
    const int n = ppoll(fds.data(), fds.size(), limit, nullptr);
    if (m_bRetake) {
      TakeSessLock();
      t_Hold.held = true;
    }
    return n < 0 ? 0 : n;
  }

 private:
  bool m_bRetake;
};

void InstallWaiter(bool aRetake) {
  thread_local CSessLoopWaiter t_Waiter(aRetake);
  t_Hold.installed = true;
  platform::RunLoop::Current().SetWaiter(&t_Waiter);
}

// Called by the first event every task thread runs.
void HoldOnTaskThread() {
  if (t_Hold.installed) return;
  TakeSessLock();
  t_Hold.held = true;
  InstallWaiter(true);
}

// The send thread's hold given back, to a thread that waits for it if
// there is one: the hold is taken again only after that one's turn.
void GiveWay(SessHold& aHold) {
  const unsigned turns = s_Turns.load(std::memory_order_relaxed);
  const bool waited = s_Waiting.load(std::memory_order_relaxed) != 0;
  aHold.Release();
  if (waited) s_Turns.wait(turns, std::memory_order_acquire);
}

// Called by every send on the send thread: a hold that has served its run,
// or that another thread waits for, gives way first.
void HoldForSend() {
  SessHold& h = t_Hold;
  if (h.held) {
    if (++h.run < kSendRun && s_Waiting.load(std::memory_order_relaxed) == 0) return;
    GiveWay(h);
  } else if (!h.installed) {
    InstallWaiter(false);
  }
  s_SessLock.lock();
  h.held = true;
  h.run = 0;
  ms::LightRecursiveLock::AllowKeep();
}

// The proxy, held plainly or with a reference.
template <bool kCounted>
class ProxyRef {
 public:
  explicit ProxyRef(CMmSessionThreadProxy* p) : m_p(p) {
    if (kCounted && m_p != nullptr) m_p->AddReference();
  }
  ~ProxyRef() {
    if (kCounted && m_p != nullptr) m_p->ReleaseReference();
  }
  ProxyRef(const ProxyRef&) = delete;
  ProxyRef& operator=(const ProxyRef&) = delete;
  CMmSessionThreadProxy* Get() const { return m_p; }

 private:
  CMmSessionThreadProxy* m_p;
};

// An event of the application's direction: the call runs on the session
// with the event's own copies.
template <unsigned kType, bool kCounted>
class TSessCallEvent final : public ICmEvent {
 public:
  using Call = std::function<int(IMmClientSession&)>;
  TSessCallEvent(CMmSessionThreadProxy* aProxy, Call aCall)
      : ICmEvent(kType), m_pProxy(aProxy), m_Call(std::move(aCall)) {}
  int OnEventFire() override {
    MS_ASSERT_PTR_RETURN(m_pProxy.Get(), 30000005);
    return m_pProxy.Get()->WithSess(m_Call);
  }

 private:
  ProxyRef<kCounted> m_pProxy;
  Call m_Call;
};

using JoinSessEvent = TSessCallEvent<10003, false>;
using LeaveSessEvent = TSessCallEvent<10004, false>;
using JoinChannEvent = TSessCallEvent<10005, false>;
using LeaveChannEvent = TSessCallEvent<10006, false>;
using SendCommandEvent = TSessCallEvent<10008, false>;
using ChangeRoleEvent = TSessCallEvent<10009, false>;
using SetOptEvent = TSessCallEvent<10010, false>;
using SetRevedInfoOpt = TSessCallEvent<0, false>;
using RebuildEvent = TSessCallEvent<10011, false>;
using SendSDPOfferEvent = TSessCallEvent<10013, false>;
using SetServerTypeEvent = TSessCallEvent<10118, false>;
using SetQosParamEvent = TSessCallEvent<0, false>;
using ClearQosParaEvent = TSessCallEvent<0, false>;
using SetQosOptionEvent = TSessCallEvent<0, false>;

using cm_detail::PrefetchForWrite;

// Spent objects kept for reuse. A thread takes a group at a time from a
// shared stock and hands them back a group at a time, so reuse costs no
// lock and no allocator per object, and threads meet once per group.
// Beyond kLimit in the stock they are dropped.
template <class T, void (*kDrop)(T*), std::size_t kLimit, std::size_t kGroup>
class Recycler {
 public:
  // This thread's group; pop from the back.
  static std::vector<T*>& Kept() { return Taken().list; }
  // Fills an empty group from the stock; whether it found any.
  static bool Refill() {
    std::vector<T*>& mine = Kept();
    Stock& s = TheStock();
    std::lock_guard<std::mutex> lock(s.mu);
    const std::size_t n = std::min(kGroup, s.spare.size());
    mine.assign(s.spare.end() - static_cast<std::ptrdiff_t>(n), s.spare.end());
    s.spare.resize(s.spare.size() - n);
    return n != 0;
  }
  // Puts a group from the stock behind the rest of this thread's, so a
  // look-ahead over the group goes on into the next one.
  static void RefillBehind() {
    std::vector<T*>& mine = Kept();
    Stock& s = TheStock();
    std::lock_guard<std::mutex> lock(s.mu);
    const std::size_t n = std::min(kGroup, s.spare.size());
    mine.insert(mine.begin(), s.spare.end() - static_cast<std::ptrdiff_t>(n), s.spare.end());
    s.spare.resize(s.spare.size() - n);
  }
  // The latest spent go to the stock first, so they come back first.
  static void GiveBack(T* aSpent) {
    std::vector<T*>& spent = Spent().list;
    spent.push_back(aSpent);
    if (spent.size() < kGroup) return;
    {
      Stock& s = TheStock();
      std::lock_guard<std::mutex> lock(s.mu);
      const std::size_t n = std::min(spent.size(), kLimit - std::min(kLimit, s.spare.size()));
      s.spare.insert(s.spare.end(), spent.rbegin(), spent.rbegin() + static_cast<std::ptrdiff_t>(n));
      spent.resize(spent.size() - n);
    }
    for (T* e : spent) kDrop(e);
    spent.clear();
  }

 private:
  struct Stock {
    std::mutex mu;
    std::vector<T*> spare;
  };
  // Lives past static destruction: the library's threads may still run then.
  static Stock& TheStock() {
    static Stock* s = new Stock;
    return *s;
  }
  struct Local {
    std::vector<T*> list;
    ~Local() {
      for (T* e : list) kDrop(e);
    }
  };
  static Local& Taken() {
    thread_local Local t;
    return t;
  }
  static Local& Spent() {
    thread_local Local t;
    return t;
  }
};

// A data send with copies of its arguments; the result is kept for the
// application's next send. It holds the proxy uncounted, so the two
// threads share no count per send: a proxy that queued sends is deleted
// on the send thread, behind them. Spent events are reused: the send
// thread hands them back in groups and a sending thread takes a group at
// a time, so neither meets the allocator nor the other thread for each
// send. The stock keeps as many as a long backlog needs; events the send
// thread freed would go back to the sender's heap under its lock.
struct SendArgs {
  enum Kind : std::uint8_t { kSendData, kSendDataNew, kQor };
  Kind kind = kSendData;
  unsigned char a = 0, b = 0, c = 0, flag = 0;
  unsigned short d = 0, e = 0, f = 0;
  unsigned int g = 0;
  CMmSID id;
};

template <unsigned kType>
class TSendEvent final : public ICmEvent {
 public:
  // With a copy of the bytes.
  static TSendEvent* Make(CMmSessionThreadProxy* aProxy, const SendArgs& aArgs, const void* aData,
                          unsigned int aLen) {
    const auto* p = static_cast<const unsigned char*>(aData);
    TSendEvent* e = Take(p != nullptr ? aLen : 0);
    e->m_pProxy = aProxy;
    e->m_Args = aArgs;
    e->m_nLen = p != nullptr ? aLen : 0;
    if (e->m_nLen <= kInline) {
      if (e->m_nLen != 0) std::memcpy(e->Inline(), p, e->m_nLen);
    } else {
      e->m_Heap.assign(p, p + aLen);
    }
    return e;
  }

  int OnEventFire() override {
    CMmSessionThreadProxy* p = m_pProxy;
    MS_ASSERT_PTR_RETURN(p, 30000005);
    // The send writes the PDU's fields in front of the bytes and reads the
    // first of them: that line is asked for while the session lock is
    // taken, and so are the lines this thread writes of the send
    // kSendAhead behind, so a long backlog, whose events have left this core's
    // nearest cache, does not wait on them one by one. The bytes stay on
    // the sender's core for the transport.
    if (m_nLen != 0 && m_nLen <= kInline) PrefetchForWrite(Inline() - 1);
    if (m_pAheadBlock != nullptr) {
      PrefetchForWrite(m_pAheadBlock);
      PrefetchForWrite(m_pAheadFront);
    }
    const int r = p->SendWithSess([this](CMmClientSession& s) { return Call(s); });
    p->SetLastSendResult(r);
    return r;
  }

  void OnDestorySelf() override {
    // Only a long send grows the room, so a short one leaves the line of
    // its fields to the sending thread.
    if (m_nLen > kInline && m_Heap.capacity() > kKeptRoom) Bytes().swap(m_Heap);
    GiveBack(this);
  }

 private:
  static constexpr std::size_t kAhead = 4;
  static constexpr std::size_t kSendAhead = 8;
  static constexpr std::size_t kFieldsAhead = 16;
  static constexpr std::size_t kStockLimit = 4096;
  static constexpr std::size_t kGroup = 256;
  // A packet's bytes live in the event's block, with room in front for a
  // PDU's fields and behind for a check trailer, so a media send is made
  // around them; longer ones in room of their own, kept up to kKeptRoom.
  static constexpr std::size_t kInline = 1536;
  static constexpr std::size_t kFront = CMmClientSession::kSendRoomFront;
  static constexpr std::size_t kKeptRoom = 4096;
  static constexpr std::size_t kLine = 64;

  static void Drop(TSendEvent* aEvent) { delete aEvent; }
  using Stock = Recycler<TSendEvent, Drop, kStockLimit, kGroup>;

  // The bytes start on a line of their own, apart from the PDU's fields
  // the send thread writes in front of them.
  TSendEvent() : ICmEvent(kType) {
    const auto at = reinterpret_cast<std::uintptr_t>(m_Block.m_pWritePtr + kFront);
    m_pStart = m_Block.m_pWritePtr + (-at & (kLine - 1));
  }

  // aLen: this send's length, likely the next ones' too.
  static TSendEvent* Take(std::size_t aLen) {
    std::vector<TSendEvent*>& mine = Stock::Kept();
    // The next group is taken while the look-ahead still has room in this
    // one; a group taken when none is left has its first sends asked for
    // at once, as they come before the look-ahead reaches them.
    if (mine.size() == kFieldsAhead) Stock::RefillBehind();
    if (mine.empty() && Stock::Refill())
      for (std::size_t i = mine.size(); i-- > 0 && mine.size() - i <= kFieldsAhead;) PrefetchForWrite(mine[i]);
    if (mine.empty()) return new TSendEvent();
    TSendEvent* e = mine.back();
    mine.pop_back();
    if (mine.size() >= kFieldsAhead) OwnAhead(*mine[mine.size() - kFieldsAhead]);
    e->m_pAheadBlock = e->m_pAheadFront = nullptr;
    if (mine.size() >= kAhead) OwnBytesAhead(*mine[mine.size() - kAhead], aLen);
    if (mine.size() >= kSendAhead) {
      // Addresses only: the send thread asks for the lines, never reads
      // through them, as that event may be gone by then.
      TSendEvent& next = *mine[mine.size() - kSendAhead];
      e->m_pAheadBlock = reinterpret_cast<unsigned char*>(&next.m_Block);
      e->m_pAheadFront = next.m_pStart + kFront - 1;
    }
    return e;
  }

  // A spent event's lines were last seen by the send thread, maybe on a far
  // core. Those this thread writes are asked for ahead of use: the event's
  // fields kFieldsAhead sends before it is filled, as many lines of its
  // bytes as this send's kAhead sends before, from the address in the
  // fields already owned by then. So they are owned when they are
  // written, the locked instructions of the queueing do not wait for them,
  // and no send waits to read one. The message block is left to the send
  // thread, which alone writes it.
  static void OwnAhead(const TSendEvent& aNext) {
    const auto* p = reinterpret_cast<const unsigned char*>(&aNext);
    const auto* end = reinterpret_cast<const unsigned char*>(&aNext.m_pStart);
    for (; p < end; p += kLine) PrefetchForWrite(p);
    // Read by both threads and written once: shared, it stays with both.
    __builtin_prefetch(&aNext.m_pStart);
  }
  static void OwnBytesAhead(const TSendEvent& aNext, std::size_t aLen) {
    const unsigned char* p = aNext.m_pStart + kFront;
    const std::size_t n = std::min(aLen, kInline);
    for (std::size_t at = 0; at < n; at += kLine) PrefetchForWrite(p + at);
  }

  static void GiveBack(TSendEvent* aEvent) { Stock::GiveBack(aEvent); }

  unsigned char* Inline() { return m_pStart + kFront; }
  unsigned char* Data() {
    if (m_nLen == 0) return nullptr;
    return m_nLen <= kInline ? Inline() : m_Heap.data();
  }

  int Call(CMmClientSession& s) {
    const SendArgs& x = m_Args;
    // SendData is SendDataNew with no fourth value.
    if (x.kind != SendArgs::kQor && m_nLen != 0 && m_nLen <= kInline) {
      m_Block.m_pReadPtr = Inline();
      m_Block.m_pWritePtr = Inline() + m_nLen;
      return s.SendDataNewAround(x.id, x.a, x.b, x.c, x.d, m_Block, x.e, x.f, x.kind == SendArgs::kSendData ? 0 : x.g);
    }
    switch (x.kind) {
      case SendArgs::kSendData:
        return s.SendData(x.id, x.a, x.b, x.c, x.d, m_nLen, Data(), x.e, x.f);
      case SendArgs::kSendDataNew:
        return s.SendDataNew(x.id, x.a, x.b, x.c, x.d, m_nLen, Data(), x.e, x.f, x.g);
      case SendArgs::kQor:
        return s.SendData(m_nLen, Data(), x.flag);
    }
    return 30000001;
  }

  // Written by the sending thread for every send, in the first line (the
  // length in the base's padding).
  unsigned int m_nLen = 0;
  CMmSessionThreadProxy* m_pProxy = nullptr;
  SendArgs m_Args;
  // Of the send likely to come kSendAhead after this one.
  unsigned char* m_pAheadBlock = nullptr;
  unsigned char* m_pAheadFront = nullptr;
  // Where the inline bytes start, set once.
  unsigned char* m_pStart;
  // A long send's room.
  Bytes m_Heap;
  // The send thread's alone.
  alignas(kLine) CCmMessageBlock m_Block{static_cast<std::uint32_t>(kLine + kFront + kInline + kMmCrcTrailerSize)};
};
using SendDataEvent = TSendEvent<10007>;
using SendDataQOREvent = TSendEvent<10014>;

// Deletes a proxy once the events that hold it uncounted, queued before
// its last release, have run or been dropped: behind its sends on the send
// thread, then behind its callbacks on the forward thread and on the main
// thread, in that order. A thread that has ended runs none of them again
// and is passed over, and so is one that refuses the retire.
class RetireEvent final : public ICmEvent {
 public:
  static constexpr std::size_t kWay = 3;
  RetireEvent(CMmSessionThreadProxy* aProxy, const std::array<ACmThread*, kWay>& aWay)
      : m_pProxy(aProxy), m_Way(aWay) {}
  int OnEventFire() override { return 0; }
  // A refusal disposes of the event inside the post, which goes on from
  // there; nothing is touched after a post that queued it.
  void OnDestorySelf() override {
    while (m_nNext < kWay) {
      ACmThread* t = m_Way[m_nNext++];
      if (t != nullptr) {
        PostToKnownThread(t, this);
        return;
      }
    }
    CMmSessionThreadProxy* p = m_pProxy;
    delete this;
    delete p;
  }

 private:
  CMmSessionThreadProxy* m_pProxy;
  std::array<ACmThread*, kWay> m_Way;
  std::size_t m_nNext = 0;
};

class StartSessEvent final : public ICmEvent {
 public:
  StartSessEvent(CMmSessionThreadProxy* aProxy, unsigned char aType)
      : ICmEvent(10001), m_pProxy(aProxy), m_cType(aType) {}
  int OnEventFire() override {
    HoldOnTaskThread();
    m_pProxy->SessionLaunch_u(m_cType);
    return 0;
  }

 private:
  CMmSessionThreadProxy* m_pProxy;
  unsigned char m_cType;
};

class CloseSessEvent final : public ICmEvent {
 public:
  explicit CloseSessEvent(CMmSessionThreadProxy* aProxy) : ICmEvent(10002), m_pProxy(aProxy) {}
  int OnEventFire() override {
    m_pProxy->SessionClose_u();
    return 0;
  }

 private:
  CMmSessionThreadProxy* m_pProxy;
};

class ClossSessEvtAnother final : public ICmEvent {
 public:
  explicit ClossSessEvtAnother(CMmSessionThreadProxy* aProxy) : ICmEvent(10002), m_pProxy(aProxy) {}
  int OnEventFire() override {
    MS_ASSERT_PTR_RETURN(m_pProxy.Get(), 30000001);
    m_pProxy.Get()->MarkForwardStopped();
    return 0;
  }

 private:
  ProxyRef<true> m_pProxy;
};

// Room for relayed callbacks, reused: they are made on the session's
// thread and spent on the main thread, where the allocator's own caches
// would fill with them and hand them back one at a time under its lock.
// A spent room was last written on the forward and main threads, maybe on
// far cores: the session's thread asks for a room's lines, to write,
// kAhead rooms before it fills it, so its queueing does not wait for them.
// A room starts a line of its own: the session's thread fills one while
// the forward thread writes the one before it, and rooms sharing a line
// would send it back and forth between their cores for every callback.
template <std::size_t kSize>
struct RelayRoom {
  alignas(64) unsigned char bytes[kSize];
  static void Drop(RelayRoom* aRoom) { delete aRoom; }
  using Stock = Recycler<RelayRoom, Drop, 4096, 64>;
  static constexpr std::size_t kAhead = 16;
  static void Own(const RelayRoom* aRoom) {
    for (std::size_t at = 0; at < kSize; at += 64) PrefetchForWrite(aRoom->bytes + at);
  }
  static RelayRoom* Take() {
    std::vector<RelayRoom*>& mine = Stock::Kept();
    if (mine.empty() && Stock::Refill())
      for (std::size_t i = mine.size(); i-- > 0 && mine.size() - i <= kAhead;) Own(mine[i]);
    if (mine.empty()) return new RelayRoom;
    RelayRoom* r = mine.back();
    mine.pop_back();
    if (mine.size() >= kAhead) Own(mine[mine.size() - kAhead]);
    return r;
  }
};

constexpr std::size_t RelayRoomSize(std::size_t aSize) { return (aSize + 63) / 64 * 64; }

// A callback on its way to the application: first across the forward
// thread, then on to the main thread, where the main-thread half runs. The
// event itself makes the second hop, its copies with it, so a callback
// costs one event.
template <unsigned kType, class Call>
class TRelayEvent final : public ICmEvent {
 public:
  TRelayEvent(CMmSessionThreadProxy* aProxy, const char* aMainTag, Call aCall)
      : ICmEvent(kType), m_pProxy(aProxy), m_pMainTag(aMainTag), m_Call(std::move(aCall)) {}

  // The class is final: every size asked for is its own.
  static void* operator new(std::size_t) {
    using Room = RelayRoom<RelayRoomSize(sizeof(TRelayEvent))>;
    static_assert(alignof(TRelayEvent) <= alignof(Room));
    return Room::Take();
  }
  static void operator delete(void* aAt) {
    using Room = RelayRoom<RelayRoomSize(sizeof(TRelayEvent))>;
    Room::Stock::GiveBack(static_cast<Room*>(aAt));
  }
  int OnEventFire() override {
    CMmSessionThreadProxy* p = m_pProxy.Get();
    MS_ASSERT_PTR_RETURN(p, 30000001);
    if (!m_bFirstHop) {
      m_Call(*p);
      return 0;
    }
    if (p->ForwardStopped()) {
      MS_WARNING_TRACE("CMmSessionThreadProxy, " << m_pMainTag << ", Stoped");
      return 30000001;
    }
    m_bHandOn = true;
    return 0;
  }
  // The forward queue is done with the event here: a first hop that fired
  // goes on to the main queue, which owns it from then on.
  void OnDestorySelf() override {
    if (!m_bHandOn) {
      delete this;
      return;
    }
    m_bHandOn = false;
    m_bFirstHop = false;
    m_pProxy.Get()->DoMain(this, m_pMainTag);
  }

 private:
  ProxyRef<false> m_pProxy;  // the proxy's retire comes behind it
  bool m_bFirstHop = true;
  bool m_bHandOn = false;  // forward thread only
  const char* m_pMainTag;
  Call m_Call;
};

template <unsigned kType, class Call>
ICmEvent* NewRelay(CMmSessionThreadProxy* aProxy, const char* aMainTag, Call&& aCall) {
  return new TRelayEvent<kType, std::decay_t<Call>>(aProxy, aMainTag, std::forward<Call>(aCall));
}

class RecvCasDataEvt final : public ICmEvent {
 public:
  RecvCasDataEvt(CMmSessionThreadProxy* aProxy, CMmSID aId, unsigned char a, unsigned char b, unsigned short v,
                 Bytes aData)
      : ICmEvent(10012), m_pProxy(aProxy), m_Id(aId), m_b1(a), m_b2(b), m_w(v), m_Data(std::move(aData)) {}
  int OnEventFire() override {
    IMmClientSessionSink* _p = m_pProxy.Get() != nullptr ? m_pProxy.Get()->Sink() : nullptr;
    MS_ASSERT_PTR_RETURN(_p, 30000005);
    _p->OnReceiveData(m_Id, m_b1, m_b2, m_w, LenOf(m_Data), DataOf(m_Data));
    return 0;
  }

 private:
  ProxyRef<true> m_pProxy;
  CMmSID m_Id;
  unsigned char m_b1, m_b2;
  unsigned short m_w;
  Bytes m_Data;
};

// The offer as traced: the ICE password's value left out.
std::string OfferForTrace(const std::string& aOffer) {
  static const std::string kKey = "a=ice-pwd:";
  std::string out = aOffer;
  for (size_t at = out.find(kKey); at != std::string::npos; at = out.find(kKey, at)) {
    at += kKey.size();
    const size_t end = out.find_first_of("\r\n", at);
    out.replace(at, (end == std::string::npos ? out.size() : end) - at, "***");
  }
  return out;
}

}  // namespace

// Construction, start and stop --------------------------------------------

ACmThread* CMmSessionThreadProxy::FindOrCreate(int aId, const char* aName, const char* aFailed, const char* aMade,
                                               const char* aNull) {
  CCmThreadManager* threads = CCmThreadManager::Instance();
  ACmThread* t = threads->GetThread(aId);
  if (t != nullptr) return t;
  const int r = threads->CreateUserTaskThread(aName, t, 1, 1, aId);
  if (r != 0) {
    MS_ERROR_TRACE("CMmSessionThreadProxy, " << aFailed << r);
    return nullptr;
  }
  MS_INFO_TRACE("CMmSessionThreadProxy, " << aMade << static_cast<const void*>(t));
  if (t == nullptr) MS_ERROR_TRACE("CMmSessionThreadProxy, " << aNull);
  return t;
}

CMmSessionThreadProxy::CMmSessionThreadProxy(unsigned char aSessType, IMmClientSessionSink* aSink)
    : m_pSink(aSink), m_cSessType(aSessType) {
  CCmConnectionManager::Instance();
  CCmThreadManager* threads = CCmThreadManager::Instance();
  m_pMainThread = threads->GetThread(CCmThreadManager::TT_CURRENT);
  if (m_pMainThread == nullptr) {
    MS_ERROR_TRACE("CMmSessionThreadProxy, pMainThread: NULL");
    return;
  }
  if (m_pMainThread != threads->GetThread(CCmThreadManager::TT_MAIN)) {
    MsAssertFailed(__FILE__, __LINE__, "m_pMainThread == CCmThreadManager::Instance()->GetThread(TT_MAIN)");
    return;
  }
  m_pTaskThread = FindOrCreate(kTaskThreadId, "NewClientSession_task", "Create Failed: ", "Create Task Thread: ",
                               "pTaskThread: NULL");
  if (m_pTaskThread == nullptr) return;
  m_pForwardThread = FindOrCreate(kForwardThreadId, "NewClientSession_command", "Create Another Thread Failed: ",
                                  "Create Another Thread: ", "Another Thread: Null");
  if (m_pForwardThread == nullptr) return;
  m_pSendThread = FindOrCreate(kSendThreadId, "NewClientSession_send", "Create Another Thread Failed: ",
                               "Create Another Thread: ", "Another Thread: Null");
  if (m_pSendThread == nullptr) return;
  const int r = Post(m_pTaskThread, new StartSessEvent(this, m_cSessType));
  if (r != 0) {
    MS_ERROR_TRACE("CMmSessionThreadProxy, Post Event Failed: " << r);
    return;
  }
  m_bStarted = true;
  m_nLastSendResult = 0;
}

CMmSessionThreadProxy::~CMmSessionThreadProxy() { MS_INFO_TRACE("CMmSessionThreadProxy::~CMmSessionThreadProxy"); }

void CMmSessionThreadProxy::OnReferenceDestory() {
  // Nothing counted holds the proxy now, so no send or callback can be
  // queued behind this. Sends and callbacks hold it uncounted: it goes
  // behind those already queued.
  const bool sent = m_bSendQueued.load(std::memory_order_relaxed);
  const bool relayed = m_bRelayed.load(std::memory_order_relaxed);
  if (!sent && !relayed) {
    delete this;
    return;
  }
  (new RetireEvent(this, {sent ? m_pSendThread : nullptr, relayed ? m_pForwardThread : nullptr,
                          relayed ? m_pMainThread : nullptr}))
      ->OnDestorySelf();
}

void CMmSessionThreadProxy::SessionLaunch_u(unsigned char aType) {
  if (s_pSessManager == nullptr) s_pSessManager = new CMmClientSessionManager();
  s_pSessManager->AddSess(aType, static_cast<IMmClientSessionSink*>(this), m_pSess);
}

void CMmSessionThreadProxy::SessionClose_u() {
  if (s_pSessManager == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "s_pSessManager");
    return;
  }
  if (m_pSess == nullptr) {
    MsAssertFailed(__FILE__, __LINE__, "m_pSess");
    return;
  }
  s_pSessManager->RemoveSess(m_pSess);
  if (s_pSessManager->GetSessionCount() == 0) {
    delete s_pSessManager;
    s_pSessManager = nullptr;
  }
}

void CMmSessionThreadProxy::Stop() {
  m_bLeaved.store(kStopped, std::memory_order_release);
  auto* mark = new ClossSessEvtAnother(this);
  if (m_pForwardThread == nullptr) {
    mark->OnDestorySelf();
    MS_ERROR_TRACE("CMmSessionThreadProxy, ForwardThread: Null");
  } else if (const int r = Post(m_pForwardThread, mark); r != 0) {
    MS_ERROR_TRACE("CMmSessionThreadProxy, Post Event Failed: " << r);
  }
  auto* close = new CloseSessEvent(this);
  ICmEventQueue* queue = m_pTaskThread != nullptr ? m_pTaskThread->GetEventQueue() : nullptr;
  int r = 30000005;
  if (queue == nullptr)
    close->OnDestorySelf();
  else
    r = queue->SendEvent(close);
  if (r != 0) {
    MS_ERROR_TRACE("CMmSessionThreadProxy, Send Event Failed: " << r);
    return;
  }
  m_pSink.store(nullptr, std::memory_order_release);
  MS_INFO_TRACE("CMmSessionThreadProxy, Stoped");
}

// Dispatch ------------------------------------------------------------------

int CMmSessionThreadProxy::Post(ACmThread* aThread, ICmEvent* aEvent) {
  ICmEventQueue* queue = aThread != nullptr ? aThread->GetEventQueue() : nullptr;
  if (queue == nullptr) {
    aEvent->OnDestorySelf();
    return 30000005;
  }
  return queue->PostEvent(aEvent, 1);
}

int CMmSessionThreadProxy::DoTask(ICmEvent* aEvent, const char* aTag) {
  if (aEvent == nullptr) {
    MS_ERROR_TRACE("CMmSessionThreadProxy, DoTask, Null, " << aTag << " this=" << this);
    return 30000005;
  }
  if (m_pTaskThread == nullptr) {
    aEvent->OnDestorySelf();
    MS_ERROR_TRACE("CMmSessionThreadProxy, DoTask, TaskThread: NULL, " << aTag << " this=" << this);
    return 30000005;
  }
  const int r = Post(m_pTaskThread, aEvent);
  if (r != 0) MS_ERROR_TRACE("CMmSessionThreadProxy, DoTask, " << aTag << ", res: " << r << " this=" << this);
  return r;
}

int CMmSessionThreadProxy::DoSend(ICmEvent* aEvent, const char* aTag) {
  if (aEvent == nullptr) {
    MS_ERROR_TRACE("CMmSessionThreadProxy, DoSend, Null, " << aTag << " this=" << this);
    return 30000005;
  }
  if (m_pSendThread == nullptr) {
    aEvent->OnDestorySelf();
    MS_ERROR_TRACE("CMmSessionThreadProxy, DoSend, TaskThread: NULL, " << aTag << " this=" << this);
    return 30000005;
  }
  const int r = Post(m_pSendThread, aEvent);
  if (r != 0) MS_ERROR_TRACE("CMmSessionThreadProxy, DoSend, " << aTag << ", res: " << r << " this=" << this);
  return r;
}

void CMmSessionThreadProxy::DoForward(ICmEvent* aEvent, const char* aTag) {
  if (aEvent == nullptr || m_pForwardThread == nullptr) {
    if (aEvent != nullptr) aEvent->OnDestorySelf();
    MS_ERROR_TRACE("CMmSessionThreadProxy, DoForward, Null, " << aTag << " this=" << this);
    return;
  }
  if (const int r = Post(m_pForwardThread, aEvent); r != 0)
    MS_ERROR_TRACE("DoForward, " << aTag << ", res: " << r << " this=" << this);
}

void CMmSessionThreadProxy::DoMain(ICmEvent* aEvent, const char* aTag) {
  if (aEvent == nullptr) {
    MS_ERROR_TRACE("CMmSessionThreadProxy, Null, " << aTag << " this=" << this);
    return;
  }
  if (m_pMainThread == nullptr) {
    aEvent->OnDestorySelf();
    MS_ERROR_TRACE("CMmSessionThreadProxy, DoMain, Null, " << aTag << " this=" << this);
    return;
  }
  // Nothing of the proxy is touched once the event is queued: a relayed
  // callback may hold the proxy's last reference.
  if (const int r = Post(m_pMainThread, aEvent); r != 0)
    MS_ERROR_TRACE("CMmSessionThreadProxy, " << aTag << ", res: " << r << " this=" << static_cast<const void*>(this));
}

template <class F>
int CMmSessionThreadProxy::WithSess(F&& aCall) {
  const SessGuard lock;
  CMmClientSession* _p = m_pSess;
  MS_ASSERT_PTR_RETURN(_p, 30000005);
  return aCall(*_p);
}

template <class F>
int CMmSessionThreadProxy::SendWithSess(F&& aCall) {
  HoldForSend();
  CMmClientSession* _p = m_pSess;
  MS_ASSERT_PTR_RETURN(_p, 30000005);
  return aCall(*_p);
}

CMmClientSession* CMmSessionThreadProxy::SessionForTesting() {
  const SessGuard lock;
  return m_pSess;
}

unsigned CMmSessionThreadProxy::SessLockWaitingForTesting() { return s_Waiting.load(); }
unsigned CMmSessionThreadProxy::SessLockTurnsForTesting() { return s_Turns.load(); }

CMmClientSessionManager* CMmSessionThreadProxy::SessManagerForTesting() {
  const SessGuard lock;
  return s_pSessManager;
}

void CMmSessionThreadProxy::ResetForTesting() {
  const SessGuard lock;
  if (s_pSessManager != nullptr) {
    for (CMmClientSession* s : std::list<CMmClientSession*>(s_pSessManager->Sessions())) s_pSessManager->RemoveSession(s);
    delete s_pSessManager;
  }
  s_pSessManager = nullptr;
}

// Calls into the session ------------------------------------------------------

int CMmSessionThreadProxy::JoinSession(char* pszAddr, unsigned short port, unsigned char encrypt_type,
                                       unsigned char* lpTicket, unsigned int ticketLen, unsigned char* aLocation,
                                       unsigned int aLocationLen, unsigned char* aRandom, unsigned int aRandomLen,
                                       unsigned int aMeetingKey, unsigned int aSiteId, unsigned long long aConfId) {
  MS_INFO_TRACE("CMmSessionThreadProxy::JoinSession");
  // A new join undoes a leave, not a stop.
  std::uint8_t left = kLeftSession;
  m_bLeaved.compare_exchange_strong(left, kNotLeft);
  std::string addr = pszAddr != nullptr ? pszAddr : "";
  return DoTask(new JoinSessEvent(this,
                                  [addr, port, encrypt_type, t = CopyOf(lpTicket, ticketLen),
                                   l = CopyOf(aLocation, aLocationLen), r = CopyOf(aRandom, aRandomLen), aMeetingKey,
                                   aSiteId, aConfId](IMmClientSession& s) mutable {
                                    return s.JoinSession(addr.data(), port, encrypt_type, DataOf(t), LenOf(t),
                                                         DataOf(l), LenOf(l), DataOf(r), LenOf(r), aMeetingKey,
                                                         aSiteId, aConfId);
                                  }),
                "JoinSessEvent");
}

int CMmSessionThreadProxy::JoinBoSession(char* pszAddr, unsigned short port, unsigned char encrypt_type,
                                         unsigned char* lpTicket, unsigned int ticketLen, unsigned char* aLocation,
                                         unsigned int aLocationLen, signed char aBoKind, unsigned short wSequence,
                                         unsigned char* aRandom, unsigned int aRandomLen, unsigned int aMeetingKey,
                                         unsigned int aSiteId, unsigned long long aConfId) {
  MS_INFO_TRACE("CMmSessionThreadProxy::JoinBoSession");
  std::uint8_t left = kLeftSession;
  m_bLeaved.compare_exchange_strong(left, kNotLeft);
  std::string addr = pszAddr != nullptr ? pszAddr : "";
  return DoTask(new JoinSessEvent(this,
                                  [addr, port, encrypt_type, t = CopyOf(lpTicket, ticketLen),
                                   l = CopyOf(aLocation, aLocationLen), aBoKind, wSequence,
                                   r = CopyOf(aRandom, aRandomLen), aMeetingKey, aSiteId,
                                   aConfId](IMmClientSession& s) mutable {
                                    return s.JoinBoSession(addr.data(), port, encrypt_type, DataOf(t), LenOf(t),
                                                           DataOf(l), LenOf(l), aBoKind, wSequence, DataOf(r),
                                                           LenOf(r), aMeetingKey, aSiteId, aConfId);
                                  }),
                "JoinBoSessEvent");
}

int CMmSessionThreadProxy::LeaveSession(CMmSID aSessionId, unsigned int aReason) {
  std::uint8_t none = kNotLeft;
  m_bLeaved.compare_exchange_strong(none, kLeftSession);
  MS_INFO_TRACE("CMmSessionThreadProxy::LeaveSession");
  return DoTask(new LeaveSessEvent(
                    this, [aSessionId, aReason](IMmClientSession& s) { return s.LeaveSession(aSessionId, aReason); }),
                "LeaveSessEvent");
}

int CMmSessionThreadProxy::JoinChannel(CMmSID a, CMmSID b, signed char c) {
  return DoTask(new JoinChannEvent(this, [a, b, c](IMmClientSession& s) { return s.JoinChannel(a, b, c); }),
                "JoinChannEvt");
}

int CMmSessionThreadProxy::LeaveChannel(CMmSID a, CMmSID b, unsigned int c) {
  return DoTask(new LeaveChannEvent(this, [a, b, c](IMmClientSession& s) { return s.LeaveChannel(a, b, c); }),
                "LeaveChannEvt");
}

int CMmSessionThreadProxy::SendStopped(const char* aWhat) {
  MS_ERROR_TRACE("CMmSessionThreadProxy::" << aWhat << ", Stopped");
  return 30000001;
}

int CMmSessionThreadProxy::QueueSend(ICmEvent* aEvent, const char* aTag) {
  // Read before the send is queued: once it is, the send thread may
  // already have stored this send's own result.
  const int previous = m_nLastSendResult.load(std::memory_order_acquire);
  if (!m_bSendQueued.load(std::memory_order_relaxed)) m_bSendQueued.store(true, std::memory_order_relaxed);
  const int r = DoSend(aEvent, aTag);
  return r != 0 ? r : previous;
}

int CMmSessionThreadProxy::SendData(CMmSID id, unsigned char a, unsigned char b, unsigned char c, unsigned short d,
                                    unsigned int aLength, unsigned char* aData, unsigned short e, unsigned short f) {
  if (IsLeaved()) return SendStopped("SendData");
  SendArgs x;
  x.kind = SendArgs::kSendData;
  x.id = id, x.a = a, x.b = b, x.c = c, x.d = d, x.e = e, x.f = f;
  return QueueSend(SendDataEvent::Make(this, x, aData, aLength), "SendDataEvt");
}

int CMmSessionThreadProxy::SendDataNew(CMmSID id, unsigned char a, unsigned char b, unsigned char c, unsigned short d,
                                       unsigned int aLength, unsigned char* aData, unsigned short e, unsigned short f,
                                       unsigned int g) {
  if (IsLeaved()) return SendStopped("SendDataNew");
  SendArgs x;
  x.kind = SendArgs::kSendDataNew;
  x.id = id, x.a = a, x.b = b, x.c = c, x.d = d, x.e = e, x.f = f, x.g = g;
  return QueueSend(SendDataEvent::Make(this, x, aData, aLength), "SendDataEvt");
}

int CMmSessionThreadProxy::SendData(unsigned int aLength, unsigned char* aData, unsigned char aFlag) {
  MS_ASSERT_PTR_RETURN(aData, 30000005);
  MS_ASSERT_RETURN(aLength > 0, 30000005);
  if (IsLeaved()) return SendStopped("SendDataQOR");
  SendArgs x;
  x.kind = SendArgs::kQor;
  x.flag = aFlag;
  return QueueSend(SendDataQOREvent::Make(this, x, aData, aLength), "SendDataQOREvt");
}

int CMmSessionThreadProxy::SendRTCPData(CMmSID, unsigned short, unsigned char, signed char, unsigned char*) {
  return 0;
}

int CMmSessionThreadProxy::SendCommand(CMmSID id, unsigned char a, unsigned int aLength, unsigned char* aData,
                                       unsigned short w) {
  return DoTask(new SendCommandEvent(this,
                                     [=, bytes = CopyOf(aData, aLength)](IMmClientSession& s) mutable {
                                       return s.SendCommand(id, a, LenOf(bytes), DataOf(bytes), w);
                                     }),
                "SendCommEvt");
}

int CMmSessionThreadProxy::SendPlayCommand(CMmSID id, unsigned char a, unsigned int aLength, unsigned char* aData,
                                           unsigned short w) {
  return DoTask(new SendCommandEvent(this,
                                     [=, bytes = CopyOf(aData, aLength)](IMmClientSession& s) mutable {
                                       return s.SendPlayCommand(id, a, LenOf(bytes), DataOf(bytes), w);
                                     }),
                "SendPlayCommEvt");
}

int CMmSessionThreadProxy::SetQosParam(const MmQosControlPara& aPara, const CMmSID& id) {
  return DoTask(new SetQosParamEvent(this, [aPara, id](IMmClientSession& s) { return s.SetQosParam(aPara, id); }),
                "SetQosEvt");
}

int CMmSessionThreadProxy::ClearQosParam(unsigned int a, const CMmSID& id) {
  return DoTask(new ClearQosParaEvent(this, [a, id](IMmClientSession& s) { return s.ClearQosParam(a, id); }),
                "ClearQosEvt");
}

int CMmSessionThreadProxy::SetQosOption(unsigned int a, unsigned int b, void* aContent, unsigned int aLength) {
  return DoTask(new SetQosOptionEvent(this,
                                      [a, b, m_opt_content = CopyOf(aContent, aLength)](IMmClientSession& s) mutable {
                                        MS_ASSERT_RETURN(!(m_opt_content.empty()), 30000001);
                                        return s.SetQosOption(a, b, m_opt_content.data(), LenOf(m_opt_content));
                                      }),
                "SetQosOpt");
}

int CMmSessionThreadProxy::ChangeRole(CMmSID id, unsigned int aRole) {
  MS_INFO_TRACE("CMmSessionThreadProxy::ChangeRole");
  return DoTask(new ChangeRoleEvent(this, [id, aRole](IMmClientSession& s) { return s.ChangeRole(id, aRole); }),
                "ChangeRoleEvt");
}

int CMmSessionThreadProxy::GetOptValLen(unsigned int aOption, void* aValue, unsigned int& aLength) {
  if (aValue == nullptr) {
    MS_ERROR_TRACE("CMmSessionThreadProxy::GetOptValLen, pData: NULL, Opt: " << aOption);
    return 30000005;
  }
  switch (aOption) {
    case 3: case 4: case 10: case 15: case 22: case 23: case 24: case 29:
      aLength = 4;
      return 0;
    case 11: case 16: case 18: case 19:
      aLength = static_cast<unsigned int>(std::strlen(static_cast<const char*>(aValue))) + 1;
      return 0;
    case 14: case 36: case 42:
      aLength = 1;
      return 0;
    default:
      MS_ERROR_TRACE("CMmSessionThreadProxy::GetOptValLen, Error, Opt: " << aOption);
      return 30000001;
  }
}

int CMmSessionThreadProxy::SetOpt(unsigned int aOption, void* aValue) {
  if (aValue == nullptr) {
    MS_WARNING_TRACE("CMmSessionThreadProxy::SetOpt, lpVal: 0, Opt: " << aOption);
    return 30000001;
  }
  if (aOption == MM_SESS_OPT_RESERVED_INFO) {
    StMmRevedInfo info = *static_cast<const StMmRevedInfo*>(aValue);
    return DoTask(new SetRevedInfoOpt(this, [info](IMmClientSession& s) mutable { return s.SetOpt(25, &info); }),
                  "SetOptEvt");
  }
  unsigned int len = 0;
  Bytes m_pData;
  if (GetOptValLen(aOption, aValue, len) == 0) m_pData = CopyOf(aValue, len);
  return DoTask(new SetOptEvent(this,
                                [aOption, m_pData = std::move(m_pData)](IMmClientSession& s) mutable {
                                  MS_ASSERT_RETURN(!(m_pData.empty()), 30000001);
                                  return s.SetOpt(aOption, m_pData.data());
                                }),
                "SetOptEvt");
}

int CMmSessionThreadProxy::GetOpt(unsigned int aOption, void*& aValue) {
  if (aOption != MM_SESS_OPT_CERTIFICATION) {
    MS_ERROR_TRACE("CMmSessionThreadProxy::GetOpt, Not Supported, Opt: " << aOption);
    return 30000001;
  }
  void* pCerKey = aValue;
  MS_ASSERT_PTR_RETURN(pCerKey, 0);
  std::lock_guard<std::mutex> lock(m_CerKeyLock);
  const size_t n = std::min<size_t>(m_strCerKey.size(), MM_SESS_OPT_TEXT_BUFFER_SIZE - 1);
  std::memcpy(pCerKey, m_strCerKey.data(), n);
  static_cast<char*>(pCerKey)[n] = 0;
  MS_INFO_TRACE("CMmSessionThreadProxy::GetOpt, Opt: " << aOption << ", dwLen=" << n);
  return static_cast<int>(n);
}

int CMmSessionThreadProxy::RebuildDataTpt(const MmStRebuildInfo& aInfo) {
  return DoTask(new RebuildEvent(this, [aInfo](IMmClientSession& s) { return s.RebuildDataTpt(aInfo); }),
                "RebuildTpt");
}

int CMmSessionThreadProxy::GetTicketVersion(unsigned char* aTicket, unsigned int aLength, unsigned char& aVersion) {
  return CMediaConfTicketFormat::GetVersion(aTicket, aLength, aVersion);
}

int CMmSessionThreadProxy::CreateIV(unsigned char* aSeed, unsigned int aSeedLen, unsigned int a, unsigned int b,
                                    unsigned int c, unsigned char* aOut, unsigned int& aOutLen) {
  return CNewMultMediaEncrypt::CreateIV(aSeed, aSeedLen, a, b, c, aOut, aOutLen);
}

void CMmSessionThreadProxy::SetServerType(long aType) {
  MS_INFO_TRACE("CMmSessionThreadProxy::SetServerType " << aType);
  DoTask(new SetServerTypeEvent(this,
                                [aType](IMmClientSession& s) {
                                  s.SetServerType(aType);
                                  return 0;
                                }),
         "SetServerTypeEvent");
}

std::uint32_t CMmSessionThreadProxy::GetServerVer() {
  const SessGuard lock;
  return m_pSess != nullptr ? m_pSess->GetServerVer() : 0;
}

int CMmSessionThreadProxy::SendSDPOffer(const char* pszSDPOffer) {
  MS_ASSERT_PTR_RETURN(pszSDPOffer, 30000005);
  std::string offer = pszSDPOffer;
  MS_INFO_TRACE("CMmSessionThreadProxy::SendSDPOffer(), strSDP=" << OfferForTrace(offer).c_str());
  return DoTask(new SendSDPOfferEvent(this, [offer](IMmClientSession& s) { return s.SendSDPOffer(offer.c_str()); }),
                "SendSDPOfferEvt");
}

// Callbacks to the application ----------------------------------------------

IMmClientSessionSink* CMmSessionThreadProxy::SinkForMain(const char* aName) {
  IMmClientSessionSink* sink = Sink();
  if (sink == nullptr) {
    MS_WARNING_TRACE("CMmSessionThreadProxy::" << aName << ", m_pSink: Null");
    return nullptr;
  }
  if (IsLeaved()) {
    MS_WARNING_TRACE("CMmSessionThreadProxy::" << aName << ", Leaved");
    return nullptr;
  }
  return sink;
}

void CMmSessionThreadProxy::Relay(ICmEvent* aFirstHop, const char* aTag) {
  if (!m_bRelayed.load(std::memory_order_relaxed)) m_bRelayed.store(true, std::memory_order_relaxed);
  DoForward(aFirstHop, aTag);
}

// One relayed callback: dropped once the application left; else the copies
// in Captures travel both hops and the main-thread half calls the sink.
#define MM_RELAY(Type, Name, ForwardTag, MainTag, Captures, Call)                              \
  do {                                                                                         \
    if (IsLeaved()) {                                                                          \
      MS_WARNING_TRACE("CMmSessionThreadProxy::" Name ", Leaved");                            \
      return;                                                                                  \
    }                                                                                          \
    Relay(NewRelay<Type>(this, MainTag,                                                        \
                         [Captures](CMmSessionThreadProxy& p) mutable {                        \
                           if (IMmClientSessionSink* sink = p.SinkForMain(Name "_m")) {        \
                             sink->Call;                                                       \
                           }                                                                   \
                         }),                                                                   \
          ForwardTag);                                                                         \
  } while (0)
#define MM_CAP(...) __VA_ARGS__

void CMmSessionThreadProxy::OnSessionJoin(int a, int b, CMmSID c, CMmSID d) {
  MM_RELAY(10100, "OnSessionJoin", "OnSessJoinEvt", "OnSessJoinEvt", MM_CAP(a, b, c, d), OnSessionJoin(a, b, c, d));
}

void CMmSessionThreadProxy::OnSessionLeave(int a, int b, CMmSID c) {
  MM_RELAY(10101, "OnSessionLeave", "OnSessLeaveEvt", "OnSessLeaveEvt", MM_CAP(a, b, c), OnSessionLeave(a, b, c));
}

void CMmSessionThreadProxy::OnRosterChanged(unsigned char a, const CMmRosterInfo* aInfo, unsigned int aCount) {
  std::vector<CMmRosterInfo> copy;
  if (aInfo != nullptr) copy.assign(aInfo, aInfo + aCount);
  MM_RELAY(10102, "OnRosterChanged", "OnRosterChangeEvt", "OnRosterChannedEvt", MM_CAP(a, copy),
           OnRosterChanged(a, copy.empty() ? nullptr : copy.data(), static_cast<unsigned int>(copy.size())));
}

void CMmSessionThreadProxy::OnChannelJoinConfirm(int r, CMmSID id) {
  MM_RELAY(10103, "OnChannelRes", "OnChanJoinEvt", "OnChanNotifyEvent", MM_CAP(r, id), OnChannelJoinConfirm(r, id));
}

void CMmSessionThreadProxy::OnChannelLeaveNotify(int r, CMmSID id) {
  MM_RELAY(10103, "OnChannelRes", "OnChanLeaveEvt", "OnChanNotifyEvent", MM_CAP(r, id), OnChannelLeaveNotify(r, id));
}

void CMmSessionThreadProxy::OnChannelChanged(unsigned char a, CMmSID id, CMmChannelInfo* aInfo, unsigned int aCount) {
  std::vector<CMmChannelInfo> copy;
  if (aInfo != nullptr) copy.assign(aInfo, aInfo + aCount);
  MM_RELAY(10105, "OnChannelChanged", "OnChannChangedEvt", "OnChannChangedEvt", MM_CAP(a, id, copy),
           OnChannelChanged(a, id, copy.empty() ? nullptr : copy.data(), static_cast<unsigned int>(copy.size())));
}

void CMmSessionThreadProxy::OnChannelSubscribe(CMmSID id, signed char a) {
  MM_RELAY(10104, "OnChannelSubscribe", "OnChanSubEvt", "OnChannSubEvt", MM_CAP(id, a), OnChannelSubscribe(id, a));
}

void CMmSessionThreadProxy::OnReceiveCommand(CMmSID id, unsigned int aLength, unsigned char* aData) {
  if (IsLeaved()) {
    MS_WARNING_TRACE("CMmSessionThreadProxy::OnRecvCommd, Leaved");
    return;
  }
  if (aData == nullptr) return;
  if (aLength != 0 && aData[0] == 251) {
    if (IMmClientSessionSink* sink = Sink()) sink->OnReceiveCommand(id, aLength, aData);
    return;
  }
  Bytes copy = CopyOf(aData, aLength);
  MM_RELAY(10106, "OnReceiveCommand", "OnRecvCmdEvt", "OnRecvCmdEvt", MM_CAP(id, copy),
           OnReceiveCommand(id, LenOf(copy), DataOf(copy)));
}

void CMmSessionThreadProxy::OnSessionStatus(CMmSID id, unsigned int s) {
  MM_RELAY(10107, "OnSessionStatus", "OnSessStatusEvt", "OnSessStatus", MM_CAP(id, s), OnSessionStatus(id, s));
}

void CMmSessionThreadProxy::OnMcsEncryptInfo(MmSessionEncryptInfoEx* aInfo) {
  if (aInfo == nullptr) return;
  MmSessionEncryptInfoEx copy = *aInfo;
  MM_RELAY(10119, "OnMcsEncryptInfo", "OnMcsEncryptInfoEvt", "OnMcsEncryptInfoNotifyEvent", MM_CAP(copy),
           OnMcsEncryptInfo(&copy));
}

void CMmSessionThreadProxy::OnPerfRept(const StPerfRept* aRept) {
  if (aRept == nullptr) return;
  StPerfRept copy = *aRept;
  MM_RELAY(10109, "OnPerfRept", "OnPerfReptEvt", "OnPerfReptEvt", MM_CAP(copy), OnPerfRept(&copy));
}

void CMmSessionThreadProxy::OnBandwidthAdjust(StRecvStatus* aStatus) {
  if (aStatus == nullptr) return;
  StRecvStatus copy = *aStatus;
  MM_RELAY(10111, "OnBandwidthAdjust", "OnRecvStatus", "OnRecvStatsEvt", MM_CAP(copy), OnBandwidthAdjust(&copy));
}

void CMmSessionThreadProxy::OnNotifyDataTransptType(unsigned char t) {
  MM_RELAY(10110, "OnNotifyDataTransptType", "NotifyTptType", "OnNotifyTypeEvt", MM_CAP(t),
           OnNotifyDataTransptType(t));
}

void CMmSessionThreadProxy::OnUplinkNetFeedBack(const UpLinkNetFeedBackInfo& aInfo) {
  UpLinkNetFeedBackInfo copy = aInfo;
  MM_RELAY(10114, "OnUplinkNetFeedBack", "OnUplinkNetFeedBack", "OnUplinkNetFeedBack", MM_CAP(copy),
           OnUplinkNetFeedBack(copy));
}

void CMmSessionThreadProxy::OnRebuildResult(CMmSID id, int r) {
  MM_RELAY(10114, "OnRebuildResult", "OnRebuildResult", "OnRebuildResEvt", MM_CAP(id, r), OnRebuildResult(id, r));
}

void CMmSessionThreadProxy::OnDownlinkStatusRept(const MmDownLinkNetStatusForSvc& aStatus, unsigned char b,
                                                 unsigned int v) {
  MmDownLinkNetStatusForSvc copy = aStatus;
  MM_RELAY(10115, "OnDownlinkStatusRept", "OnDownlinkStatusRept", "OnDownLinkNetStatusRept", MM_CAP(copy, b, v),
           OnDownlinkStatusRept(copy, b, v));
}

void CMmSessionThreadProxy::OnDownLinkStatusEx(unsigned int a, unsigned int b, unsigned int c) {
  MM_RELAY(10113, "OnDownLinkStatusEx", "OnDwnLinkStatusEx", "OnDownLinkStatusEvtEx", MM_CAP(a, b, c),
           OnDownLinkStatusEx(a, b, c));
}

void CMmSessionThreadProxy::OnSendDataNew(unsigned int v) {
  MM_RELAY(10116, "OnSendDataNew", "OnSendDataNew", "OnSendEvent", MM_CAP(v), OnSendDataNew(v));
}

void CMmSessionThreadProxy::OnDataConnInfo(const MmStConnInfo& aInfo, unsigned int v) {
  MmStConnInfo copy = aInfo;
  MM_RELAY(10117, "OnDataConnInfo", "OnDataConnInfo", "OnDataConnInfo", MM_CAP(copy, v), OnDataConnInfo(copy, v));
}

void CMmSessionThreadProxy::OnSDPAnswer(const char* aAnswer) {
  MS_INFO_TRACE("CMmSessionThreadProxy::OnSDPAnswer");
  if (IsLeaved()) {
    MS_WARNING_TRACE("CMmSessionThreadProxy::OnSDPAnswer, Leaved");
    return;
  }
  Relay(NewRelay<10120>(this, "OnSDPAnswerEvent",
                               [copy = std::string(aAnswer != nullptr ? aAnswer : "")](CMmSessionThreadProxy& p) {
                                 if (IMmClientSessionSink* sink = p.SinkForMain("OnSDPAnswer_m")) {
                                   MS_INFO_TRACE("CMmSessionThreadProxy::OnSDPAnswer_m");
                                   sink->OnSDPAnswer(copy.c_str());
                                 }
                               }),
        "OnSDPAnswerEvent");
}

void CMmSessionThreadProxy::OnSecurityCertification(signed char bMCC, CCmString aText) {
  // The key text is not traced.
  MS_INFO_TRACE("CMmSessionThreadProxy::OnSecurityCertification, bMCC=" << static_cast<int>(bMCC));
  if (IsLeaved()) {
    MS_WARNING_TRACE("CMmSessionThreadProxy::OnSecurityCertification, Leaved");
    return;
  }
  Relay(NewRelay<10121>(this, "OnSecurityCertificationEvt",
                               [bMCC, aText](CMmSessionThreadProxy& p) { p.OnSecurityCertification_m(bMCC, aText); }),
        "OnSecurityCertificationEvt");
}

void CMmSessionThreadProxy::OnSecurityCertification_m(signed char bMCC, const CCmString& aText) {
  MS_INFO_TRACE("CMmSessionThreadProxy::OnSecurityCertification_m, bMCC=" << static_cast<int>(bMCC));
  std::lock_guard<std::mutex> lock(m_CerKeyLock);
  m_strCerKey = aText;
}

int CMmSessionThreadProxy::GetUserInfo(unsigned char*& aData, unsigned int& aLength) {
  IMmClientSessionSink* m_pSink = Sink();
  MS_ASSERT_PTR_RETURN(m_pSink, 30000005);
  return m_pSink->GetUserInfo(aData, aLength);
}

// Direct deliveries: on the session's thread, the session's own buffer.
void CMmSessionThreadProxy::OnReceiveData(CMmSID id, unsigned char a, unsigned char b, unsigned short w,
                                          unsigned int aLength, unsigned char* aData) {
  if (IMmClientSessionSink* sink = SinkForMain("OnReceiveData")) sink->OnReceiveData(id, a, b, w, aLength, aData);
}

void CMmSessionThreadProxy::OnReceiveVideoData(CMmSID a, CMmSID b, unsigned char c, unsigned char d, unsigned short e,
                                               unsigned int f, unsigned char* g, unsigned int h) {
  if (IMmClientSessionSink* sink = SinkForMain("OnReceiveVideoData")) sink->OnReceiveVideoData(a, b, c, d, e, f, g, h);
}

void CMmSessionThreadProxy::OnReceiveRTCPData(unsigned short aLength, unsigned char* aData, unsigned char f) {
  if (IMmClientSessionSink* sink = SinkForMain("OnReceiveRTCPData")) sink->OnReceiveRTCPData(aLength, aData, f);
}

void CMmSessionThreadProxy::OnReceiveRTPData(unsigned short aLength, unsigned char* aData, unsigned char f) {
  if (IMmClientSessionSink* sink = SinkForMain("OnReceiveRTPData")) sink->OnReceiveRTPData(aLength, aData, f);
}

void CMmSessionThreadProxy::OnRecvData(CMmSID id, unsigned char a, unsigned char b, unsigned short w,
                                       unsigned int aLength, unsigned char* aData, signed char bCas) {
  IMmClientSessionSink* sink = SinkForMain("OnRecvData");
  if (sink == nullptr) return;
  if (bCas == 0) {
    sink->OnReceiveData(id, a, b, w, aLength, aData);
    return;
  }
  DoTask(new RecvCasDataEvt(this, id, a, b, w, CopyOf(aData, aLength)), "CasDataTask");
}

}  // namespace _NEWCS_
