#include "platform/audio/pulse_backend.h"

#include <pulse/pulseaudio.h>

#include "platform/audio/playback_stream.h"
#include "platform/audio/pulse_loop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::audio {
namespace {

// Holds the main loop's lock for a scope.
class Locked {
 public:
  explicit Locked(PulseLoop* m) : m_(m), lock_(m->mutex()) {}
  // Until the loop's thread signals.
  void Wait() { m_->Wait(lock_); }
  bool WaitUntil(std::chrono::steady_clock::time_point deadline) { return m_->WaitUntil(lock_, deadline); }

 private:
  PulseLoop* m_;
  std::unique_lock<std::mutex> lock_;
};

class PulseBackend;

std::mutex g_tapMu;
std::atomic<bool> g_tapSet{false};
PulseWriteTap& Tap() {
  static PulseWriteTap* tap = new PulseWriteTap;
  return *tap;
}
// The playback streams connected now, for tests.
std::atomic<size_t> g_playbackStreams{0};

void TapWrite(const void* stream, const float* interleaved, size_t frames, uint32_t channels, uint32_t latency_us) {
  if (!g_tapSet.load(std::memory_order_acquire)) return;
  std::lock_guard lock(g_tapMu);
  if (Tap()) Tap()(stream, interleaved, frames, channels, latency_us);
}

// Runs an operation to its end. A server that does not answer within a few
// seconds has the operation cancelled (its callback is then never called),
// so that nobody waits on it for ever.
void Await(Locked& lock, pa_operation* op) {
  if (!op) return;
  constexpr auto kGiveUp = std::chrono::seconds(5);
  const auto deadline = std::chrono::steady_clock::now() + kGiveUp;
  while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
    if (!lock.WaitUntil(deadline) && pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
      pa_operation_cancel(op);
      // Said once: a server that stopped answering would say it at every ask.
      static std::atomic<bool> said{false};
      if (!said.exchange(true))
        std::fprintf(stderr, "sound server: no answer within %lld s; what was asked of it is given up\n",
                     static_cast<long long>(kGiveUp.count()));
      break;
    }
  }
  pa_operation_unref(op);
}


// A sink's or source's volume, channel map and mute switch, as read.
struct State {
  pa_cvolume volume{};
  pa_channel_map map{};
  bool muted = false;
  bool ok = false;
};
struct StateQuery {
  PulseLoop* m;
  State s;
};
template <typename Info>
void OnDeviceState(pa_context*, const Info* i, int eol, void* p) {
  auto* q = static_cast<StateQuery*>(p);
  if (eol) return q->m->Signal();
  if (i) q->s = {i->volume, i->channel_map, i->mute != 0, true};
}

class PulseVolume : public VolumeControl {
 public:
  PulseVolume(PulseBackend* backend, std::string name, bool input, uint32_t index)
      : backend_(backend), name_(std::move(name)), input_(input), index_(index) {}
  // Both under the backend's mutex.
  uint32_t index() const { return index_; }
  void set_index(uint32_t index) { index_ = index; }
  float Volume(VolumeSide side) const override;
  bool SetVolume(VolumeSide side, float scalar) override;
  bool Muted() const override;
  bool SetMuted(bool muted) override;
  void SetChangeCallback(std::function<void()> fn) override {
    std::lock_guard lock(mu_);
    changed_ = std::move(fn);
  }
  void Changed() {
    std::function<void()> fn;
    {
      std::lock_guard lock(mu_);
      fn = changed_;
    }
    if (fn) fn();
  }

 private:
  State Query() const;

  PulseBackend* backend_;
  std::string name_;
  bool input_;
  uint32_t index_;
  std::mutex mu_;
  std::function<void()> changed_;
};

// The playback stream's request. The server splits the queue asked for
// between the sink's own buffer and the stream's, and runs the sink at the
// latency its streams ask: a queue no longer than two requests leaves the
// sink nothing, so it runs at its floor (half a millisecond) and its thread
// wakes two thousand times a second, even with the stream corked. A quarter
// second keeps the sink at about 85 ms, which it fills in a dozen wakes a
// second; the pictures are held back by the latency the stream reports.
// The request (minreq) sets how often the rendering thread wakes (the
// server asks as soon as that much room is free), and it cannot grow past
// what the voices' engine holds of a talkspurt when it starts to play it
// (60 ms): a larger request takes more than is there, and the engine
// conceals what is missing. 40 ms, in whole blocks.
constexpr uint32_t kPlaybackQueueMs = 250;
constexpr uint32_t kPlaybackRequestMs = 40;

