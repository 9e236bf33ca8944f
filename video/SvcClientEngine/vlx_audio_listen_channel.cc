/*
 * Turns received packets into ordered, decoded frames for a renderer. InputPacket unpacks each
 * packet into a reorder slot and, once enough slots are filled, takes the oldest, lets Repair use
 * FEC data to restore a lost neighbour, and passes the result to Play. Play decrypts, decodes,
 * starts or restarts the renderer as the format requires, and bridges a sequence gap with Conceal
 * before Output delivers the frame. OnTimer drains the same slots when input stalls. The helpers
 * on this path take no lock themselves and rely on their caller holding m_Mutex.
 */
#include "video/SvcClientEngine/vlx_audio_listen_channel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "video/common/vlx_trace.h"

using Guard = CVlxMutexGuardT<CVlxMutex>;

CAudioListenChannel::CAudioListenChannel(IVlxEngine* engine, unsigned long ssrc)
    : m_uSourceId(static_cast<unsigned int>(ssrc)), m_pEngine(engine) {
  m_Codec.Initialize();
  // Sequence numbers are stored here as 0 to 65535, so -1 marks an unused entry that can match no
  // packet.
  std::fill(std::begin(m_History), std::end(m_History), -1);
  for (int i = 0; i < kTail; ++i) {
    // Raised-cosine ramp: i = 0 gives 0 and i = 159 gives almost 1. The two tables add up to 1 at
    // every index, so a crossfade between equal signals keeps their level.
    m_FadeIn[i] = static_cast<float>((1 - std::cos(i * 6.283186 / 319)) * 0.5);
    m_FadeOut[i] = 1 - m_FadeIn[i];
  }
  // Scheduled last, so the codec, history and fade tables are ready before OnTimer can run.
  m_Timer.Schedule(this, VLX_::CCmTimeValue(0, 30000), 0);
}

CAudioListenChannel::~CAudioListenChannel() {
  VLX_INFO_TRACE("CAudioListenChannel::~CAudioListenChannel delete instance");
  Guard guard(m_Mutex);
  m_Codec.Uninitialize();
  StopPlayer();
  m_Timer.Cancel();
}

// Compares 16-bit sequence numbers across the wrap. With a = 65535 and b = 1 the difference is
// 65534, so a counts as older; with the two swapped it is -65534, so a counts as newer. Equal
// numbers count as older, which makes the callers drop a repeat of the last played packet.
bool CAudioListenChannel::IsOlder(uint32_t a, uint32_t b) {
  const int32_t d = static_cast<int32_t>(a - b);
  return (d >= -10000 && d <= 0) || d >= 10000;
}

int CAudioListenChannel::SetAVSyncListenController(IAVSyncListenController* c) {
  Guard guard(m_Mutex);
  // Remembered even without a renderer: SetExternalRender and StartPlayer pass it on later.
  m_pSync = c;
  if (m_pRender != nullptr) m_pRender->SetAVSyncListenController(c);
  return 0;
}

int CAudioListenChannel::SetStatusNotifySink(IVlxAudioNotifySink* s) {
  Guard guard(m_Mutex);
  m_pSink = s;
  if (m_pRender != nullptr) m_pRender->SetStatusNotifySink(s);
  return 0;
}

int CAudioListenChannel::EnableEncrypt(bool enable) {
  m_bEncrypt = enable;
  return 0;
}

int CAudioListenChannel::SetExternalEncrypt(IVlxEncryptSink* cipher) {
  Guard guard(m_Mutex);
  // A non-null cipher is what makes Play decrypt; with null the payload goes to the decoder as
  // received.
  m_pCipher = cipher;
  return 0;
}

