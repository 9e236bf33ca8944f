/*
 * Writes RTCP packets into the caller's buffers and reads fields out of received ones, keeping no
 * state between calls. The writers of single packets share one path: check the arguments, let Room
 * compare the size with the capacity, write the header, append the body, then let Finish pad to a
 * whole word and store the length. On the way in, InputReceivedRtcpData cuts a compound packet at
 * its length fields and hands the pieces to the sink. The readers that take a size expect one such
 * piece and check its header and type before they touch its body.
 */
#include "video/rtp/vlx_rtcp_stack.h"

#include <algorithm>
#include <cstring>

#include "video/rtp/vlx_rtp_bytes.h"

using vlx_rtp_bytes::Load16;
using vlx_rtp_bytes::Load32;
using vlx_rtp_bytes::Store16;
using vlx_rtp_bytes::Store32;

namespace {

constexpr int kHeader = 4;
constexpr int kBlock = 24;
constexpr int kSenderInfo = 20;
constexpr int kSrFixed = 28;  // header, SSRC and sender info
constexpr int kRrFixed = 8;
constexpr int kFbFixed = 12;  // header and two SSRCs, or SSRC and APP name
// The count shares the first octet with version and padding and has five bits, hence 31.
constexpr int kMaxCount = 31;
constexpr long kMaxPacket = 4L * 0xFFFF;  // what a 16-bit word count can carry

int Words(int bytes) { return (bytes + 3) & ~3; }
int ChunkSize(int textLen) { return Words(6 + textLen); }

// Refuses what cannot be written; otherwise stores the needed size in len
// and answers whether the capacity holds it.
int Room(unsigned char* buf, int& len, long need) {
  // Both failures return -1, but a refused argument leaves len as it was. A capacity of 20 against
  // a need of 52 puts 52 in len, which the caller can use for a second try.
  if (buf == nullptr || len <= 0 || need < kHeader || need > kMaxPacket) return -1;
  const int capacity = len;
  len = static_cast<int>(need);
  return capacity < need ? -1 : 0;
}

}  // namespace

CVlxRTCPStack::~CVlxRTCPStack() = default;

// Field accessors.

void CVlxRTCPStack::SetVersion(unsigned char v, unsigned char* p) {
  if (p != nullptr) p[0] = static_cast<unsigned char>((p[0] & 0x3F) | ((v & 3) << 6));
}
unsigned char CVlxRTCPStack::GetVersion(unsigned char* p) { return p == nullptr ? 0 : p[0] >> 6; }
void CVlxRTCPStack::SetPaddingFlag(bool on, unsigned char* p) {
  if (p != nullptr) p[0] = static_cast<unsigned char>((p[0] & ~0x20) | (on ? 0x20 : 0));
}
bool CVlxRTCPStack::GetPaddingFlag(unsigned char* p) { return p != nullptr && (p[0] & 0x20) != 0; }
// Values above 31 are cut to five bits, so 33 would be stored as 1. BadCount rules that out for
// reports, SDES and BYE; an APP subtype or a feedback format gets this mask alone.
void CVlxRTCPStack::SetPayloadCount(unsigned char n, unsigned char* p) {
  if (p != nullptr) p[0] = static_cast<unsigned char>((p[0] & 0xE0) | (n & 0x1F));
}
unsigned char CVlxRTCPStack::GetPayloadCount(unsigned char* p) { return p == nullptr ? 0 : p[0] & 0x1F; }
void CVlxRTCPStack::SetSubType(unsigned char t, unsigned char* p) { SetPayloadCount(t, p); }
unsigned char CVlxRTCPStack::GetSubType(unsigned char* p) { return GetPayloadCount(p); }
void CVlxRTCPStack::SetPayloadType(unsigned char t, unsigned char* p) {
  if (p != nullptr) p[1] = t;
}
unsigned char CVlxRTCPStack::GetPayloadType(unsigned char* p) { return p == nullptr ? 0 : p[1]; }
// Takes octets while GetPacketLength returns words, so 30 written here reads back as 8. The sum is
// done in int, so 65535 gives 16384 instead of wrapping.
void CVlxRTCPStack::SetPacketLength(unsigned short bytes, unsigned char* p) {
  if (p != nullptr) Store16(p + 2, static_cast<unsigned short>((bytes + 3) / 4));
}
unsigned short CVlxRTCPStack::GetPacketLength(unsigned char* p) { return p == nullptr ? 0 : Load16(p + 2); }
// Here p is the SSRC field itself, not the start of the packet as in the header setters above;
// callers add the offset.
void CVlxRTCPStack::SetSyncSource(unsigned int ssrc, unsigned char* p) {
  if (p != nullptr) Store32(p, ssrc);
}
unsigned int CVlxRTCPStack::GetSyncSource(unsigned char* p) { return p == nullptr ? 0 : Load32(p); }

