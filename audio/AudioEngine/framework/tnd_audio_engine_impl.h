// The audio engine object: owns the quality pipeline, the capture and
// playback front ends, the voice mixer, the device enumerator and volume
// controls, the QoE monitor and up to ten playback channels and one record
// channel, and wires them in Init. It answers the caller (ITndAudioEngine),
// the pipeline's modules (IInfoCollector) and the mixer (IMixerSource).
#pragma once

#include "audio/AudioEngine/common/i_info_collector.h"
#include "audio/AudioEngine/common/i_mixer_source.h"
#include "audio/AudioEngine/common/i_tnd_audio_engine.h"
#include "audio/AudioEngine/common/tnd_wave_format.h"
#include "outside/util/cm_mutex_thread_recursive.h"
#include "platform/base/export.h"

// Pointers and references are all this header uses of these classes, so forward declarations are
// enough and their headers stay out of every includer. Code that calls through a pointer from
// GetAQE, GetVoiceMixer or the like must include that class's own header first.
class CTNDAE_AQE;
class CTndAeAudioCapture;
class CTndAeAudioPlayback;
class CTndAePlaybackChannel;
class CTndAeRecordChannel;
class CTndAeVoiceMixer;
class ITNDVolumeControl;
class TndQoEMonitorProcess;

// Sizes the playback slot array and is also the upper bound in IsPlaybackId, so the two cannot
// drift apart. Valid playback ids run from 0 to 9.
constexpr int MAX_PLAYBACK_CHANNEL_NUM = 10;
constexpr int MAX_RECORD_CHANNEL_NUM = 1;
// The first number past the playback ids, so one int can name either kind of channel. The
// constants are tied together: with MAX_PLAYBACK_CHANNEL_NUM raised to 11, IsPlaybackId(10) would
// become true and the record id would pass as a playback id.
constexpr int TNDAE_RECORD_CHANNEL_ID = 10;

// With three interface bases, a pointer to one base may hold a different address from a pointer to
// the object. Convert between them with implicit casts or static_cast; a trip through void* has to
// come back as the same type it left as.
class CTndAudioEngineImpl : public ITndAudioEngine, public IInfoCollector, public IMixerSource {
 public:
  CTndAudioEngineImpl();
  ~CTndAudioEngineImpl() override;
  // The object holds raw pointers to the parts it frees in TearDown, so a member-by-member copy
  // would leave two engines freeing the same parts. Deleting both copy operations turns that into
  // a compile error.
  CTndAudioEngineImpl(const CTndAudioEngineImpl&) = delete;
  CTndAudioEngineImpl& operator=(const CTndAudioEngineImpl&) = delete;

