/*
 * Connects stream clients to the browser and offers the instance to the extension as a table of
 * plain functions. A request creates a CGpcStream and parks it in m_pending; OnNppNewStream pairs
 * it by URL with the browser's NPStream through pdata and frees the slot for the next request.
 * Later browser events find the stream through pdata and reach the client's callback as a
 * GPCMessage, with OnNppDestroyStream as the last of them. Callbacks run inside these calls and
 * may re-enter the provider, which is why the lock is recursive and Knows is asked again after a
 * callback.
 */
#include "gpc/plugin/gpc_provider.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gpc/common/gpc_trace.h"
#include "gpc/common/gpc_utils.h"
#include "gpc/plugin/gpc_window.h"
#include "gpc/plugin/np_browser.h"

namespace {

constexpr uint16_t kStreamAsFileOnly = 4;

constexpr char kPostHeaders[] = "Pragma:\tno-cache\nContent-Type:\tapplication/octet-stream\nContent-Length:\t%lu\n\n";

// Ties the lock to a scope, so that early returns inside a request give it back too.
class Locked {
 public:
  explicit Locked(CGpcLockable& lock) : m_lock(lock) { m_lock.Lock(); }
  ~Locked() { m_lock.Unlock(); }

 private:
  CGpcLockable& m_lock;
};

}  // namespace

// m_mutex guards only the bookkeeping; real ownership is m_owner together with m_depth. A second
// Lock by the owner raises the depth from 1 to 2 and so needs two Unlocks. Other threads wait on
// m_free, which releases m_mutex meanwhile and lets the owner enter Unlock.
void CGpcCriticalSection::Lock() {
  std::unique_lock<std::mutex> lock(m_mutex);
  const std::thread::id self = std::this_thread::get_id();
  if (m_depth > 0 && m_owner == self) {
    ++m_depth;
    return;
  }
  m_free.wait(lock, [this] { return m_depth == 0; });
  m_owner = self;
  m_depth = 1;
}

// A call from a thread that is not the owner, or on a free lock, changes nothing.
void CGpcCriticalSection::Unlock() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_depth == 0 || m_owner != std::this_thread::get_id()) return;
  if (--m_depth == 0) {
    m_owner = std::thread::id();
    // Releasing the mutex before the notification spares the woken thread from blocking on it at
    // once. One waiter is enough, since only one can become the owner.
    lock.unlock();
    m_free.notify_one();
  }
}

CGpcProvider::~CGpcProvider() {
  while (!m_saps.empty()) UnregisterSap(m_saps.front());
  // The streams go after the saps because UnregisterSap still follows m_pending to clear its sap.
  for (CGpcStream* s : m_streams) delete s;
  m_pending = nullptr;
}

// Does not touch m_pending, so a caller must clear that first if it points to this stream. The
// pointer is dead afterwards.
void CGpcProvider::Forget(CGpcStream* stream) {
  auto it = std::find(m_streams.begin(), m_streams.end(), stream);
  if (it != m_streams.end()) m_streams.erase(it);
  delete stream;
}

// Compares pointers without following them, so it can be asked before a stream's stored sap is
// dereferenced.
bool CGpcProvider::Knows(const CGpcSap* sap) const {
  return std::find(m_saps.begin(), m_saps.end(), sap) != m_saps.end();
}

// The provider owns the returned sap, which lives until UnregisterSap or the provider's end.
CGpcSap* CGpcProvider::RegisterSap(GpcStreamCallback callback, void* user_data) {
  auto* sap = new CGpcSap{this, callback, user_data};
  Locked hold(m_lock);
  m_saps.push_back(sap);
  return sap;
}

void CGpcProvider::UnregisterSap(CGpcSap* sap) {
  {
    Locked hold(m_lock);
    auto it = std::find(m_saps.begin(), m_saps.end(), sap);
    if (it == m_saps.end()) return;  // not ours: left alone
    m_saps.erase(it);
    // Only the pending stream has its sap cleared. Streams already paired with the browser keep
    // the old pointer, which is why the OnNpp handlers ask Knows before using it.
    if (m_pending && m_pending->sap == sap) m_pending->sap = nullptr;
  }
  delete sap;
}

