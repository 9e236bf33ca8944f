// Session ids and the value types that describe participants, their media
// and channels, with the encodings the roster-change and channel-change
// PDUs carry. Numbers are big-endian, strings a u16 length and the bytes.
// Encoders and decoders answer CM_RESULT_OK or CM_RESULT_FAILURE.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "mediasession/common/cm_byte_stream.h"
#include "mediasession/common/cm_result.h"
#include "outside/util/cm_com_auto_ptr.h"
#include "outside/util/cm_message_block.h"
#include "outside/util/cm_mutex_thread.h"
#include "outside/util/cm_reference_control_t.h"
#include "outside/util/cm_string.h"
#include "platform/base/export.h"

using CMmByteStream = CCmByteStreamT<CCmMessageBlock, CCmHostNetworkConvertorNormal>;

// A stream's outcome as a result code.
inline CmResult MmStreamResult(bool good) { return good ? CM_RESULT_OK : CM_RESULT_FAILURE; }

// Marks the stream failed, so a nested record that did not read fails the
// record or PDU around it.
inline void MmFailRead(CMmByteStream& s) {
  if (s.m_ResultRead == 0) s.m_ResultRead = static_cast<int>(CM_RESULT_FAILURE);
}
inline void MmFailWrite(CMmByteStream& s) {
  if (s.m_ResultWrite == 0) s.m_ResultWrite = static_cast<int>(CM_RESULT_FAILURE);
}

class QVX_EXPORT CMmSID {
 public:
  CMmSID() = default;
  explicit CMmSID(std::uint32_t id) : m_dwSessionID(id) {}

  CmResult Decode(CCmMessageBlock& mb);
  CmResult Encode(CCmMessageBlock& mb) const;
  // Inside a record or PDU: its stream keeps the first failure.
  void Decode(CMmByteStream& s) { s >> m_dwSessionID; }
  void Encode(CMmByteStream& s) const { s << m_dwSessionID; }

  bool operator==(const CMmSID& o) const { return m_dwSessionID == o.m_dwSessionID; }

  std::uint32_t m_dwSessionID = 0;
};

// Only stored and copied here; they travel as 32-bit numbers.
enum mediaType_e : std::uint32_t {
  MEDIA_TYPE_NONE = 0,
  MEDIA_TYPE_AUDIO = 1,
  MEDIA_TYPE_VIDEO = 2,
  MEDIA_TYPE_SHARE = 3
};
enum mediaStatus_e : std::uint32_t { MEDIA_STATUS_NONE = 0, MEDIA_STATUS_ACTIVE = 1, MEDIA_STATUS_INACTIVE = 2 };

// One simulcast stream of a payload type.
class QVX_EXPORT CMediaPTSimulStream : public CCmReferenceControlT<CCmMutexThread> {
 public:
  CMediaPTSimulStream() = default;
  CMediaPTSimulStream(unsigned char payloadType, unsigned char sourceId, unsigned int simulId,
                      std::string const& maxBps, std::string const& maxFs, std::string const& maxFps);
  // The count is the object's own; copies start uncounted.
  CMediaPTSimulStream(const CMediaPTSimulStream& o);
  CMediaPTSimulStream& operator=(const CMediaPTSimulStream& o);
  ~CMediaPTSimulStream() override;

  void SetPayloadType(unsigned char v) { m_byPayloadType = v; }
  unsigned char GetPayloadType() const { return m_byPayloadType; }
  void SetSpropSourceId(unsigned char v) { m_bySourceId = v; }
  unsigned char GetSpropSourceId() const { return m_bySourceId; }
  void SetSpropSimulId(unsigned int v) { m_dwSimulId = v; }
  unsigned int GetSpropSimulId() const { return m_dwSimulId; }
  void SetMaxBPS(std::string const& v) { m_strMaxBps = v; }
  std::string const& GetMaxBPS() const { return m_strMaxBps; }
  void SetMaxFS(std::string const& v) { m_strMaxFs = v; }
  std::string const& GetMaxFS() const { return m_strMaxFs; }
  void SetMaxFps(std::string const& v) { m_strMaxFps = v; }
  std::string const& GetMaxFps() const { return m_strMaxFps; }