int CAudioListenChannel::SetExternalRender(IVlxAudioRender* r) {
  Guard guard(m_Mutex);
  if (m_pRender != nullptr && m_pRender != r) {
    // The old renderer must be stopped while m_pRender still points to it. This also clears
    // m_bStarted, so the next media packet sets up the codec again and starts the new renderer.
    StopPlayer();
    m_pRender->SetAVSyncListenController(nullptr);
  }
  m_pRender = r;
  if (r != nullptr) {
    r->SetAVSyncListenController(m_pSync);
    r->SetStatusNotifySink(m_pSink);
    r->SetBufferSize(m_uSourceId, m_uMinBuf, m_uMaxBuf);
  }
  return 0;
}

int CAudioListenChannel::ClearOldData() {
  Guard guard(m_Mutex);
  // The queue is emptied even when there is no renderer and the call returns -202.
  for (Slot& s : m_Slots) s.filled = false;
  return m_pRender != nullptr ? m_pRender->ClearOldData() : -202;
}

int CAudioListenChannel::SetBufferSize(unsigned int minFrames, unsigned int maxFrames) {
  Guard guard(m_Mutex);
  // The sizes are stored only after the renderer accepts them, so SetExternalRender never hands a
  // refused pair to the next renderer.
  if (m_pRender == nullptr || m_pRender->SetBufferSize(m_uSourceId, minFrames, maxFrames) != 0) return -202;
  m_uMinBuf = minFrames;
  m_uMaxBuf = maxFrames;
  return 0;
}

int CAudioListenChannel::SetDeviceID(int device) {
  Guard guard(m_Mutex);
  m_nDevice = device;
  // A running renderer is restarted because the device is passed only in StartRender. If the
  // restart fails, m_bStarted stays false and the next media packet tries again.
  if (m_bStarted) {
    StopPlayer();
    StartPlayer();
  }
  return 0;
}

int CAudioListenChannel::GetPayloadType(unsigned long&, unsigned long&) { return 0; }

// The first argument is ignored, since Play accepts a fixed media payload type; only the FEC type
// can be set.
int CAudioListenChannel::SetPayloadType(unsigned long, unsigned long fec) {
  Guard guard(m_Mutex);
  m_ulFecType = fec;
  return 0;
}

int CAudioListenChannel::GetReorderSize() {
  Guard guard(m_Mutex);
  return m_nReorder;
}

bool CAudioListenChannel::IsPlayerStarted() {
  Guard guard(m_Mutex);
  return m_bStarted;
}

int CAudioListenChannel::StartPlayer() {
  // Having no renderer is not an error, but m_bStarted stays false, so Play comes back here with
  // each later media packet until a renderer is set.
  if (m_pRender == nullptr) return 0;
  const int channels = std::max(m_Format.nChannels, 1);
  const int rate = std::max(m_Format.nSampleRate, 1);
  // Needs m_Format and m_nFrameBytes set beforehand. For 960 bytes of 16-bit mono at 16000 Hz: 960
  // / 2 / 1 * 1000 / 16000 = 30 ms. The lower bounds of 1 above prevent a division by zero.
  m_uMsPerFrame = static_cast<unsigned int>(m_nFrameBytes / (m_Format.nBitsPerSample / 8) / channels * 1000 / rate);
  VLX_INFO_TRACE("CAudioListenChannel::StartPlayer,channels = " << channels << ", nSamplerate=" << rate
                                                               << ",m_uMSPerFrame=" << m_uMsPerFrame);
  const int rv = m_pRender->StartRender(rate, channels, m_uSourceId, m_nDevice, static_cast<unsigned>(m_nFrameBytes),
                                        m_uMsPerFrame);
  m_pRender->SetAVSyncListenController(m_pSync);
  m_pRender->SetStatusNotifySink(m_pSink);
  if (rv != 0) return rv;
  m_bStarted = true;
  return 0;
}

void CAudioListenChannel::StopPlayer() {
  if (m_bStarted && m_pRender != nullptr) m_pRender->StopRender();
  m_bStarted = false;
}