// The url field borrows the stream's own string and is valid only as long as the stream. Fields
// that belong to one message type start at zero and are filled in by the caller.
GPCMessage CGpcProvider::Message(const CGpcStream* stream, int32_t type) {
  GPCMessage m{};
  m.userData = stream && stream->sap ? stream->sap->userData : nullptr;
  m.type = type;
  m.stream = const_cast<CGpcStream*>(stream);
  m.url = stream ? stream->url.c_str() : nullptr;
  return m;
}

// Past the argument check, a failure leaves *out null. Only one request may wait for its browser
// stream; a second gets kGpcPending and can be retried after GPC_PENDING_RELEASE.
int32_t CGpcProvider::StreamGet(CGpcSap* sap, const char* url, int32_t mode, CGpcStream** out) {
  if (!url || !out) return kGpcNullArgument;
  *out = nullptr;
  if (!m_instance) return kGpcNoInstance;
  if (!Knows(sap)) return kGpcUnknownSap;
  if (m_pending) {
    MacWarnTrace("CGpcProvider::StreamGet : pending");
    return kGpcPending;
  }
  Locked hold(m_lock);
  auto* stream = new CGpcStream{sap, url, mode, false};
  m_streams.push_back(stream);
  // Set before the browser is called, so that a stream opened during that call already finds its
  // request.
  m_pending = stream;
  if (NPN_GetURLNotify(m_instance, url, nullptr, stream) == NPERR_NO_ERROR) {
    MacInfoTrace("CGpcProvider::StreamGet : request a GET stream successfully at %s", url);
    *out = stream;
    return kGpcOk;
  }
  MacErrorTrace("CGpcProvider::StreamGet : pending,request a GET stream failed at %s", url);
  // The slot is cleared only if it still holds this stream, as a callback during the browser call
  // may have filled it with another. It must be cleared before Forget deletes the stream.
  if (m_pending == stream) m_pending = nullptr;
  Forget(stream);
  return kGpcRequestRefused;
}

// Follows the same pending rules as StreamGet, and the two share the one slot: a waiting GET
// blocks a POST and the other way round.
int32_t CGpcProvider::StreamPostWithoutHook(CGpcSap* sap, const char* url, const void* data, uint32_t length,
                                            int32_t mode, CGpcStream** out) {
  if (!url || !out) return kGpcNullArgument;
  *out = nullptr;
  if (!m_instance) return kGpcNoInstance;
  if (!Knows(sap)) return kGpcUnknownSap;
  if (m_pending) {
    MacWarnTrace("CGpcProvider::StreamPostWithoutHook,is pending!");
    return kGpcPending;
  }
  const size_t need = static_cast<size_t>(length) + 64 + strlen(kPostHeaders);
  if (m_sendBuffer.size() < need) m_sendBuffer.resize(std::max(need, 32768 + strlen(kPostHeaders)));
  if (m_sendBuffer.empty()) return kGpcNoSendBuffer;
  Locked hold(m_lock);
  auto* stream = new CGpcStream{sap, url, mode, false};
  m_streams.push_back(stream);
  m_pending = stream;
  // The browser gets the caller's data pointer directly. The false argument tells it that this is
  // a buffer in memory, not the name of a file to send.
  if (NPN_PostURLNotify(m_instance, url, nullptr, length, static_cast<const char*>(data), false, stream) ==
      NPERR_NO_ERROR) {
    MacInfoTrace("CGpcProvider::StreamPostWithoutHook : request a POST stream successfully at %s", url);
    *out = stream;
    return kGpcOk;
  }
  MacErrorTrace("CGpcProvider::StreamPostWithoutHook : request a POST stream failed at %s", url);
  if (m_pending == stream) m_pending = nullptr;
  Forget(stream);
  return kGpcRequestRefused;
}