 private:
  unsigned char m_byPayloadType = 0;
  unsigned char m_bySourceId = 0;
  unsigned int m_dwSimulId = 0;
  std::string m_strMaxBps;
  std::string m_strMaxFs;
  std::string m_strMaxFps;
};

// One payload type of a medium.
class QVX_EXPORT CMediaPayLoad : public CCmReferenceControlT<CCmMutexThread> {
 public:
  CMediaPayLoad() = default;
  CMediaPayLoad(unsigned char payloadType, std::string const& codecName, std::list<CMediaPTSimulStream> const& streams);
  CMediaPayLoad(const CMediaPayLoad& o);
  CMediaPayLoad& operator=(const CMediaPayLoad& o);
  ~CMediaPayLoad() override;

  void SetPayloadType(unsigned char v) { m_byPayloadType = v; }
  unsigned char GetPayloadType() const { return m_byPayloadType; }
  void SetCodecName(std::string const& v) { m_strCodecName = v; }
  std::string const& GetCodecName() const { return m_strCodecName; }
  std::list<CMediaPTSimulStream>& GetSimulStreamList() { return m_Streams; }
  std::list<CMediaPTSimulStream> const& GetSimulStreamList() const { return m_Streams; }
  void AddMultiStreamToList(CMediaPTSimulStream& s) { m_Streams.push_back(s); }
  void RemoveAllMultiStream() { m_Streams.clear(); }
  // The first stream with the argument's source id, frame rate and frame
  // size texts; payload type and simulcast id are not compared.
  void RemoveMultiStreamFromList(CMediaPTSimulStream& s);

 private:
  unsigned char m_byPayloadType = 255;
  std::string m_strCodecName;
  std::list<CMediaPTSimulStream> m_Streams;
};

// The media of one participant.
class QVX_EXPORT CRosterMediaInfo : public CCmReferenceControlT<CCmMutexThread> {
 public:
  CRosterMediaInfo() = default;
  CRosterMediaInfo(unsigned int csi, mediaType_e type, mediaStatus_e status, std::string const& displayText,
                   unsigned int ssrc, std::list<CMediaPayLoad> const& payloads);
  ~CRosterMediaInfo() override;

  void SetCSI(unsigned int v) { m_dwCSI = v; }
  unsigned int GetCSI() const { return m_dwCSI; }
  void SetMediaType(mediaType_e v) { m_eMediaType = v; }
  mediaType_e GetMediaType() const { return m_eMediaType; }
  void SetMediaStatus(mediaStatus_e v) { m_eMediaStatus = v; }
  mediaStatus_e GetMediaStatus() const { return m_eMediaStatus; }
  void SetDisplayText(std::string const& v) { m_strDisplayText = v; }
  std::string const& GetDisplayText() const { return m_strDisplayText; }
  void SetSSRC(unsigned int v) { m_dwSSRC = v; }
  unsigned int GetSSRC() const { return m_dwSSRC; }

  std::list<CMediaPayLoad>& GetRosterMediaPTList() { return m_Payloads; }
  std::list<CMediaPayLoad> const& GetRosterMediaPTList() const { return m_Payloads; }
  void AddMediaPayloadToList(CMediaPayLoad& p) { m_Payloads.push_back(p); }
  void RemoveAllMediaPayload() { m_Payloads.clear(); }
  // The first payload with the argument's payload type and codec name.
  void RemoveMediaPayloadFromList(CMediaPayLoad& p);
  bool GetPayLoadByCodecType(std::string const& codec, CMediaPayLoad& out) const;
  // Looks in the first payload only.
  bool GetSimulStreamByFsMax(unsigned int maxFs, CMediaPTSimulStream& out) const;

 private:
  unsigned int m_dwCSI = 0;
  mediaType_e m_eMediaType = MEDIA_TYPE_NONE;
  mediaStatus_e m_eMediaStatus = MEDIA_STATUS_NONE;
  std::string m_strDisplayText;
  unsigned int m_dwSSRC = 0;
  std::list<CMediaPayLoad> m_Payloads;
};

