// The record a recorder object and its playback node exchange: a 42-byte
// big-endian header (PDU type, op command, current time, play status,
// packet id, key frame, previous frame, data length, full-screen state,
// time stamp, offset) followed by data-length bytes of data.
//
// The record may refer to a data block it does not own (SetData, copies)
// or own one (SerializeFrom); it frees only what it owns.
#pragma once

#include <cstdint>

class CByteStream;

class CPlayerPdu {
 public:
  enum : uint32_t { kOwnSize = 42 };
  // Op commands and play states the nodes use.
  enum : int32_t { kOpPlay = 1, kOpPause = 2, kOpSeek = 8, kOpReady = 100, kOpState = 101 };
  enum : uint32_t { kStatusNone = 0, kStatusStopped = 1, kStatusPlaying = 2, kStatusPaused = 3 };

  CPlayerPdu() = default;
  // Every field; the copy refers to the same block but never owns it.
  CPlayerPdu(const CPlayerPdu& other);
  CPlayerPdu& operator=(const CPlayerPdu&) = delete;
  virtual ~CPlayerPdu();

  // ---- header fields
  int16_t GetPduType() const { return m_nPduType; }
  void SetPduType(int16_t v) { m_nPduType = v; }
  int32_t GetOpCmd() const { return m_nOpCmd; }
  void SetOpCmd(int32_t v) { m_nOpCmd = v; }
  uint32_t GetCurrentTime() const { return m_nCurrentTime; }
  void SetCurrentTime(uint32_t v) { m_nCurrentTime = v; }
  uint32_t GetPlayStatus() const { return m_nPlayStatus; }
  void SetPlayStatus(uint32_t v) { m_nPlayStatus = v; }
  uint32_t GetPacketID() const { return m_nPacketID; }
  void SetPacketID(uint32_t v) { m_nPacketID = v; }
  int32_t GetKFrame() const { return m_nKFrame; }
  void SetKFrame(int32_t v) { m_nKFrame = v; }
  int32_t GetPrevFrame() const { return m_nPrevFrame; }
  void SetPrevFrame(int32_t v) { m_nPrevFrame = v; }
  int32_t GetFullScreenState() const { return m_nFullScreenState; }
  void SetFullScreenState(int32_t v) { m_nFullScreenState = v; }
  uint32_t GetTimeStamp() const { return m_nTimeStamp; }
  void SetTimeStamp(uint32_t v) { m_nTimeStamp = v; }
  uint32_t GetOffset() const { return m_nOffset; }
  void SetOffset(uint32_t v) { m_nOffset = v; }

  // ---- data
  // Frees an owned block, then refers to the caller's bytes.
  void SetData(const unsigned char* bytes, int32_t length);
  const unsigned char* GetData() const { return m_pData; }
  int32_t GetDataLen() const { return m_nDataLen; }
  static uint32_t GetOwnSize() { return kOwnSize; }

  // ---- stored form
  // Writes the header and the data, then drops the reference to the data.
  void SerializeTo(CByteStream& stream);
  // From a fixed (or growable) stream: false for a PDU type other than 0,
  // 1 or 2, a header cut short, or a data length that is negative or
  // larger than the bytes after the header; the record and the stream's
  // position are then left as they were.
  bool SerializeFrom(CByteStream& stream);

 private:
  void FreeData();

  int16_t m_nPduType = -1;
  int32_t m_nDataLen = 0;
  int32_t m_nOpCmd = 0;
  int32_t m_nKFrame = 0;
  int32_t m_nPrevFrame = 0;
  int32_t m_nFullScreenState = 0;
  uint32_t m_nCurrentTime = 0;
  uint32_t m_nPlayStatus = 0;
  uint32_t m_nPacketID = 0;
  uint32_t m_nTimeStamp = 0;
  uint32_t m_nOffset = 0;
  const unsigned char* m_pData = nullptr;
  bool m_bOwnData = false;
};