// Does not delete the stream, because the browser may still hold it in pdata; OnNppDestroyStream
// or the destructor does that. While a different stream is pending, the call leaves this one alone
// and still returns kGpcOk.
int32_t CGpcProvider::AbortStream(CGpcSap* sap, CGpcStream* stream) {
  if (!stream) return kGpcNullArgument;
  if (!m_instance) return kGpcNoInstance;
  if (!Knows(sap)) return kGpcUnknownSap;
  Locked hold(m_lock);
  if (m_pending == stream || !m_pending) {
    MacInfoTrace("CGpcProvider::AbortStream : Abort stream 0x%lx...", reinterpret_cast<unsigned long>(stream));
    // Keeps OnNppDestroyStream from sending a second GPC_STREAM_DELETE after the one sent here.
    stream->aborted = true;
    if (stream->sap && stream->sap->callback) {
      GPCMessage m = Message(stream, GPC_STREAM_DELETE);
      m.deleted.reason = NPRES_USER_BREAK;
      stream->sap->callback(&m);
    }
    PendingReleased();
  }
  return kGpcOk;
}

// Tells the clients that a new request may be made. Some callers already hold m_lock, so taking it
// again here relies on the lock being recursive.
void CGpcProvider::PendingReleased() {
  {
    Locked hold(m_lock);
    // Cleared before the callbacks run, so that a client can start its next request from inside
    // its own callback instead of getting kGpcPending.
    m_pending = nullptr;
  }
  // Works on a copy because callbacks may register or unregister saps and so change m_saps. Knows
  // then skips a sap that an earlier callback removed; one added meanwhile is not told in this
  // round.
  std::vector<CGpcSap*> saps = m_saps;
  for (CGpcSap* sap : saps) {
    if (!Knows(sap) || !sap->callback) continue;
    GPCMessage m{};
    m.userData = sap->userData;
    m.type = GPC_PENDING_RELEASE;
    sap->callback(&m);
  }
}

// Pairs the browser's stream with the waiting request by comparing URLs without regard to case. A
// stream that does not match is still accepted, but with no pdata, and the request goes on
// waiting.
NPError CGpcProvider::OnNppNewStream(NPMIMEType, NPStream* stream, NPBool, uint16_t* stype) {
  if (!stream) return 2;
  Locked hold(m_lock);
  if (m_pending && stream->url && strcasecmp(m_pending->url.c_str(), stream->url) == 0) {
    // pdata and stype must be taken from m_pending before PendingReleased, which empties the slot
    // and may let a callback fill it with another request.
    stream->pdata = m_pending;
    if (stype) *stype = m_pending->asFile ? kStreamAsFileOnly : NP_NORMAL;
    PendingReleased();
  } else {
    stream->pdata = nullptr;
    if (m_pending)
      MacWarnTrace(
          "CGpcProvider::OnNppNewStream : A mismatched stream for gpc provider,stream->url = %s, local url = %s!",
          stream->url ? stream->url : "", m_pending->url.c_str());
  }
  return NPERR_NO_ERROR;
}

int32_t CGpcProvider::OnNppWriteReady(NPStream* stream) {
  auto* s = stream ? static_cast<CGpcStream*>(stream->pdata) : nullptr;
  // The order of the tests matters: the sap may be gone, so Knows has to come before its callback
  // is read. A stream without a client reports full readiness, which lets its data drain through
  // OnNppWrite.
  if (!s || !s->sap || !Knows(s->sap) || !s->sap->callback) return kGpcReadyAll;
  GPCMessage m = Message(s, GPC_STREAM_READY);
  m.ready.result = kGpcReadyAll;
  s->sap->callback(&m);
  return m.ready.result;
}

// The result is the number of bytes taken. Data without a client counts as fully taken, so the
// browser does not offer it again.
int32_t CGpcProvider::OnNppWrite(NPStream* stream, int32_t offset, int32_t length, void* buffer) {
  auto* s = stream ? static_cast<CGpcStream*>(stream->pdata) : nullptr;
  if (!s || !s->sap || !Knows(s->sap) || !s->sap->callback) return length;
  MacDebugTrace("CGpcProvider::OnNppWrite , pStream = %x,len = %d",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(s)), length);
  GPCMessage m = Message(s, GPC_STREAM_DATA);
  m.data.offset = offset;
  m.data.length = length;
  m.data.data = buffer;
  // Preset to the whole length, so a callback that leaves the result alone accepts everything.
  m.data.result = length;
  s->sap->callback(&m);
  return m.data.result;
}