int CVlxRTCPStack::SetSenderInfo(_SenderInfo* info, unsigned char* p) {
  if (info == nullptr || p == nullptr) return 0;
  const uint32_t w[5] = {info->ntpSeconds, info->ntpFraction, info->rtpTimestamp, info->packetCount, info->octetCount};
  for (int i = 0; i < 5; ++i) Store32(p + 4 * i, w[i]);
  return kSenderInfo;
}

int CVlxRTCPStack::GetSenderInfo(unsigned char* p, _SenderInfo* info) {
  if (info == nullptr || p == nullptr) return 0;
  *info = {Load32(p), Load32(p + 4), Load32(p + 8), Load32(p + 12), Load32(p + 16)};
  return kSenderInfo;
}

int CVlxRTCPStack::SetReportBlock(_ReportBlock* b, unsigned char* p) {
  if (b == nullptr || p == nullptr) return 0;
  Store32(p, b->ssrc);
  // Fraction lost first, then the cumulative count in 24 bits.
  p[4] = static_cast<unsigned char>(b->lost);
  // The fraction, the low eight bits of lost, went out first, so a plain Store32 would not do. A
  // lost of 0x00000A40, fraction 0x40 with ten packets lost in all, becomes the octets 40 00 00
  // 0A.
  p[5] = static_cast<unsigned char>(b->lost >> 24);
  p[6] = static_cast<unsigned char>(b->lost >> 16);
  p[7] = static_cast<unsigned char>(b->lost >> 8);
  Store32(p + 8, b->highestSeq);
  Store32(p + 12, b->jitter);
  Store32(p + 16, b->lastSr);
  Store32(p + 20, b->delaySinceLastSr);
  return kBlock;
}

int CVlxRTCPStack::GetReportBlock(unsigned char* p, _ReportBlock* b) {
  if (b == nullptr || p == nullptr) return 0;
  b->ssrc = Load32(p);
  b->lost = p[4] | (static_cast<uint32_t>(p[5]) << 24) | (static_cast<uint32_t>(p[6]) << 16) |
            (static_cast<uint32_t>(p[7]) << 8);
  b->highestSeq = Load32(p + 8);
  b->jitter = Load32(p + 12);
  b->lastSr = Load32(p + 16);
  b->delaySinceLastSr = Load32(p + 20);
  return kBlock;
}

int CVlxRTCPStack::SetSdesItem(_SdesItem* item, unsigned char* p) {
  if (item == nullptr || p == nullptr) return 0;
  const int size = ChunkSize(item->length);
  Store32(p, item->ssrc);
  p[4] = item->type;
  p[5] = item->length;
  std::memcpy(p + 6, item->text, item->length);
  std::memset(p + 6 + item->length, 0, static_cast<size_t>(size - 6 - item->length));
  return size;
}

int CVlxRTCPStack::GetSdesItem(unsigned char* p, _SdesItem* item) {
  if (item == nullptr || p == nullptr) return 0;
  item->ssrc = Load32(p);
  item->type = p[4];
  item->length = p[5];
  std::memcpy(item->text, p + 6, item->length);
  return ChunkSize(item->length);
}

// Writing packets.

