// The audio channel plug-in's controller: the record sink and play control
// of one instance. It keeps the channel's recording index, two time-ordered
// packet queues (telephony on channel 5, VoIP on channel 20), eight play
// channels on the threaded engine channel (0 to 6 for VoIP speakers, 7 for
// telephony) and a thread of its own whose 1 ms tick plays each queued
// packet when its time has come. The tick sleeps to the millisecond the
// first queued packet comes due, and while paused or with nothing queued
// until something changes that; it carries the engine channel's output
// level readings too, so that they ride on the wakes for the packets.
//
// Threads: the host's thread calls every interface operation; the
// controller's thread runs the tick. An entry the tick takes from a queue
// is unlinked first and belongs to the tick, so a stop or jump on the host
// thread never frees what is being played. The index is held under its own
// lock by whichever thread uses it. Deleting the controller joins its
// thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "mediachannels/audio/buffers/pointer_list.h"
#include "mediachannels/audio/voip/speaker_slots.h"
#include "mediachannels/common/index/index_manager.h"
#include "outside/playercontract/qvx_cc_interface.h"
#include "outside/playercontract/qvx_pdu.h"
#include "platform/base/tick_thread.h"

class CVoipDecipher;
class CRTPPacket;
class IMmAVSyncController;
class MMAudioGIPSPlayChannel;

inline constexpr uint32_t kTelephonyChannel = 5;
inline constexpr uint32_t kVoipChannel = 20;
inline constexpr int kAudioResultOk = 1;
inline constexpr int kAudioResultUnknown = 1001;
inline constexpr int kAudioResultNoRequest = 1005;

class CAudioCtrl : public IQVXCCPSESink, public IQVXPlayCCCtl {
 public:
  static constexpr int kPlayChannels = 8;
  static constexpr int kTelephonyPlayChannel = 7;

  explicit CAudioCtrl(uintptr_t parentView);
  ~CAudioCtrl() override;
  CAudioCtrl(const CAudioCtrl&) = delete;
  CAudioCtrl& operator=(const CAudioCtrl&) = delete;

  // IQVXCCPSESink
  int NotifyRequestData(uint32_t requestId, uint32_t channel, uint32_t startTime, uint32_t endTime,
                        int download) override;
  int OnDataIndication(uint32_t channel, uint32_t subCode, uint32_t kind, uint32_t length,
                       const unsigned char* bytes) override;
  int SetCurPlayTime(uint32_t time) override;
  // IQVXPlayCCCtl
  int HandlePlayCmd(uint32_t command, uint32_t time) override;
  int HandleCtlInfo(uint32_t id, uintptr_t value, uint32_t count, const unsigned char* bytes) override;

  void InitQVXInterface(IQVXCCPSECtl* ctl, IQVXPlayCCSink* sink);
  void CleanUp();
  int SetSessionEncryptKey(const tagEncrypt_key* key);

  // Operations no one in the plug-in calls. SetSink replaces the two host
  // interfaces; OnReceivedIndex appends an index record of a file;
  // PlayVoice hands one RTP packet to play channel 0 to 7 (its result, -1
  // for another channel or no bytes); SetSyncTimeStamp tells the A/V sync
  // controller an audio node's time stamp (1, or 0 without a controller);
  // StopPlay ends playing and stops every play channel;
  // RemoveAVSyncControl forgets the controller (host thread, the tick
  // stopped).
  void SetSink(IQVXCCPSECtl* ctl, IQVXPlayCCSink* sink) { InitQVXInterface(ctl, sink); }
  void OnReceivedIndex(uint32_t length, const uint8_t* bytes, uint32_t fileId);
  int PlayVoice(int channel, const uint8_t* bytes, int length);
  int SetSyncTimeStamp(unsigned long id, unsigned long timeStamp);
  void StopPlay();
  void RemoveAVSyncControl();
  void DisplayVolume() {}
  void SwapX(uint8_t*, size_t) {}
  void OnStorePlayBuffer(const uint8_t*, int) {}
  // Reverses length bytes in place.
  static void Swap(uint8_t* bytes, size_t length);

  // Inspection for tests.
  MMAudioGIPSPlayChannel* PlayChannel(int i) const { return m_pChannels[i].get(); }
  CSpeakerSlots& SpeakerSlots() { return m_Slots; }
  uintptr_t ParentView() const { return m_ParentView; }
  int QueuedVoip() { return m_VoipQueue.GetValidCount(); }
  int QueuedTelephony() { return m_TelQueue.GetValidCount(); }
  bool HasDecryptor();
  // Payloads that failed to decipher and were dropped.
  int DroppedEnciphered() const { return m_nDecryptFailures.load(); }
  // The damage a channel (5 or 20) failed on, 0 while it plays.
  uint32_t Failure(uint32_t channel) const;

 private:
  // A queue's head time when it holds no packet.
  static constexpr uint64_t kNoPacket = uint64_t{1} << 32;