// Sends GPC_STREAM_DESTROY, then GPC_STREAM_DELETE, and then deletes the stream. Clients must not
// keep the stream pointer beyond the second message.
NPError CGpcProvider::OnNppDestroyStream(NPStream* stream, NPReason reason) {
  MacDebugTrace("CGpcProvider::OnNppDestroyStream");
  if (!stream) return 2;
  auto* s = static_cast<CGpcStream*>(stream->pdata);
  if (!s || !s->sap || !Knows(s->sap)) return 12;
  if (s->sap->callback) {
    GPCMessage m = Message(s, GPC_STREAM_DESTROY);
    m.destroy.reason = reason;
    s->sap->callback(&m);
    // Asked again because the callback just made may have unregistered its sap or aborted the
    // stream.
    if (!s->aborted && s->sap && Knows(s->sap)) {
      GPCMessage d = Message(s, GPC_STREAM_DELETE);
      d.deleted.reason = reason;
      s->sap->callback(&d);
    }
  }
  // Must precede Forget, which would otherwise leave m_pending pointing at a deleted stream.
  if (m_pending == s) PendingReleased();
  stream->pdata = nullptr;
  Forget(s);
  return NPERR_NO_ERROR;
}

void CGpcProvider::OnNppStreamAsFile(NPStream* stream, const char* path) {
  auto* s = stream ? static_cast<CGpcStream*>(stream->pdata) : nullptr;
  if (!s || !s->sap || !Knows(s->sap) || !s->sap->callback) return;
  GPCMessage m = Message(s, GPC_STREAM_FILE);
  m.file.path = path;
  s->sap->callback(&m);
}

// Only network errors are passed on to the window; normal ends and user breaks stop here.
void CGpcProvider::OnNppUrlNotify(const char* url, NPReason reason, void* /*data*/) {
  MacDebugTrace("CGpcProvider::OnNppUrlNotify");
  if (reason != NPRES_NETWORK_ERR) return;
  MacWarnTrace("CGpcProvider::OnNppUrlNotify, receive NPRES_NETWORK_ERR");
  if (m_window) m_window->OnStreamNetworkError(url);
}

