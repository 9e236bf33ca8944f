/*
 * Drives the stream provider from both of its sides: extension calls go through the host function
 * table, and browser events go straight to the provider's OnNpp methods. Request and Post play the
 * browser and record accepted URLs, while Listen and RecordFile record what the extension is told.
 * These callbacks reach the running test through global pointers, so a fixture must set the
 * pointers before the first call and keep them until its window is gone. The download fixture adds
 * a private folder for stream files and moves the window from its HTTP client to browser streams.
 * Two plain tests pin the message layout and the recursive lock.
 */
#include "gpc/plugin/gpc_provider.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "gpc/plugin/gpc_window.h"
#include "gpc/plugin/np_browser.h"
#include "gpc/plugin/tests/test_folders.h"
#include "platform/base/run_loop.h"

namespace {

// One message as the listener saw it. Strings are copied, because the checks run after the
// callback has returned and the message's pointers need not outlive it.
struct Seen {
  int32_t type;
  std::string url;
  int32_t value;  // ready/data result, destroy/delete reason
  std::string data;
};
// Points at the running fixture's seen_. Listen uses it without a null check, so a message may
// arrive only between SetUp and TearDown.
std::vector<Seen>* g_seen = nullptr;
int32_t g_consume = -1;  // data result to answer; -1 keeps the length
bool g_refuse = false;
std::vector<std::string>* g_urls = nullptr;

// Flattens the message into a Seen by its type. The per-type fields overlap in memory, so a field
// is read only after the type has been matched.
int32_t Listen(GPCMessage* m) {
  Seen s{m->type, m->url ? m->url : "", 0, ""};
  if (m->type == GPC_STREAM_READY) s.value = m->ready.result;
  if (m->type == GPC_STREAM_DATA) {
    // The bytes come with a length and are not read as a C string, so the copy takes exactly that
    // many.
    s.data.assign(static_cast<const char*>(m->data.data), static_cast<size_t>(m->data.length));
    // The listener answers through the message itself. With g_consume at 3, a five-byte write is
    // reported back to the browser as three bytes taken.
    if (g_consume >= 0) m->data.result = g_consume;
    s.value = m->data.result;
  }
  if (m->type == GPC_STREAM_DESTROY) s.value = m->destroy.reason;
  if (m->type == GPC_STREAM_DELETE) s.value = m->deleted.reason;
  if (m->type == GPC_STREAM_FILE) s.data = m->file.path;
  g_seen->push_back(s);
  return 0;
}

// A refusal returns before the URL is recorded, so urls_ holds accepted requests only.
NPError Request(NPP, const char* url, const char*, void*) {
  if (g_refuse) return NPERR_GENERIC_ERROR;
  g_urls->push_back(url);
  return NPERR_NO_ERROR;
}
// Forwards to Request, so posts land in the same URL list and obey g_refuse too. The body is
// dropped.
NPError Post(NPP, const char* url, const char*, uint32_t, const char*, NPBool, void*) {
  return Request(nullptr, url, nullptr, nullptr);
}

class GpcProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen = &seen_;
    g_urls = &urls_;
    g_refuse = false;
    g_consume = -1;
    GpcBrowser& b = GpcBrowserState();
    b.funcs.version = 27;
    b.minor_version = 27;
    b.funcs.geturlnotify = &Request;
    b.funcs.posturlnotify = &Post;
    // Nothing in this file advances the manual clock. Work that waits for it stays still, and the
    // download tests call CheckFileDownloading themselves to make each step happen.
    platform::RunLoop::Current().SetClock(&clock_);
    window_ = std::make_unique<CGpcWindow>(&npp_);
    table_ = &GpcHostFunctionTable();
  }
  void TearDown() override {
    // The window goes first, while the recorders and the clock are still in place. A message sent
    // during its destruction would otherwise be written through a null g_seen.
    window_.reset();
    platform::RunLoop::Current().SetClock(nullptr);
    g_seen = nullptr;
    g_urls = nullptr;
  }
  // The window pointer serves as the cookie that names the instance. The check is an EXPECT
  // because an ASSERT cannot be used in a function that returns a value; if registration fails,
  // the test sees it here first.
  CGpcSap* Register() {
    CGpcSap* sap = nullptr;
    EXPECT_EQ(table_->GpcRegisterStreamSap(&Listen, this, window_.get(), &sap), 0);
    return sap;
  }
  // The rest of the stream is zeroed, so pdata is null until the provider claims it. The URL
  // pointer is borrowed and must outlive the stream; the callers pass literals.
  NPStream Browser(const char* url) {
    NPStream s{};
    s.url = url;
    return s;
  }

  GpcTestFolders folders_;
  platform::ManualClock clock_;
  // Declared before window_, which is built with its address, so it also outlives the window if
  // TearDown is not reached.
  NPP_t npp_{};
  std::unique_ptr<CGpcWindow> window_;
  const tagGPCInterface* table_ = nullptr;
  std::vector<Seen> seen_;
  std::vector<std::string> urls_;
};