  // ITndAudioEngine
  int GetDeviceEnumeratorInst(ITNDDeviceEnumerator*& out) override;
  int GetPerformanceInst(CTndAePerform*& out) override;
  int SetAudioEngineSink(ITndAudioEngineSink* sink) override;
  int Init() override;
  int Terminate() override;
  int SetTraceFileName(const char* name, bool append) override;
  int SetTraceFilter(TndAeTraceLevel level) override;
  int SetRecordDevice(TndAEdeviceID* device) override;
  int SetPlaybackDevice(TndAEdeviceID* device) override;
  // A count, not an id bound: it returns 1, while the record channel's id constant is 10.
  int MaxNumOfRecordChannels() override { return MAX_RECORD_CHANNEL_NUM; }
  int CreateRecordChannel(unsigned int ssrc) override;
  int DeleteRecordChannel(int id) override;
  int PauseRecordChannel(int id) override;
  int UnPauseRecordChannel(int id) override;
  int MaxNumOfPlaybackChannels() override { return MAX_PLAYBACK_CHANNEL_NUM; }
  int CreatePlaybackChannel() override;
  int DeletePlaybackChannel(int id) override;
  int PausePlaybackChannel(int id) override;
  int UnPausePlaybackChannel(int id) override;
  int SetSendTransport(int id, ITndAeTransport* transport) override;
  int StartPlayback(int id) override;
  int StopPlayback(int id) override;
  int StartSend(int id) override;
  int StopSend(int id) override;
  int ReceivedRTPPacket(int id, const void* data, unsigned int length) override;
  int SetNSStatus(signed char enable, TND_NSLevel level) override;
  int GetNSStatus(signed char& enable, TND_NSLevel& level) override;
  int SetMicAGCStatus(signed char enable, TND_AGCMode mode) override;
  int SetVADStatus(int id, bool enable, int level) override;
  int GetVADStatus(int id, bool& enable, int& level) override;
  int GetMicAGCStatus(signed char& enable, TND_AGCMode mode) override;
  int SetSpeakerDVolumeScale(unsigned int scale) override;
  int GetSpeakerDVolumeScale(unsigned int& scale) override;
  int SetSpeakerAGCStatus(signed char enable) override;
  int GetSpeakerAGCStatus(signed char& enable) override;
  int SetECStatus(signed char enable, TND_ECmode mode) override;
  int GetECStatus(signed char& enable, TND_ECmode& mode) override;
  int GetVersion(char* buffer, unsigned int& length) override;
  int GetLastError() override;
  int EnableDropSeconds(int id, int amount, signed char enable) override;
  int GetDropSeconds(int id, int& amount, signed char& enable) override;
  int GetCurrentPlaybackDelay(int id, unsigned long& delay) override;
  int GetCurrentCaptureDelay(int id, unsigned long& delay) override;
  int GetNumberOfCodecs() override;
  int GetCodec(int index, tagTndAECodecInst& codec) override;
  int SetSendCodec(int id, const tagTndAECodecInst& codec) override;
  int GetSendCodec(int id, tagTndAECodecInst& codec) override;
  int GetInputSpeechLevel(unsigned int& level) override;
  int GetOutputSpeechLevel(unsigned int& level) override;
  int SetEncryptor(int id, ITndAe_Encryptor* encryptor) override;
  int SetQosOption(TNDAE_QosType type, void* value, int reserved) override;
  // The value is a reference to a pointer, so the call can replace the caller's pointer itself,
  // whereas SetQosOption receives just a copy of the pointer.
  int GetQosOption(TNDAE_QosType type, void*& value, int reserved) override;
  int SetQosSink(ITndAeQosSink* sink) override;
  int QoECtl(TNDAE_QoE_CTL_CMD cmd, unsigned long value) override;
  int GetQoEState(TNDAE_QoE_state& state, unsigned long& value) override;
  int SetQoESink(ITndQoESink* sink, unsigned long period, unsigned long value) override;
  int GetOoEParam(TNDAE_QoEParams& params) override;
  int OnQoEError(int code, const char* text) override;
  int OnQoEReport(const TNDAE_QoEParams* params) override;
  int PrintProberInfo(int a, int b, unsigned int c, int d, float e, float f, int g, float h, unsigned int& i,
                      unsigned long& j, unsigned long& k) override;
  int PrintMaxJitterSource(unsigned int ssrc, int a, int b) override;
  int PrintMaxLossSource(unsigned int ssrc, int a, int b) override;
  int PrintAvgMaxQoeStat(unsigned long a, unsigned long b, unsigned long c, unsigned long d, int e, unsigned long f,
                         int g, int h, int i, int j, float k, float l, float m, float n, float o, float p,
                         int q) override;
  int SetExternalMediaProcessing(TNDAE_ProcessingTypes place, int id, bool enable,
                                 ITndMediaProcess* process) override;
  int EnableRedCoding(int id, signed char enable) override;
  int SetWriteDebugInfo(signed char enable) override;
  int GetPlayoutHold(int id, unsigned long& delay) override;

  // IInfoCollector
  int SetErrorMessage(int code, const char* text, int channel) override;
  int SetQosInfo(TNDAE_QosType type, void* data) override;
  int AdjustMicVolume(unsigned int volume) override;
  int GetMicVolume(unsigned int& volume) override;
  int AdjustDSpeakerVolume(int scale) override;

  // IMixerSource
  int GetSource(unsigned char** buffers, unsigned int length, CTndAeMediaBlock** blocks,
                unsigned int& count) override;
  int GetFrameInterval() override;
  int AlignSourceList() override;

  void ClearPlaybackBufferData();

  // Inspection for tests and tools.
  bool IsInitialised() const { return m_bInitialised; }
  // Like the getters after it, this hands out the engine's own pointer without a lock or a null
  // check. It is null until Init has made the part, and must not be kept past Terminate, which
  // frees it.
  CTNDAE_AQE* GetAQE() const { return m_pAQE; }
  CTndAeVoiceMixer* GetVoiceMixer() const { return m_pVoiceMixer; }
  CTndAeAudioPlayback* GetPlaybackEngine() const { return m_pPlaybackEng; }
  CTndAeAudioCapture* GetCaptureEngine() const { return m_pCaptureEng; }
  TndQoEMonitorProcess* GetQoEMonitor() const { return m_pQoE; }
  CTndAePlaybackChannel* GetPlaybackChannel(int id);
  // Reads slot 0 directly because the array has a single entry; the result is null while no record
  // channel exists.
  CTndAeRecordChannel* GetRecordChannel() const { return m_pRecordChannels[0]; }
  bool IsPlaybackStarted() const { return m_bPlaybackStarted; }
  bool IsCaptureStarted() const { return m_bCaptureStarted; }
  // Returns a reference to the member, not a snapshot, so the caller sees later changes and must
  // not use it after the engine is gone.
  const TNDWAVEFORMAT& GetNetworkFormat() const { return m_NetworkFormat; }