struct PlaybackRequest {
  size_t queue_frames;
  size_t request_frames;
};
PlaybackRequest PlaybackRequestFor(uint32_t rate, size_t block_frames) {
  const size_t request_ms_frames = size_t{rate} * kPlaybackRequestMs / 1000;
  const size_t request = std::max<size_t>(1, (request_ms_frames + block_frames - 1) / block_frames) * block_frames;
  return {std::max<size_t>(size_t{rate} * kPlaybackQueueMs / 1000, 2 * request), request};
}

uint64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000 + uint64_t(ts.tv_nsec) / 1000;
}

// The process's one connection to the sound server, on one main loop of
// our own: every backend opened while it lives shares it, so the server
// sees the player as one client whichever of its parts play sound (the
// voices' engine, a movie's sound, the sounds). It goes with the last
// backend and unit that use it; one made after the server went away is a
// new one.
class PulseConnection {
 public:
  // The live connection, or a new one named for client_name; null when no
  // server answers.
  static std::shared_ptr<PulseConnection> Get(const std::string& client_name);
  ~PulseConnection() {
    if (c_) {
      Locked lock(m_);
      pa_context_set_subscribe_callback(c_, nullptr, nullptr);
      pa_context_set_state_callback(c_, nullptr, nullptr);
      pa_context_disconnect(c_);
      pa_context_unref(c_);
    }
    loop_.reset();  // its thread ends
  }

  PulseLoop* loop() const { return m_; }
  pa_context* context() const { return c_; }
  // The server's events go to every backend that listens (on the loop's
  // thread, under its lock).
  using Listener = std::function<void(pa_subscription_event_type_t, uint32_t)>;
  int Listen(Listener fn) {
    std::lock_guard lock(listeners_mu_);
    listeners_[next_listener_] = std::move(fn);
    return next_listener_++;
  }
  void StopListening(int id) {
    std::lock_guard lock(listeners_mu_);
    listeners_.erase(id);
  }

 private:
  bool Connect(const std::string& client_name);
  bool Usable() {
    Locked lock(m_);
    return pa_context_get_state(c_) == PA_CONTEXT_READY;
  }
  // Under the listeners' lock, so a backend that stops listening is never
  // called after; one may come or go from inside a call.
  static void OnEvent(pa_context*, pa_subscription_event_type_t t, uint32_t index, void* p) {
    auto* self = static_cast<PulseConnection*>(p);
    std::lock_guard lock(self->listeners_mu_);
    std::vector<int> ids;
    for (const auto& [id, fn] : self->listeners_) ids.push_back(id);
    for (int id : ids) {
      auto it = self->listeners_.find(id);
      if (it == self->listeners_.end()) continue;
      const Listener fn = it->second;
      fn(t, index);
    }
  }

  std::unique_ptr<PulseLoop> loop_;
  PulseLoop* m_ = nullptr;
  pa_context* c_ = nullptr;
  std::recursive_mutex listeners_mu_;
  std::map<int, Listener> listeners_;
  int next_listener_ = 1;
};

std::mutex g_connectionMu;
std::weak_ptr<PulseConnection>& TheConnection() {
  static auto* connection = new std::weak_ptr<PulseConnection>;
  return *connection;
}

std::shared_ptr<PulseConnection> PulseConnection::Get(const std::string& client_name) {
  std::lock_guard lock(g_connectionMu);
  if (std::shared_ptr<PulseConnection> live = TheConnection().lock(); live && live->Usable()) return live;
  auto made = std::make_shared<PulseConnection>();
  if (!made->Connect(client_name)) return nullptr;
  TheConnection() = made;
  return made;
}