// The message crosses into the extension: its offsets are part of the contract.
TEST(GpcMessageLayout, FieldOffsets) {
  EXPECT_EQ(offsetof(GPCMessage, userData), 0u);
  EXPECT_EQ(offsetof(GPCMessage, type), 8u);
  EXPECT_EQ(offsetof(GPCMessage, stream), 16u);
  EXPECT_EQ(offsetof(GPCMessage, url), 24u);
  // The ready, data, file, destroy and deleted parts all begin at byte 32, so the type decides
  // which one may be read. In the data part, offset and length fill bytes 32 to 39, the pointer 40
  // to 47 and the result starts at 48. The numbers assume eight-byte pointers.
  EXPECT_EQ(offsetof(GPCMessage, ready.result), 32u);
  EXPECT_EQ(offsetof(GPCMessage, data.offset), 32u);
  EXPECT_EQ(offsetof(GPCMessage, data.length), 36u);
  EXPECT_EQ(offsetof(GPCMessage, data.data), 40u);
  EXPECT_EQ(offsetof(GPCMessage, data.result), 48u);
  EXPECT_EQ(offsetof(GPCMessage, file.path), 32u);
  EXPECT_EQ(offsetof(GPCMessage, destroy.reason), 32u);
  EXPECT_EQ(offsetof(GPCMessage, deleted.reason), 32u);
  EXPECT_EQ(sizeof(GPCMessage), 56u);
  EXPECT_EQ(sizeof(tagGPCInterface), 24 * sizeof(void*));
  // Table positions are given in pointer sizes: slot 3 is byte 24 with eight-byte pointers. Moving
  // an entry would make a caller built against the old order call a different function.
  EXPECT_EQ(offsetof(tagGPCInterface, GpcGetStream), 3 * sizeof(void*));
  EXPECT_EQ(offsetof(tagGPCInterface, GpcGetFileAtUrl), 11 * sizeof(void*));
  EXPECT_EQ(offsetof(tagGPCInterface, GpcOutputDebugString), 18 * sizeof(void*));
}

// Reads the table as a plain array of pointers: slots 0 to 18 must be set and slots 19 to 23 must
// be null.
TEST_F(GpcProviderTest, TheTableHoldsNineteenFunctions) {
  const void* const* slots = reinterpret_cast<const void* const*>(table_);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(slots[i] != nullptr, i < 19) << i;
}