  // Makes step `step` of Init (2, 3, 7, 8, 12 or 13) fail with `code` in
  // every engine until cleared with step 0.
  static void FailInitStepForTesting(int step, int code);

 private:
  int InitSteps();
  // Frees what Init made (Terminate's steps 2 to 10).
  void TearDown();
  void DeleteAllChannels();
  int InitFailure(int rv);
  // The id's slot, or -1 (with the error recorded) for a bad id.
  int BadId(int id, int channel, const char* expression);
  // One comparison covers both ends of the range, since the cast turns a negative id into a huge
  // number: -1 becomes 4294967295 and fails, 9 passes, 10 fails. It checks the range only; the
  // slot may still be null.
  static bool IsPlaybackId(int id) { return static_cast<unsigned>(id) < MAX_PLAYBACK_CHANNEL_NUM; }
  void TellQoE(int ctl, int id, int kind);
  int SetSwitch(int module, int para, int place, signed char value);
  int SetInt(int module, int para, int place, int32_t value);
  // The value comes back through the reference and the bool is separate, so a switch value of 0 is
  // distinct from a false result.
  bool GetSwitch(int module, int para, int place, signed char& value);
  bool GetInt(int module, int para, int place, int32_t& value);

  // The initialisers here and below give a new engine null pointers and false flags, so code that
  // runs before Init can test them.
  bool m_bInitialised = false;
  CTNDAE_AQE* m_pAQE = nullptr;
  CTndAeAudioCapture* m_pCaptureEng = nullptr;
  CTndAeAudioPlayback* m_pPlaybackEng = nullptr;
  ITNDDeviceEnumerator* m_pDeviceEnum = nullptr;
  ITNDVolumeControl* m_pMicVolumeCtrl = nullptr;
  ITNDVolumeControl* m_pSpeakerVolumeCtrl = nullptr;
  CTndAeVoiceMixer* m_pVoiceMixer = nullptr;
  ITndAudioEngineSink* m_pAESink = nullptr;
  ITndAeQosSink* m_pQosSink = nullptr;
  TndQoEMonitorProcess* m_pQoE = nullptr;
  ITndQoESink* m_pQoESink = nullptr;
  // An unsigned long has 32 bits on 64-bit Windows and 64 bits on 64-bit Linux, so a pointer does
  // not portably fit in it.
  unsigned long m_QoESinkValue = 0;
  // Recursive, so a method holding it may call another that takes it on the same thread; each
  // acquire still needs its own release.
  CCmMutexThreadRecursive m_ChannelLock;
  // Indexed by playback id; a null slot has no channel.
  CTndAePlaybackChannel* m_pPlaybackChannels[MAX_PLAYBACK_CHANNEL_NUM] = {};
  // Indexed from 0, not by TNDAE_RECORD_CHANNEL_ID: using 10 as the index would run past the
  // one-entry array.
  CTndAeRecordChannel* m_pRecordChannels[MAX_RECORD_CHANNEL_NUM] = {};
  // One value for the whole engine, not one per channel, so a later error replaces an earlier one.
  int m_nLastError = 0;
  // Separate from m_ChannelLock. Code that needs both must take them in the same order on every
  // thread, or two threads can deadlock.
  CCmMutexThreadRecursive m_ReportLock;
  // A single flag for the engine; it cannot tell which of the ten channels is playing.
  bool m_bPlaybackStarted = false;
  bool m_bCaptureStarted = false;
  TNDWAVEFORMAT m_NetworkFormat{};
  TNDWAVEFORMAT m_CaptureDeviceFormat{};
  TNDWAVEFORMAT m_PlaybackDeviceFormat{};
  bool m_bWriteDebugInfo = false;
};

extern "C" {
// C linkage keeps the exported name unmangled, so it can be looked up by plain name, but also
// rules out overloads. The engine comes back through the pointer, leaving the return value free
// for a result code.
QVX_EXPORT int CreateAudioEngineInst(ITndAudioEngine** out);
QVX_EXPORT int DeleteAudioEngineInst(ITndAudioEngine* engine);
// Takes no engine argument, so the level cannot be aimed at one particular instance.
QVX_EXPORT void SetAudioEngineTraceLevel(int level);
}