namespace {

void WriteHeader(CVlxRTCPStack& s, unsigned char* buf, unsigned char count, unsigned char type) {
  // The setters below merge their bits into this octet, so it is cleared before they read it.
  buf[0] = 0;
  s.SetVersion(2, buf);
  s.SetPaddingFlag(false, buf);
  s.SetPayloadCount(count, buf);
  s.SetPayloadType(type, buf);
}

// Zero fill up to a whole word; the size written, which the length field
// carries.
int Finish(unsigned char* buf, int written, int& len) {
  // The fill can reach three octets past written, so a writer whose body may end off a word has to
  // pass the rounded size to Room first.
  const int size = Words(written);
  std::memset(buf + written, 0, static_cast<size_t>(size - written));
  // The word count directly: a packet may pass the 16-bit octet count.
  Store16(buf + 2, static_cast<unsigned short>(size / 4));
  len = size;
  return 0;
}

bool BadCount(int n) { return n < 0 || n > kMaxCount; }

}  // namespace

int CVlxRTCPStack::CreateSenderReportPacket(unsigned int ssrc, _SenderInfo* info, _ReportBlock* blocks, int n,
                                            unsigned char* buf, int& len) {
  // blocks must not be null even when n is 0. A null info is accepted and turns the request into a
  // receiver report.
  if (buf == nullptr || blocks == nullptr || BadCount(n)) return -1;
  if (info == nullptr) return CreateReceiverReportPacket(ssrc, blocks, n, buf, len);
  if (Room(buf, len, kSrFixed + 24L * n) != 0) return -1;
  WriteHeader(*this, buf, static_cast<unsigned char>(n), kSR);
  SetSyncSource(ssrc, buf + 4);
  int at = 8 + SetSenderInfo(info, buf + 8);
  for (int k = 0; k < n; ++k) at += SetReportBlock(&blocks[k], buf + at);
  return Finish(buf, at, len);
}

int CVlxRTCPStack::CreateReceiverReportPacket(unsigned int ssrc, _ReportBlock* blocks, int n, unsigned char* buf,
                                              int& len) {
  if (buf == nullptr || blocks == nullptr || BadCount(n)) return -1;
  if (Room(buf, len, kRrFixed + 24L * n) != 0) return -1;
  WriteHeader(*this, buf, static_cast<unsigned char>(n), kRR);
  SetSyncSource(ssrc, buf + 4);
  int at = 8;
  for (int k = 0; k < n; ++k) at += SetReportBlock(&blocks[k], buf + at);
  return Finish(buf, at, len);
}

int CVlxRTCPStack::CreateSdesPacket(_SdesItem* items, int n, unsigned char* buf, int& len) {
  if (buf == nullptr || items == nullptr || BadCount(n)) return -1;
  // Room is asked for the largest chunk per item: a text of 255 needs 6 + 255 = 261 octets,
  // rounded to 264. One item thus wants a capacity of 268 even if a text of 5 makes a packet of
  // 16; on success Finish replaces the 268 in len with 16.
  if (Room(buf, len, kHeader + static_cast<long>(sizeof(_SdesItem)) * n) != 0) return -1;
  WriteHeader(*this, buf, static_cast<unsigned char>(n), kSDES);
  int at = kHeader;
  for (int k = 0; k < n; ++k) at += SetSdesItem(&items[k], buf + at);
  return Finish(buf, at, len);
}

int CVlxRTCPStack::CreateByePacket(unsigned int* ssrcs, int n, unsigned char* buf, int& len) {
  if (buf == nullptr || ssrcs == nullptr || BadCount(n)) return -1;
  if (Room(buf, len, kHeader + 4L * n) != 0) return -1;
  WriteHeader(*this, buf, static_cast<unsigned char>(n), kBYE);
  for (int k = 0; k < n; ++k) SetSyncSource(ssrcs[k], buf + kHeader + 4 * k);
  return Finish(buf, kHeader + 4 * n, len);
}