// Returns the slot index of the oldest packet, or -1 when the window is empty, and counts the
// filled slots on the way. Only the first m_nReorder slots take part.
int CAudioListenChannel::SelectOldest(int& filled) const {
  int chosen = -1;
  filled = 0;
  for (int i = 0; i < m_nReorder; ++i) {
    const Slot& s = m_Slots[i];
    if (!s.filled) continue;
    ++filled;
    if (chosen < 0) {
      chosen = i;
      continue;
    }
    const Slot& c = m_Slots[chosen];
    const uint32_t a = static_cast<uint32_t>(s.param.nSequence), b = static_cast<uint32_t>(c.param.nSequence);
    if (a == b) {
      if (IsFec(c) && !IsFec(s)) chosen = i;  // the media packet over its FEC twin
    } else if (IsOlder(a, b)) {
      chosen = i;
    }
  }
  return chosen;
}

// An FEC packet numbered t is used as the XOR of media packets t - 1 and t, so either one can be
// restored from the other. Returns the slot to play now, which is either the selected one or the
// slot holding a restored predecessor.
int CAudioListenChannel::Repair(int selected, const char* trace) {
  Slot& sel = m_Slots[selected];
  const uint32_t s = static_cast<uint16_t>(sel.param.nSequence);
  int found = -1;
  for (int pass = 0; pass < 2 && found < 0; ++pass) {
    // Pass 0 looks for FEC that can restore the packet before the selected one, pass 1 for FEC
    // that can restore the one after it. The predecessor comes first because it has to be played
    // first.
    const uint32_t want = static_cast<uint16_t>(s + static_cast<uint32_t>(pass));
    for (int i = 0; i < m_nReorder; ++i) {
      const Slot& f = m_Slots[i];
      if (i != selected && f.filled && IsFec(f) && static_cast<uint32_t>(f.param.nSequence) == want) {
        found = i;
        break;
      }
    }
  }
  if (found < 0) return selected;
  Slot& fec = m_Slots[found];
  const uint32_t t = static_cast<uint32_t>(fec.param.nSequence);
  auto rebuild = [&] {
    // The result replaces the FEC data in its own slot and keeps the FEC length; a shorter
    // selected packet counts as padded with zeros. This works on payloads as received, so Play
    // decrypts a restored packet like any other.
    for (int i = 0; i < fec.length; ++i) fec.data[static_cast<size_t>(i)] ^= i < sel.length ? sel.data[static_cast<size_t>(i)] : 0;
  };
  if (t == s) {
    // If the predecessor was the last packet played, nothing is missing and the FEC packet is used
    // up. With FEC 11, selected 11 and last played 9, packet 10 is restored and returned instead,
    // while 11 stays queued for a later call.
    if (m_uLastSeq == static_cast<uint16_t>(s - 1)) {
      fec.filled = false;
      return selected;
    }
    rebuild();
    fec.param.dwTimestamp = sel.param.dwTimestamp - 30;
    fec.param.nSequence = static_cast<uint16_t>(t - 1);
    VLX_INFO_TRACE(trace << fec.param.nSequence);
    return found;
  }
  for (int i = 0; i < m_nReorder; ++i) {
    const Slot& m = m_Slots[i];
    // The successor is already queued, so the FEC packet has nothing to add.
    if (m.filled && !IsFec(m) && static_cast<uint32_t>(m.param.nSequence) == static_cast<uint16_t>(s + 1)) {
      fec.filled = false;
      return selected;
    }
  }
  rebuild();
  fec.param.dwTimestamp = sel.param.dwTimestamp + 30;
  fec.param.nSequence = static_cast<uint16_t>(s + 1);
  // Taking the media type turns the slot into an ordinary queued packet. With 10 selected and 11
  // missing, 10 plays now and the restored 11 waits its turn; left as FEC, it would be dropped
  // when it became the oldest.
  fec.param.nPayloadType = sel.param.nPayloadType;
  VLX_INFO_TRACE(trace << fec.param.nSequence);
  return selected;
}

