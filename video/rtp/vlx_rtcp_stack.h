// The RTCP stack: a stateless writer and reader of RTCP packets (sender and
// receiver reports, source descriptions, goodbyes, application packets and
// the two feedback packets) in the caller's buffers. It joins packets into a
// compound packet and splits a received one, handing each packet to a sink.
//
// The length field counts the whole packet in 32-bit words, header
// included; peers of this system expect it so. An SDES chunk carries one
// item. Nothing is traced, nothing allocated; one object may serve any
// number of threads.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

// Host-order records; fields in wire order.
struct _SenderInfo {
  uint32_t ntpSeconds;
  uint32_t ntpFraction;
  uint32_t rtpTimestamp;
  uint32_t packetCount;
  uint32_t octetCount;
};

struct _ReportBlock {
  uint32_t ssrc;
  uint32_t lost;  // low 8 bits fraction lost (1/256), upper 24 cumulative lost
  uint32_t highestSeq;
  uint32_t jitter;
  uint32_t lastSr;
  uint32_t delaySinceLastSr;
};

struct _SdesItem {
  uint32_t ssrc;
  uint8_t type;  // 1 CNAME
  uint8_t length;
  unsigned char text[258];  // not terminated
};
static_assert(sizeof(_SdesItem) == 264, "the SDES capacity rule counts this record's size per chunk");

class IVlxRTCPStackSink {
 public:
  virtual ~IVlxRTCPStackSink() = default;
  // One single packet of a received compound packet; the result is unused.
  virtual int OnReceivedSingleRtcpData(unsigned char* packet, int size) = 0;
};

// Create operations: len is the buffer's capacity in, the packet's size out
// (the size needed when the buffer is too small). Accessors take one single
// packet and its size as given, and read only inside it.
class IVlxRTCPStack {
 public:
  virtual ~IVlxRTCPStack() = default;
  virtual int CreateSenderReportPacket(unsigned int ssrc, _SenderInfo* info, _ReportBlock* blocks, int n,
                                       unsigned char* buf, int& len) = 0;
  virtual int CreateReceiverReportPacket(unsigned int ssrc, _ReportBlock* blocks, int n, unsigned char* buf,
                                         int& len) = 0;
  virtual int CreateSdesPacket(_SdesItem* items, int n, unsigned char* buf, int& len) = 0;
  virtual int CreateByePacket(unsigned int* ssrcs, int n, unsigned char* buf, int& len) = 0;
  virtual int CreateAppPacket(unsigned int ssrc, unsigned char subtype, unsigned char* name, unsigned char* data,
                              int dataLen, unsigned char* buf, int& len) = 0;
  virtual int CreateRTPFBPacket(unsigned int senderSsrc, unsigned int mediaSsrc, unsigned char fmt, unsigned char* fci,
                                int fciLen, unsigned char* buf, int& len) = 0;
  virtual int CreatePSFBPacket(unsigned int senderSsrc, unsigned int mediaSsrc, unsigned char fmt, unsigned char* fci,
                               int fciLen, unsigned char* buf, int& len) = 0;
  virtual int CreateCompoundPacket(unsigned char** packets, int* sizes, int n, unsigned char* buf, int& len) = 0;
  // 0; -1 for a refused argument or a last packet running past the input
  // (not handed over); -2 at a zero length field.
  virtual int InputReceivedRtcpData(IVlxRTCPStackSink* sink, unsigned char* data, int len) = 0;
  virtual bool IsValidRtcpPacket(unsigned char* pkt, int size) = 0;
  virtual unsigned char GetRtcpPacketType(unsigned char* pkt, int size) = 0;
  virtual unsigned int GetRtcpPacketSsrc(unsigned char* pkt, int size) = 0;
  virtual int GetReportBlockCount(unsigned char* pkt, int size) = 0;
  virtual int GetReportBlock(unsigned char* pkt, int size, _ReportBlock* blocks, int& n) = 0;
  virtual int GetReportSenderInfo(unsigned char* pkt, int size, _SenderInfo* info) = 0;
  virtual int GetReportExtension(unsigned char* pkt, int size, unsigned char*& ext, int& extLen) = 0;
  virtual int GetSdesItemCount(unsigned char* pkt, int size) = 0;
  virtual int GetSdesItem(unsigned char* pkt, int size, _SdesItem* items, int& n) = 0;
  virtual int GetByeSsrcCount(unsigned char* pkt, int size) = 0;
  virtual int GetByeSsrc(unsigned char* pkt, int size, unsigned int* ssrcs, int& n) = 0;
  virtual unsigned char GetAppSubType(unsigned char* pkt, int size) = 0;
  virtual int GetAppName(unsigned char* pkt, int size, unsigned char* name) = 0;
  virtual int GetAppData(unsigned char* pkt, int size, unsigned char*& data, int& dataLen) = 0;
  virtual unsigned char GetRTPFBSubType(unsigned char* pkt, int size) = 0;
  virtual unsigned char GetPSFBSubType(unsigned char* pkt, int size) = 0;
  virtual int GetFBSsrc(unsigned char* pkt, int size, unsigned int& senderSsrc, unsigned int& mediaSsrc) = 0;
  virtual int GetFBFCIData(unsigned char* pkt, int size, unsigned char*& fci, int& fciLen) = 0;
};

