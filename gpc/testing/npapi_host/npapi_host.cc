/*
 * Plays the browser's side of NPAPI. The table's static callbacks find the current host through
 * g_host, because they use no instance argument. Load must succeed before New. GetUrlNotify only
 * queues a request; AnswerRequests later replays the queue as streams, so the plug-in is not
 * called back from inside its own request. Unload destroys a live instance before it shuts the
 * bundle down.
 */
#include "gpc/testing/npapi_host/npapi_host.h"

#include <cstdlib>
#include <cstring>

namespace {
NpapiHost* g_host = nullptr;
constexpr intptr_t kPageUrlRequest = 100;
}  // namespace

NpapiHost::NpapiHost() {
  g_host = this;
  platform::RunLoop::Current().SetClock(&clock_);
  browser_.size = sizeof browser_;
  browser_.geturlnotify = &GetUrlNotify;
  browser_.getvalue = &GetValue;
  browser_.setvalue = &SetValue;
  browser_.memalloc = &MemAlloc;
  browser_.memfree = &MemFree;
  instance_.ndata = this;
}

NpapiHost::~NpapiHost() {
  Unload();
  // The loop was given a pointer to clock_, a member, so it must drop it before the member dies.
  // Unload comes first so that the plug-in's teardown still finds the host and its clock.
  platform::RunLoop::Current().SetClock(nullptr);
  g_host = nullptr;
}

bool NpapiHost::Load(const std::string& bundle_path, uint8_t minor_version, std::string* why) {
  bundle_ = platform::Bundle::Open(bundle_path);
  if (!bundle_ || !bundle_->Load()) {
    if (why) *why = bundle_ ? bundle_->LastError() : "cannot open " + bundle_path;
    return false;
  }
  auto init = bundle_->GetFunctionAs<NP_InitializeFunc>("NP_Initialize");
  auto entries = bundle_->GetFunctionAs<NP_GetEntryPointsFunc>("NP_GetEntryPoints");
  if (!init || !entries || !bundle_->GetFunction("NP_Shutdown")) {
    if (why) *why = "entry points missing";
    return false;
  }
  // Set before NP_Initialize, which is handed this table and can judge the browser by its version.
  browser_.version = minor_version;
  if (init(&browser_) != NPERR_NO_ERROR || entries(&plugin_) != NPERR_NO_ERROR) {
    if (why) *why = "load-time entry points failed";
    return false;
  }
  return true;
}

void NpapiHost::Unload() {
  if (has_instance_) Destroy();
  if (bundle_) {
    if (auto shutdown = bundle_->GetFunctionAs<NP_ShutdownFunc>("NP_Shutdown")) shutdown();
    bundle_.reset();
  }
}

NPError NpapiHost::New(const std::vector<std::pair<std::string, std::string>>& params) {
  // These pointers borrow from the caller's params and are good only as long as those strings
  // live.
  std::vector<char*> names, values;
  for (const auto& [n, v] : params) {
    names.push_back(const_cast<char*>(n.c_str()));
    values.push_back(const_cast<char*>(v.c_str()));
  }
  char mime[] = "application/x-gpc";
  NPError err = plugin_.newp(mime, &instance_, NP_NORMAL, static_cast<int16_t>(params.size()), names.data(),
                             values.data(), nullptr);
  // A failed newp leaves no instance, so neither Destroy nor Unload will call destroy for it.
  has_instance_ = err == NPERR_NO_ERROR;
  return err;
}

NPError NpapiHost::Destroy() {
  if (!has_instance_) return NPERR_INVALID_INSTANCE_ERROR;
  // Cleared before the call, so a second Destroy gets the invalid-instance error and does not
  // reach the plug-in twice.
  has_instance_ = false;
  return plugin_.destroy(&instance_, nullptr);
}

void NpapiHost::Advance(platform::Duration span) { platform::RunLoop::Current().RunFor(span); }

void NpapiHost::AnswerRequests() {
  while (answered_ < requests_.size()) {
    // A copy, because the plug-in may ask for another URL during these calls, and the push_back
    // could move the vector's elements. Such new requests are answered in this same loop, which
    // reads the size again on each turn.
    Request r = requests_[answered_++];
    NPStream stream{};
    stream.url = r.url.c_str();
    stream.notifyData = r.notify_data;
    uint16_t type = 1;
    char mime[] = "text/html";
    plugin_.newstream(&instance_, mime, &stream, 0, &type);
    // Matched by notify data and an empty target; other requests get a stream that opens and ends
    // without a body.
    if (reinterpret_cast<intptr_t>(r.notify_data) == kPageUrlRequest && r.target.empty()) {
      plugin_.writeready(&instance_, &stream);
      plugin_.write(&instance_, &stream, 0, static_cast<int32_t>(page_url_.size()), page_url_.data());
    }
    plugin_.destroystream(&instance_, &stream, NPRES_DONE);
    if (plugin_.urlnotify) plugin_.urlnotify(&instance_, r.url.c_str(), NPRES_DONE, r.notify_data);
  }
}

NPError NpapiHost::GetUrlNotify(NPP, const char* url, const char* target, void* notify_data) {
  if (!g_host || !url) return NPERR_GENERIC_ERROR;
  // A refused request is not recorded, so requests() shows accepted ones only.
  if (g_host->refuse_requests_) return NPERR_GENERIC_ERROR;
  g_host->requests_.push_back(Request{url, target ? target : "", notify_data});
  return NPERR_NO_ERROR;
}

NPError NpapiHost::GetValue(NPP, NPNVariable, void* value) {
  if (value) *static_cast<NPBool*>(value) = 1;
  return NPERR_NO_ERROR;
}

NPError NpapiHost::SetValue(NPP, NPPVariable, void*) { return NPERR_NO_ERROR; }

void* NpapiHost::MemAlloc(uint32_t size) { return std::malloc(size); }
void NpapiHost::MemFree(void* ptr) { std::free(ptr); }