// Builds one substitute frame from the last two frames and renders it. It also rewrites m_Tail and
// the start of the current frame in place, despite the const parameter, so it must run before
// Output reads either of them.
void CAudioListenChannel::Conceal(const int16_t* current, int currentBytes, uint32_t ts) {
  int16_t frame[480] = {};
  const int16_t* l1 = m_Recent[1];
  const int16_t* l2 = m_Recent[0];
  int16_t* cur = const_cast<int16_t*>(current);
  if (m_nDurationMs == 30) {
    // The held-back tail fades out into the older frame from sample 160 on. The substitute then
    // continues with the rest of that frame and the first 160 samples of the newer one. Samples
    // 160 onward of the newer frame become the new tail, and its samples from 320 on fade into the
    // current frame, so each joint is continuous.
    for (int i = 0; i < kTail; ++i) frame[i] = static_cast<int16_t>(m_FadeIn[i] * l2[160 + i] + m_FadeOut[i] * m_Tail[i]);
    std::memcpy(frame + 160, l2 + 320, 160 * sizeof(int16_t));
    std::memcpy(frame + 320, l1, 160 * sizeof(int16_t));
    std::memcpy(m_Tail, l1 + 160, sizeof m_Tail);
    for (int i = 0; i < kTail; ++i) cur[i] = static_cast<int16_t>(cur[i] * m_FadeIn[i] + l1[320 + i] * m_FadeOut[i]);
  } else {
    // 20 ms: pieces of the last 320 samples of each.
    for (int i = 0; i < kTail; ++i) frame[i] = static_cast<int16_t>(m_FadeIn[i] * l2[160 + i] + m_FadeOut[i] * m_Tail[i]);
    std::memcpy(frame + 160, l2 + 160, 80 * sizeof(int16_t));
    std::memcpy(m_Tail, l2 + 160, sizeof m_Tail);
    for (int i = 0; i < kTail; ++i) cur[i] = static_cast<int16_t>(cur[i] * m_FadeIn[i] + l1[160 + i] * m_FadeOut[i]);
  }
  m_pRender->RenderFrame(m_uSourceId, reinterpret_cast<unsigned char*>(frame), currentBytes, &m_Format, ts);
}

void CAudioListenChannel::Output(const int16_t* pcm, int bytes, uint32_t ts) {
  const int samples = bytes / 2;
  // Output runs kTail samples behind the decoder: the held-back tail goes first, then all but the
  // last kTail samples of this frame. The byte count is unchanged, and the part still held is what
  // Conceal can blend if the next packet is lost. The frame must have at least kTail samples.
  std::memcpy(m_Out, m_Tail, sizeof m_Tail);
  std::memcpy(m_Out + kTail, pcm, static_cast<size_t>(samples - kTail) * sizeof(int16_t));
  std::memcpy(m_Tail, pcm + samples - kTail, sizeof m_Tail);
  // m_Recent[1] is the newest frame and m_Recent[0] the one before. Clearing first leaves zeros
  // behind a 20 ms frame, which does not reach as far as a 30 ms one.
  std::memcpy(m_Recent[0], m_Recent[1], sizeof m_Recent[1]);
  std::memset(m_Recent[1], 0, sizeof m_Recent[1]);
  std::memcpy(m_Recent[1], pcm, static_cast<size_t>(samples) * sizeof(int16_t));
  if (m_pRender != nullptr)
    m_pRender->RenderFrame(m_uSourceId, reinterpret_cast<unsigned char*>(m_Out), bytes, &m_Format, ts);
}