TEST_F(GpcProviderTest, Results) {
  CGpcSap* sap = Register();
  // Two saps that were never registered. The orphan has no provider at all and gives 20100; the
  // stranger names a real provider that does not list it, which gives 20002 for a request but 0
  // for unregistering.
  CGpcSap orphan{nullptr, &Listen, nullptr};
  CGpcSap stranger{&window_->Provider(), &Listen, nullptr};
  // This provider has no browser instance, yet its sap is properly registered. A request therefore
  // passes the sap checks and fails on the instance with 20001.
  CGpcProvider no_instance(nullptr, window_.get());
  CGpcSap* lonely = no_instance.RegisterSap(&Listen, nullptr);
  CGpcStream* out = nullptr;
  CGpcSap* sap_out = nullptr;
  int32_t major = -1, minor = -1;
  struct Case {
    const char* call;
    int32_t result;
    int32_t want;
  };
  // The calls run while the list is being built, and a braced list is evaluated from first to
  // last. The order matters at the end: the successful get leaves a stream pending, which is why
  // the get and the post after it return 20003.
  const std::vector<Case> cases = {
      {"version", table_->GpcGetVersion(&major, &minor), 0},
      {"version, null outputs", table_->GpcGetVersion(nullptr, nullptr), 0},
      {"register, null out", table_->GpcRegisterStreamSap(&Listen, nullptr, window_.get(), nullptr), 20008},
      {"register, null callback", table_->GpcRegisterStreamSap(nullptr, nullptr, window_.get(), &sap_out), 20008},
      {"register, null cookie", table_->GpcRegisterStreamSap(&Listen, nullptr, nullptr, &sap_out), 20007},
      {"get, null sap", table_->GpcGetStream(nullptr, "https://x/", 0, &out), 20008},
      {"get, null url", table_->GpcGetStream(sap, nullptr, 0, &out), 20008},
      {"get, no provider", table_->GpcGetStream(&orphan, "https://x/", 0, &out), 20100},
      {"get, unknown sap", table_->GpcGetStream(&stranger, "https://x/", 0, &out), 20002},
      {"get, no instance", table_->GpcGetStream(lonely, "https://x/", 0, &out), 20001},
      {"abort, null stream", table_->GpcAbortStream(sap, nullptr), 20008},
      {"unregister, null", table_->GpcUnregisterStreamSap(nullptr), 20008},
      {"unregister, no provider", table_->GpcUnregisterStreamSap(&orphan), 20100},
      {"unregister, not listed", table_->GpcUnregisterStreamSap(&stranger), 0},
      {"set param, null cookie", table_->GpcSetParam(nullptr, "a", "b"), 20007},
      {"change location, null cookie", table_->GpcChangeLocation(nullptr, "_top", "https://x/"), 20007},
      {"get file, null cookie", table_->GpcGetFileAtUrl(nullptr, nullptr, nullptr, "https://x/"), 20007},
      {"unpack, null cookie", table_->GpcUnpackFile(nullptr, "a", "b"), 20007},
      {"unpack, no archive", table_->GpcUnpackFile(window_.get(), nullptr, "b"), 20100},
      {"hook", table_->GpcSetHook(&major), 0},
      {"hook, null", table_->GpcSetHook(nullptr), 20007},
      {"show, null cookie", table_->GpcShowMessage(nullptr, "x"), 20007},
      {"param count, null cookie", table_->GpcGetParamCount(nullptr), 0},
      {"param at, null cookie", table_->GpcGetParamAt(nullptr, 0, nullptr, nullptr), 0},
      {"get", table_->GpcGetStream(sap, "https://x/a", 0, &out), 0},
      {"get while pending", table_->GpcGetStream(sap, "https://x/b", 0, &out), 20003},
      {"post while pending", table_->GpcPostStream(sap, "https://x/b", "d", 1, 0, &out), 20003},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.want) << c.call;
  // The hook case passes the address of major only to have a non-null pointer; the version read
  // earlier must still be there.
  EXPECT_EQ(major, 3);
  EXPECT_EQ(minor, 0);
  ASSERT_NE(window_->Provider().PendingStream(), nullptr);
  // Frees the pending slot. Otherwise the next get would return 20003 and never reach the refusing
  // browser.
  table_->GpcAbortStream(sap, window_->Provider().PendingStream());
  g_refuse = true;
  // A request the browser turns down must leave nothing behind: no stream for the caller and no
  // pending stream to block the next request.
  EXPECT_EQ(table_->GpcGetStream(sap, "https://x/c", 0, &out), 20004);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(window_->Provider().PendingStream(), nullptr);
}