bool PulseConnection::Connect(const std::string& client_name) {
  loop_ = std::make_unique<PulseLoop>();
  m_ = loop_.get();
  if (!m_->Start()) return false;
  Locked lock(m_);
  // Sound goes over the socket, not through shared memory: each block
  // handed through shared memory comes back as a release message of its
  // own, a second wake of the loop's thread per request.
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_CONTEXT_FORCE_DISABLE_SHM, "yes");
  // The server lists its clients by application: a process whose playback
  // has a name of its own shows under it, whichever library connects.
  const std::string named = CurrentPlaybackSettings().name;
  const std::string application = named != PlaybackSettings().name ? named : client_name;
  c_ = pa_context_new_with_proplist(m_->api(), application.c_str(), props);
  pa_proplist_free(props);
  if (!c_) return false;
  pa_context_set_state_callback(c_, [](pa_context*, void* m) { static_cast<PulseLoop*>(m)->Signal(); }, m_);
  if (pa_context_connect(c_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  pa_context_state_t st;
  while ((st = pa_context_get_state(c_)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(st)) lock.Wait();
  if (st != PA_CONTEXT_READY) return false;
  pa_context_set_subscribe_callback(c_, &PulseConnection::OnEvent, this);
  auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                  PA_SUBSCRIPTION_MASK_SERVER);
  Await(lock, pa_context_subscribe(c_, mask, [](pa_context*, int, void* m) { static_cast<PulseLoop*>(m)->Signal(); }, m_));
  return true;
}

class PulseUnit : public AudioUnit {
 public:
  PulseUnit(std::shared_ptr<PulseConnection> connection, std::string device, bool input, const UnitOptions& o,
            RenderCallback render, InputCallback capture)
      : connection_(std::move(connection)), m_(connection_->loop()), c_(connection_->context()), device_(std::move(device)), input_(input), block_frames_(std::max<size_t>(o.block_frames, 1)),
        render_(std::move(render)), capture_(std::move(capture)) {
    format_ = o.format;
    if (format_.sample_rate == 0) format_.sample_rate = 48000;
    if (format_.channels == 0 || format_.channels > PA_CHANNELS_MAX) format_.channels = 2;
    // Room for the largest request seen in use (a quarter second); more
    // is made on demand.
    scratch_.resize(std::max<size_t>(block_frames_, format_.sample_rate / 4) * format_.channels);
    request_ = PlaybackRequestFor(format_.sample_rate, block_frames_);
  }
  ~PulseUnit() override { Close(); }

  bool Start() override {
    if (!StartStream()) return false;
    if (!input_) {
      // Outside the main loop's lock: the registry's lock comes first.
      listener_ = AddPlaybackListener([this](const PlaybackSettings& s) { Follow(s); });
      Follow(CurrentPlaybackSettings());
    }
    return true;
  }

  bool StartStream() {
    // Read before the main loop's lock: a listener takes that lock under
    // the registry's.
    const PlaybackSettings settings = CurrentPlaybackSettings();
    Locked lock(m_);
    if (stream_) return true;
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, format_.sample_rate, static_cast<uint8_t>(format_.channels)};
    if (input_) {
      stream_ = pa_stream_new(c_, "capture", &spec, nullptr);
    } else {
      // The desktop's mixer shows the player's name and what it plays.
      pa_proplist* props = pa_proplist_new();
      pa_proplist_sets(props, PA_PROP_MEDIA_NAME, settings.name.c_str());
      // The mixer lists streams by application: the player's, not the
      // name of the library that opened the connection.
      pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, settings.name.c_str());
      if (!settings.role.empty()) pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, settings.role.c_str());
      stream_ = pa_stream_new_with_proplist(c_, settings.name.c_str(), &spec, nullptr, props);
      pa_proplist_free(props);
    }
    if (!stream_) return false;
    pa_stream_set_state_callback(stream_, &PulseUnit::OnState, this);
    const auto frame = static_cast<uint32_t>(format_.channels * sizeof(float));
    const auto block = static_cast<uint32_t>(block_frames_ * frame);
    const auto none = static_cast<uint32_t>(-1);
    pa_buffer_attr attr{none, block * 8, none, none, block};
    if (!input_) {
      attr.tlength = static_cast<uint32_t>(request_.queue_frames * frame);
      attr.minreq = static_cast<uint32_t>(request_.request_frames * frame);
    }
    // Playback keeps the server's timing at hand (updated at most every
    // 1.5 s once settled) for the latency of what it writes.
    auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY |
        (input_ ? 0 : PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE));
    filling_ = !input_;
    timed_ = false;
    untimed_bytes_ = 0;
    filled_frames_ = 0;
    fill_rendered_ = 0;
    fill_start_us_ = 0;
    const char* dev = device_.empty() ? nullptr : device_.c_str();
    int rc;
    if (input_) {
      pa_stream_set_read_callback(stream_, &PulseUnit::OnRead, this);
      rc = pa_stream_connect_record(stream_, dev, &attr, flags);
    } else {
      pa_stream_set_write_callback(stream_, &PulseUnit::OnWrite, this);
      rc = pa_stream_connect_playback(stream_, dev, &attr, flags, nullptr, nullptr);
    }
    pa_stream_state_t st = PA_STREAM_UNCONNECTED;
    while (rc == 0 && (st = pa_stream_get_state(stream_)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(st))
      lock.Wait();
    if (rc != 0 || st != PA_STREAM_READY) {
      Drop();
      return false;
    }
    if (!input_) {
      counted_ = true;
      ++g_playbackStreams;
    }
    return true;
  }
  void Stop() override {
    if (listener_ != 0) {
      RemovePlaybackListener(listener_);
      listener_ = 0;
    }
    Locked lock(m_);
    Drop();
  }
  bool Close() override {
    Stop();
    return true;
  }
  bool IsRunning() const override {
    Locked lock(m_);
    return stream_ != nullptr;
  }
  StreamFormat format() const override { return format_; }
  uint32_t OutputLatencyUs() const override { return latency_us_.load(); }

 private:
  void Follow(const PlaybackSettings& s) {
    gain_.store(s.Gain());
    Locked lock(m_);
    if (!stream_ || s.paused == corked_) return;
    corked_ = s.paused;
    // Done when this returns: whoever paused knows the server stopped asking.
    Await(lock, pa_stream_cork(
                  stream_, s.paused ? 1 : 0,
                  [](pa_stream*, int, void* m) { static_cast<PulseLoop*>(m)->Signal(); },
                  m_));
  }
  void Drop() {
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    corked_ = false;
    if (counted_) {
      counted_ = false;
      --g_playbackStreams;
    }
  }
  static void OnState(pa_stream*, void* self) { static_cast<PulseUnit*>(self)->m_->Signal(); }
  static void OnWrite(pa_stream* s, size_t nbytes, void* p) {
    auto* self = static_cast<PulseUnit*>(p);
    size_t frame = self->format_.channels * sizeof(float);
    size_t frames = nbytes / frame;
    if (frames == 0) return;
    // Rendered block by block, sent in one write: each write is a message
    // to the server and a wake of this thread.
    const size_t samples = frames * self->format_.channels;
    if (self->scratch_.size() < samples) self->scratch_.resize(samples);
    float* out = self->scratch_.data();
    std::fill_n(out, samples, 0.0f);
    // While a new stream first fills its queue the server asks for all of
    // it at once, more than the voices' engine holds: the engine is asked
    // for one request and then at the pace of the clock, and silence ahead
    // of its sound fills the rest (heard as the latency the stream reports).
    size_t done = 0;
    if (self->filling_) {
      const uint64_t now = MonotonicUs();
      if (self->fill_start_us_ == 0) self->fill_start_us_ = now;
      const uint64_t elapsed = now - self->fill_start_us_;
      const uint64_t allowed = self->request_.request_frames + elapsed * self->format_.sample_rate / 1000000;
      size_t asked = static_cast<size_t>(
          std::min<uint64_t>(frames, allowed > self->fill_rendered_ ? allowed - self->fill_rendered_ : 0));
      if (asked < frames) asked -= asked % self->block_frames_;  // whole blocks
      done = frames - asked;
      self->fill_rendered_ += asked;
      self->filled_frames_ += frames;
      if (self->filled_frames_ >= self->request_.queue_frames ||
          elapsed * self->format_.sample_rate >= uint64_t{self->request_.queue_frames} * 1000000)
        self->filling_ = false;
    }
    // The library has no latency to tell before the server's first timing
    // reply, which it asks for with the stream's first write, and a new
    // stream's next write can be seconds away (a sink still playing out what
    // it rendered ahead while idle asks for nothing meanwhile). Until then
    // the latency is what the stream has written, none of it known to be
    // played, as the library's first reply tells it. Known before this write
    // is rendered, it is told to whatever renders it.
    if (!self->timed_) {
      self->untimed_bytes_ += frames * frame;
      self->latency_us_.store(UntimedLatencyUs(s, self->untimed_bytes_));
    }
    while (done < frames) {
      size_t n = std::min(frames - done, self->block_frames_);
      if (self->render_) self->render_(out + done * self->format_.channels, n);
      done += n;
    }
    ApplyGain(out, samples, self->gain_.load());
    pa_stream_write(s, out, frames * frame, nullptr, 0, PA_SEEK_RELATIVE);
    // What was just written is heard after all that is queued before it
    // and the sink's own delay.
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(s, &latency, &negative) == 0) {
      self->timed_ = true;
      self->latency_us_.store(negative ? 0 : static_cast<uint32_t>(std::min<pa_usec_t>(latency, UINT32_MAX)));
    }
    TapWrite(self, out, frames, self->format_.channels, self->latency_us_.load());
  }
  // What was written, no more than the server lets the stream queue (it
  // asks for no more than that), as a time.
  static uint32_t UntimedLatencyUs(pa_stream* s, uint64_t written_bytes) {
    const pa_buffer_attr* attr = pa_stream_get_buffer_attr(s);
    if (attr && attr->tlength != static_cast<uint32_t>(-1))
      written_bytes = std::min<uint64_t>(written_bytes, attr->tlength);
    return static_cast<uint32_t>(
        std::min<pa_usec_t>(pa_bytes_to_usec(written_bytes, pa_stream_get_sample_spec(s)), UINT32_MAX));
  }
  static void OnRead(pa_stream* s, size_t, void* p) {
    auto* self = static_cast<PulseUnit*>(p);
    size_t frame = self->format_.channels * sizeof(float);
    const void* data;
    size_t nbytes;
    while (pa_stream_readable_size(s) > 0 && pa_stream_peek(s, &data, &nbytes) == 0) {
      if (nbytes == 0) break;  // nothing queued
      size_t frames = nbytes / frame;
      if (data) {
        // The server's fragments need not be aligned for floats.
        for (size_t done = 0; done < frames;) {
          size_t n = std::min(frames - done, self->block_frames_);
          std::memcpy(self->scratch_.data(), static_cast<const uint8_t*>(data) + done * frame, n * frame);
          if (self->capture_) self->capture_(self->scratch_.data(), n);
          done += n;
        }
      } else {  // a hole: silence
        for (size_t done = 0; done < frames;) {
          size_t n = std::min(frames - done, self->block_frames_);
          std::fill_n(self->scratch_.begin(), n * self->format_.channels, 0.0f);
          if (self->capture_) self->capture_(self->scratch_.data(), n);
          done += n;
        }
      }
      pa_stream_drop(s);
    }
  }

  std::shared_ptr<PulseConnection> connection_;  // outlives the stream
  PulseLoop* m_;
  pa_context* c_;
  std::string device_;
  bool input_;
  StreamFormat format_;
  size_t block_frames_;
  RenderCallback render_;
  InputCallback capture_;
  std::vector<float> scratch_;
  PlaybackRequest request_{};
  // A new playback stream's first fill (on the loop's thread).
  bool filling_ = false;
  size_t filled_frames_ = 0;    // written
  uint64_t fill_rendered_ = 0;  // of them, the engine's
  uint64_t fill_start_us_ = 0;
  // Whether the library has told the stream's latency yet, and what was
  // written until it did (on the loop's thread).
  bool timed_ = false;
  uint64_t untimed_bytes_ = 0;
  pa_stream* stream_ = nullptr;
  int listener_ = 0;
  std::atomic<float> gain_{1.0f};
  std::atomic<uint32_t> latency_us_{0};
  bool counted_ = false;  // in g_playbackStreams
  bool corked_ = false;  // under the main loop's lock
};