// Every way out clears the slot's filled flag, so a packet is consumed once whether or not it
// plays. Returns 0 or an error code, and an error makes OnTimer stop draining.
int CAudioListenChannel::Play(int index, bool fromTimer) {
  Slot& p = m_Slots[index];
  const bool fec = IsFec(p);
  if (static_cast<unsigned long>(p.param.nPayloadType) != 9 && !fec) {
    VLX_INFO_TRACE("CAudioListenChannel::InputPacket codec type error");
    p.filled = false;  // a stray packet must not block the queue
    return -203;
  }
  // Only a media packet may set the format. A restored predecessor still carries the FEC type and
  // is decoded with the settings in force.
  if (!m_bStarted && !fec) {
    m_Format = {1, p.param.nSampleRate, p.param.nChannels, 16};
    tagVlxAudioCodecProperty prop = {0, p.param.nSampleRate, p.param.nChannels};
    if (m_Codec.SetProperty(&prop) != 0) {
      VLX_INFO_TRACE("CAudioListenChannel::InputPacket set codec error");
      p.filled = false;
      return -203;
    }
    VLX_INFO_TRACE("CAudioListenChannel::InputPacket start, channels = " << p.param.nChannels
                                                                         << ", nSamplerate=" << p.param.nSampleRate);
  }
  unsigned char* payload = p.data.data();
  int length = p.length;
  unsigned char* plain = nullptr;
  if (m_pCipher != nullptr) {
    int outLength = 0;
    const int rv = m_pCipher->Decrypt(payload, length, &plain, outLength);
    if (rv != 0 || plain == nullptr || outLength <= 0) {
      // The cipher allocates the plain block and must free it, even when it reports failure.
      if (plain != nullptr) m_pCipher->FreeBlock(plain);
      p.filled = false;  // a packet that does not decrypt is dropped
      return rv != 0 ? rv : -1;
    }
    payload = plain;
    length = outLength;
  }
  // Must come before decoding; only the channel count is changed in the codec's current property.
  if (p.param.nChannels != m_Format.nChannels) {
    tagVlxAudioCodecPropertyArray a{};
    m_Codec.GetPropertyArray(&a);
    tagVlxAudioCodecProperty prop = *a.pProperties;
    prop.nChannels = p.param.nChannels;
    m_Codec.SetProperty(&prop);
  }
  void* decoded = nullptr;
  int decodedBytes = 0;
  const int rv = m_Codec.DecodeFrame(payload, length, &decoded, decodedBytes);
  // The payload may point into this block, so it is freed only after decoding.
  if (plain != nullptr) m_pCipher->FreeBlock(plain);
  if (rv != 0 || decoded == nullptr || decodedBytes < 1) {
    VLX_INFO_TRACE((fromTimer ? "CAudioListenChannel::OnTimer decode frame error"
                              : "CAudioListenChannel::InputPacket decode frame error"));
    p.filled = false;
    return rv != 0 ? rv : -1;
  }
  // At 16-bit mono and 16000 Hz, 960 bytes are 480 samples or 30 ms, and 640 bytes are 320 samples
  // or 20 ms. Other sizes leave the last duration in place.
  if (decodedBytes == 960) m_nDurationMs = 30;
  if (decodedBytes == 640) m_nDurationMs = 20;
  p.filled = false;
  const tagVlxPacketParam param = p.param;
  if (!m_bStarted && !fec) {
    // Set before StartPlayer, which derives the frame duration from it.
    m_nFrameBytes = decodedBytes;
    if (StartPlayer() != 0) {
      VLX_INFO_TRACE("CAudioListenChannel::InputPacket StartPlayer error");
      return -201;
    }
  } else if (!fec && (param.nSampleRate != m_Format.nSampleRate || param.nChannels != m_Format.nChannels ||
                      decodedBytes != m_nFrameBytes)) {
    VLX_INFO_TRACE("CAudioListenChannel::InputPacket format change reStartPlayer,channels = "
                   << param.nChannels << ", nSamplerate=" << param.nSampleRate);
    // Stop first, then change the format, then start, because StartRender receives rate, channels
    // and frame size only once per start.
    StopPlayer();
    m_Format = {1, param.nSampleRate, param.nChannels, 16};
    m_nFrameBytes = decodedBytes;
    if (StartPlayer() != 0) return -201;
  }

  auto* pcm = static_cast<int16_t*>(decoded);
  // The delay and concealment stage takes mono frames of 20 or 30 ms.
  const bool staged = m_Format.nChannels == 1 && (decodedBytes == 960 || decodedBytes == 640);
  const uint32_t q = static_cast<uint16_t>(param.nSequence);
  // With 7 played last, packet 8 passes (7 < 7 is false) and packet 9 triggers concealment (7 <
  // 8). One substitute frame is made however long the gap is, and only once an earlier frame has
  // been played.
  if (staged && m_uLastSeq < q - 1 && m_pRender != nullptr && m_bPrevious) {
    VLX_INFO_TRACE((fromTimer ? "CAudioListenChannel::OnTimer drop last= " : "CAudioListenChannel::InputPacket drop last= ")
                   << m_uLastSeq << ",current=" << q);
    uint32_t ts;
    if (m_nDurationMs == 30) {
      // Small timestamps are held at 0 because the unsigned subtraction would wrap to a huge
      // value.
      ts = param.dwTimestamp < 31 ? 0 : param.dwTimestamp - 30;
    } else {
      ts = param.dwTimestamp < 248 ? 0 : param.dwTimestamp / 8 - 30;
    }
    Conceal(pcm, decodedBytes, ts);
  }
  m_uLastSeq = q;
  // After a jump of more than 1000 the stored frames no longer lead up to this one. They are
  // cleared before Output runs, so this frame starts the new history.
  if (param.dwTimestamp - m_uLastTs > 1000) {
    std::memset(m_Recent, 0, sizeof m_Recent);
    if (fromTimer) {
      VLX_INFO_TRACE("CAudioListenChannel::OnTimer timestamp diff too big reset plc current timestamp = "
                     << param.dwTimestamp << "last timestamp = " << m_uLastTs);
    } else {
      VLX_INFO_TRACE("CAudioListenChannel::inputpacket timestamp diff too big reset plc current timestamp = "
                     << param.dwTimestamp << "last timestamp = " << m_uLastTs);
    }
  }
  m_uLastTs = param.dwTimestamp;
  m_bPrevious = true;
  // Timestamps of 20 ms streams are divided by 8 for the renderer, so 1600 becomes 200; those of
  // 30 ms streams pass unchanged.
  const uint32_t ts = m_nDurationMs == 20 ? param.dwTimestamp / 8 : param.dwTimestamp;
  if (staged) {
    Output(pcm, decodedBytes, ts);
  } else if (decodedBytes <= kMaxFrameBytes && m_pRender != nullptr) {
    std::memcpy(m_Out, pcm, static_cast<size_t>(decodedBytes));
    m_pRender->RenderFrame(m_uSourceId, reinterpret_cast<unsigned char*>(m_Out), decodedBytes, &m_Format, ts);
  }
  return 0;
}