int CVlxRTCPStack::CreateAppPacket(unsigned int ssrc, unsigned char subtype, unsigned char* name, unsigned char* data,
                                   int dataLen, unsigned char* buf, int& len) {
  if (buf == nullptr || name == nullptr || data == nullptr || dataLen < 0) return -1;
  // The size asked for is the content's; the fill is written inside it or
  // counted on top, so check the whole words.
  if (Room(buf, len, Words(kFbFixed + dataLen)) != 0) return -1;
  WriteHeader(*this, buf, subtype, kAPP);
  SetSyncSource(ssrc, buf + 4);
  std::memcpy(buf + 8, name, 4);
  std::memcpy(buf + kFbFixed, data, static_cast<size_t>(dataLen));
  return Finish(buf, kFbFixed + dataLen, len);
}

int CVlxRTCPStack::CreateFeedback(unsigned char type, unsigned int senderSsrc, unsigned int mediaSsrc,
                                  unsigned char fmt, unsigned char* fci, int fciLen, unsigned char* buf, int& len) {
  // The length is tested before a null fci resets it to 0, so a negative one is refused either
  // way.
  if (buf == nullptr || fciLen < 0) return -1;
  if (fci == nullptr) fciLen = 0;  // a loss indication carries no FCI
  if (Room(buf, len, Words(kFbFixed + fciLen)) != 0) return -1;
  WriteHeader(*this, buf, fmt, type);
  SetSyncSource(senderSsrc, buf + 4);
  SetSyncSource(mediaSsrc, buf + 8);
  if (fciLen > 0) std::memcpy(buf + kFbFixed, fci, static_cast<size_t>(fciLen));
  return Finish(buf, kFbFixed + fciLen, len);
}

int CVlxRTCPStack::CreateRTPFBPacket(unsigned int senderSsrc, unsigned int mediaSsrc, unsigned char fmt,
                                     unsigned char* fci, int fciLen, unsigned char* buf, int& len) {
  return CreateFeedback(kRTPFB, senderSsrc, mediaSsrc, fmt, fci, fciLen, buf, len);
}

int CVlxRTCPStack::CreatePSFBPacket(unsigned int senderSsrc, unsigned int mediaSsrc, unsigned char fmt,
                                    unsigned char* fci, int fciLen, unsigned char* buf, int& len) {
  return CreateFeedback(kPSFB, senderSsrc, mediaSsrc, fmt, fci, fciLen, buf, len);
}

int CVlxRTCPStack::CreateCompoundPacket(unsigned char** packets, int* sizes, int n, unsigned char* buf, int& len) {
  if (buf == nullptr || len <= 0 || n < 0 || (n > 0 && (packets == nullptr || sizes == nullptr))) return -1;
  // The first pass checks and adds up the sizes before anything is copied, so a refusal leaves buf
  // untouched.
  long sum = 0;
  for (int i = 0; i < n; ++i) {
    if (sizes[i] < 0 || (sizes[i] > 0 && packets[i] == nullptr)) return -1;
    sum += sizes[i];
  }
  if (sum > 0x7FFFFFFF) return -1;
  const int capacity = len;
  // Stored ahead of the capacity test so that a caller with a short buffer learns the size needed.
  // With n of 0 the result is empty and counts as success.
  len = static_cast<int>(sum);
  if (capacity < sum) return -1;
  int at = 0;
  for (int i = 0; i < n; ++i) {
    if (sizes[i] > 0) std::memmove(buf + at, packets[i], static_cast<size_t>(sizes[i]));
    at += sizes[i];
  }
  return 0;
}

// Reading packets.

int CVlxRTCPStack::InputReceivedRtcpData(IVlxRTCPStackSink* sink, unsigned char* data, int len) {
  if (sink == nullptr || data == nullptr || len <= 0) return -1;
  int at = 0;
  while (at < len) {
    // The length field and then the whole packet must lie inside the input.
    if (len - at < kHeader) return -1;
    const int size = 4 * GetPacketLength(data + at);
    // A zero length would leave at where it is, and the loop would not end.
    if (size == 0) return -2;
    if (size > len - at) return -1;
    // Pieces are handed over as they are found, so the sink may already have had some when a later
    // one ends the walk with -1 or -2. Version and type are not tested here, and the pointer leads
    // into data, not to a copy.
    sink->OnReceivedSingleRtcpData(data + at, size);
    at += size;
  }
  return 0;
}

