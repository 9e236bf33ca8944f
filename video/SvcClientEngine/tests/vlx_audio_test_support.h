// What the audio renderer's tests share: a sound backend whose output
// units the test pulls by hand (from any thread; a stopped unit is never
// pulled), a recording sync controller, a status sink and PCM frames.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "mediasession/app/NewClientSession/IMmAVSyncController.h"
#include "platform/audio/audio_device.h"
#include "video/SvcClientEngine/vlx_audio_render.h"

namespace vlx_audio_test {

// One opened output, as the backend and its unit both see it.
struct Output {
  std::mutex mu;
  std::string uid;
  platform::audio::UnitOptions options;
  platform::audio::RenderCallback render;
  bool running = false;
  bool closed = false;
  int starts = 0;
  int stops = 0;
};

class HandUnit : public platform::audio::AudioUnit {
 public:
  explicit HandUnit(std::shared_ptr<Output> out) : out_(std::move(out)) {}
  ~HandUnit() override { Close(); }
  bool Start() override {
    std::lock_guard<std::mutex> lock(out_->mu);
    out_->running = true;
    ++out_->starts;
    return true;
  }
  void Stop() override {
    std::lock_guard<std::mutex> lock(out_->mu);
    if (out_->running) ++out_->stops;
    out_->running = false;
  }
  bool Close() override {
    std::lock_guard<std::mutex> lock(out_->mu);
    out_->running = false;
    out_->closed = true;
    out_->render = nullptr;
    return true;
  }
  bool IsRunning() const override {
    std::lock_guard<std::mutex> lock(out_->mu);
    return out_->running;
  }
  platform::audio::StreamFormat format() const override { return out_->options.format; }

 private:
  std::shared_ptr<Output> out_;
};

class HandBackend : public platform::audio::Backend {
 public:
  std::string Name() const override { return "hand"; }
  std::vector<platform::audio::DeviceInfo> Devices() override {
    return {{"speaker", "Speaker", 7, true, false}, {"mic", "Microphone", 3, false, true},
            {"headset", "Headset", 9, true, true}, {"broken", "Broken", 11, true, false}};
  }
  std::string DefaultOutputUid() override { return "speaker"; }
  std::string DefaultInputUid() override { return "mic"; }
  void SetDevicesChangedCallback(std::function<void()>) override {}
  std::unique_ptr<platform::audio::AudioUnit> OpenOutput(const std::string& uid,
                                                         const platform::audio::UnitOptions& options,
                                                         platform::audio::RenderCallback render) override {
    const std::string name = uid.empty() ? "speaker" : uid;
    std::lock_guard<std::mutex> lock(mu_);
    asked.push_back(name);
    if (name == "broken" || name == "mic") return nullptr;
    auto out = std::make_shared<Output>();
    out->uid = name;
    out->options = options;
    out->render = std::move(render);
    outputs.push_back(out);
    return std::make_unique<HandUnit>(out);
  }
  std::unique_ptr<platform::audio::AudioUnit> OpenInput(const std::string&, const platform::audio::UnitOptions&,
                                                        platform::audio::InputCallback) override {
    return nullptr;
  }
  platform::audio::VolumeControl* Volume(const std::string&, bool) override { return nullptr; }

  std::shared_ptr<Output> Last() {
    std::lock_guard<std::mutex> lock(mu_);
    return outputs.empty() ? nullptr : outputs.back();
  }
  // One block of the newest output, interleaved; silence when it is not
  // running (as a stopped device is not pulled).
  std::vector<float> Pull(size_t frames) {
    std::shared_ptr<Output> out = Last();
    if (!out) return {};
    std::lock_guard<std::mutex> lock(out->mu);
    std::vector<float> block(frames * out->options.format.channels, 0.0f);
    if (out->running && out->render) out->render(block.data(), frames);
    return block;
  }

  std::vector<std::string> asked;
  std::vector<std::shared_ptr<Output>> outputs;

 private:
  std::mutex mu_;
};

struct SyncCall {
  int op;  // 0 SetPlayTimeStamp, 1 GetPlayTimeStamp
  AV_SYNC_MEDIA_TYPE media;
  AV_SYNC_ID_TYPE idType;
  unsigned long id;
  unsigned long ts;  // the time stamp given, or for op 1 the medium wanted
};

// Answers each audio position with it plus video_lead as the video's.
class RecordingSync : public IAVSyncListenController {
 public:
  int SetPlayTimeStamp(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id,
                       unsigned long ts) override {
    std::lock_guard<std::mutex> lock(mu);
    calls.push_back({0, media, idType, id, ts});
    last = ts;
    return 0;
  }
  int GetPlayTimeStamp(AV_SYNC_MEDIA_TYPE media, AV_SYNC_ID_TYPE idType, unsigned long id, AV_SYNC_MEDIA_TYPE want,
                       unsigned long& ts) override {
    std::lock_guard<std::mutex> lock(mu);
    calls.push_back({1, media, idType, id, want});
    ts = last + video_lead;
    return 0;
  }
  int DecidePlay(AV_SYNC_MEDIA_TYPE, AV_SYNC_ID_TYPE, unsigned long, unsigned long) override { return 1; }

  std::mutex mu;
  std::vector<SyncCall> calls;
  unsigned long last = 0;
  unsigned long video_lead = 0;
};

class RecordingNotify : public IVlxAudioNotifySink {
 public:
  int OnStatusChange(unsigned int sourceId, VlxAudioNotifyType status) override {
    reports.emplace_back(sourceId, static_cast<int>(status));
    return 0;
  }
  std::vector<std::pair<unsigned int, int>> reports;
};

// A 16-bit frame of count samples, every one value.
inline std::vector<uint8_t> Frame(size_t bytes, int16_t value) {
  std::vector<uint8_t> f(bytes);
  for (size_t i = 0; i + 1 < bytes; i += 2) std::memcpy(&f[i], &value, 2);
  return f;
}

}  // namespace vlx_audio_test
