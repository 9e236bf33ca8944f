/*
 * Plays the voice of a recording. Records given to OnDataIndication fill the index, the session
 * tables and two packet queues, and a tick thread hands each queued packet to a play channel when
 * it falls due. NotifyRequestData works the other way: it turns a time window into file ranges
 * through the index and asks the host for them. A sync point pairs a recording time with a tick
 * count, and serving, sleeping and lateness are all measured from it. The index is shared under
 * m_IndexLock, while the play state the tick reads is atomic. A damaged record fails its own
 * channel, which then answers later records with the same code.
 */
#include "mediachannels/audio/audio_ctrl.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "mediachannels/audio/buffers/audio_util.h"
#include "mediachannels/audio/enginechannel/mm_audio_gips_play_channel.h"
#include "mediachannels/audio/enginechannel/threaded_audio_engine_channel.h"
#include "mediachannels/audio/voip/session_pdus.h"
#include "mediachannels/audio/voip/voip_decipher.h"
#include "mediachannels/audio/voip/voip_packets.h"
#include "mediachannels/common/records/mc_trace.h"
#include "mediasession/app/NewClientSession/IMmAVSyncController.h"
#include "outside/playercontract/qvx_pdu.h"
#include "outside/util/cm_time_value.h"
#include "platform/audio/playback_stream.h"
#include "platform/base/bundle.h"
#include "platform/base/process_clock.h"
#include "rtp/rtplib/rtp_packet.h"

#define AC_INFO(...) MacInfoTrace2(kQvxVoipModule, __VA_ARGS__)
#define AC_WARN(...) MacWarnTrace2(kQvxVoipModule, __VA_ARGS__)