class PulseBackend : public Backend {
 public:
  ~PulseBackend() override {
    if (connection_) connection_->StopListening(listener_);
  }

  bool Connect(const std::string& client_name) {
    connection_ = PulseConnection::Get(client_name);
    if (!connection_) return false;
    m_ = connection_->loop();
    c_ = connection_->context();
    listener_ = connection_->Listen([this](pa_subscription_event_type_t t, uint32_t index) { OnEvent(t, index); });
    return true;
  }

  std::string Name() const override { return "pulse"; }

  std::vector<DeviceInfo> Devices() override {
    Query q{this, {}};
    Locked lock(m_);
    Await(lock, pa_context_get_sink_info_list(c_, &PulseBackend::OnSink, &q));
    Await(lock, pa_context_get_source_info_list(c_, &PulseBackend::OnSource, &q));
    return q.devices;
  }
  std::string DefaultOutputUid() override { return Defaults().first; }
  std::string DefaultInputUid() override { return Defaults().second; }
  void SetDevicesChangedCallback(std::function<void()> fn) override {
    std::lock_guard lock(mu_);
    devices_changed_ = std::move(fn);
  }
  std::unique_ptr<AudioUnit> OpenOutput(const std::string& uid, const UnitOptions& o, RenderCallback render) override {
    return std::make_unique<PulseUnit>(connection_, uid, false, o, std::move(render), nullptr);
  }
  std::unique_ptr<AudioUnit> OpenInput(const std::string& uid, const UnitOptions& o, InputCallback input) override {
    return std::make_unique<PulseUnit>(connection_, uid, true, o, nullptr, std::move(input));
  }
  VolumeControl* Volume(const std::string& uid, bool input) override {
    const DeviceInfo* found = nullptr;
    std::vector<DeviceInfo> devices = Devices();
    for (const DeviceInfo& d : devices)
      if (d.uid == uid && (input ? d.has_input : d.has_output)) found = &d;
    if (!found) return nullptr;
    std::lock_guard lock(mu_);
    auto& slot = volumes_[{uid, input}];
    if (!slot) slot = std::make_unique<PulseVolume>(this, uid, input, found->index);
    slot->set_index(found->index);  // a device that came back has a new index
    return slot.get();
  }