// One RTP header-extension mapping.
struct QVX_EXPORT RTPHeadExtend {
  std::string uri;
  std::uint16_t id = 0;
};

class QVX_EXPORT CMmRosterMedia {
 public:
  CMmRosterMedia() = default;
  CMmRosterMedia(unsigned int csi, mediaType_e type, mediaStatus_e status, std::string displayText, unsigned int ssrc,
                 std::list<CMediaPayLoad> const& payloads);
  // Copies never share a media information.
  CMmRosterMedia(const CMmRosterMedia& o);
  CMmRosterMedia& operator=(const CMmRosterMedia& o);
  virtual ~CMmRosterMedia();

  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);
  // Encoded size; 0 without media information.
  std::uint32_t GetLength() const;

  void Clone(CMmRosterMedia const& other);
  void UpdateMediaStatus(mediaStatus_e status);
  void UpdateRosterMedia(CRosterMediaInfo* info) { m_pRosterMedia = info; }
  void UpdateMediaCSI(unsigned int csi);
  void UpdateRtpHeadExtList(std::list<RTPHeadExtend> const& list) { m_RtpHeadExtList = list; }
  bool GetSimulStreamList(std::list<CMediaPTSimulStream>& out) const;
  static std::uint16_t GetPayloadSize(std::list<CMediaPayLoad> const& l) {
    return static_cast<std::uint16_t>(l.size());
  }
  static std::uint16_t GetPTSimulStreamSize(std::list<CMediaPTSimulStream> const& l) {
    return static_cast<std::uint16_t>(l.size());
  }

  CRosterMediaInfo* GetRosterMediaInfo() const { return m_pRosterMedia.Get(); }
  std::list<RTPHeadExtend> const& GetRtpHeadExtList() const { return m_RtpHeadExtList; }

 private:
  std::list<RTPHeadExtend> m_RtpHeadExtList;
  CCmComAutoPtr<CRosterMediaInfo> m_pRosterMedia;
};

// One roster entry.
class QVX_EXPORT CMmRosterInfo {
 public:
  CMmRosterInfo() = default;
  CMmRosterInfo(unsigned int csi, mediaType_e type, mediaStatus_e status, std::string displayText, unsigned int ssrc,
                std::list<CMediaPayLoad> const& payloads);
  CMmRosterInfo(const CMmRosterInfo& o);
  CMmRosterInfo& operator=(const CMmRosterInfo& o);
  virtual ~CMmRosterInfo();

  CmResult Encode(CCmMessageBlock& mb);
  CmResult Decode(CCmMessageBlock& mb);
  // With the media flag and the roster media.
  CmResult Encode2(CCmMessageBlock& mb);
  CmResult Decode2(CCmMessageBlock& mb);

  // Copies only the text and the fifth value.
  void Update(CMmRosterInfo const& o);
  unsigned int GetMediaCSI() const;
  void UpdateMediaStatus(mediaStatus_e status);
  void UpdateRoserMedia(CMmRosterMedia& media);

  CMmRosterMedia* GetRosterMedia() const { return m_pRosterMedia.get(); }

  std::uint32_t m_dwValue1 = 0;
  std::uint32_t m_dwValue2 = 0;
  std::uint32_t m_dwValue3 = 0;
  std::uint32_t m_dwValue4 = 0;
  CCmString m_strText;
  std::uint32_t m_dwValue5 = 0;
  std::uint32_t m_dwValue6 = 0;  // carried by no encoding

 private:
  std::unique_ptr<CMmRosterMedia> m_pRosterMedia;
};

// One channel of a channel-change PDU.
class QVX_EXPORT CMmChannelInfo {
 public:
  CmResult Encode(CCmMessageBlock& mb) const;
  CmResult Decode(CCmMessageBlock& mb);

  std::uint32_t m_dwValue1 = 0;
  std::uint32_t m_dwValue2 = 0;
  std::uint32_t m_dwValue3 = 0;
  CCmString m_strName;
  std::uint8_t m_byKind = 5;
};

// Smallest encodings, for bounding entry counts by the bytes left.
constexpr std::uint32_t kMmChannelInfoMinLength = 15;
constexpr std::uint32_t kMmRosterInfo2MinLength = 23;