namespace {

constexpr uint32_t kRecordKindIndex = 1001;
constexpr uint32_t kRecordKindUser = 1003;
constexpr uint32_t kRecordKindRaw = 1004;
constexpr uint32_t kRecordKindSync = 1005;
constexpr uint32_t kRecordKindSessionInfo = 1008;
constexpr uint32_t kRecordKindRequest = 1100;
constexpr uint16_t kMediaPacketFlag = 0x40;
constexpr uint32_t kDataFileHeader = 72;
// File ids of neighbouring data files lie this far apart, so the ids alone give the count: first
// 3000 and last 5000 make (5000 - 3000) / 1000 + 1 = 3 files.
constexpr uint32_t kFileIdStep = 1000;
// More data files than any recording holds: a request naming more comes
// from a damaged index and is refused.
constexpr uint32_t kMaxRequestFiles = 1u << 16;

// An index record of no items: its fixed fields, the item bytes' count 0
// last. The record reader answers it as it answers one that does not read.
bool EmptyIndexRecord(const unsigned char* bytes, uint32_t length) {
  // Measured once from what the writer makes of an empty record, so the check follows the record's
  // layout. The test for head < 4 below keeps the look at the last four bytes inside the buffer.
  static const size_t head = [] {
    CPSESendInitPDU empty;
    empty.Set(0, 0, false, {});
    return QVXPduToBytes(empty).size();
  }();
  if (length != head || head < 4) return false;
  return std::all_of(bytes + head - 4, bytes + head, [](unsigned char b) { return b == 0; });
}

// Keeps the low 32 bits of the pointer, enough for a trace line but not to get the pointer back.
unsigned Hex(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void Put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// The folder that holds this plug-in's bundle (the executable's fourth
// parent folder up), or "".
std::string PluginFolder() {
  Dl_info info{};
  // Asking for the address of this very function finds the shared object the code was loaded from,
  // not the player's executable.
  if (dladdr(reinterpret_cast<void*>(&PluginFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path = info.dli_fname;
  // NAME.bundle/NAME.so on this platform: the bundle folder's parent.
  for (int i = 0; i < 2; ++i) {
    // Each round cuts one part off: plug/X.bundle/X.so becomes plug/X.bundle, then plug. A path
    // with too few slashes gives "".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    path.resize(slash);
  }
  return path;
}

}  // namespace

// Channels, index and sync controller are in place before the thread starts, because OnTimer may
// use them from its first run. Without a controller the voice still plays; only the reports of the
// play position are left out.
CAudioCtrl::CAudioCtrl(uintptr_t parentView) : m_ParentView(parentView) {
  for (auto& c : m_pChannels) {
    c = std::make_unique<MMAudioGIPSPlayChannel>();
    c->StartPlay();
  }
  m_pIndex = std::make_unique<CIndexManager>();
  // The time of day in milliseconds, cut to 32 bits, marks the telephony packets built here as one
  // RTP source.
  m_RtpSource = static_cast<uint32_t>(CCmTimeValue::GetTimeOfDay().GetTotalInUsec() / 1000);
  void* sync = nullptr;
  if (MmGetAVSyncController(&sync) == 0 && sync) {
    m_pAVSync = static_cast<IMmAVSyncController*>(sync);
    AC_INFO("CAudioCtrl::GetAVSyncControl create done 0x%x ", Hex(m_pAVSync));
  } else {
    AC_INFO("CAudioCtrl::GetAVSyncControl create failure 0x%x ", 0u);
  }
  // The tick wakes for the packets anyway: the output level's readings
  // ride on it instead of waking the engine channel's worker.
  if (ThreadedAudioEngineChannel* engine = m_pChannels[0]->engine_channel()) engine->AddLevelRider();
  m_Thread.Start(std::chrono::milliseconds(1), [this] {
    if (!m_bRunning.load(std::memory_order_acquire)) {
      m_Thread.Quit();
      return;
    }
    OnTimer();
  });
}

// The order matters: the tick uses channels and queues without a lock of this class around the
// channels, so they may go only after the thread has been joined. The level rider is taken off
// while channel 0 still exists.
CAudioCtrl::~CAudioCtrl() {
  // The thread ends at its next tick, which runs now; then nothing plays.
  m_bRunning.store(false, std::memory_order_release);
  m_Thread.RunOnceAndJoin();
  if (ThreadedAudioEngineChannel* engine = m_pChannels[0]->engine_channel()) engine->RemoveLevelRider();
  {
    std::lock_guard<std::mutex> lock(m_IndexLock);
    m_pIndex.reset();
  }
  m_Slots.Clear();
  for (auto& c : m_pChannels) {
    if (c) c->StopPlay();
    c.reset();
  }
  m_pCompPSECtl = nullptr;
  m_pPlaySink = nullptr;
  m_TelSessions.clear();
  m_VoipQueue.CleanAllBuf();
  m_TelQueue.CleanAllBuf();
  RemoveAVSyncControl();
}

void CAudioCtrl::RemoveAVSyncControl() {
  m_pAVSync = nullptr;
  AC_INFO("CAudioCtrl::RemoveAVSyncControl remove done 0x%x ", 0u);
}

void CAudioCtrl::OnReceivedIndex(uint32_t length, const uint8_t* bytes, uint32_t fileId) {
  if (bytes == nullptr || length == 0) return;
  std::lock_guard<std::mutex> lock(m_IndexLock);
  if (m_pIndex) m_pIndex->Append(length, bytes, fileId);
}

// Goes round the queues and the sync point: the bytes reach the channel at once, whatever the play
// state.
int CAudioCtrl::PlayVoice(int channel, const uint8_t* bytes, int length) {
  if (channel < 0 || channel >= kPlayChannels || !m_pChannels[channel] || bytes == nullptr || length <= 0) return -1;
  return m_pChannels[channel]->ReceiveData(bytes, length, 0);
}

int CAudioCtrl::SetSyncTimeStamp(unsigned long id, unsigned long timeStamp) {
  if (m_pAVSync == nullptr) return 0;
  m_pAVSync->SetPlayTimeStamp(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_ID_TYPE_NODE, id, timeStamp);
  return 1;
}

// The flag falls first, so the tick's next run serves nothing. Queued packets stay, unlike with
// the STOP command, which empties both queues.
void CAudioCtrl::StopPlay() {
  m_bPlaying.store(false);
  CleanUp();
}

void CAudioCtrl::Swap(uint8_t* bytes, size_t length) {
  if (bytes != nullptr) std::reverse(bytes, bytes + length);
}

void CAudioCtrl::InitQVXInterface(IQVXCCPSECtl* ctl, IQVXPlayCCSink* sink) {
  m_pCompPSECtl = ctl;
  m_pPlaySink = sink;
}

void CAudioCtrl::CleanUp() {
  for (auto& c : m_pChannels) {
    if (c) c->StopPlay();
  }
}

// True only once RequestVoip has found an encryption key in the index and the decipher has
// accepted it.
bool CAudioCtrl::HasDecryptor() { return m_pDecryptor != nullptr; }

// ---------------------------------------------------------------- the tick

void CAudioCtrl::OnTimer() {
  // Awake: what is queued from here on is seen below.
  m_WakeBelow.store(0);
  // While not playing, the queues keep what arrives and m_WakeBelow stays 0, so no new packet
  // wakes the thread.
  if (!m_bPlaying.load(std::memory_order_acquire)) {
    // Play and resume wake it.
    m_Thread.SetNextTick(WithLevelReading(platform::TickThread::kUntilWoken));
    return;
  }
  // Both queues are judged against one reading of the clock. The earlier of the two packets left
  // over decides the next tick.
  const uint32_t now = static_cast<uint32_t>(GetTickCount());
  const uint64_t tel = ServeQueue(m_TelQueue, true, now);
  const uint64_t voip = ServeQueue(m_VoipQueue, false, now);
  m_Thread.SetNextTick(WithLevelReading(PacketDelay(std::min(tel, voip))));
}

// Picks the earlier of the packet's tick and the level reading, but lets a packet's tick shortly
// after the reading do both. With a reading due in 5 ms, and if kLevelRideUs were 2000, a packet
// at 7 ms keeps its 7 ms, while one at 8 ms gives 5 ms.
platform::Duration CAudioCtrl::WithLevelReading(platform::Duration delay) {
  ThreadedAudioEngineChannel* engine = m_pChannels[0]->engine_channel();
  if (!engine) return delay;
  const int64_t now =
      std::chrono::duration_cast<std::chrono::microseconds>(platform::ProcessClock().Now()).count();
  const int64_t next = engine->RideLevelClock(now);
  if (next == INT64_MAX) return delay;
  const platform::Duration reading = std::chrono::microseconds(std::max<int64_t>(next - now, 0));
  // A packet's tick a little after the reading is due carries it.
  if (delay <= reading + std::chrono::microseconds(ThreadedAudioEngineChannel::kLevelRideUs)) return delay;
  return reading;
}

platform::Duration CAudioCtrl::PacketDelay(uint64_t first) {
  const auto head = [](PointerList& q) {
    uint64_t t = kNoPacket;
    // The test notes the packet's time and then refuses it, so this is a look under the queue's
    // lock that takes nothing. An empty queue leaves kNoPacket.
    q.TakeFirstIf([&](const ACBufInfo& b) {
      t = b.time;
      return false;
    });
    return t;
  };
  // Published before the queues are looked at again: a packet queued
  // since the serving looked is either seen here or wakes the tick.
  for (;;) {
    // Say the serving left 5000 and a packet of 4800 came in while m_WakeBelow was still 0: it
    // woke nobody, but it is seen here, 4800 is published and the queues are looked at again. The
    // value only falls, so the loop ends.
    m_WakeBelow.store(first);
    const uint64_t again = std::min(head(m_TelQueue), head(m_VoipQueue));
    if (again >= first) break;
    first = again;
  }
  if (first == kNoPacket) return platform::TickThread::kUntilWoken;
  const uint32_t time = static_cast<uint32_t>(first);
  // Such a packet is dropped or played by ServeQueue at once, so there is no due time to work out.
  if (time < m_PlayStartTime.load(std::memory_order_acquire) || !m_bHaveSync.load(std::memory_order_acquire))
    return platform::Duration(0);
  // The tick that plays it is the first whose count reaches its due count;
  // the count moves on at each whole millisecond of the process clock.
  const uint32_t due = m_SyncTick.load(std::memory_order_acquire) + (time - m_SyncTime.load(std::memory_order_acquire));
  // The signed difference holds when the tick count wraps: due 5 and now 0xFFFFFFFB give 10, not a
  // huge wait.
  const int32_t ms = static_cast<int32_t>(due - static_cast<uint32_t>(GetTickCount()));
  if (ms <= 0) return platform::Duration(0);
  const platform::Duration into = platform::ProcessClock().Now() % std::chrono::milliseconds(1);
  return std::chrono::milliseconds(ms) - into;
}

// Wakes the tick only for a packet earlier than the one it sleeps for. With both queues empty it
// sleeps on kNoPacket, which has to compare above every 32-bit time so that any packet wakes it.
void CAudioCtrl::WakeFor(uint32_t time) {
  if (uint64_t{time} < m_WakeBelow.load()) m_Thread.Wake();
}

// Hands on every packet that is due and returns the time of the first that is not, or kNoPacket
// when the queue runs empty. The sync point is read once per call; a new one set meanwhile wakes
// the tick for another run.
uint64_t CAudioCtrl::ServeQueue(PointerList& queue, bool telephony, uint32_t now) {
  const uint32_t start = m_PlayStartTime.load(std::memory_order_acquire);
  const uint32_t syncTime = m_SyncTime.load(std::memory_order_acquire);
  const uint32_t syncTick = m_SyncTick.load(std::memory_order_acquire);
  const bool haveSync = m_bHaveSync.load(std::memory_order_acquire);
  for (;;) {
    // Reset in each round, or a queue that has just run empty would report the time of the packet
    // last taken.
    uint64_t left = kNoPacket;
    // Taken under the queue's lock and unlinked: from here the entry is ours.
    std::unique_ptr<ACBufInfo> entry(queue.TakeFirstIf([&](const ACBufInfo& b) {
      left = b.time;
      if (b.time < start) return true;  // to be dropped
      if (!haveSync) return true;
      // With sync time 60000 at tick 1000 and now 1200, a packet of 60200 goes (200 >= 200) and
      // one of 60201 stays. A time before the sync point gives a negative right side, so that
      // packet is due at once.
      return static_cast<int32_t>(now - syncTick) >= static_cast<int32_t>(b.time - syncTime);
    }));
    if (!entry) return left;
    if (entry->time < start || !entry->data || entry->length <= 0) continue;
    if (telephony) {
      std::unique_ptr<CRTPPacket> packet = BuildRTPPacket(entry->length, entry->data);
      // The packet is tested first, so a block that could not be built does not use up the
      // talkspurt start.
      if (packet && TakeTalkspurtStart(kTelephonyPlayChannel)) packet->set_marker_flag(true);
      if (packet)
        m_pChannels[kTelephonyPlayChannel]->ReceiveData(packet->get_buffer(), packet->get_buffer_size(), 0);
    } else {
      OnReceivedVoice(entry->length, entry->data, entry->time);
    }
  }
}

// The hold, and how late the packet came.
uint32_t CAudioCtrl::VoiceLagMs(uint32_t time, uint32_t hold, bool held) const {
  // Example: a hold of 80 ms and a packet of time 60200 handed over when the recording stands at
  // 60230 give 80 + 30 = 110. A packet that is early lowers the sum, and the result is kept within
  // 0 to 10000.
  if (!held || !m_bHaveSync.load(std::memory_order_acquire)) return 0;
  const uint32_t now = m_SyncTime.load(std::memory_order_acquire) +
                       (static_cast<uint32_t>(GetTickCount()) - m_SyncTick.load(std::memory_order_acquire));
  const int64_t lag = int64_t{hold} + static_cast<int32_t>(now - time);
  return lag <= 0 ? 0u : lag >= 10000 ? 10000u : static_cast<uint32_t>(lag);
}

// Reads and clears the channel's bit in one atomic step, so after a resume or jump one caller gets
// true and later ones get false until the bits are set again.
bool CAudioCtrl::TakeTalkspurtStart(int channel) {
  const uint32_t bit = 1u << channel;
  return (m_TalkspurtStarts.fetch_and(~bit, std::memory_order_acq_rel) & bit) != 0;
}

int CAudioCtrl::GetChannelId(uint32_t sourceId) {
  return m_Slots.GetChannelId(sourceId, static_cast<uint32_t>(GetTickCount()));
}

void CAudioCtrl::OnReceivedVoice(int length, const uint8_t* bytes, uint32_t time) {
  if (length <= 0 || !bytes) return;
  const std::span<const uint8_t> packet(bytes, static_cast<size_t>(length));
  const VoipForm form = VoipFormOf(bytes[0]);
  switch (form) {
    case VoipForm::kPair:
    case VoipForm::kPairEx:
    case VoipForm::kPairShared: {
      VoipRtpPair pair;
      const bool ok = form == VoipForm::kPair ? UnPack2VoipData(packet, pair) : UnPack2VoipData_Ex(packet, pair);
      if (!ok) return;
      const int c = GetChannelId(pair.sourceId);
      // The restart has to come before the pair goes in, since it throws away what the engine
      // holds for the channel.
      if (m_Slots.NoteSequence(c, pair.sequence, static_cast<uint16_t>(pair.secondLength)))
        m_pChannels[c]->RestartChannel();
      // The marker is the top bit of the second RTP byte, so 0x08 becomes 0x88. Length is tested
      // first: a first packet too short to carry the bit leaves the start for a later one.
      if (pair.firstLength >= 2 && TakeTalkspurtStart(c)) pair.first[1] |= 0x80;
      m_pChannels[c]->ReceiveData(pair.first, pair.firstLength, 0);
      m_pChannels[c]->ReceiveData(pair.second, pair.secondLength, 0);
      break;
    }
    case VoipForm::kFrames: {
      tagVoIPPacket_V1 v;
      if (!UnPackVoipData_V1(packet, v)) return;
      const int c = GetChannelId(v.senderId);
      bool first = true;
      // How long the engine holds the packet's first sound before the
      // output takes it, asked as soon as it has it.
      uint32_t hold = 0;
      bool held = false;
      for (int k = 0; k < v.frameCount; ++k) {
        // Shorter frames are skipped and do not count as the first, so the marker and the question
        // about the hold go to the first frame that reaches the engine.
        if (v.lengths[k] >= 13) {
          const bool firstFrame = first;
          if (first && TakeTalkspurtStart(c)) v.frames[k][1] |= 0x80;
          first = false;
          m_pChannels[c]->ReceiveData(v.frames[k], v.lengths[k], 0);
          if (firstFrame && v.timeStamp != 0) held = m_pChannels[c]->PlayoutHoldMs(hold);
        }
        v.lengths[k] = 0;
      }
      if (v.frameCount > 0 && v.timeStamp != 0) {
        uint32_t firstId = 0;
        std::string name;
        bool found = false;
        {
          std::lock_guard<std::mutex> lock(m_IndexLock);
          found = m_pIndex && m_pIndex->GetMeetingUserInfo(v.senderId, firstId, name);
        }
        // The controller is told where the sound heard stands: this packet
        // is heard only once what the engine holds before it and then what
        // the output holds before it have played.
        const uint32_t behind = hold + platform::audio::PlaybackLatencyMs();
        // A packet stamped 90000 with 80 ms held in the engine and 40 ms in the output is reported
        // as 89880. The comparison keeps a small stamp from wrapping below 0.
        const uint32_t heard = v.timeStamp > behind ? v.timeStamp - behind : 0;
        // Noted for every stamped packet, also when the sender is not in the index or there is no
        // controller. A packet whose hold is unknown counts as 0.
        platform::audio::NoteVoiceHoldMs(VoiceLagMs(time, hold, held));
        if (found && m_pAVSync)
          m_pAVSync->SetPlayTimeStamp(AV_SYNC_MEDIA_TYPE_AUDIO, AV_SYNC_ID_TYPE_NODE, firstId, heard);
      }
      break;
    }
    case VoipForm::kNothing:
      break;
    case VoipForm::kError:
      AC_INFO("get version error voice data package");
      break;
  }
}

// Wraps one telephony block in an RTP header. Without WAV information the result is null and the
// block is lost, but sequence number and timestamp stay where they were, so the next packet built
// follows on without a gap.
std::unique_ptr<CRTPPacket> CAudioCtrl::BuildRTPPacket(int length, const uint8_t* bytes) {
  uint32_t frameBytes = 0, frameMs = 0;
  uint16_t tag = 0;
  bool have = false;
  {
    std::lock_guard<std::mutex> lock(m_IndexLock);
    have = m_pIndex && m_pIndex->GetWAVInfo(frameBytes, frameMs, tag);
  }
  if (!have) {
    AC_INFO("Get WAV message ERROR in Build RTP");
    return nullptr;
  }
  auto packet = std::make_unique<CRTPPacket>(length + CRTPPacket::kFixedHeaderSize);
  packet->set_version(2);
  // WAV format tags become RTP's static payload types: 7 (mu-law) gives 0, 20 (G.723) gives 4, and
  // any other tag, A-law's 6 among them, gives 8.
  packet->set_payload_type(tag == 7 ? 0 : tag == 20 ? 4 : 8);
  packet->set_sequence_number(m_RtpSequence++);
  packet->set_timestamp(m_RtpTimeStamp);
  // Moves on by the frame size from the WAV information, not by this block's length: with 160-byte
  // frames successive packets are stamped 160 apart.
  m_RtpTimeStamp += frameBytes;
  packet->set_sync_source(m_RtpSource);
  std::memcpy(packet->get_payload_ptr(), bytes, static_cast<size_t>(length));
  packet->set_payload_size(length);
  return packet;
}

// ---------------------------------------------------------------- records

void CAudioCtrl::Queue(PointerList& queue, const uint8_t* bytes, uint32_t length, uint32_t time, bool telephony) {
  // The queue holds the new entry until ServeQueue takes it out and frees it. The wake-up must
  // follow the append, or the woken tick could look before the packet is there.
  if (queue.AppendInOrder(new ACBufInfo(bytes, static_cast<int>(length), 0, time)))
    AC_INFO(telephony ? "####tele___#### pre buffer invlid\n" : "####voip___#### pre buffer invlid\n");
  WakeFor(time);
}

void CAudioCtrl::SetTelephonySessions(const uint8_t* bytes, uint32_t count) {
  // One zeroed entry is kept past the last session, so the list is never empty after this call.
  // The caller must supply 8 * count bytes, a start and an end for each session; with count 0 the
  // bytes are not touched and may be null.
  m_TelSessions.assign(size_t(count) + 1, SessionInfo{});
  m_nTelSessions = static_cast<int>(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::memcpy(&m_TelSessions[i].startTime, bytes + 8 * size_t(i), 4);
    std::memcpy(&m_TelSessions[i].endTime, bytes + 8 * size_t(i) + 4, 4);
  }
  std::lock_guard<std::mutex> lock(m_IndexLock);
  if (m_pIndex) m_pIndex->SetTelSessionFileInfoMaxCount(static_cast<int>(count));
}

int CAudioCtrl::OnDataIndication(uint32_t channel, uint32_t subCode, uint32_t kind, uint32_t length,
                                 const unsigned char* bytes) {
  // Comes before all else, so a failed channel answers every later call with its first failure
  // code and takes nothing more in.
  if (const uint32_t failed = Failure(channel); failed != 0) return static_cast<int>(failed);
  if (subCode == QVX_PFW_SUBCODE_RENDER_OFF) return kAudioResultOk;
  if (subCode == QVX_PFW_SUBCODE_LAST_OF_DELIVERY) {
    // Only after a jump is the host told here that the channel can play.
    if (m_bJumped.load()) {
      if (m_pCompPSECtl) {
        m_pCompPSECtl->OnPlayReady(channel);
      } else {
        AC_INFO("OnDataIndication():m_pCompPSECtl==NULL");
      }
    }
    return kAudioResultOk;
  }
  if (length == 0 || bytes == nullptr) return kAudioResultOk;
  if (const uint32_t damage = TakeRecord(channel, kind, length, bytes); damage != 0) {
    ChannelFailed(channel, damage);
    return static_cast<int>(damage);
  }
  // The record itself is taken in first, because the table is built from the index and may need
  // what this last record brought.
  if (channel == kTelephonyChannel && subCode == QVX_PFW_SUBCODE_END_OF_DATA) SendTelephonyTable();
  return kAudioResultOk;
}

uint32_t CAudioCtrl::Failure(uint32_t channel) const {
  return channel == kTelephonyChannel ? m_nTelFailure : channel == kVoipChannel ? m_nVoipFailure : 0;
}

void CAudioCtrl::ChannelFailed(uint32_t channel, uint32_t code) {
  uint32_t& failure = channel == kTelephonyChannel ? m_nTelFailure : m_nVoipFailure;
  // The first damage is the one reported; a later code does not replace it.
  if (failure != 0) return;
  failure = code;
  const char* why = QvxMediaFailureText(code);
  AC_WARN("CAudioCtrl::ChannelFailed channel %u: %s (code %u)", channel, why != nullptr ? why : "a damaged record",
          code);
  // What it queued before the damage is not played either.
  (channel == kTelephonyChannel ? m_TelQueue : m_VoipQueue).CleanAllBuf();
}

// Returns 0 for a record taken or passed over, unknown kinds included, and otherwise a failure
// code that OnDataIndication turns into the channel's lasting state.
uint32_t CAudioCtrl::TakeRecord(uint32_t channel, uint32_t kind, uint32_t length, const unsigned char* bytes) {
  switch (kind) {
    case kRecordKindIndex: {
      CPSESendInitPDU pdu;
      if (QVXPduFromBytes(pdu, bytes, length) != 1) {
        if (EmptyIndexRecord(bytes, length)) break;
        return QVX_MEDIA_FAIL_INDEX_UNREADABLE;
      }
      // A new index record may bring the key, so the next voice request looks for it again.
      m_bKeyGiven = false;
      std::lock_guard<std::mutex> lock(m_IndexLock);
      if (!m_pIndex) break;
      if (channel == kTelephonyChannel) {
        // Read before the call, which may itself fill the table. A head refused because the table
        // was already full is no damage.
        const bool full = m_pIndex->TelTableFull();
        if (!m_pIndex->DecodeWAVFile(pdu.GetDataLen(), pdu.GetData(), pdu.GetFileId()) && !full)
          return QVX_MEDIA_FAIL_WAV_HEAD;
      } else if (channel == kVoipChannel) {
        // Checked before Append, so a payload found damaged adds nothing to the index.
        if (const uint32_t damage = IndexPayloadDamage(pdu.GetData(), pdu.GetDataLen()); damage != 0) return damage;
        m_pIndex->Append(pdu.GetDataLen(), pdu.GetData(), pdu.GetFileId());
      }
      break;
    }
    case kRecordKindUser: {
      CPSESendUserPDU user;
      if (QVXPduFromBytes(user, bytes, length) != 1) return QVX_MEDIA_FAIL_USER_UNREADABLE;
      // The start cuts off voice requests that reach back before the meeting; the end closes the
      // range of a request when the index knows nothing later.
      m_MeetingStartTime = user.GetStartTime();
      m_RangeEndTime = user.GetEndTime();
      break;
    }
    case kRecordKindRaw: {
      CPSESendRawPDU raw;
      if (QVXPduFromBytes(raw, bytes, length) != 1) return QVX_MEDIA_FAIL_RAW_UNREADABLE;
      if (channel == kTelephonyChannel) {
        // Telephony blocks are plain samples: any bytes play.
        Queue(m_TelQueue, raw.GetData(), raw.GetDataLen(), raw.GetTimeStamp(), true);
      } else if (channel == kVoipChannel) {
        if (raw.GetFlags() & kMediaPacketFlag) {
          std::span<const uint8_t> voice(raw.GetData(), raw.GetDataLen());
          if (m_pDecryptor) {
            // A key other than the packets' fails them all: they are
            // dropped, and the decipher traces the stretch once.
            voice = m_pDecryptor->Decipher(voice);
            // Leaving the switch returns 0: a packet that cannot be deciphered costs only itself
            // and does not fail the channel.
            if (voice.empty()) {
              m_nDecryptFailures.store(m_pDecryptor->failures());
              break;
            }
          }
          // Done on the deciphered bytes and before queueing, so the tick gets only packets whose
          // form, lengths and frames have passed.
          switch (CheckVoipPacket(voice)) {
            case VoipDamage::kForm: return QVX_MEDIA_FAIL_VOICE_FORM;
            case VoipDamage::kLength: return QVX_MEDIA_FAIL_VOICE_LENGTH;
            case VoipDamage::kFrame: return QVX_MEDIA_FAIL_VOICE_FRAME;
            case VoipDamage::kNone: break;
          }
          Queue(m_VoipQueue, voice.data(), static_cast<uint32_t>(voice.size()), raw.GetTimeStamp(), false);
        } else {
          // Raw records without the flag change the voice slots on arrival; they are not queued
          // for their time stamp.
          const DecodedSessionPdu pdu = DecodeSessionPdu(std::span<const uint8_t>(raw.GetData(), raw.GetDataLen()));
          if (pdu.damaged) return QVX_MEDIA_FAIL_SESSION_PDU;
          ApplySessionPdu(pdu, m_Slots, static_cast<uint32_t>(GetTickCount()));
        }
      }
      break;
    }
    case kRecordKindSync: {
      CPSESendSyncPDU sync;
      if (QVXPduFromBytes(sync, bytes, length) != 1) return QVX_MEDIA_FAIL_SYNC_UNREADABLE;
      SetSyncPoint(sync.GetSyncTime());
      if (m_bJumped.load() && m_pCompPSECtl) m_pCompPSECtl->OnPlayReady(channel);
      break;
    }
    case kRecordKindSessionInfo: {
      CPSESendSAInfoPDU info;
      if (QVXPduFromBytes(info, bytes, length) != 1) return QVX_MEDIA_FAIL_SESSIONS_UNREADABLE;
      // Eight bytes a session, a remainder is left out: 20 bytes give 2 sessions.
      const uint32_t count = info.GetDataLen() / 8;
      AC_INFO(" CAudioCtrl::OnDataIndication QVX_PSE_SEND_CC_SESSION_INFO_DATA TELEPHONY info number %d",
              static_cast<int>(count));
      SetTelephonySessions(info.GetData(), count);
      break;
    }
    default:
      break;
  }
  return 0;
}

// The table is built under m_IndexLock, but host and sink are called after its release. The mutex
// is not recursive, so a call back into a method that takes it would otherwise hang.
void CAudioCtrl::SendTelephonyTable() {
  std::vector<uint8_t> table;
  int n = 0;
  {
    std::lock_guard<std::mutex> lock(m_IndexLock);
    if (!m_pIndex) return;
    // CreateTelFileInfo gets writable access to the list, so it works on a copy and the stored
    // sessions stay as received.
    std::vector<SessionInfo> sessions = m_TelSessions;
    if (sessions.empty()) sessions.resize(1);
    int count = m_nTelSessions;
    m_pIndex->CreateTelFileInfo(count, sessions.data(), m_RangeEndTime);
    const TelSessionFileInfo* files = m_pIndex->GetTelSession(n);
    if (n <= 0 || files == nullptr) return;
    // An entry is four 32-bit fields and two 16-bit ones, 4 * 4 + 2 * 2 = 20 bytes; three files
    // make 60.
    table.assign(size_t(n) * 20, 0);
    for (int i = 0; i < n; ++i) {
      const TelSessionFileInfo& f = files[i];
      uint32_t frameBytes = 160, frameMs = 20;
      uint16_t tag = 0;
      if (!CIndexManager::GetWAVInfo(f, frameBytes, frameMs, tag)) {
        AC_INFO("Get WAV message ERROR in Build RTP");
        // Set again because the failed call may have written to them already.
        frameBytes = 160;
        frameMs = 20;
      }
      uint8_t* e = table.data() + size_t(i) * 20;
      Put32(e, f.startTime);
      Put32(e + 4, f.endTime);
      Put32(e + 8, f.dataLength);
      Put32(e + 12, f.fileId);
      Put16(e + 16, static_cast<uint16_t>(frameMs));
      Put16(e + 18, static_cast<uint16_t>(frameBytes));
    }
  }
  if (m_pCompPSECtl) m_pCompPSECtl->SetTelephonySessionTable(static_cast<uint32_t>(n), table.data());
  if (m_pPlaySink) {
    tagQVXNotifyRecord notice;
    notice.size = sizeof(tagQVXNotifyRecord);
    notice.command = QVX_NOTICE_TELEPHONY_TABLE;
    notice.param = static_cast<uint32_t>(n);
    notice.dataLength = static_cast<uint32_t>(table.size());
    // Points into the local table, so the data is there only while NotifyCommand runs.
    notice.data = table.data();
    m_pPlaySink->NotifyCommand(1, &notice);
  }
}

// From here on recording time is taken to advance one millisecond per tick. Called for PLAY,
// RESUME and each sync record; every call shifts the due times of the packets already queued.
void CAudioCtrl::SetSyncPoint(uint32_t time) {
  m_SyncTime.store(time, std::memory_order_release);
  m_SyncTick.store(static_cast<uint32_t>(GetTickCount()), std::memory_order_release);
  m_bHaveSync.store(true, std::memory_order_release);
  WakeTick();  // what is queued falls due at other times now
}

// ---------------------------------------------------------------- requests

int CAudioCtrl::NotifyRequestData(uint32_t requestId, uint32_t channel, uint32_t startTime, uint32_t endTime, int) {
  if (channel != kTelephonyChannel && channel != kVoipChannel) return kAudioResultNoRequest;
  // A reversed or empty window asks for nothing: the host must not wait.
  if (endTime <= startTime) {
    if (m_pCompPSECtl) {
      // Here the host is told ready without regard to a jump, while EmptyRequest does so only
      // after one.
      m_pCompPSECtl->RequestChannelData(requestId, channel, startTime, endTime, kRecordKindRequest, 0, nullptr);
      m_pCompPSECtl->OnPlayReady(channel);
    }
    return kAudioResultNoRequest;
  }
  return channel == kTelephonyChannel ? RequestTelephony(requestId, startTime, endTime)
                                      : RequestVoip(requestId, startTime, endTime);
}

// Answers a window the index has nothing for: the host still gets its request id back, with no
// file list, and after a jump the ready call it waits for.
int CAudioCtrl::EmptyRequest(uint32_t requestId, uint32_t channel, uint32_t start, uint32_t end) {
  if (!m_pCompPSECtl) return kAudioResultNoRequest;
  m_pCompPSECtl->RequestChannelData(requestId, channel, start, end, kRecordKindRequest, 0, nullptr);
  if (m_bJumped.load()) m_pCompPSECtl->OnPlayReady(channel);
  return kAudioResultNoRequest;
}

int CAudioCtrl::RequestTelephony(uint32_t requestId, uint32_t start, uint32_t end) {
  uint32_t realStart = 0, realEnd = 0, f = 0, fo = 0, fl = 0, l = 0, lo = 0, ll = 0;
  std::vector<tagReqFileInfo> files;
  {
    std::lock_guard<std::mutex> lock(m_IndexLock);
    if (!m_pIndex || !m_pIndex->GetTelOffset(start, end, realStart, realEnd, f, fo, fl, l, lo, ll)) {
      AC_INFO("Can not getTelOffSet %d to %d", static_cast<int>(start), static_cast<int>(end));
      return EmptyRequest(requestId, kTelephonyChannel, start, end);
    }
    // The test l < f comes first because the unsigned subtraction would wrap to a huge count.
    if (l < f || (l - f) / kFileIdStep >= kMaxRequestFiles) return EmptyRequest(requestId, kTelephonyChannel, start, end);
    // First 3000 and last 6000 make n = 4: 3000 and 6000 carry the offsets and lengths just found,
    // while 4000 and 5000 get their own offset and length 0.
    const uint32_t n = l == f ? 1 : (l - f) / kFileIdStep + 1;
    files.push_back({f, fo, fl});
    for (uint32_t k = 1; k + 1 < n; ++k) {
      const uint32_t id = f + kFileIdStep * k;
      files.push_back({id, m_pIndex->GetTelSessionOffset(id), 0});
    }
    if (n >= 2) files.push_back({l, lo, ll});
  }
  return SendRequest(requestId, kTelephonyChannel, start, end, realStart, realEnd, files);
}

// Everything wanted from the index is fetched under one lock, so start, end and next file time
// belong to the same state of it. The key is handed on after the release, as that calls into
// another bundle.
int CAudioCtrl::RequestVoip(uint32_t requestId, uint32_t start, uint32_t end) {
  uint32_t fo = 0, fl = 0, f = 0, realStart = 0, ignored = 0;
  uint32_t lo = 0, ll = 0, l = 0, after = 0;
  uint32_t nextFileTime = 0;
  tagEncrypt_key* key = nullptr;
  bool haveKey = false;
  {
    std::lock_guard<std::mutex> lock(m_IndexLock);
    if (!m_pIndex) return EmptyRequest(requestId, kVoipChannel, start, end);
    if (!m_bKeyGiven) haveKey = m_pIndex->GetEncryptKey(key) && key && key->bEncryption != 0;
    m_pIndex->GetOffset(start, fo, fl, f, realStart, ignored);
    m_pIndex->GetOffset(end, lo, ll, l, ignored, after);
    if (f != 0 && after == 0) nextFileTime = m_pIndex->GetNextFileTime(l);
  }
  if (!m_bKeyGiven) {
    if (haveKey) {
      SetSessionEncryptKey(key);
      CreateDecryptor(*key);
    }
    // Set also when no key was found, so the index is searched for one only once until another
    // index record comes.
    m_bKeyGiven = true;
  }
  // Stands after the key handling, so even a window without data leaves the key given.
  if (f == 0) return EmptyRequest(requestId, kVoipChannel, start, end);
  if (realStart < m_MeetingStartTime) {
    AC_WARN("warning dwRealStartTime1 %d < meeting StartTime %d", static_cast<int>(realStart),
            static_cast<int>(m_MeetingStartTime));
    realStart = m_MeetingStartTime;
  }
  // The end of the range falls back step by step: the time after the window's last entry, then the
  // next file's time, then the end from the user record.
  uint32_t realEnd = after;
  if (realEnd == 0) realEnd = nextFileTime;
  if (realEnd == 0) realEnd = m_RangeEndTime;
  // A last file before the first, or a span no recording has, is a damaged index.
  if (l < f || (l - f) / kFileIdStep >= kMaxRequestFiles) return EmptyRequest(requestId, kVoipChannel, start, end);
  std::vector<tagReqFileInfo> files;
  const bool endHasSuccessor = after != 0;
  if (f == l) {
    // From the first entry's offset to the end of the last: fo 1000, lo 5000 and ll 300 give 4300.
    // With no entry after the end the length is left 0.
    const uint32_t length = endHasSuccessor ? lo - fo + ll : 0;
    if (endHasSuccessor && length == 0) {
      AC_INFO("Can not getTelsession data %d to %d, for request fileNum = %d", static_cast<int>(start),
              static_cast<int>(end), 0);
      return EmptyRequest(requestId, kVoipChannel, start, end);
    }
    files.push_back({f, fo, length});
  } else {
    // First 2000 and last 4000 give n = 3: 2000 is read from the offset found, 3000 and 4000 from
    // kDataFileHeader on.
    const uint32_t n = (l - f) / kFileIdStep + 1;
    files.push_back({f, fo, 0});
    for (uint32_t k = 1; k + 1 < n; ++k) files.push_back({f + kFileIdStep * k, kDataFileHeader, 0});
    files.push_back({l, kDataFileHeader, endHasSuccessor ? lo + ll : 0});
  }
  return SendRequest(requestId, kVoipChannel, start, end, realStart, realEnd, files);
}

int CAudioCtrl::SendRequest(uint32_t requestId, uint32_t channel, uint32_t start, uint32_t end, uint32_t realStart,
                            uint32_t realEnd, const std::vector<tagReqFileInfo>& files) {
  if (!m_pCompPSECtl) return kAudioResultOk;
  // The index's range ends before the window begins, so it holds nothing that was asked for.
  if (realEnd < start) {
    AC_INFO("Request time is not match, set request as NULL!");
    return EmptyRequest(requestId, channel, start, end);
  }
  CRequestPSERawPDU request;
  request.SetRequestInfo(channel, static_cast<uint32_t>(files.size()), files.data());
  const std::vector<uint8_t> bytes = QVXPduToBytes(request);
  // The host is given the range the index found, not the one it asked for. The bytes are a local
  // buffer and last only for this call.
  m_pCompPSECtl->RequestChannelData(requestId, channel, realStart, realEnd, kRecordKindRequest,
                                    static_cast<uint32_t>(bytes.size()), bytes.data());
  return kAudioResultOk;
}

// ---------------------------------------------------------------- play control

int CAudioCtrl::SetCurPlayTime(uint32_t time) {
  m_CurPlayTime.store(time);
  return kAudioResultOk;
}

int CAudioCtrl::HandlePlayCmd(uint32_t command, uint32_t time) {
  m_CurPlayTime.store(time);
  switch (command) {
    case QVX_PFW_CC_CMD_PLAY:
      // Start time and sync point are set before m_bPlaying rises, so the tick never serves this
      // play by the old ones. Packets stamped before the start time are dropped.
      m_PlayStartTime.store(time);
      SetSyncPoint(time);
      m_bPlaying.store(true);
      m_bJumped.store(false);
      for (auto& c : m_pChannels) c->StartPlay();
      WakeTick();
      break;
    case QVX_PFW_CC_CMD_PAUSE:
      // Queues and channels are left alone. The tick is not woken either; it sees the flag at its
      // next run.
      m_bPlaying.store(false);
      m_bJumped.store(false);
      break;
    case QVX_PFW_CC_CMD_RESUME:
      // One bit for each play channel, four channels would give 16 - 1 = 15, so the next packet on
      // each is marked as the start of a talkspurt.
      m_TalkspurtStarts.store((1u << kPlayChannels) - 1);
      // The voices stood still while the engine's clock ran on: taken up
      // again as they stand, the pause would count as lateness and hold
      // every later talkspurt back by up to seconds. Each voice starts afresh, as
      // after a jump; what the engine held has played out in the pause.
      platform::audio::NoteVoiceHoldMs(0);
      for (auto& c : m_pChannels) c->RestartChannel();
      m_bPlaying.store(true);
      m_bJumped.store(false);
      m_PlayStartTime.store(time);
      SetSyncPoint(time);
      WakeTick();
      break;
    case QVX_PFW_CC_CMD_STOP:
      m_bPlaying.store(false);
      m_bJumped.store(false);
      for (auto& c : m_pChannels) c->StopPlay();
      m_VoipQueue.CleanAllBuf();
      m_TelQueue.CleanAllBuf();
      // Sources are given channels anew after a stop; a jump keeps the slots.
      m_Slots.Clear();
      break;
    case QVX_PFW_CC_CMD_JUMP:
      m_TalkspurtStarts.store((1u << kPlayChannels) - 1);
      m_bPlaying.store(false);
      // While this is set, the answers to requests are followed by OnPlayReady. Playing waits for
      // a PLAY or RESUME.
      m_bJumped.store(true);
      m_VoipQueue.CleanAllBuf();
      m_TelQueue.CleanAllBuf();
      // The sound it was held by goes now: until a voice of the new time is
      // held, what is heard lags by the output alone.
      platform::audio::NoteVoiceHoldMs(0);
      // What the engine holds of the old position goes too, and with it its
      // count of each stream's sequence numbers: after a jump back they
      // come again, and an engine still counting would take the first for
      // a late packet and hold every later one back for it.
      for (auto& c : m_pChannels) c->RestartChannel();
      break;
    case QVX_PFW_CC_CMD_CLEAR: {
      AC_INFO("CAudioCtrl::HandleCtlInfo ===> QVX_PFW_CC_CMD_CLEAR");
      std::lock_guard<std::mutex> lock(m_IndexLock);
      // Replaces the index under the lock, so other users see either the old one or the new empty
      // one. Queued packets are not touched.
      m_pIndex = std::make_unique<CIndexManager>();
      break;
    }
    case QVX_PFW_CC_CMD_MUTE:
      SetPlayMute(static_cast<int8_t>(time & 0xFF));
      break;
    default:
      m_bJumped.store(false);
      return kAudioResultUnknown;
  }
  return kAudioResultOk;
}

int CAudioCtrl::HandleCtlInfo(uint32_t id, uintptr_t value, uint32_t count, const unsigned char* bytes) {
  switch (id) {
    case 1:
      m_Volume = static_cast<uint32_t>(value);
      SetPlayVolume(static_cast<int>(m_Volume));
      return kAudioResultOk;
    case 2:
      if (value) *reinterpret_cast<uint32_t*>(value) = m_Volume;
      return kAudioResultOk;
    case 3:
      if (value == kTelephonyChannel) {
        // Null bytes count as no sessions, which keeps SetTelephonySessions from reading them.
        const uint32_t n = bytes ? count / 8 : 0;
        AC_INFO(" CAudioCtrl::HandleCtlInfo QVX_PFW_CC_INFO_SESSTIME TELEPHONY info number %d", static_cast<int>(n));
        SetTelephonySessions(bytes, n);
      }
      return kAudioResultOk;
    case 4:
      if (value) *reinterpret_cast<int32_t*>(value) = m_Muted;
      return kAudioResultOk;
    default:
      return kAudioResultUnknown;
  }
}

void CAudioCtrl::SetPlayVolume(int volume) {
  for (auto& c : m_pChannels) {
    // Multiplied before dividing so that small steps survive: 50 gives 20 and 3 gives 1, where 4 /
    // 10 alone would be 0.
    if (c) c->SetPlaybackVolume(volume * 4 / 10);
  }
}

void CAudioCtrl::SetPlayMute(int8_t muted) {
  // Only the value 1 mutes. m_Volume is left as it is, so any other value brings the earlier
  // volume back.
  m_Muted = muted;
  if (muted == 1) {
    for (auto& c : m_pChannels) {
      if (c) c->SetPlaybackVolume(0);
    }
  } else {
    SetPlayVolume(static_cast<int>(m_Volume));
  }
}

// ---------------------------------------------------------------- keys

int CAudioCtrl::SetSessionEncryptKey(const tagEncrypt_key* key) {
  if (!key) return 0;
  const std::string folder = PluginFolder();
  if (folder.empty()) return 0;
  // Opened only to learn its identifier; the function is then taken from the copy already loaded.
  std::unique_ptr<platform::Bundle> info = platform::Bundle::OpenNamed(folder, "QVXSess.bundle");
  if (!info) return 0;
  platform::Bundle* reader = platform::Bundle::FindLoaded(info->Identifier());
  if (!reader) return 0;  // the host loads it; never here
  using Proc = int (*)(uint32_t, uint32_t, uint32_t, const char*, int, uint8_t, uint8_t*, int);
  auto proc = reinterpret_cast<Proc>(reader->GetFunction("SetMmEncryInfo"));
  if (!proc) return 0;
  // A writable copy, as the function takes a non-const pointer. The length from the key is cut to
  // the array's capacity so that a larger one cannot read past it.
  std::vector<uint8_t> iv(key->byIV, key->byIV + std::min<uint32_t>(key->dwIVLen, kEncryptIVCapacity));
  const int rv = proc(key->dwConfID, key->dwSiteID, key->dwMeetingKey, reinterpret_cast<const char*>(key->byRandomNum),
                      key->dwRandomNumLen, key->byKeyVersion, iv.empty() ? nullptr : iv.data(),
                      static_cast<int>(iv.size()));
  AC_WARN("CAudioCtrl::pSetSessionEncrypt byVersion = %d ", key->byKeyVersion);
  // Only the low byte comes back: 1 stays 1, and -1 becomes 255.
  return static_cast<uint8_t>(rv);
}

void CAudioCtrl::CreateDecryptor(const tagEncrypt_key& key) {
  // A decipher once made is kept. If Init fails none is stored, and a later index record lets the
  // next voice request try again.
  if (m_pDecryptor) return;
  auto d = std::make_unique<CVoipDecipher>();
  if (d->Init(key)) m_pDecryptor = std::move(d);
}
