// The interface through which the caller drives one engine object. The
// virtual functions stay in this order: the caller and the library are
// built separately and call them by slot (0 and 1 are the destructor pair).
#pragma once

#include "audio/AudioEngine/common/tnd_ae_device_id.h"
#include "audio/AudioEngine/common/tnd_ae_types.h"

// Forward declarations are enough because these types appear below only as pointers. Other names
// in the signatures, such as ITndAeTransport and tagTndAECodecInst, have to arrive through the two
// includes.
class ITndAudioEngineSink;
class ITndAeQosSink;
class ITndMediaProcess;

// A new function goes at the end, as slot 69. Put in front of Init it would take slot 5, and a
// caller built against the older order would run it in place of Init, with no error from compiler
// or linker.
class ITndAudioEngine {
 public:
  virtual ~ITndAudioEngine() = default;                                         // 0, 1
  virtual int GetDeviceEnumeratorInst(ITNDDeviceEnumerator*& out) = 0;          // 2
  virtual int GetPerformanceInst(CTndAePerform*& out) = 0;                      // 3
  virtual int SetAudioEngineSink(ITndAudioEngineSink* sink) = 0;                // 4
  virtual int Init() = 0;                                                       // 5
  virtual int Terminate() = 0;                                                  // 6
  virtual int SetTraceFileName(const char* name, bool append) = 0;              // 7
  virtual int SetTraceFilter(TndAeTraceLevel level) = 0;                        // 8
  virtual int SetRecordDevice(TndAEdeviceID* device) = 0;                       // 9
  virtual int SetPlaybackDevice(TndAEdeviceID* device) = 0;                     // 10
  virtual int MaxNumOfRecordChannels() = 0;                                     // 11
  // There is no out parameter, so the id that later calls take can only come back in the return
  // value. CTndAeRecordChannel derives an SSRC of its own when constructed with 0.
  virtual int CreateRecordChannel(unsigned int ssrc) = 0;                       // 12
  virtual int DeleteRecordChannel(int id) = 0;                                  // 13
  virtual int PauseRecordChannel(int id) = 0;                                   // 14
  virtual int UnPauseRecordChannel(int id) = 0;                                 // 15
  virtual int MaxNumOfPlaybackChannels() = 0;                                   // 16
  virtual int CreatePlaybackChannel() = 0;                                      // 17
  virtual int DeletePlaybackChannel(int id) = 0;                                // 18
  virtual int PausePlaybackChannel(int id) = 0;                                 // 19
  virtual int UnPausePlaybackChannel(int id) = 0;                               // 20
  // The record channel holds its lock during a send, so its own setter, given null, returns only
  // after a running send has finished. The transport object must stay alive until then.
  virtual int SetSendTransport(int id, ITndAeTransport* transport) = 0;         // 21
  virtual int StartPlayback(int id) = 0;                                        // 22
  virtual int StopPlayback(int id) = 0;                                         // 23
  virtual int StartSend(int id) = 0;                                            // 24
  virtual int StopSend(int id) = 0;                                             // 25
  // The length is unsigned here, while the checked readers of RTP_Frame take an int. A value such
  // as 4294967295 becomes -1 in that conversion, which they refuse as shorter than 12 bytes.
  virtual int ReceivedRTPPacket(int id, const void* data, unsigned int length) = 0;  // 26
  virtual int SetNSStatus(signed char enable, TND_NSLevel level) = 0;           // 27
  virtual int GetNSStatus(signed char& enable, TND_NSLevel& level) = 0;         // 28
  virtual int SetMicAGCStatus(signed char enable, TND_AGCMode mode) = 0;        // 29
  virtual int SetVADStatus(int id, bool enable, int level) = 0;                 // 30
  // CTndAeRecordChannel::GetVadStatus reports through a signed char reference, to which a bool
  // cannot bind, so an implementation that forwards to it needs a local variable and a conversion.
  virtual int GetVADStatus(int id, bool& enable, int& level) = 0;               // 31
  virtual int GetMicAGCStatus(signed char& enable, TND_AGCMode mode) = 0;       // 32
  virtual int SetSpeakerDVolumeScale(unsigned int scale) = 0;                   // 33
  virtual int GetSpeakerDVolumeScale(unsigned int& scale) = 0;                  // 34
  virtual int SetSpeakerAGCStatus(signed char enable) = 0;                      // 35
  virtual int GetSpeakerAGCStatus(signed char& enable) = 0;                     // 36
  virtual int SetECStatus(signed char enable, TND_ECmode mode) = 0;             // 37
  virtual int GetECStatus(signed char& enable, TND_ECmode& mode) = 0;           // 38
  virtual int GetVersion(char* buffer, unsigned int& length) = 0;               // 39
  virtual int GetLastError() = 0;                                               // 40
  // The record channel's method of the same name takes this amount as ms, so two seconds are 2000
  // there, not 2.
  virtual int EnableDropSeconds(int id, int amount, signed char enable) = 0;    // 41
  virtual int GetDropSeconds(int id, int& amount, signed char& enable) = 0;     // 42
  // unsigned long is 8 bytes on 64-bit Linux and Apple systems but 4 on 64-bit Windows. The callee
  // writes through the reference at its own width, so caller and library need the same data model.
  virtual int GetCurrentPlaybackDelay(int id, unsigned long& delay) = 0;        // 43
  virtual int GetCurrentCaptureDelay(int id, unsigned long& delay) = 0;         // 44
  virtual int GetNumberOfCodecs() = 0;                                          // 45
  virtual int GetCodec(int index, tagTndAECodecInst& codec) = 0;                // 46
  virtual int SetSendCodec(int id, const tagTndAECodecInst& codec) = 0;         // 47
  virtual int GetSendCodec(int id, tagTndAECodecInst& codec) = 0;               // 48
  virtual int GetInputSpeechLevel(unsigned int& level) = 0;                     // 49
  virtual int GetOutputSpeechLevel(unsigned int& level) = 0;                    // 50
  // Blocks from EncryptData and DecryptData go back through ReleaseData of the encryptor, so it
  // must outlive any block still held from it.
  virtual int SetEncryptor(int id, ITndAe_Encryptor* encryptor) = 0;            // 51
  // value carries no size, and only type tells what it points at. Both sides have to agree on the
  // layout behind a given type, since the compiler cannot check it.
  virtual int SetQosOption(TNDAE_QosType type, void* value, int reserved) = 0;  // 52
  virtual int GetQosOption(TNDAE_QosType type, void*& value, int reserved) = 0;  // 53
  virtual int SetQosSink(ITndAeQosSink* sink) = 0;                              // 54
  virtual int QoECtl(TNDAE_QoE_CTL_CMD cmd, unsigned long value) = 0;           // 55
  virtual int GetQoEState(TNDAE_QoE_state& state, unsigned long& value) = 0;    // 56
  virtual int SetQoESink(ITndQoESink* sink, unsigned long period, unsigned long value) = 0;  // 57
  virtual int GetOoEParam(TNDAE_QoEParams& params) = 0;                         // 58
  virtual int OnQoEError(int code, const char* text) = 0;                       // 59
  virtual int OnQoEReport(const TNDAE_QoEParams* params) = 0;                   // 60
  virtual int PrintProberInfo(int a, int b, unsigned int c, int d, float e, float f, int g,
                              float h, unsigned int& i, unsigned long& j,
                              unsigned long& k) = 0;                            // 61
  virtual int PrintMaxJitterSource(unsigned int ssrc, int a, int b) = 0;        // 62
  virtual int PrintMaxLossSource(unsigned int ssrc, int a, int b) = 0;          // 63
  // Many neighbouring arguments share a type, so swapping two of them, such as g and h, still
  // compiles. Callers have to follow the order exactly.
  virtual int PrintAvgMaxQoeStat(unsigned long a, unsigned long b, unsigned long c,
                                 unsigned long d, int e, unsigned long f, int g, int h, int i,
                                 int j, float k, float l, float m, float n, float o, float p,
                                 int q) = 0;                                    // 64
  virtual int SetExternalMediaProcessing(TNDAE_ProcessingTypes place, int id, bool enable,
                                         ITndMediaProcess* process) = 0;        // 65
  // With RED on, a packet can carry the current frame and the one before it, under payload type
  // 127. If packet 7 is lost, packet 8 still brings its frame; if 7 and 8 are both lost, packet 9
  // restores only frame 8.
  virtual int EnableRedCoding(int id, signed char enable) = 0;                  // 66
  virtual int SetWriteDebugInfo(signed char enable) = 0;                        // 67
  // How long the sound of the last packet handed to a started playback
  // channel waits before it goes out to the device: its hold in the
  // channel's jitter buffer, the decoded sound ahead of it and what the
  // output queue holds. 10010: no such channel; 10022: not started, or
  // that packet is no longer held (delay 0 then).
  virtual int GetPlayoutHold(int id, unsigned long& delay) = 0;                 // 68
};