bool CVlxRTCPStack::IsValidRtcpPacket(unsigned char* pkt, int size) {
  // Under 4 octets there is no header to read.
  if (pkt == nullptr || size < kHeader) return false;
  if (GetVersion(pkt) != 2) return false;
  const unsigned char type = GetPayloadType(pkt);
  if (type < kSR || type > kPSFB) return false;
  // Octets behind the packet are accepted, but a packet that claims more than was given is not:
  // with 28 octets, a length field of 7 passes and 8 fails.
  return size >= 4 * GetPacketLength(pkt);
}

unsigned char CVlxRTCPStack::GetRtcpPacketType(unsigned char* pkt, int size) {
  return IsValidRtcpPacket(pkt, size) ? GetPayloadType(pkt) : 0;
}

// Valid types start at 200, so 0 is free to mean no match. Callers that want a single type pass it
// twice.
unsigned char CVlxRTCPStack::TypeOf(unsigned char* pkt, int size, unsigned char a, unsigned char b) {
  const unsigned char t = GetRtcpPacketType(pkt, size);
  return t != 0 && (t == a || t == b) ? t : 0;
}

unsigned int CVlxRTCPStack::GetRtcpPacketSsrc(unsigned char* pkt, int size) {
  const unsigned char t = GetRtcpPacketType(pkt, size);
  // In SDES and BYE packets octet 4 begins the first list entry, which GetSdesItem and GetByeSsrc
  // read. The 0 returned for them and for failures looks the same as a real SSRC of 0.
  if (t == 0 || t == kSDES || t == kBYE || size < 8) return 0;
  return GetSyncSource(pkt + 4);
}

int CVlxRTCPStack::GetReportBlockCount(unsigned char* pkt, int size) {
  return TypeOf(pkt, size, kSR, kRR) != 0 ? GetPayloadCount(pkt) : 0;
}

int CVlxRTCPStack::GetReportBlock(unsigned char* pkt, int size, _ReportBlock* blocks, int& n) {
  const unsigned char t = TypeOf(pkt, size, kSR, kRR);
  if (t == 0 || blocks == nullptr) return -1;
  // n comes in as the array's capacity and goes out as the number of blocks filled, so its first
  // value is saved before it is cleared. A receiver report of 56 octets yields 2 blocks, or 1 if
  // there is room for one.
  const int room = n;
  int at = t == kSR ? kSrFixed : kRrFixed;
  n = 0;
  for (; n < room && at + kBlock <= size; at += kBlock) GetReportBlock(pkt + at, &blocks[n++]);
  return 0;
}

int CVlxRTCPStack::GetReportSenderInfo(unsigned char* pkt, int size, _SenderInfo* info) {
  if (TypeOf(pkt, size, kSR, kSR) == 0 || info == nullptr || size < kSrFixed) return -1;
  GetSenderInfo(pkt + 8, info);
  return 0;
}

int CVlxRTCPStack::GetReportExtension(unsigned char* pkt, int size, unsigned char*& ext, int& extLen) {
  const unsigned char t = TypeOf(pkt, size, kSR, kRR);
  if (t == 0) return -1;
  // A sender report with two blocks ends them at 28 + 48 = 76. A size of 84 then leaves 8 octets
  // of extension, while 76 has none and returns -1 with ext and extLen untouched.
  const int offset = (t == kSR ? kSrFixed : kRrFixed) + kBlock * GetPayloadCount(pkt);
  if (size <= offset) return -1;
  ext = pkt + offset;
  extLen = size - offset;
  return 0;
}

int CVlxRTCPStack::GetSdesItemCount(unsigned char* pkt, int size) {
  return TypeOf(pkt, size, kSDES, kSDES) != 0 ? GetPayloadCount(pkt) : 0;
}