  PulseLoop* loop() const { return m_; }
  pa_context* context() const { return c_; }

 private:
  struct Query {
    PulseBackend* self;
    std::vector<DeviceInfo> devices;
  };
  static void OnSink(pa_context*, const pa_sink_info* i, int eol, void* p) {
    auto* q = static_cast<Query*>(p);
    if (eol) return q->self->m_->Signal();
    q->devices.push_back({i->name, i->description ? i->description : i->name, i->index, true, false});
  }
  static void OnSource(pa_context*, const pa_source_info* i, int eol, void* p) {
    auto* q = static_cast<Query*>(p);
    if (eol) return q->self->m_->Signal();
    q->devices.push_back({i->name, i->description ? i->description : i->name, i->index, false, true});
  }
  // The sink the desktop sends this client's sound to: the one PULSE_SINK
  // names, as for every client of the server, where the server has it;
  // else the server's default. The source is the server's default.
  std::pair<std::string, std::string> Defaults() {
    std::pair<std::string, std::string> named = ServerDefaults();
    const char* sink = std::getenv("PULSE_SINK");
    if (sink != nullptr && *sink != 0) {
      for (const DeviceInfo& d : Devices())
        if (d.has_output && d.uid == sink) named.first = d.uid;
    }
    return named;
  }
  std::pair<std::string, std::string> ServerDefaults() {
    using Q = std::pair<PulseBackend*, std::pair<std::string, std::string>>;
    Q q{this, {}};
    Locked lock(m_);
    Await(lock, pa_context_get_server_info(
                  c_,
                  [](pa_context*, const pa_server_info* i, void* p) {
                    auto* q = static_cast<Q*>(p);
                    if (i) {
                      q->second.first = i->default_sink_name ? i->default_sink_name : "";
                      q->second.second = i->default_source_name ? i->default_source_name : "";
                    }
                    q->first->m_->Signal();
                  },
                  &q));
    return q.second;
  }
  void OnEvent(pa_subscription_event_type_t t, uint32_t index) {
    PulseBackend* self = this;
    unsigned type = t & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    unsigned facility = t & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    std::function<void()> devices;
    std::vector<PulseVolume*> volumes;
    {
      std::lock_guard lock(self->mu_);
      if (type != PA_SUBSCRIPTION_EVENT_CHANGE || facility == PA_SUBSCRIPTION_EVENT_SERVER)
        devices = self->devices_changed_;
      if (type == PA_SUBSCRIPTION_EVENT_CHANGE && facility != PA_SUBSCRIPTION_EVENT_SERVER)
        for (auto& [key, v] : self->volumes_)
          if (key.second == (facility == PA_SUBSCRIPTION_EVENT_SOURCE) && v->index() == index)
            volumes.push_back(v.get());
    }
    if (devices) devices();
    for (PulseVolume* v : volumes) v->Changed();
  }