// Reached through the interface only, so not exported.
class CVlxRTCPStack : public IVlxRTCPStack {
 public:
  enum : unsigned char { kSR = 200, kRR = 201, kSDES = 202, kBYE = 203, kAPP = 204, kRTPFB = 205, kPSFB = 206 };

  ~CVlxRTCPStack() override;
  int CreateSenderReportPacket(unsigned int ssrc, _SenderInfo* info, _ReportBlock* blocks, int n, unsigned char* buf,
                               int& len) override;
  int CreateReceiverReportPacket(unsigned int ssrc, _ReportBlock* blocks, int n, unsigned char* buf, int& len) override;
  int CreateSdesPacket(_SdesItem* items, int n, unsigned char* buf, int& len) override;
  int CreateByePacket(unsigned int* ssrcs, int n, unsigned char* buf, int& len) override;
  int CreateAppPacket(unsigned int ssrc, unsigned char subtype, unsigned char* name, unsigned char* data, int dataLen,
                      unsigned char* buf, int& len) override;
  int CreateRTPFBPacket(unsigned int senderSsrc, unsigned int mediaSsrc, unsigned char fmt, unsigned char* fci,
                        int fciLen, unsigned char* buf, int& len) override;
  int CreatePSFBPacket(unsigned int senderSsrc, unsigned int mediaSsrc, unsigned char fmt, unsigned char* fci,
                       int fciLen, unsigned char* buf, int& len) override;
  int CreateCompoundPacket(unsigned char** packets, int* sizes, int n, unsigned char* buf, int& len) override;
  int InputReceivedRtcpData(IVlxRTCPStackSink* sink, unsigned char* data, int len) override;
  bool IsValidRtcpPacket(unsigned char* pkt, int size) override;
  unsigned char GetRtcpPacketType(unsigned char* pkt, int size) override;
  unsigned int GetRtcpPacketSsrc(unsigned char* pkt, int size) override;
  int GetReportBlockCount(unsigned char* pkt, int size) override;
  int GetReportBlock(unsigned char* pkt, int size, _ReportBlock* blocks, int& n) override;
  int GetReportSenderInfo(unsigned char* pkt, int size, _SenderInfo* info) override;
  int GetReportExtension(unsigned char* pkt, int size, unsigned char*& ext, int& extLen) override;
  int GetSdesItemCount(unsigned char* pkt, int size) override;
  int GetSdesItem(unsigned char* pkt, int size, _SdesItem* items, int& n) override;
  int GetByeSsrcCount(unsigned char* pkt, int size) override;
  int GetByeSsrc(unsigned char* pkt, int size, unsigned int* ssrcs, int& n) override;
  unsigned char GetAppSubType(unsigned char* pkt, int size) override;
  int GetAppName(unsigned char* pkt, int size, unsigned char* name) override;
  int GetAppData(unsigned char* pkt, int size, unsigned char*& data, int& dataLen) override;
  unsigned char GetRTPFBSubType(unsigned char* pkt, int size) override;
  unsigned char GetPSFBSubType(unsigned char* pkt, int size) override;
  int GetFBSsrc(unsigned char* pkt, int size, unsigned int& senderSsrc, unsigned int& mediaSsrc) override;
  int GetFBFCIData(unsigned char* pkt, int size, unsigned char*& fci, int& fciLen) override;

  // Field accessors on raw bytes; nothing (or 0) for a null buffer.
  void SetVersion(unsigned char v, unsigned char* p);
  unsigned char GetVersion(unsigned char* p);
  void SetPaddingFlag(bool on, unsigned char* p);
  bool GetPaddingFlag(unsigned char* p);
  void SetPayloadCount(unsigned char n, unsigned char* p);
  unsigned char GetPayloadCount(unsigned char* p);
  void SetSubType(unsigned char t, unsigned char* p);
  unsigned char GetSubType(unsigned char* p);
  void SetPayloadType(unsigned char t, unsigned char* p);
  unsigned char GetPayloadType(unsigned char* p);
  void SetPacketLength(unsigned short bytes, unsigned char* p);  // stores (bytes + 3) / 4
  unsigned short GetPacketLength(unsigned char* p);              // the stored word count
  void SetSyncSource(unsigned int ssrc, unsigned char* p);
  unsigned int GetSyncSource(unsigned char* p);
  int SetSenderInfo(_SenderInfo* info, unsigned char* p);
  int GetSenderInfo(unsigned char* p, _SenderInfo* info);
  int SetReportBlock(_ReportBlock* block, unsigned char* p);
  int GetReportBlock(unsigned char* p, _ReportBlock* block);
  int SetSdesItem(_SdesItem* item, unsigned char* p);
  int GetSdesItem(unsigned char* p, _SdesItem* item);

 private:
  int CreateFeedback(unsigned char type, unsigned int senderSsrc, unsigned int mediaSsrc, unsigned char fmt,
                     unsigned char* fci, int fciLen, unsigned char* buf, int& len);
  // The packet's type when it is valid and one of the two given, else 0.
  unsigned char TypeOf(unsigned char* pkt, int size, unsigned char a, unsigned char b);
};

extern "C" {
QVX_EXPORT void CreateVlxRTCPStack(IVlxRTCPStack** stack);
QVX_EXPORT void DestroyVlxRTCPStack(IVlxRTCPStack* stack);  // null is ignored
}