  void OnTimer();
  // Plays what is due at tick count now; the time of the packet left at the
  // head, or kNoPacket.
  uint64_t ServeQueue(PointerList& queue, bool telephony, uint32_t now);
  // After a tick, given the first time the queues were last seen to hold:
  // how long to sleep until the first queued packet is due.
  platform::Duration PacketDelay(uint64_t first);
  // The sleep for the packets, cut short for the output level's next
  // reading unless a packet's tick comes soon enough after it to carry it.
  // Reads the level when due.
  platform::Duration WithLevelReading(platform::Duration delay);
  // Wakes the tick when a packet of this time must play before the one it
  // sleeps for.
  void WakeFor(uint32_t time);
  void WakeTick() { m_Thread.Wake(); }
  // time: the record's play time.
  void OnReceivedVoice(int length, const uint8_t* bytes, uint32_t time);
  // Takes a record of a playing channel; the damage it has, or 0.
  uint32_t TakeRecord(uint32_t channel, uint32_t kind, uint32_t length, const unsigned char* bytes);
  // The channel plays no more of its records: the host names the damage.
  void ChannelFailed(uint32_t channel, uint32_t code);
  std::unique_ptr<CRTPPacket> BuildRTPPacket(int length, const uint8_t* bytes);
  int GetChannelId(uint32_t sourceId);
  bool TakeTalkspurtStart(int channel);
  // How far behind the play time the engine writes a packet of play time
  // time that it holds hold ms (0 unless held).
  uint32_t VoiceLagMs(uint32_t time, uint32_t hold, bool held) const;
  void Queue(PointerList& queue, const uint8_t* bytes, uint32_t length, uint32_t time, bool telephony);
  void SendTelephonyTable();
  void SetTelephonySessions(const uint8_t* bytes, uint32_t count);
  int RequestTelephony(uint32_t requestId, uint32_t start, uint32_t end);
  int RequestVoip(uint32_t requestId, uint32_t start, uint32_t end);
  int EmptyRequest(uint32_t requestId, uint32_t channel, uint32_t start, uint32_t end);
  int SendRequest(uint32_t requestId, uint32_t channel, uint32_t start, uint32_t end, uint32_t realStart,
                  uint32_t realEnd, const std::vector<tagReqFileInfo>& files);
  void SetPlayVolume(int volume);
  void SetPlayMute(int8_t muted);
  void SetSyncPoint(uint32_t time);
  void CreateDecryptor(const tagEncrypt_key& key);

  // Host interfaces (not owned).
  IQVXCCPSECtl* m_pCompPSECtl = nullptr;
  IQVXPlayCCSink* m_pPlaySink = nullptr;
  uintptr_t m_ParentView = 0;

  // Times and flags shared with the tick.
  std::atomic<uint32_t> m_CurPlayTime{0};
  uint32_t m_MeetingStartTime = 0;
  uint32_t m_RangeEndTime = 0;
  std::atomic<bool> m_bPlaying{true};
  std::atomic<bool> m_bJumped{false};
  std::atomic<uint32_t> m_SyncTime{0};
  std::atomic<uint32_t> m_SyncTick{0};
  std::atomic<uint32_t> m_PlayStartTime{0};
  std::atomic<bool> m_bHaveSync{false};  // a play, resume or sync record was seen
  // Play channels whose next packet starts a talkspurt (bit i for channel
  // i; its RTP marker is set): after a resume or a jump the packets no
  // longer follow on from the ones before, and the engine must not time
  // them against those.
  std::atomic<uint32_t> m_TalkspurtStarts{0};

  // Playback.
  std::unique_ptr<MMAudioGIPSPlayChannel> m_pChannels[kPlayChannels];
  CSpeakerSlots m_Slots;
  uint32_t m_Volume = 255;
  int8_t m_Muted = 0;
  uint16_t m_RtpSequence = 100;
  uint32_t m_RtpTimeStamp = 500;
  uint32_t m_RtpSource = 0;
  IMmAVSyncController* m_pAVSync = nullptr;

  // The index, its session table and the key hand-over.
  std::mutex m_IndexLock;
  std::unique_ptr<CIndexManager> m_pIndex;
  std::vector<SessionInfo> m_TelSessions;  // count + 1 entries
  int m_nTelSessions = 0;
  bool m_bKeyGiven = false;
  std::unique_ptr<CVoipDecipher> m_pDecryptor;  // host thread only
  std::atomic<int> m_nDecryptFailures{0};
  // Host thread: each channel fails on its own first damaged record.
  uint32_t m_nTelFailure = 0;
  uint32_t m_nVoipFailure = 0;

  PointerList m_VoipQueue;
  PointerList m_TelQueue;

  // Queued packets earlier than this wake the sleeping tick (1 << 32:
  // every packet; 0: none, the tick is awake or paused).
  std::atomic<uint64_t> m_WakeBelow{0};

  std::atomic<bool> m_bRunning{true};
  platform::TickThread m_Thread;
};