  std::shared_ptr<PulseConnection> connection_;
  int listener_ = 0;
  PulseLoop* m_ = nullptr;
  pa_context* c_ = nullptr;
  std::mutex mu_;
  std::function<void()> devices_changed_;
  std::map<std::pair<std::string, bool>, std::unique_ptr<PulseVolume>> volumes_;
};

namespace {
struct VolumeQuery {
  PulseLoop* m;
  bool ok = false;
};
void SignalDone(pa_context*, int success, void* p) {
  auto* q = static_cast<VolumeQuery*>(p);
  q->ok = success != 0;
  q->m->Signal();
}
pa_channel_position_t PositionOf(VolumeSide side) {
  return side == VolumeSide::kLeft ? PA_CHANNEL_POSITION_FRONT_LEFT : PA_CHANNEL_POSITION_FRONT_RIGHT;
}
}  // namespace

State PulseVolume::Query() const {
  StateQuery q{backend_->loop(), {}};
  Locked lock(q.m);
  const char* name = name_.c_str();
  Await(lock, input_ ? pa_context_get_source_info_by_name(backend_->context(), name, OnDeviceState<pa_source_info>, &q)
                    : pa_context_get_sink_info_by_name(backend_->context(), name, OnDeviceState<pa_sink_info>, &q));
  return q.s;
}