int CAudioListenChannel::InputPacket(unsigned char* data, int length, unsigned long, unsigned long) {
  tagVlxPacketParam param{};
  void* payload = nullptr;
  int payloadLength = 0;
  const int unpacked = m_Unpack.DoUnPack(data, length, &param, &payload, payloadLength);
  if (unpacked != 0) {
    VLX_INFO_TRACE("CAudioListenChannel::InputPacket unpack error");
    return unpacked;
  }
  Guard guard(m_Mutex);
  // Any packet that unpacks restarts the stall count, so OnTimer drains only after input has
  // really paused.
  m_nStall = 0;
  // Slots share one buffer size. A payload larger than any before it reallocates them all, which
  // also discards the packets queued so far.
  if (m_nSlotBuffer == 0 || payloadLength > m_nSlotBuffer) {
    m_nSlotBuffer = payloadLength;
    for (Slot& s : m_Slots) {
      s.data.assign(static_cast<size_t>(payloadLength), 0);
      s.filled = false;
    }
  }
  int target = -1;
  for (int i = 0; i < m_nReorder; ++i) {
    if (!m_Slots[i].filled) {
      target = i;
      break;
    }
  }
  if (target < 0) {
    // With no free slot in the window, slot 0 is overwritten whatever it holds, so the newest
    // arrival is kept.
    target = 0;
    VLX_INFO_TRACE("CAudioListenChannel::InputPacket overwrite num 0");
  }
  Slot& slot = m_Slots[target];
  slot.param = param;
  std::memcpy(slot.data.data(), payload, static_cast<size_t>(payloadLength));
  slot.length = payloadLength;
  slot.filled = true;

  int filled = 0;
  const int selected = SelectOldest(filled);
  // Waits until the window is nearly full, so late packets can still be sorted in: a window of 4
  // needs 4 filled slots (3.4 rounded up), a window of 8 needs 7. Each arrival then takes out at
  // most one slot.
  if (selected < 0 || filled < 0.85 * m_nReorder) return 0;
  Slot& sel = m_Slots[selected];
  // Media wins a tie and lower numbers go first, so an FEC packet is picked only when neither
  // packet it covers is queued, and it has nothing left to be combined with.
  if (IsFec(sel)) {
    sel.filled = false;
    return 0;
  }
  const uint32_t seq = static_cast<uint16_t>(sel.param.nSequence);
  if (m_bStarted && IsOlder(seq, m_uLastSeq)) {
    sel.filled = false;
    // A number found in the history is a plain duplicate and says nothing about reordering, so
    // only other late packets may widen the window.
    if (std::find(std::begin(m_History), std::end(m_History), static_cast<int>(seq)) != std::end(m_History)) {
      VLX_INFO_TRACE("CAudioListenChannel::InputPacket already received this packet sequence = " << seq);
    } else {
      const int lateness = static_cast<int>(m_uLastSeq - seq);
      // A packet 5 behind in a window of 8 exceeds half of it, so the window grows to 10. The
      // clamp keeps it within the slot array, and it never shrinks below 4.
      if (lateness > m_nReorder / 2) m_nReorder = 2 * lateness;
      m_nReorder = std::clamp(m_nReorder, 4, kSlots);
      VLX_INFO_TRACE("CAudioListenChannel::InputPacket drop fec packets or older packet, current= "
                     << seq << "played = " << m_uLastSeq << ", disorder size =  " << lateness
                     << ", m_nReorderBufferSize =  " << m_nReorder);
    }
    return 0;
  }
  m_History[m_nHistoryAt] = static_cast<int>(seq);
  // Ring of the last 128 selected numbers; the oldest entry is overwritten.
  m_nHistoryAt = (m_nHistoryAt + 1) % 128;
  const int play = Repair(selected, "CAudioListenChannel::InputPacket recover= ");
  return Play(play, false);
}

