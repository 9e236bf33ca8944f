/*
 * Measures received Opus packets per source and turns the counts into ratings. OnFlowMediaSnoop
 * finds or claims a block for the SSRC and puts the parsed packet into a window of about 3 s of
 * RTP time; losses are counted as packets leave it, so a late arrival can still fill a gap.
 * GetOoEParam closes the period, rates the sources with enough voice and blends them by energy.
 * Block states are 0 unused, 4 collecting, 1 closed with its window kept, and 3 idle. Where locks
 * nest, m_listLock comes before a block's own locks.
 */
#include "audio/AudioEngine/qoe/tnd_qoe_measure.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "audio/AudioEngine/common/tnd_ae_errors.h"
#include "audio/AudioEngine/common/tnd_ae_globals.h"
#include "audio/AudioEngine/common/tnd_ae_trace.h"
#include "audio/codec/tnd_ae_codec_factory.h"
#include "outside/util/cm_time_value.h"

namespace {

std::atomic<long long> g_tickOriginSec{-1};

// Holds the mutex for a scope, so early returns release it too. Copying is disabled because a copy
// would unlock a second time.
class Locked {
 public:
  explicit Locked(CCmMutexThread& m) : m_(m) { m_.Lock(); }
  ~Locked() { m_.UnLock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CCmMutexThread& m_;
};

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// The signed 16-bit result keeps the order right across the wrap: 0 against 65535 gives 1, not
// -65535.
int SeqDiff(uint16_t a, uint16_t b) { return int16_t(uint16_t(a - b)); }

// The packet after a gap: quiet when its payload is short (under 12 bytes
// when it signals voice activity, under 18 otherwise).
bool LowEnergy(const QoE_RTPPacket& p) {
  // The voice flag is in the second payload byte, so a shorter payload counts as having none and
  // gets the limit of 18 bytes.
  const bool vad = p.payloadLength >= 2 && (p.payloadHead[1] & 0x80) != 0;
  return vad ? 10.0 * p.payloadLength < 120 : 10.0 * p.payloadLength < 180;
}
bool CarriesFec(const QoE_RTPPacket& p) { return p.payloadLength >= 2 && (p.payloadHead[1] & 0x40) != 0; }

float EnergyOf(const QoE_RTPPacket& p) { return std::max(1.0f, 10.0f * float(p.payloadLength)); }

// The losses of the gap in front of the newer packet p.
void Classify(const QoE_RTPPacket& p, TndQoEData::Counts& c, bool longerLowEnergy) {
  // The gap is a sequence distance, so g - 1 packets are missing: 2 means one lost, 3 means two.
  // FEC data is credited for a single loss only.
  const int g = p.gap;
  if (g == 3) {
    c.doubleLoss += 2;
    if (LowEnergy(p)) c.lowEnergyDouble += 2;
  } else if (g == 2) {
    if (CarriesFec(p)) {
      c.fec += 1;
    } else {
      c.singlePlc += 1;
      if (LowEnergy(p)) c.lowEnergySingle += 1;
    }
  } else if (g >= 4) {
    c.longer += uint32_t(g - 1);
    if (longerLowEnergy) c.lowEnergyLonger += uint32_t(g - 1);
  }
}

}  // namespace

uint32_t GetCurrentTick_ms() {
  const CCmTimeValue now = CCmTimeValue::GetTimeOfDay();
  long long origin = g_tickOriginSec.load();
  if (origin < 0) {
    long long expected = -1;
    // If several threads make the first call together, one exchange wins and the reload below
    // gives them all the same origin.
    g_tickOriginSec.compare_exchange_strong(expected, now.GetSec());
    origin = g_tickOriginSec.load();
  }
  return uint32_t((now.GetSec() - origin) * 1000 + now.GetUsec() / 1000);
}

void ResetCurrentTickOriginForTesting() { g_tickOriginSec.store(-1); }

// ---- Packets

int QoE_RTPPacket::init(const uint8_t* bytes, int len) {
  data = bytes;
  // Packet objects are recycled through the pool, so the gap and duplicate count of the previous
  // use must be cleared.
  gap = 0;
  duplicates = 0;
  payloadLength = 0;
  std::memset(payloadHead, 0, sizeof payloadHead);
  if (bytes == nullptr || len < 12) return 1;
  byte0 = bytes[0];
  byte1 = bytes[1];
  sequence = Be16(bytes + 2);
  timestamp = Be32(bytes + 4);
  ssrc = Be32(bytes + 8);
  length = len;
  if ((byte0 & 0xC0) != 0x80) return 1;
  int remaining = len;
  if ((byte0 & 0x20) != 0) {
    // The last byte of a padded packet gives the padding length. What remains must still hold the
    // fixed header.
    remaining -= bytes[len - 1];
    if (remaining < 12) return 1;
  }
  int header = 12 + 4 * (byte0 & 0x0F);
  if ((byte0 & 0x10) != 0) {
    if (header + 4 > remaining) return 1;
    if (Be16(bytes + header) == 0) return 1;
    // The extension length is in 32-bit words after a 4-byte extension header. With 15
    // contributors and 2 words the payload starts at 12 + 60 + 4 + 8 = 84.
    header += 4 + 4 * Be16(bytes + header + 2);
  }
  if (remaining - header < 0) return 1;
  payloadLength = uint32_t(remaining - header);
  payloadOffset_ = header;
  // Copies at most 4 bytes; for a shorter payload the rest stays zero from the memset. This copy
  // remains readable after the caller's buffer is gone.
  std::memcpy(payloadHead, bytes + header, std::min<uint32_t>(4, payloadLength));
  return 0;
}

// Works only while data still points at the received bytes. OnFlowMediaSnoop sets it to null once
// it is done with them, and from then on the answer is 1.
int QoE_RTPPacket::GetPayload(const uint8_t*& ptr, int& len) const {
  if (data == nullptr) return 1;
  len = int(payloadLength);
  ptr = payloadLength == 0 ? nullptr : data + payloadOffset_;
  return 0;
}

// ---- One source

TndQoEData::TndQoEData() {
  // packets_ owns the objects for the block's lifetime; pool and window pass plain pointers
  // between them.
  packets_.reserve(kPoolSize);
  for (int i = 0; i < kPoolSize; ++i) {
    packets_.push_back(std::make_unique<QoE_RTPPacket>());
    pool.push_back(packets_.back().get());
  }
  Reset(1);
}

TndQoEData::~TndQoEData() {
  Locked l(stateLock);
  Reset(1);
  TNDAE_INFO_TRACE("~TndQoEData");
}

// Leaves the window alone, so its packets are counted in the next period. The jitter estimate
// becomes 0 rather than -1, which lets it continue from the last transit time.
void TndQoEData::ClearCounters() {
  packets = bytes = lost = 0;
  loss = Counts{};
  jitterEstimate = 0;
}

// With flag 1 the block returns to state 0 and its window is emptied into the pool; any other
// value clears just the counters. The SSRC is wiped while channel and kind are not, so a caller
// that goes on using the block sets all three again.
void TndQoEData::Reset(int flag) {
  ClearCounters();
  if (flag != 1) return;
  state = 0;
  startTick = lastTick = GetCurrentTick_ms();
  // -1 marks that there is no previous transit time to compare with.
  jitterEstimate = -1;
  ssrc = 0;
  Locked l(windowLock);
  // Window packets go back to the pool oldest... in window order.
  for (QoE_RTPPacket* p : window) pool.push_back(p);
  window.clear();
  bytesInWindow = 0;
  narrowband = 0;
  lastEnergy = 0;
}

// Keeps the window ordered from newest at the front to oldest at the back, with each gap measured
// to the next older packet. Returns 0 when the packet is kept, 1 for a duplicate and 2 when it is
// too old; for 1 and 2 the caller still holds the packet and must return it to the pool.
int TndQoEData::Insert(QoE_RTPPacket* packet) {
  Locked l(windowLock);
  if (window.empty()) {
    packet->gap = 0;
    window.push_front(packet);
    bytesInWindow += packet->payloadLength;
    return 0;
  }
  for (auto it = window.begin(); it != window.end(); ++it) {
    const int d = SeqDiff(packet->sequence, (*it)->sequence);
    if (d == 0) {
      (*it)->duplicates += 1;
      return 1;
    }
    if (d > 0) {
      // The new packet splits an existing gap, so both sides are measured again. With 10 and 7 in
      // the window, inserting 8 gives 8 a gap of 1 and lowers the gap of 10 from 3 to 2.
      packet->gap = d;
      if (it != window.begin()) {
        QoE_RTPPacket* newer = *std::prev(it);
        newer->gap = SeqDiff(newer->sequence, packet->sequence);
      }
      window.insert(it, packet);
      bytesInWindow += packet->payloadLength;
      return 0;
    }
  }
  // Older than every packet: kept when it lies within 3 s of the newest.
  const uint32_t age = window.front()->timestamp - packet->timestamp;
  // The difference is unsigned, so a timestamp ahead of the newest wraps to a huge age and is
  // refused as well.
  if (!(age > 0 && age < 144000)) return 2;
  QoE_RTPPacket* oldest = window.back();
  packet->gap = 0;
  oldest->gap = SeqDiff(oldest->sequence, packet->sequence);
  window.push_back(packet);
  bytesInWindow += packet->payloadLength;
  return 0;
}

// Moves packets that have aged out back to the pool and adds their counts to out. Returns how many
// arrivals they stand for, duplicates included.
uint32_t TndQoEData::Update(Counts& out) {
  Locked l(windowLock);
  uint32_t n = 0;
  // 144000 units are 3 s at 48 kHz, and a packet exactly that old stays. With 960 units per packet
  // the window settles at 151 packets.
  while (!window.empty() && int32_t(window.front()->timestamp - window.back()->timestamp) >= 144001) {
    QoE_RTPPacket* o = window.back();
    // The loss between the leaving packet and the next newer one is settled now, while both are
    // still in the window. A gap that follows a payload under 7 bytes is not counted as loss.
    if (o->payloadLength >= 7 && window.size() >= 2) {
      const QoE_RTPPacket* p = *std::prev(window.end(), 2);
      Classify(*p, out, LowEnergy(*p));
    }
    window.pop_back();
    bytesInWindow -= o->payloadLength;
    out.bytes += o->payloadLength * uint32_t(o->duplicates + 1);
    out.energy += EnergyOf(*o);
    n += uint32_t(o->duplicates + 1);
    pool.push_back(o);
  }
  return n;
}

// Counts what is still in the window without removing it, for a source that has gone idle. It
// walks from newest to oldest, so lastEnergy comes from a packet newer than the one being
// classified.
uint32_t TndQoEData::Retrieve(Counts& out) {
  Locked l(windowLock);
  uint32_t n = 0;
  lastEnergy = 0;
  for (auto it = window.begin(); it != window.end(); ++it) {
    const QoE_RTPPacket& p = **it;
    out.bytes += p.payloadLength * uint32_t(p.duplicates + 1);
    n += uint32_t(p.duplicates + 1);
    out.energy += EnergyOf(p);
    if (p.payloadLength < 7) {
      lastEnergy = 0;
    } else if (p.gap < 2) {
      lastEnergy = 10.0f * float(p.payloadLength);
    } else {
      auto older = std::next(it);
      // The oldest packet can still carry a gap that Update has already counted; without an older
      // neighbour it is skipped, which avoids counting that loss twice.
      if (older != window.end() && (*older)->payloadLength >= 7) {
        Classify(p, out, LowEnergy(p) && lastEnergy < 180);
      }
    }
  }
  return n;
}

void TndQoEData::UpdateJitter(uint32_t ts, uint32_t arrivalMs) {
  // Timestamps run at 48 units per ms, so ts / 48 is the sending time in ms. The unknown clock
  // offset cancels in the difference below.
  const int64_t transit = int64_t(arrivalMs) - int64_t(ts / 48);
  const int64_t d = transit > lastTransit ? transit - lastTransit : lastTransit - transit;
  if (jitterEstimate == -1 || d > 100000) {
    jitterEstimate = 0;
  } else {
    const uint32_t e = uint32_t(jitterEstimate);
    // A running average with a gain of 1/16, stored as ms times 256. A steady difference of 10 ms
    // settles near 2560, and 2560 >> 8 is 10.
    jitterEstimate = int32_t(e + 16 * uint32_t(d) - ((e + 8) >> 4));
  }
  lastTransit = transit;
}

// ---- The measurement

TndQoEMeasure::TndQoEMeasure() {
  // m_blocks owns the blocks; the free and active lists hold plain pointers to them.
  for (auto& b : m_blocks) {
    b = std::make_unique<TndQoEData>();
    m_free.push_back(b.get());
  }
  m_creationTick = GetCurrentTick_ms();
  ResetFeedback();
  m_g107.init();
  TNDAE_INFO_TRACE("TndQoEMeasure:Total initial QoE Data Blocks:" << kBlocks);
}

TndQoEMeasure::~TndQoEMeasure() {
  TNDAE_INFO_TRACE("~TndQoEMeasure");
  Locked l(m_listLock);
  m_free.clear();
  m_active.clear();
}

int TndQoEMeasure::OnFlowMediaSnoop(char**, int, CTndAeMediaBlock**, int, unsigned long) { return 0; }
int TndQoEMeasure::OnFlowMediaSnoop(int, char*, int, CTndAeMediaBlock*, unsigned long) { return 0; }
int TndQoEMeasure::OnFlowMediaChannelCtl(TNDAE_QoE_FLOW_CHANNEL_CTL, int, void*, unsigned long) { return 0; }

// Also stamps lastTick on a match. That stamp is the arrival time used for jitter and the idle
// check, so any lookup by SSRC makes the source look active.
TndQoEData* TndQoEMeasure::FindList(uint32_t ssrc, unsigned long kind) {
  Locked l(m_listLock);
  for (TndQoEData* b : m_active) {
    if (b->ssrc == ssrc && b->kind == kind) {
      b->lastTick = GetCurrentTick_ms();
      return b;
    }
  }
  return nullptr;
}

// Overload for a signed channel number; unlike the SSRC lookup it leaves lastTick alone.
TndQoEData* TndQoEMeasure::FindList(int channel, unsigned long kind) {
  Locked l(m_listLock);
  for (TndQoEData* b : m_active) {
    if (b->channel == channel && b->kind == kind) return b;
  }
  return nullptr;
}

int TndQoEMeasure::RemoveList(int channel, unsigned long kind) {
  TndQoEData* found = nullptr;
  {
    Locked l(m_listLock);
    for (auto it = m_active.begin(); it != m_active.end(); ++it) {
      if ((*it)->channel == channel && (*it)->kind == kind) {
        found = *it;
        m_active.erase(it);
        break;
      }
    }
  }
  if (found == nullptr) return kQoENoChannel;
  // Called after the scope above has released m_listLock, because ReturnDataBlock takes that lock
  // itself.
  ReturnDataBlock(found);
  return 0;
}

// The block handed out is in neither list until AddList puts it among the active ones. Null means
// that the free list is empty.
TndQoEData* TndQoEMeasure::GetFreeDataBlock() {
  Locked l(m_listLock);
  if (m_free.empty()) return nullptr;
  TndQoEData* b = m_free.front();
  m_free.pop_front();
  return b;
}

// Takes a block away from an existing source of kind 2. The first one in state 0 or 3 is
// preferred; otherwise it is the one silent for longest. A block stamped in the current
// millisecond is not eligible, so the result can be null.
TndQoEData* TndQoEMeasure::GetLowActiveDataBlock() {
  Locked l(m_listLock);
  const uint32_t now = GetCurrentTick_ms();
  auto chosen = m_active.end();
  for (auto it = m_active.begin(); it != m_active.end(); ++it) {
    if ((*it)->kind != 2) continue;
    if ((*it)->state == 0 || (*it)->state == 3) {
      chosen = it;
      break;
    }
    if ((*it)->lastTick < now && (chosen == m_active.end() || (*it)->lastTick < (*chosen)->lastTick)) chosen = it;
  }
  if (chosen == m_active.end()) return nullptr;
  TndQoEData* b = *chosen;
  m_active.erase(chosen);
  return b;
}

void TndQoEMeasure::AddList(TndQoEData* block) {
  Locked l(m_listLock);
  block->startTick = block->lastTick = GetCurrentTick_ms();
  m_active.push_back(block);
}

void TndQoEMeasure::ReturnDataBlock(TndQoEData* block) {
  // Reset comes before the block is listed as free, so whoever takes it next finds an empty window
  // and a full pool.
  block->Reset(1);
  Locked l(m_listLock);
  m_free.push_back(block);
}

int TndQoEMeasure::OnFlowMediaSnoop(int channel, char* rtp, int len, tagTndAECodecInst* codec, unsigned long kind) {
  if (len < 12 || rtp == nullptr || codec == nullptr || codec->pltype != 101) return TNDAE_ERR_INVALID_PARAM;
  const auto* bytes = reinterpret_cast<const uint8_t*>(rtp);
  const uint32_t ssrc = Be32(bytes + 8);
  TndQoEData* block = FindList(ssrc, kind);
  if (block == nullptr) {
    block = GetFreeDataBlock();
    if (block == nullptr) block = GetLowActiveDataBlock();
    if (block == nullptr) return TNDAE_ERR_NULL_POINTER;
    block->Reset(1);
    block->channel = channel, block->kind = kind, block->ssrc = ssrc;
    AddList(block);
  }
  // The state left by the last report decides how much is forgotten: after 1 the counters restart
  // but the window continues, after 3 the block starts from nothing.
  switch (block->state) {
    case 0:
      block->state = 4;
      break;
    case 3:
      block->Reset(1);
      block->channel = channel, block->kind = kind, block->ssrc = ssrc;
      block->state = 4;
      break;
    case 1:
      block->ClearCounters();
      block->state = 4;
      break;
    default:
      break;
  }
  // An empty pool means that timestamps have not advanced enough for packets to leave the window.
  // Restarting the source frees them: after 300 packets with one timestamp, the next leaves 1 in
  // the window and 299 in the pool.
  if (block->pool.empty()) {
    QoE_RTPPacket probe;
    probe.init(bytes, len);
    TNDAE_INFO_TRACE("OnFlowMediaSnoop:No free RTP Packet (wrong in timestamp)"
                     << " ssrc:" << ssrc << " seqNo:" << unsigned(probe.sequence) << " ts:" << probe.timestamp
                     << " pkt size:" << len << " plt size:" << probe.payloadLength
                     << " pool size:" << int(TndQoEData::kPoolSize));
    block->Reset(1);
    block->channel = channel, block->kind = kind, block->ssrc = ssrc;
    block->state = 4;
    TNDAE_INFO_TRACE("OnFlowMediaSnoop: size " << int(block->pool.size()));
  }
  QoE_RTPPacket* packet = block->pool.front();
  block->pool.pop_front();
  if (packet->init(bytes, len) != 0) {
    packet->data = nullptr;
    // The trace stops after five invalid packets, so a bad stream cannot flood the log. The packet
    // object goes back to the pool and the call still returns 0.
    if (m_invalid++ < 5) TNDAE_ERROR_TRACE("OnFlowMediaSnoop:Error, invalid RTP Packet");
    block->pool.push_back(packet);
    return 0;
  }
  // The upper five bits of the Opus TOC byte are the configuration, and values up to 31 are the
  // narrowband configurations 0 to 3. The flag then stays set until the block is reset.
  if (packet->payloadLength > 0 && packet->payloadHead[0] <= 31) block->narrowband = 1;
  const int kept = UpdateData(block, packet);
  // The buffer belongs to the caller and may not outlive this call, so a packet that stays in the
  // window must not keep pointing at it.
  packet->data = nullptr;
  if (kept != 0) block->pool.push_back(packet);
  return 0;
}

// Returns 0 when the window has taken the packet and 1 when the caller must put it back in the
// pool.
int TndQoEMeasure::UpdateData(TndQoEData* block, QoE_RTPPacket* packet) {
  if (block->Insert(packet) != 0) return 1;
  TndQoEData::Counts c;
  const uint32_t n = block->Update(c);
  // lastTick was stamped when the block was looked up or added for this packet, so it serves as
  // the arrival time.
  if (block->jitterEstimate == -1 || block->lastJitterSequence != packet->sequence) {
    block->UpdateJitter(packet->timestamp, block->lastTick);
    block->lastJitterSequence = packet->sequence;
  }
  if (n > 0) {
    block->packets += n;
    block->bytes += c.bytes;
    block->loss.energy += c.energy;
    block->loss.singlePlc += c.singlePlc;
    block->loss.fec += c.fec;
    block->loss.lowEnergySingle += c.lowEnergySingle;
    block->loss.doubleLoss += c.doubleLoss;
    block->loss.lowEnergyDouble += c.lowEnergyDouble;
    block->loss.longer += c.longer;
    block->loss.lowEnergyLonger += c.lowEnergyLonger;
    // Every lost packet falls into exactly one of these four classes; the low-energy counts are
    // subsets and must not be added.
    block->lost += c.singlePlc + c.fec + c.doubleLoss + c.longer;
  }
  return 0;
}

void TndQoEMeasure::CopyCounts(const TndQoEData& b, TndQoESpkDataCount& out) {
  out.channel = b.channel;
  out.ssrc = b.ssrc;
  out.narrowband = b.narrowband;
  out.startTick = b.startTick;
  out.lastTick = b.lastTick;
  out.packets = b.packets;
  out.bytes = b.bytes;
  out.lost = b.lost;
  out.singlePlc = b.loss.singlePlc;
  out.fec = b.loss.fec;
  out.lowEnergySingle = b.loss.lowEnergySingle;
  out.doubleLoss = b.loss.doubleLoss;
  out.lowEnergyDouble = b.loss.lowEnergyDouble;
  out.longer = b.loss.longer;
  out.lowEnergyLonger = b.loss.lowEnergyLonger;
  out.energy = b.loss.energy;
  out.jitterMs = uint32_t(b.jitterEstimate) >> 8;
}

// Closes the period of one block and adds at most one record. The caller checks that there is room
// before each call.
void TndQoEMeasure::CheckNCopy(TndQoESpkDataCount* records, int& count, TndQoEData* block, uint32_t now) {
  if (now - block->lastTick <= 1000) {
    const uint32_t n = block->packets;
    // Too few packets to rate: the state stays 4, so the counts carry over into the next period.
    if (n < 21) return;
    // Energy is 10 per payload byte, so this asks for an average above 12 bytes per packet.
    // Quieter streams yield no record: they go on collecting up to 40 packets and are then
    // restarted.
    if (block->loss.energy > 120.0f * float(n)) {
      // Copied before startTick moves, because the rates are computed from the old start of the
      // period.
      CopyCounts(*block, records[count++]);
      Locked l(block->stateLock);
      block->state = 1;
      block->startTick = now;
    } else if (n > 40) {
      Locked l(block->stateLock);
      block->state = 1;
      block->startTick = now;
    }
    return;
  }
  // After more than 1000 ms of silence nothing will push the window on, so its packets are counted
  // as well. One evaluated packet and 151 in the window give a record of 152.
  const uint32_t all = block->packets + block->WindowPackets();
  if (all >= 21 && 10.0f * float(block->bytesInWindow) + block->loss.energy > 120.0f * float(all)) {
    TndQoESpkDataCount& out = records[count++];
    CopyCounts(*block, out);
    TndQoEData::Counts c;
    const uint32_t n = block->Retrieve(c);
    out.packets += n;
    out.bytes += c.bytes;
    out.energy += c.energy;
    out.singlePlc += c.singlePlc;
    out.fec += c.fec;
    out.lowEnergySingle += c.lowEnergySingle;
    out.doubleLoss += c.doubleLoss;
    out.lowEnergyDouble += c.lowEnergyDouble;
    out.longer += c.longer;
    out.lowEnergyLonger += c.lowEnergyLonger;
    out.lost += c.singlePlc + c.fec + c.doubleLoss + c.longer;
  }
  Locked l(block->stateLock);
  // Set whether or not a record was written; the next packet then resets the block completely.
  block->state = 3;
}

// count is the capacity on entry and the number of records on return. Blocks not reached for lack
// of room stay in state 4 with their counts intact.
void TndQoEMeasure::CopyQoEDataOut(TndQoESpkDataCount* records, int& count, uint32_t now) {
  Locked l(m_listLock);
  const int capacity = count;
  count = 0;
  for (TndQoEData* b : m_active) {
    if (count >= capacity) break;
    if (b->state == 4) CheckNCopy(records, count, b, now);
  }
}

void TndQoEMeasure::UpdateStatistics(TndQoESpkDataStat& stat, const TndQoESpkDataCount& c, uint32_t now) {
  const uint32_t n = c.packets, l = c.lost;
  // Rates are relative to received plus lost packets. The floor of 1 avoids dividing by zero.
  const uint32_t d = std::max<uint32_t>(n + l, 1);
  const uint32_t elapsed = now - c.startTick;
  // Time in tenths of a second, at least 1. For 248 packets in 8 s, t is 80 and the packet rate
  // 248 x 10 / 80 = 31.
  const uint32_t t = elapsed > 199 ? elapsed / 100 : 1;
  stat.bitrate = int(double(c.bytes) * 8 * 10.0 / t / 1000.0);
  stat.packetRate = int(double(n) * 10.0 / t);
  // Weighs each loss by how audible it is taken to be: 0.1 for FEC or a quiet single loss, 0.3 for
  // another single, 0.5 for a double, 1 for a longer run, and 0.3 for quiet doubles and runs. Ten
  // packets lost in doubles out of 100 give an effective rate of 5 and a plain rate of 10.
  const float weighted = float(l) - 0.9f * float(c.fec) - 0.7f * (float(c.singlePlc) - float(c.lowEnergySingle)) -
                         0.9f * float(c.lowEnergySingle) -
                         0.5f * (float(c.doubleLoss) - float(c.lowEnergyDouble)) - 0.7f * float(c.lowEnergyDouble) -
                         0.7f * float(c.lowEnergyLonger);
  stat.effectiveDropRate = int(100.0f * weighted) / int(d);
  stat.dropRate = int(l * 100 / d);
  stat.singleLossRate = int((c.fec + c.singlePlc) * 100 / d);
  stat.singlePlcRate = int(c.singlePlc * 100 / d);
  stat.multiLossRate = int((l - c.singlePlc - c.fec) * 100 / d);
  stat.energy = std::max(1.0f, c.energy);
  stat.jitter = int(c.jitterMs);
  stat.loopDelay = 300;
  stat.fastplayFactor = 1.0f;
  if (g_AETraceLevel >= 50) {
    TNDAE_INFO_TRACE("QoE: eff droprate:" << stat.effectiveDropRate << " fec drop rate:" << int(c.fec * 100 / d)
                                          << " plc rate:" << stat.singlePlcRate
                                          << " low en rate: " << int(c.lowEnergySingle * 100 / d)
                                          << " two pkt Plc rate:" << int(c.doubleLoss * 100 / d)
                                          << " low en two pkt rate:" << int(c.lowEnergyDouble * 100 / d)
                                          << " two pkt plus Plc rate:" << int(c.longer * 100 / d)
                                          << " low en two pkt plus lost Rate:" << int(c.lowEnergyLonger * 100 / d));
  }
}

// Has a side effect: reading closes the period, so a source reported here needs new packets before
// it shows up again. stats needs room for the incoming count. With no source to report, nState is
// -1 and neither the other fields of local nor the loss outputs are written.
int TndQoEMeasure::GetOoEParam(TNDAE_QoEParams::SpkParams& local, TndQoESpkDataStat* stats, int& count,
                               int& maxLossIndex, unsigned& maxLossSSRC) {
  const uint32_t now = GetCurrentTick_ms();
  int n = std::min(count, kBlocks);
  TndQoESpkDataCount records[kBlocks];
  CopyQoEDataOut(records, n, now);
  count = n;
  if (n == 0) {
    local.nState = -1;
    return 0;
  }
  float total = 0;
  for (int i = 0; i < n; ++i) {
    TndQoESpkDataStat& s = stats[i];
    s.channel = records[i].channel;
    s.ssrc = records[i].ssrc;
    s.narrowband = records[i].narrowband;
    s.startTick = records[i].startTick;
    s.lastTick = records[i].lastTick;
    UpdateStatistics(s, records[i], now);
    m_g107.Calculate(s);
    total += s.energy;
  }
  // The sums below add to these fields, so they have to start from their defaults.
  local = TNDAE_QoEParams::SpkParams{};
  maxLossIndex = -1;
  maxLossSSRC = 0;
  int largest = -100;
  for (int i = 0; i < n; ++i) {
    const TndQoESpkDataStat& s = stats[i];
    const float t = s.energy / total;
    // Shares are kept in percent and divided by 100 after the loop, which loses less to
    // truncation. Two equally loud sources rated 80 and 61 give 7050 / 100 = 70. Bitrate and
    // packet rate are plain sums.
    const float u = 100 * t;
    local.nR += int(float(s.r) * u);
    local.nNetR += int(float(s.networkR) * u);
    local.nBitrate += s.bitrate;
    local.nPacketRate += s.packetRate;
    local.nPlcDropRate += int(float(s.singleLossRate) * u);
    local.nJitter += int(float(s.jitter) * u);
    local.nLoopDelay += int(300 * u);
    const int e = int(float(s.dropRate) * u);
    // The worst source is chosen by loss times energy share, so 4% loss at a share of 0.8
    // outweighs 10% at 0.2. Starting from -100 lets the first source win even without loss, and
    // ties keep the earlier one.
    if (e > largest) {
      largest = e;
      maxLossIndex = i;
      maxLossSSRC = s.ssrc;
    }
    local.nDropRate += e;
    local.nForcedSilenceRate += int(float(s.multiLossRate) * u);
    local.fNetMos += s.networkMos * t;
    local.fMos += s.mos * t;
    local.fAvgEnergy += s.energy * t;
    local.fFastplayFactor += s.fastplayFactor * t;
  }
  local.nState = 1;
  local.nId = -1;
  local.nAuxId = -1;
  local.fAuxNetMos = 4.1f;
  local.fAuxMos = 3.59f;
  local.nAuxBitrate = 0;
  local.nAuxPacketRate = 0;
  local.nJitter /= 100;
  local.nLoopDelay /= 100;
  local.nR /= 100;
  local.nNetR /= 100;
  local.nDropRate /= 100;
  local.nForcedSilenceRate /= 100;
  local.nPlcDropRate /= 100;
  return 0;
}

int TndQoEMeasure::OnPlayFeedBack(int channel, int avgBufferMs, int jitterBufferMs, float playSpeed) {
  ++m_feedbackCount;
  if (avgBufferMs > m_largestAvgBuffer) {
    m_largestAvgBuffer = avgBufferMs;
    m_feedbackSource = channel;
  }
  if (playSpeed > m_largestPlaySpeed) {
    m_largestPlaySpeed = playSpeed;
    m_feedbackSource = channel;
  }
  // Buffers under 500 ms fall into no bucket but still count as feedback; 500 goes to bucket 0,
  // and 3000 or more to bucket 25.
  const int k = std::min(25, jitterBufferMs / 100 - 5);
  if (k >= 0) ++m_histogram[k];
  return 0;
}

void TndQoEMeasure::ResetFeedback() {
  m_feedbackCount = 0;
  m_largestAvgBuffer = 0;
  // Normal speed is the starting maximum, so only faster play is recorded and penalised. The
  // source stays -1 if no channel raises either maximum.
  m_largestPlaySpeed = 1.0f;
  m_feedbackSource = -1;
  std::fill(std::begin(m_histogram), std::end(m_histogram), 0);
}

// Returns the channel that last raised a maximum, and starts a new collection. Without feedback it
// returns 0 and leaves the outputs untouched.
int TndQoEMeasure::CalJitMos(float netMos, int& jitBufAvgMax, float& maxPlaySpeed, float& jitMos) {
  if (m_feedbackCount == 0) return 0;
  double s = 0;
  // Bucket k costs (k + 1) / 10, averaged over all feedback. Buckets 0 and 25 hit once each in 3
  // feedbacks give 2.7 / 3 = 0.9; with a top speed of 1.1 costing 0.3, a score of 4.0 drops to
  // 2.8.
  for (int k = 0; k < 26; ++k) s += m_histogram[k] * (k + 1) * 0.1;
  jitMos = float(netMos - s / m_feedbackCount - 3 * (m_largestPlaySpeed - 1));
  if (g_AETraceLevel >= 30) {
    TNDAE_INFO_TRACE("CC_QoE postprocess: netMos=" << netMos << " jitMos=" << jitMos
                                                   << " jitBufAvgMax=" << m_largestAvgBuffer
                                                   << " maxPlaySpeed=" << m_largestPlaySpeed
                                                   << " feedBackCount=" << m_feedbackCount);
  }
  jitBufAvgMax = m_largestAvgBuffer;
  maxPlaySpeed = m_largestPlaySpeed;
  // Read before the reset, which sets the source back to -1.
  const int source = m_feedbackSource;
  ResetFeedback();
  return source;
}