TEST_F(GpcProviderTest, AStreamDeliversItsEventsInOrder) {
  CGpcSap* sap = Register();
  CGpcStream* out = nullptr;
  ASSERT_EQ(table_->GpcGetStream(sap, "https://x/a", 0, &out), 0);
  EXPECT_EQ(urls_, std::vector<std::string>{"https://x/a"});
  // The scheme and host differ in case from the requested URL, and the provider must still match
  // the stream to its pending request.
  NPStream s = Browser("HTTPS://X/a");
  uint16_t type = 0;
  EXPECT_EQ(window_->Provider().OnNppNewStream(nullptr, &s, false, &type), 0);
  EXPECT_EQ(type, NP_NORMAL);
  // The provider ties its own stream to the browser's through pdata. The later callbacks receive
  // only the NPStream, so this is how they find the listener.
  EXPECT_EQ(s.pdata, out);
  // The slot is free again while the first stream still delivers.
  CGpcStream* second = nullptr;
  EXPECT_EQ(table_->GpcGetStream(sap, "https://x/b", 1, &second), 0);
  EXPECT_EQ(window_->Provider().OnNppWriteReady(&s), kGpcReadyAll);
  g_consume = 3;
  char bytes[] = "hello";
  // The listener is handed all five bytes but answers 3, and that answer is what the browser gets
  // back.
  EXPECT_EQ(window_->Provider().OnNppWrite(&s, 0, 5, bytes), 3);
  EXPECT_EQ(window_->Provider().OnNppDestroyStream(&s, NPRES_DONE), 0);
  std::vector<int32_t> types;
  for (const Seen& e : seen_) types.push_back(e.type);
  // The release of the pending slot is reported first, then ready and data, and finally destroy
  // followed by delete. The second request adds no message, as no browser stream has arrived for
  // it.
  EXPECT_EQ(types, (std::vector<int32_t>{GPC_PENDING_RELEASE, GPC_STREAM_READY, GPC_STREAM_DATA, GPC_STREAM_DESTROY,
                                         GPC_STREAM_DELETE}));
  EXPECT_EQ(seen_[2].data, "hello");
  // The listener is given the URL as it was requested, not in the browser's spelling.
  EXPECT_EQ(seen_[2].url, "https://x/a");
}

TEST_F(GpcProviderTest, AbortedStreamsAndStrangers) {
  CGpcSap* sap = Register();
  CGpcStream* out = nullptr;
  ASSERT_EQ(table_->GpcGetStream(sap, "https://x/a", 0, &out), 0);
  NPStream other = Browser("https://x/other");
  // A stream that matches no request is accepted but left unclaimed, with pdata null. A null type
  // pointer is allowed here.
  EXPECT_EQ(window_->Provider().OnNppNewStream(nullptr, &other, false, nullptr), 0);
  EXPECT_EQ(other.pdata, nullptr);
  char bytes[] = "dropped";
  // An unclaimed stream reports all its bytes as taken, and no listener hears of them.
  EXPECT_EQ(window_->Provider().OnNppWrite(&other, 0, 7, bytes), 7);
  EXPECT_EQ(window_->Provider().OnNppDestroyStream(&other, NPRES_DONE), 12);
  EXPECT_TRUE(seen_.empty());

  NPStream s = Browser("https://x/a");
  window_->Provider().OnNppNewStream(nullptr, &s, false, nullptr);
  // Drops the messages from the stream's arrival, so that index 0 below is the first message the
  // abort sends.
  seen_.clear();
  EXPECT_EQ(table_->GpcAbortStream(sap, out), 0);
  ASSERT_GE(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].type, GPC_STREAM_DELETE);
  EXPECT_EQ(seen_[0].value, 2);
  seen_.clear();
  // The browser still ends the stream after the abort. The listener gets the destroy message then,
  // but the delete message was already sent by the abort.
  EXPECT_EQ(window_->Provider().OnNppDestroyStream(&s, NPRES_DONE), 0);
  ASSERT_EQ(seen_.size(), 1u);  // no second delete
  EXPECT_EQ(seen_[0].type, GPC_STREAM_DESTROY);
}

TEST_F(GpcProviderTest, PluginDirFitsTheBuffer) {
  char big[1024];
  int32_t n = table_->GpcGetPluginDir(big, sizeof big);
  std::string dir(big);
  EXPECT_EQ(static_cast<size_t>(n), dir.size());
  // The suffix, slash included, is 14 characters long.
  EXPECT_EQ(dir.substr(dir.size() - 14), "/Tandor Folder");
  char small[8];
  // The returned count leaves out the terminator: a buffer of 8 holds 7 characters and the closing
  // null.
  EXPECT_EQ(table_->GpcGetPluginDir(small, sizeof small), 7);
  EXPECT_EQ(std::string(small), dir.substr(0, 7));
}

struct FileHeard {
  int32_t kind;
  intptr_t bytes;
  bool null_path;
  std::string body;  // the file's bytes while the callback ran
};
std::vector<FileHeard>* g_files = nullptr;