void CAudioListenChannel::OnTimer(CVlxTimer*) {
  Guard guard(m_Mutex);
  ++m_nStall;
  // Waits for m_nReorder ticks without input, so a wider window also waits longer. Nothing is
  // drained before the first packet has arrived and the player has started.
  if (m_nStall < m_nReorder || m_nSlotBuffer == 0 || !m_bStarted) return;
  // The fill threshold of InputPacket does not apply here, since no more packets may come to reach
  // it. The round limit bounds the time spent under the lock.
  for (int round = 0; round < m_nReorder; ++round) {
    int filled = 0;
    const int selected = SelectOldest(filled);
    if (selected < 0) return;  // keeps counting: the next tick drains again
    Slot& sel = m_Slots[selected];
    const uint32_t seq = static_cast<uint16_t>(sel.param.nSequence);
    if (IsFec(sel) || IsOlder(seq, m_uLastSeq)) {
      VLX_INFO_TRACE("CAudioListenChannel::OnTimer drop fec packets or older packet, current= " << seq << "played = "
                                                                                               << m_uLastSeq);
      sel.filled = false;
      continue;
    }
    const int play = Repair(selected, "CAudioListenChannel::OnTimer recover= ");
    VLX_INFO_TRACE("CAudioListenChannel::OnTimer timestamp current timestamp = " << m_Slots[play].param.dwTimestamp);
    // Leaving on an error keeps the stall count, so the next tick goes on with the remaining
    // packets.
    if (Play(play, true) != 0) return;
  }
  // Reached only after all rounds were used; draining then waits for another m_nReorder ticks
  // without input.
  m_nStall = 0;
}
