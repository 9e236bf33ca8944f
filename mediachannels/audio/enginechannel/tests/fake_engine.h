// An engine that records what the engine channel asks of it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/AudioEngine/common/i_tnd_audio_engine.h"
#include "audio/codec/tnd_ae_codec_factory.h"

class FakeEngine : public ITndAudioEngine {
 public:
  struct Packet {
    int channel;
    unsigned length;
    std::vector<uint8_t> bytes;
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
    packets.push_back({id, length, std::vector<uint8_t>(b, b + length)});
    return 0;
  }
  int SetSpeakerDVolumeScale(unsigned int scale) override {
    std::lock_guard<std::mutex> lock(mu);
    scales.push_back(scale);
    return 0;
  }
  int SetSpeakerAGCStatus(signed char) override { return 0; }
  int GetOutputSpeechLevel(unsigned int& level) override {
    level = 0;
    return 0;
  }

  std::mutex mu;
  int init_result = 0;
  int start_result = 0;
  int created = 0;
  std::vector<int> starts, stops;
  std::vector<Packet> packets;
  std::vector<unsigned> scales;

  int GetDeviceEnumeratorInst(ITNDDeviceEnumerator*&) override { return 0; }
  int GetPerformanceInst(CTndAePerform*&) override { return 0; }
  int SetAudioEngineSink(ITndAudioEngineSink*) override { return 0; }
  int Terminate() override { return 0; }
  int SetTraceFileName(const char*, bool) override { return 0; }
  int SetTraceFilter(TndAeTraceLevel) override { return 0; }
  int SetRecordDevice(TndAEdeviceID*) override { return 0; }
  int SetPlaybackDevice(TndAEdeviceID*) override { return 0; }
  int MaxNumOfRecordChannels() override { return 0; }
  int DeleteRecordChannel(int) override { return 0; }
  int PauseRecordChannel(int) override { return 0; }
  int UnPauseRecordChannel(int) override { return 0; }
  int DeletePlaybackChannel(int) override { return 0; }
  int PausePlaybackChannel(int) override { return 0; }
  int UnPausePlaybackChannel(int) override { return 0; }
  int SetSendTransport(int, ITndAeTransport*) override { return 0; }
  int StartSend(int) override { return 0; }
  int StopSend(int) override { return 0; }
  int SetNSStatus(signed char, TND_NSLevel) override { return 0; }
  int GetNSStatus(signed char&, TND_NSLevel&) override { return 0; }
  int SetMicAGCStatus(signed char, TND_AGCMode) override { return 0; }
  int SetVADStatus(int, bool, int) override { return 0; }
  int GetVADStatus(int, bool&, int&) override { return 0; }
  int GetMicAGCStatus(signed char&, TND_AGCMode) override { return 0; }
  int GetSpeakerDVolumeScale(unsigned int&) override { return 0; }
  int GetSpeakerAGCStatus(signed char&) override { return 0; }
  int SetECStatus(signed char, TND_ECmode) override { return 0; }
  int GetECStatus(signed char&, TND_ECmode&) override { return 0; }
  int GetVersion(char*, unsigned int&) override { return 0; }
  int GetLastError() override { return 0; }
  int EnableDropSeconds(int, int, signed char) override { return 0; }
  int GetDropSeconds(int, int&, signed char&) override { return 0; }
  int GetCurrentPlaybackDelay(int, unsigned long&) override { return 0; }
  int GetCurrentCaptureDelay(int, unsigned long&) override { return 0; }
  int GetNumberOfCodecs() override { return 0; }
  int GetCodec(int, tagTndAECodecInst&) override { return 0; }
  int SetSendCodec(int, const tagTndAECodecInst&) override { return 0; }
  int GetSendCodec(int, tagTndAECodecInst&) override { return 0; }
  int GetInputSpeechLevel(unsigned int&) override { return 0; }
  int SetEncryptor(int, ITndAe_Encryptor*) override { return 0; }
  int SetQosOption(TNDAE_QosType, void*, int) override { return 0; }
  int GetQosOption(TNDAE_QosType, void*&, int) override { return 0; }
  int SetQosSink(ITndAeQosSink*) override { return 0; }
  int QoECtl(TNDAE_QoE_CTL_CMD, unsigned long) override { return 0; }
  int GetQoEState(TNDAE_QoE_state&, unsigned long&) override { return 0; }
  int SetQoESink(ITndQoESink*, unsigned long, unsigned long) override { return 0; }
  int GetOoEParam(TNDAE_QoEParams&) override { return 0; }
  int OnQoEError(int, const char*) override { return 0; }
  int SetExternalMediaProcessing(TNDAE_ProcessingTypes, int, bool, ITndMediaProcess*) override { return 0; }
  int EnableRedCoding(int, signed char) override { return 0; }
  int SetWriteDebugInfo(signed char) override { return 0; }
  int OnQoEReport(const TNDAE_QoEParams*) override { return 0; }
  int PrintProberInfo(int, int, unsigned int, int, float, float, int, float, unsigned int&, unsigned long&,
                      unsigned long&) override {
    return 0;
  }
  int PrintMaxJitterSource(unsigned int, int, int) override { return 0; }
  int PrintMaxLossSource(unsigned int, int, int) override { return 0; }
  int PrintAvgMaxQoeStat(unsigned long, unsigned long, unsigned long, unsigned long, int, unsigned long, int, int, int,
                         int, float, float, float, float, float, float, int) override {
    return 0;
  }
};