int CVlxRTCPStack::GetSdesItem(unsigned char* pkt, int size, _SdesItem* items, int& n) {
  if (TypeOf(pkt, size, kSDES, kSDES) == 0 || items == nullptr) return -1;
  const int room = n;
  int at = kHeader;
  // The loop asks for six octets before it reads the length at pkt[at + 5], and then for the text.
  // The fill is not demanded: a first text of 5 ends at 15, so a size of 15 is enough though the
  // chunk runs to 16.
  n = 0;
  while (n < room && at + 6 <= size && at + 6 + pkt[at + 5] <= size) at += GetSdesItem(pkt + at, &items[n++]);
  return 0;
}

int CVlxRTCPStack::GetByeSsrcCount(unsigned char* pkt, int size) {
  return TypeOf(pkt, size, kBYE, kBYE) != 0 ? GetPayloadCount(pkt) : 0;
}

int CVlxRTCPStack::GetByeSsrc(unsigned char* pkt, int size, unsigned int* ssrcs, int& n) {
  if (TypeOf(pkt, size, kBYE, kBYE) == 0 || ssrcs == nullptr) return -1;
  const int room = n;
  n = 0;
  for (int at = kHeader; n < room && at + 4 <= size; at += 4) ssrcs[n++] = GetSyncSource(pkt + at);
  return 0;
}

unsigned char CVlxRTCPStack::GetAppSubType(unsigned char* pkt, int size) {
  return TypeOf(pkt, size, kAPP, kAPP) != 0 ? GetSubType(pkt) : 0;
}

int CVlxRTCPStack::GetAppName(unsigned char* pkt, int size, unsigned char* name) {
  if (TypeOf(pkt, size, kAPP, kAPP) == 0 || name == nullptr || size < kFbFixed) return -1;
  std::memcpy(name, pkt + 8, 4);
  return 0;
}

int CVlxRTCPStack::GetAppData(unsigned char* pkt, int size, unsigned char*& data, int& dataLen) {
  if (TypeOf(pkt, size, kAPP, kAPP) == 0 || size < kFbFixed) return -1;
  // data points into pkt, not to a copy, and the length takes in the zero fill: 5 octets sent
  // through CreateAppPacket come back as 8 when size is the whole packet.
  data = pkt + kFbFixed;
  dataLen = size - kFbFixed;
  return 0;
}

unsigned char CVlxRTCPStack::GetRTPFBSubType(unsigned char* pkt, int size) {
  return TypeOf(pkt, size, kRTPFB, kRTPFB) != 0 ? GetSubType(pkt) : 0;
}

unsigned char CVlxRTCPStack::GetPSFBSubType(unsigned char* pkt, int size) {
  return TypeOf(pkt, size, kPSFB, kPSFB) != 0 ? GetSubType(pkt) : 0;
}

int CVlxRTCPStack::GetFBSsrc(unsigned char* pkt, int size, unsigned int& senderSsrc, unsigned int& mediaSsrc) {
  // Both feedback types share one layout, so either is accepted; the subtype getters above tell
  // them apart.
  if (TypeOf(pkt, size, kRTPFB, kPSFB) == 0 || size < kFbFixed) return -1;
  senderSsrc = GetSyncSource(pkt + 4);
  mediaSsrc = GetSyncSource(pkt + 8);
  return 0;
}

int CVlxRTCPStack::GetFBFCIData(unsigned char* pkt, int size, unsigned char*& fci, int& fciLen) {
  if (TypeOf(pkt, size, kRTPFB, kPSFB) == 0 || size < kFbFixed) return -1;
  // A size of 12 succeeds with fciLen 0, and fci then points just past the packet and must not be
  // read.
  fci = pkt + kFbFixed;
  fciLen = size - kFbFixed;
  return 0;
}

// The caller owns the object and gives it back through DestroyVlxRTCPStack, which keeps new and
// delete in one library.
void CreateVlxRTCPStack(IVlxRTCPStack** stack) {
  if (stack != nullptr) *stack = new CVlxRTCPStack();
}

void DestroyVlxRTCPStack(IVlxRTCPStack* stack) { delete stack; }
