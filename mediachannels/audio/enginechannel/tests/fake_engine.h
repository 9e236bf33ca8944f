// An engine that records what the engine channel asks of it; the rest
// answers 0 as the engine's own test fake does.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/AudioEngine/qoe/tests/fake_qoe_engine.h"
#include "platform/base/process_clock.h"
#include "platform/base/run_loop.h"

class FakeEngine : public FakeQoEEngine {
 public:
  struct Packet {
    int channel;
    unsigned length;
    std::vector<uint8_t> bytes;
    platform::Duration at;  // process clock
    const platform::RunLoop* loop;  // the run loop it was sent on
  };
  // A reading of the output level: when (process clock) and on which thread.
  // Where a reading was made: the run loop it ran on (a stepped worker
  // has no system thread of its own, but a loop of its own).
  struct LevelRead {
    platform::Duration at;
    const platform::RunLoop* loop;
  };
  int Init() override { return init_result; }
  int CreateRecordChannel(unsigned int) override { return 10; }
  int MaxNumOfPlaybackChannels() override { return 10; }
  int CreatePlaybackChannel() override {
    std::lock_guard<std::mutex> lock(mu);
    if (created >= 10) return -1;
    return created++;
  }
  int StartPlayback(int id) override {
    std::lock_guard<std::mutex> lock(mu);
    starts.push_back(id);
    return start_result;
  }
  int StopPlayback(int id) override {
    std::lock_guard<std::mutex> lock(mu);
    stops.push_back(id);
    return 0;
  }
  int ReceivedRTPPacket(int id, const void* data, unsigned int length) override {
    std::lock_guard<std::mutex> lock(mu);
    const auto* b = static_cast<const uint8_t*>(data);
    packets.push_back({id, length, std::vector<uint8_t>(b, b + length), platform::ProcessClock().Now(),
                       &platform::RunLoop::Current()});
    return 0;
  }
  int GetPlayoutHold(int id, unsigned long& delay) override {
    std::lock_guard<std::mutex> lock(mu);
    hold_asked.push_back(id);
    delay = hold_result == 0 ? hold_ms : 0;
    return hold_result;
  }
  int SetSpeakerDVolumeScale(unsigned int scale) override {
    std::lock_guard<std::mutex> lock(mu);
    scales.push_back(scale);
    return 0;
  }
  int SetSpeakerAGCStatus(signed char) override { return 0; }
  int GetOutputSpeechLevel(unsigned int& level) override {
    std::lock_guard<std::mutex> lock(mu);
    level_reads.push_back({platform::ProcessClock().Now(), &platform::RunLoop::Current()});
    level = output_level;
    return 0;
  }

  std::mutex mu;
  int init_result = 0;
  int start_result = 0;
  int created = 0;
  std::vector<int> starts, stops;
  std::vector<Packet> packets;
  std::vector<unsigned> scales;
  unsigned output_level = 0;
  unsigned long hold_ms = 0;
  int hold_result = 0;
  std::vector<int> hold_asked;
  std::vector<LevelRead> level_reads;
};