// The meaning of data depends on kind. For kind 1 the pointer value itself is a byte count; for
// kind 0 it is the file's path, or null when the download failed.
void RecordFile(void*, void*, int32_t kind, const void* data) {
  FileHeard h{kind, 0, data == nullptr, ""};
  if (kind == 1) h.bytes = reinterpret_cast<intptr_t>(data);
  if (kind == 0 && data) {
    // Read here and not in the test, because the file is removed once this callback has returned.
    std::ifstream in(static_cast<const char*>(data), std::ios::binary);
    h.body.assign(std::istreambuf_iterator<char>(in), {});
  }
  g_files->push_back(h);
}

class GpcStreamDownloadTest : public GpcProviderTest {
 protected:
  void SetUp() override {
    // Stream files are numbered from 1 in the temporary items folder: a
    // folder of this process's own, so parallel test processes cannot
    // make the file a test expects gone.
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. The call below replaces the six X characters in place, so
    // the pattern has to be a writable string and is copied to scratch_ only afterwards.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/gpc-stream-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    // Copied, because setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_runtime_ = old;
    // Set before the base SetUp creates the window, so that the window never sees the shared
    // runtime folder.
    setenv("XDG_RUNTIME_DIR", scratch_.c_str(), 1);
    GpcProviderTest::SetUp();
    g_files = &files_;
    // The logging address matters to Shows: without one, no log record carrying an error code
    // would be queued.
    std::vector<const char*> n = {"GpcProductVersion", "LoggingURL", "MeetingID", "SessionID"};
    std::vector<const char*> v = {"1.2", "https://brantel.com/log", "m1", "s1"};
    ASSERT_TRUE(window_->SetParameters(static_cast<int32_t>(n.size()), n.data(), v.data()));
  }
  void TearDown() override {
    g_files = nullptr;
    GpcProviderTest::TearDown();
    // The optional tells a variable that was unset from one that was empty, and each is put back
    // as it was.
    if (old_runtime_) setenv("XDG_RUNTIME_DIR", old_runtime_->c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    // scratch_ is empty if creating the folder failed, and then there is nothing to remove. The
    // error code overload keeps a failed removal from throwing out of TearDown.
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
  }
  std::string scratch_;
  std::optional<std::string> old_runtime_;
  // Queues url and brings the instance to browser streams: a URL this
  // short fails the HTTP client at once.
  void QueueInBrowserMode(const char* url) {
    window_->GetFileAtUrl(&RecordFile, nullptr, url);
    window_->CheckFileDownloading();  // the task fails
    window_->CheckFileDownloading();  // the switch
    ASSERT_FALSE(window_->InHttpDownloadMode());
    window_->CheckFileDownloading();  // the stream request
    ASSERT_EQ(urls_.back(), url);
    ASSERT_FALSE(window_->DownloadingStreamFile().empty());
  }
  // Finds a shown message by the log record that it queues, since the error code appears as a URL
  // parameter there.
  bool Shows(int message) const {
    for (const CFrameTarget& t : window_->FrameTargets())
      if (t.url.find("&ErrorCode=" + std::to_string(message)) != std::string::npos) return true;
    return false;
  }
  std::vector<FileHeard> files_;
};

TEST_F(GpcStreamDownloadTest, AStreamFillsAFileThatGoesAfterItsCallback) {
  QueueInBrowserMode("https://x/a");
  // Copied now, because the item and its file are both gone by the time the checks run.
  const std::string file = window_->DownloadingStreamFile();
  NPStream s = Browser("https://x/a");
  window_->Provider().OnNppNewStream(nullptr, &s, false, nullptr);
  char bytes[] = "abc";
  EXPECT_EQ(window_->Provider().OnNppWrite(&s, 0, 3, bytes), 3);
  window_->Provider().OnNppDestroyStream(&s, NPRES_DONE);
  // The write reports three bytes so far, and the end of the stream then hands over the path. The
  // body proves that the file was complete during that callback, and the checks after it that file
  // and item then went.
  ASSERT_EQ(files_.size(), 2u);
  EXPECT_EQ(files_[0].kind, 1);
  EXPECT_EQ(files_[0].bytes, 3);
  EXPECT_EQ(files_[1].kind, 0);
  EXPECT_FALSE(files_[1].null_path);
  EXPECT_EQ(files_[1].body, "abc");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(window_->FileItems().empty());
}

TEST_F(GpcStreamDownloadTest, ANetworkErrorThenTheStreamsEndTellTheItemOnce) {
  QueueInBrowserMode("https://x/a");
  const std::string file = window_->DownloadingStreamFile();
  NPStream s = Browser("https://x/a");
  window_->Provider().OnNppNewStream(nullptr, &s, false, nullptr);
  // The error notice arrives while the stream is still open. It removes the file at once but keeps
  // the item, since the browser has yet to end the stream that belongs to it.
  window_->Provider().OnNppUrlNotify("https://x/a", NPRES_NETWORK_ERR, nullptr);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(window_->FileItems().size(), 1u);  // until the stream ends
  window_->Provider().OnNppDestroyStream(&s, NPRES_NETWORK_ERR);
  // Both the notice and the stream's end report the failure, but the extension must hear of it
  // once, with a null path.
  ASSERT_EQ(files_.size(), 1u);
  EXPECT_EQ(files_[0].kind, 0);
  EXPECT_TRUE(files_[0].null_path);
  EXPECT_TRUE(window_->FileItems().empty());
}

TEST_F(GpcStreamDownloadTest, AFailedWriteFailsTheItemOnce) {
  QueueInBrowserMode("https://x/a");
  const std::string file = window_->DownloadingStreamFile();
  NPStream s = Browser("https://x/a");
  window_->Provider().OnNppNewStream(nullptr, &s, false, nullptr);
  // A file-size limit of 4 bytes: the fifth byte cannot be written.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  // Going over the file-size limit raises SIGXFSZ, whose default action ends the process. With the
  // signal ignored, the write fails with an error instead.
  struct sigaction ignore {
  }, was{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &was);
  struct rlimit small = old;
  // Only the soft limit is lowered, so the old value can be restored without privileges.
  small.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &small);
  char bytes[] = "0123456789";
  window_->Provider().OnNppWrite(&s, 0, 10, bytes);
  // The limit and signal handler apply to the whole process, so they are restored before any check
  // can write output.
  setrlimit(RLIMIT_FSIZE, &old);
  sigaction(SIGXFSZ, &was, nullptr);
  // This write could succeed now, but the item has already failed. It must neither revive the item
  // nor report a second time.
  window_->Provider().OnNppWrite(&s, 10, 10, bytes);
  window_->Provider().OnNppDestroyStream(&s, NPRES_DONE);
  ASSERT_EQ(files_.size(), 1u);
  EXPECT_EQ(files_[0].kind, 0);
  EXPECT_TRUE(files_[0].null_path);
  EXPECT_TRUE(Shows(109));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(window_->FileItems().empty());
}

