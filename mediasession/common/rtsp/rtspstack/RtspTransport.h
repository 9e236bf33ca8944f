// The Transport header of the RTSP stack: one transport entry with
// its tolerant reader and its writer, and the header that joins several
// for an outgoing message and picks the first suitable one of a received
// header.
#pragma once

#include <cstdint>
#include <string>

#include "mediasession/common/rtsp/rtspstack/CharDataParser.h"
#include "outside/util/cm_reference_control_t.h"
#include "platform/base/export.h"

// 0: UDP (not TCP, with a client port); 1: TCP.
using TRANSPORT_TYPE = int;
constexpr TRANSPORT_TYPE TRANSPORT_TYPE_UDP = 0;
constexpr TRANSPORT_TYPE TRANSPORT_TYPE_TCP = 1;

class QVX_EXPORT RtspTransportSpec : public CCmReferenceControlT<CCmMutexNullSingleThread> {
 public:
  RtspTransportSpec();
  RtspTransportSpec(const RtspTransportSpec& aOther);
  RtspTransportSpec& operator=(const RtspTransportSpec& aOther);
  ~RtspTransportSpec() override = default;
  bool operator==(const RtspTransportSpec& aOther) const;

  void Reset();
  // Reads one entry; what the text does not name keeps its value.
  void Parse(CharDataParser& aParser);
  std::string Encode() const;

  bool m_bTcp = false;
  bool m_bMulticast = false;
  bool m_bRecord = false;
  bool m_bAppend = false;
  std::string m_strDestination;
  std::string m_strSource;
  std::uint32_t m_dwClientPortLow = 0, m_dwClientPortHigh = 0;
  std::uint32_t m_dwServerPortLow = 0, m_dwServerPortHigh = 0;
  bool m_bInterleaved = false;
  std::uint32_t m_dwChannelLow = 0, m_dwChannelHigh = 0;
  std::string m_strSsrc;

 private:
  void CopyFields(const RtspTransportSpec& aOther);
  void ParseParameter(CharDataParser& aParser);
  void ParseAppend(CharDataParser& aParser);
  void ParseClientPort(CharDataParser& aParser);
  void ParseDestination(CharDataParser& aParser);
  void ParseInterleave(CharDataParser& aParser);
  void ParseMulticastOrMode(CharDataParser& aParser);
  void ParseProtocol(CharDataParser& aParser);
  void ParseSourceOrServerPort(CharDataParser& aParser);
  void ParseUnicast(CharDataParser& aParser);
};

class QVX_EXPORT RtspTransportHdr {
 public:
  // "Transport: " before the first, "," between.
  void AppendTransportSpec(RtspTransportSpec* aSpec);
  // The header line with CR LF; empty without an entry.
  std::string Encode() const { return m_strHeader.empty() ? std::string() : m_strHeader + "\r\n"; }

  static bool IsSuitableSpec(RtspTransportSpec* aSpec, TRANSPORT_TYPE aType);
  // aSpec: the first suitable entry of the value, holding one
  // reference for the caller, or null. Always true.
  static bool ParseTransportHeader(CharDataParser& aParser, RtspTransportSpec*& aSpec, TRANSPORT_TYPE aType);

 private:
  std::string m_strHeader;
};