// Host functions; the cookie is the instance.
namespace {

// An unchecked cast, so each host function tests the cookie for null before calling it.
CGpcWindow* Win(void* cookie) { return static_cast<CGpcWindow*>(cookie); }

int32_t HostGetVersion(int32_t* major, int32_t* minor) {
  if (major) *major = 3;
  if (minor) *minor = 0;
  return kGpcOk;
}

// The sap carries its provider, which is why the later stream calls need no cookie.
int32_t HostRegisterStreamSap(GpcStreamCallback callback, void* user_data, void* cookie, CGpcSap** out) {
  if (!out || !callback) return kGpcNullArgument;
  if (!cookie) return kGpcNullCookie;
  *out = Win(cookie)->Provider().RegisterSap(callback, user_data);
  return kGpcOk;
}

int32_t HostUnregisterStreamSap(CGpcSap* sap) {
  if (!sap) return kGpcNullArgument;
  if (!sap->provider) return kGpcNoProvider;
  sap->provider->UnregisterSap(sap);
  return kGpcOk;
}

int32_t HostGetStream(CGpcSap* sap, const char* url, int32_t as_file, CGpcStream** out) {
  if (!sap || !url) return kGpcNullArgument;
  if (!sap->provider) return kGpcNoProvider;
  return sap->provider->StreamGet(sap, url, as_file, out);
}

int32_t HostPostStream(CGpcSap* sap, const char* url, const void* data, uint32_t length, int32_t as_file,
                       CGpcStream** out) {
  if (!sap || !url) return kGpcNullArgument;
  if (!sap->provider) return kGpcNoProvider;
  return sap->provider->StreamPostWithoutHook(sap, url, data, length, as_file, out);
}

int32_t HostAbortStream(CGpcSap* sap, CGpcStream* stream) {
  if (!sap) return kGpcNullArgument;
  if (!sap->provider) return kGpcNoProvider;
  return sap->provider->AbortStream(sap, stream);
}

int32_t HostGetParamCount(void* cookie) { return cookie ? Win(cookie)->GetParameterCount() : 0; }

int32_t HostSetParam(void* cookie, const char* name, const char* value) {
  if (!cookie) return kGpcNullCookie;
  Win(cookie)->SetParameter(name, value);
  return kGpcOk;
}

const char* HostGetParam(void* cookie, const char* name) { return cookie ? Win(cookie)->GetParameter(name) : nullptr; }

int32_t HostGetParamAt(void* cookie, int32_t index, const char** name, const char** value) {
  if (!cookie) return 0;
  if (index >= 0 && index < Win(cookie)->GetParameterCount()) Win(cookie)->GetParameterAt(index, name, value);
  return 1;
}

int32_t HostChangeLocation(void* cookie, const char* frame, const char* url) {
  if (!cookie) return kGpcNullCookie;
  Win(cookie)->ChangeLocation(frame, url);
  return kGpcOk;
}

int32_t HostGetFileAtUrl(void* cookie, GpcFileCallback callback, void* user_data, const char* url) {
  if (!cookie) return kGpcNullCookie;
  Win(cookie)->GetFileAtUrl(callback, user_data, url);
  return kGpcOk;
}

int32_t HostUnpackFile(void* cookie, const char* archive, const char* destination) {
  if (!cookie) return kGpcNullCookie;
  return Win(cookie)->UnpackFile(archive, destination);
}

int32_t HostSetHook(void* hook) { return hook ? kGpcOk : kGpcNullCookie; }

void* HostGetPluginNativeWindow(void* cookie) { return cookie ? Win(cookie)->GetPluginNativeWindow() : nullptr; }

void HostStopDownload(void* cookie) {
  if (cookie) Win(cookie)->StopDownload();
}

// Returns the number of characters written without the terminator, or 0 when the folder is unknown
// or the buffer unusable.
int32_t HostGetPluginDir(char* buffer, int32_t size) {
  std::string dir = GetApplicationSupportDirectory();
  if (dir.empty()) {
    MacErrorTrace("GpcGetPluginDir,call FSFindFolder result code =%d", -1);
    return 0;
  }
  if (dir.back() != '/') dir += '/';
  dir += kGpcTandorFolder;
  if (!buffer || size <= 0) return 0;
  // One byte is kept for the terminator and a longer path is cut: a size of 8 stores the first 7
  // characters and returns 7.
  const size_t n = std::min(dir.size(), static_cast<size_t>(size) - 1);
  memcpy(buffer, dir.data(), n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

int32_t HostShowMessage(void* cookie, const char* text) {
  if (!cookie) return kGpcNullCookie;
  Win(cookie)->ShowMessage(text);
  return kGpcOk;
}

void HostOutputDebugString(void* /*cookie*/, const char* text) {
  // Passed as an argument and not as the format, so percent signs in the text are printed as they
  // are.
  if (text) MacDebugTrace("%s", text);
}

}  // namespace

// The entries are matched by position, so their order must follow the fields of tagGPCInterface.
// One table serves all instances, since the cookie or sap tells them apart.
const tagGPCInterface& GpcHostFunctionTable() {
  static const tagGPCInterface table = {
      &HostGetVersion,
      &HostRegisterStreamSap,
      &HostUnregisterStreamSap,
      &HostGetStream,
      &HostPostStream,
      &HostAbortStream,
      &HostGetParamCount,
      &HostSetParam,
      &HostGetParam,
      &HostGetParamAt,
      &HostChangeLocation,
      &HostGetFileAtUrl,
      &HostUnpackFile,
      &HostSetHook,
      &HostGetPluginNativeWindow,
      &HostStopDownload,
      &HostGetPluginDir,
      &HostShowMessage,
      &HostOutputDebugString,
      {nullptr, nullptr, nullptr, nullptr, nullptr},
  };
  return table;
}