float PulseVolume::Volume(VolumeSide side) const {
  State s = Query();
  if (!s.ok) return 0.0f;
  pa_volume_t v = pa_channel_map_has_position(&s.map, PositionOf(side))
                      ? pa_cvolume_get_position(&s.volume, &s.map, PositionOf(side))
                      : pa_cvolume_avg(&s.volume);
  return std::min(1.0f, static_cast<float>(v) / PA_VOLUME_NORM);
}

bool PulseVolume::SetVolume(VolumeSide side, float scalar) {
  if (std::isnan(scalar)) return false;
  State s = Query();
  if (!s.ok) return false;
  auto v = static_cast<pa_volume_t>(std::lround(std::clamp(scalar, 0.0f, 1.0f) * PA_VOLUME_NORM));
  pa_cvolume cv = s.volume;
  if (pa_channel_map_has_position(&s.map, PositionOf(side)))
    pa_cvolume_set_position(&cv, &s.map, PositionOf(side), v);
  else
    pa_cvolume_set(&cv, cv.channels, v);
  VolumeQuery q{backend_->loop()};
  Locked lock(q.m);
  Await(lock, input_ ? pa_context_set_source_volume_by_name(backend_->context(), name_.c_str(), &cv, SignalDone, &q)
                    : pa_context_set_sink_volume_by_name(backend_->context(), name_.c_str(), &cv, SignalDone, &q));
  return q.ok;
}

bool PulseVolume::Muted() const { return Query().muted; }

bool PulseVolume::SetMuted(bool muted) {
  VolumeQuery q{backend_->loop()};
  Locked lock(q.m);
  Await(lock, input_ ? pa_context_set_source_mute_by_name(backend_->context(), name_.c_str(), muted, SignalDone, &q)
                    : pa_context_set_sink_mute_by_name(backend_->context(), name_.c_str(), muted, SignalDone, &q));
  return q.ok;
}

}  // namespace

std::unique_ptr<Backend> CreatePulseBackend(const std::string& client_name) {
  auto backend = std::make_unique<PulseBackend>();
  if (!backend->Connect(client_name)) return nullptr;
  return backend;
}

size_t PulsePlaybackStreamsForTesting() { return g_playbackStreams.load(); }

void SetPulseWriteTapForTesting(PulseWriteTap tap) {
  std::lock_guard lock(g_tapMu);
  Tap() = std::move(tap);
  g_tapSet.store(bool(Tap()), std::memory_order_release);
}

}  // namespace platform::audio