TEST_F(GpcStreamDownloadTest, TheNextItemWaitsForTheStreamsEnd) {
  window_->GetFileAtUrl(&RecordFile, nullptr, "https://x/b");
  // Queues the same URL again behind the first item, so the stream that gets requested belongs to
  // the first of two items.
  QueueInBrowserMode("https://x/b");
  ASSERT_EQ(window_->FileItems().size(), 2u);
  const size_t asked = urls_.size();
  // The first stream has been requested but has not ended, so this pass must not ask for the
  // second item.
  window_->CheckFileDownloading();
  EXPECT_EQ(urls_.size(), asked);
  NPStream s = Browser("https://x/b");
  window_->Provider().OnNppNewStream(nullptr, &s, false, nullptr);
  window_->Provider().OnNppDestroyStream(&s, NPRES_DONE);
  window_->CheckFileDownloading();
  EXPECT_EQ(urls_.size(), asked + 1);
}

TEST(GpcCriticalSection, TheOwnerLocksAgainOthersWait) {
  CGpcCriticalSection lock;
  std::atomic<int> stage{0};
  lock.Lock();
  // The owner may lock again, and each lock needs its own unlock. After two locks, the single
  // unlock further down still leaves the section held.
  lock.Lock();
  std::thread other([&] {
    lock.Lock();
    stage = 2;
    lock.Unlock();
  });
  lock.Unlock();
  // Still held once: the other thread cannot have it.
  for (int i = 0; i < 1000; ++i) std::this_thread::yield();
  EXPECT_EQ(stage.load(), 0);
  // Written while the lock is still held. After the unlock it could overwrite the other thread's
  // 2, and the last check would fail by chance.
  stage = 1;
  lock.Unlock();
  other.join();
  EXPECT_EQ(stage.load(), 2);
}

}  // namespace
