// The file-transfer channel's binary records: a leading word and a 16-bit
// kind, then the body of that kind, all big-endian. Strings are a signed
// 32-bit byte count and the bytes; a reader keeps them zero-terminated.
// Each class reads and writes its body; the kind word is the caller's.
// File names are the sender's paths: shown as text, never used as paths here.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "outside/tndbase/tnd_stream.h"

class CDvPdu {
 public:
  virtual ~CDvPdu() = default;
  // Writes the body; 1.
  virtual int SerializeTo(TNDDataStream& stream) = 0;
  // Reads the body: 1, or 0 for a body that does not fit the bytes left (a
  // string count below 0 or past the end, a short field); the stream is then
  // failed and the object must be dropped.
  virtual int SerializeFrom(TNDDataStream& stream) = 0;
  virtual uint16_t GetPduType() = 0;

 protected:
  using OwnedString = std::unique_ptr<char[]>;
  // A zero-filled copy of text, or none for null.
  static OwnedString CopyString(const char* text);
  static void WriteString(TNDDataStream& stream, const OwnedString& s);
  static bool ReadString(TNDDataStream& stream, OwnedString& s);
};

class CFsFilePdu : public CDvPdu {
 public:
  int SerializeTo(TNDDataStream& stream) override;
  int SerializeFrom(TNDDataStream& stream) override;
  uint16_t GetPduType() override { return 0; }

  void SetSenderName(const char* name) { m_pSenderName = CopyString(name); }
  void SetFNameSrc(const char* name) { m_pFNameSrc = CopyString(name); }
  void SetFNameDest(const char* name) { m_pFNameDest = CopyString(name); }
  const char* GetSenderName() const { return m_pSenderName.get(); }
  const char* GetFNameSrc() const { return m_pFNameSrc.get(); }
  const char* GetFNameDest() const { return m_pFNameDest.get(); }
  void SetUserIDFrom(long id) { m_lUserIdFrom = static_cast<int32_t>(id); }
  long GetUserIDFrom() const { return m_lUserIdFrom; }
  void SetUserIDTo(long id) { m_lUserIdTo = static_cast<int32_t>(id); }
  long GetUserIDTo() const { return m_lUserIdTo; }

 protected:
  OwnedString m_pSenderName;
  int32_t m_lUserIdFrom = 0;
  int32_t m_lUserIdTo = 0;
  OwnedString m_pFNameSrc;
  OwnedString m_pFNameDest;
};

class CFsFileRequestPdu : public CFsFilePdu {
 public:
  uint16_t GetPduType() override { return 109; }
};
class CFsFileAbortPdu : public CFsFilePdu {
 public:
  uint16_t GetPduType() override { return 113; }
};
class CFsFileErrorPdu : public CFsFilePdu {
 public:
  uint16_t GetPduType() override { return 114; }
};
class CFileDownloadedPDU : public CFsFilePdu {
 public:
  uint16_t GetPduType() override { return 132; }
};

class CFsFileOfferPdu : public CFsFilePdu {
 public:
  int SerializeTo(TNDDataStream& stream) override;
  int SerializeFrom(TNDDataStream& stream) override;
  uint16_t GetPduType() override { return 106; }
  void SetFileSize(unsigned long size) { m_ulFileSize = static_cast<uint32_t>(size); }
  unsigned long GetFileSize() const { return m_ulFileSize; }

 protected:
  uint32_t m_ulFileSize = 0;
};

class CFsNewFilePdu : public CFsFileOfferPdu {
 public:
  int SerializeTo(TNDDataStream& stream) override;
  int SerializeFrom(TNDDataStream& stream) override;
  uint16_t GetPduType() override { return 120; }
  void SetFileLastWriteTimeInfo(const char* text) { m_pLastWrite = CopyString(text); }
  const char* GetFileLastWriteTimeInfo() const { return m_pLastWrite.get(); }

 private:
  OwnedString m_pLastWrite;
};

class CIpUserInfoPdu : public CDvPdu {
 public:
  int SerializeTo(TNDDataStream& stream) override;
  int SerializeFrom(TNDDataStream& stream) override;
  uint16_t GetPduType() override { return 133; }

  void SetNodeID(long id) { m_lNodeId = static_cast<int32_t>(id); }
  long GetNodeID() const { return m_lNodeId; }
  void SetUserID(long id) { m_lUserId = static_cast<int32_t>(id); }
  long GetUserID() const { return m_lUserId; }
  void SetIpAddress(const char* ip) { m_pIp = CopyString(ip); }
  const char* GetIpAddress() const { return m_pIp.get(); }
  void SetUserName(const char* name) { m_pUserName = CopyString(name); }
  const char* GetUserName() const { return m_pUserName.get(); }

 private:
  int32_t m_lNodeId = 0;
  int32_t m_lUserId = 0;
  OwnedString m_pIp;
  OwnedString m_pUserName;
};

// A whole payload as senders write it: the leading word 0, the kind and the
// body, big-endian.
std::vector<uint8_t> FsPduToPayload(CDvPdu& pdu);
