// An engine that records the QoE monitor's report calls; every other
// operation answers 0.
#pragma once

#include <vector>

#include "audio/AudioEngine/common/i_tnd_audio_engine.h"
#include "audio/AudioEngine/qoe/tnd_qoe_types.h"

// Stands in for the engine in monitor tests. The report overrides append what they receive to
// public vectors, so a test can run the clock forward and then check how many calls came, in which
// order and with what values. The remaining overrides return 0 and leave their reference arguments
// unwritten, so a caller keeps whatever it initialised them with. Each member is marked override,
// so a signature that drifts from the interface fails to compile.
class FakeQoEEngine : public ITndAudioEngine {
 public:
  // Stores the report by value rather than keeping the pointer, so the caller may reuse its own
  // object afterwards. params is dereferenced without a check and must not be null.
  int OnQoEReport(const TNDAE_QoEParams* params) override {
    reports.push_back(*params);
    return 0;
  }
  // Works in both directions: it notes which source was asked about and fills the three reference
  // outputs from answer1 to answer3, which a test sets before running the monitor. The other
  // arguments are ignored.
  int PrintProberInfo(int source, int, unsigned int, int, float, float, int, float, unsigned int& v1,
                      unsigned long& v2, unsigned long& v3) override {
    ++prober_calls;
    sources.push_back(source);
    v1 = answer1;
    v2 = answer2;
    v3 = answer3;
    return 0;
  }
  // Keeps the arguments as one Top entry per call, so jitter_sources.size() is the number of
  // jitter summaries made so far.
  int PrintMaxJitterSource(unsigned int value, int count, int samples) override {
    jitter_sources.push_back({value, count, samples});
    return 0;
  }
  int PrintMaxLossSource(unsigned int ssrc, int count, int samples) override {
    loss_sources.push_back({ssrc, count, samples});
    return 0;
  }
  // Keeps just three of the arguments. They are picked by position among neighbours of the same
  // type, so swapping two floats in the interface would still compile here and silently record
  // another value as netMosMin.
  int PrintAvgMaxQoeStat(unsigned long v2Sum, unsigned long, unsigned long, unsigned long, int, unsigned long, int,
                         int, int, int, float, float, float, float netMosMin, float, float, int samples) override {
    stat_calls.push_back({v2Sum, netMosMin, samples});
    return 0;
  }
  // One summary call. The members are filled by brace initialisation in argument order, so their
  // order here has to match the push_back calls above.
  struct Top {
    unsigned value;
    int count, samples;
  };
  // The recorded part of PrintAvgMaxQoeStat, also filled by position.
  struct Stat {
    unsigned long v2Sum;
    float netMosMin;
    int samples;
  };
  // One entry per OnQoEReport call, oldest first; back() is the latest report.
  std::vector<TNDAE_QoEParams> reports;
  // Grows together with sources, so both give the number of prober calls.
  int prober_calls = 0;
  std::vector<int> sources;
  // Outputs handed to the next PrintProberInfo calls; they stay in force until a test changes
  // them.
  unsigned answer1 = 0;
  unsigned long answer2 = 0, answer3 = 0;
  std::vector<Top> jitter_sources, loss_sources;
  std::vector<Stat> stat_calls;

  int GetDeviceEnumeratorInst(ITNDDeviceEnumerator*&) override { return 0; }
  int GetPerformanceInst(CTndAePerform*&) override { return 0; }
  int SetAudioEngineSink(ITndAudioEngineSink*) override { return 0; }
  int Init() override { return 0; }
  int Terminate() override { return 0; }
  int SetTraceFileName(const char*, bool) override { return 0; }
  int SetTraceFilter(TndAeTraceLevel) override { return 0; }
  int SetRecordDevice(TndAEdeviceID*) override { return 0; }
  int SetPlaybackDevice(TndAEdeviceID*) override { return 0; }
  int MaxNumOfRecordChannels() override { return 0; }
  int CreateRecordChannel(unsigned int) override { return 0; }
  int DeleteRecordChannel(int) override { return 0; }
  int PauseRecordChannel(int) override { return 0; }
  int UnPauseRecordChannel(int) override { return 0; }
  int MaxNumOfPlaybackChannels() override { return 0; }
  int CreatePlaybackChannel() override { return 0; }
  int DeletePlaybackChannel(int) override { return 0; }
  int PausePlaybackChannel(int) override { return 0; }
  int UnPausePlaybackChannel(int) override { return 0; }
  int SetSendTransport(int, ITndAeTransport*) override { return 0; }
  int StartPlayback(int) override { return 0; }
  int StopPlayback(int) override { return 0; }
  int StartSend(int) override { return 0; }
  int StopSend(int) override { return 0; }
  int ReceivedRTPPacket(int, const void*, unsigned int) override { return 0; }
  int SetNSStatus(signed char, TND_NSLevel) override { return 0; }
  int GetNSStatus(signed char&, TND_NSLevel&) override { return 0; }
  int SetMicAGCStatus(signed char, TND_AGCMode) override { return 0; }
  int SetVADStatus(int, bool, int) override { return 0; }
  int GetVADStatus(int, bool&, int&) override { return 0; }
  int GetMicAGCStatus(signed char&, TND_AGCMode) override { return 0; }
  int SetSpeakerDVolumeScale(unsigned int) override { return 0; }
  int GetSpeakerDVolumeScale(unsigned int&) override { return 0; }
  int SetSpeakerAGCStatus(signed char) override { return 0; }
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
  int GetOutputSpeechLevel(unsigned int&) override { return 0; }
  int SetEncryptor(int, ITndAe_Encryptor*) override { return 0; }
  int SetQosOption(TNDAE_QosType, void*, int) override { return 0; }
  int GetQosOption(TNDAE_QosType, void*&, int) override { return 0; }
  int SetQosSink(ITndAeQosSink*) override { return 0; }
  int QoECtl(TNDAE_QoE_CTL_CMD, unsigned long) override { return 0; }
  // The state and period outputs are not written, so this 0 says nothing about the monitor's
  // state; tests ask the monitor itself.
  int GetQoEState(TNDAE_QoE_state&, unsigned long&) override { return 0; }
  int SetQoESink(ITndQoESink*, unsigned long, unsigned long) override { return 0; }
  int GetOoEParam(TNDAE_QoEParams&) override { return 0; }
  int OnQoEError(int, const char*) override { return 0; }
  int SetExternalMediaProcessing(TNDAE_ProcessingTypes, int, bool, ITndMediaProcess*) override { return 0; }
  int EnableRedCoding(int, signed char) override { return 0; }
  int SetWriteDebugInfo(signed char) override { return 0; }
  int GetPlayoutHold(int, unsigned long&) override { return 0; }
};
