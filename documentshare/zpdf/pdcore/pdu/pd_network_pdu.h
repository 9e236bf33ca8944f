// The base of every document-sharing PDU: the header (16 bytes in the
// current form, version, header size, application, type, size, time and
// encryption flags; the reduced header of versions 5 and 6; the 7-byte
// early header), the write and read entry points that frame a payload, and
// the whole-payload encipherment through the session cipher.
//
// Reading trusts nothing it reads: a PDU whose size is smaller than the
// header bytes read or larger than the bytes there is refused, a payload
// reader never reads past the PDU's end and a payload cut short is
// refused. After a read, successful or not, the archive stands at the
// PDU's end (start + size) whenever that lies inside the bytes, which is
// where trailing data or the next PDU begins.
#pragma once

#include <climits>
#include <cstdint>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDDoc;

// PDU type codes.
enum : unsigned char {
  PD_PDU_TYPE_APPLICATION = 1,
  PD_PDU_TYPE_DOCUMENT = 2,
  PD_PDU_TYPE_PAGE = 3,
  PD_PDU_TYPE_ANNOTATION = 4,
  PD_PDU_TYPE_VIEW = 5,
  PD_PDU_TYPE_PRIVILEDGE = 6,
  PD_PDU_TYPE_POINTER = 7,
  PD_PDU_TYPE_JAVAREQUIREMENT = 8,
  PD_PDU_TYPE_OBJECTTABLE = 9,
  PD_PDU_TYPE_PAGETRANSITION = 10,
  PD_PDU_TYPE_ANIMATIONEVENT = 11,
  PD_PDU_REQUEST_UPDATE_SESSION_DATA = 12,
  PD_PDU_ACK_DOC_OBJECT = 13,
  PD_PDU_USER_PAGE_UPDATE = 14,
  PD_PDU_BEGIN_IMPORT_FILE = 15,
  PD_PDU_END_IMPORT_FILE = 16,
  PD_PDU_TYPE_REORDERDOC = 20,
  PD_PDU_TYPE_ADVANCEPAGE = 21,
  PD_PDU_TYPE_LASERPOINTER = 22,
  PD_PDU_TYPE_ANIMEVENT = 24,
  PD_PDU_TYPE_SLIDESTATUS = 25,
  PD_PDU_TYPE_PREDOWNLOADINFO = 38,
  PD_PDU_TYPE_PREDOWNLOADDOC = 39,
  PD_PDU_TYPE_DOCUMENTSETTINGS = 40,
  PD_PDU_TYPE_QVXINFO = 81,
  PD_PDU_TYPE_GENERAL = 241,
};

// Encryption flag bits.
enum : uint32_t {
  PD_PDU_CRYPT_PAYLOAD = 0x01,  // the payload is enciphered as a whole
  // Items of the data that follows the PDU in the same message.
  PD_PDU_CRYPT_ITEM1 = 0x02,
  PD_PDU_CRYPT_ITEM2 = 0x04,
  PD_PDU_CRYPT_ITEM3 = 0x08,
  PD_PDU_CRYPT_ITEM4 = 0x10,
};

// Codes of a failed payload encipherment (CPDException::GetCode).
enum : int {
  PD_PDU_ENCRYPT_REFUSED = -1,  // the cipher refused
  PD_PDU_ENCRYPT_EMPTY = -2,    // the cipher gave no output
};

// The four payload operations a concrete class overrides, in slot order.
#define PD_PDU_PAYLOAD_OVERRIDES                             \
  bool Do_Read(CPDArchive& ar, long length) override;       \
  bool Do_Read_Early(CPDArchive& ar) override;              \
  bool Do_Write(CPDArchive& ar) override;                   \
  bool Do_Write_Early(CPDArchive& ar) override;

class CPDNetworkPDU : public CPDObject {
 public:
  static constexpr unsigned char kCurrentVersion = 7;
  static constexpr unsigned char kCurrentHeaderSize = 16;
  static constexpr unsigned char kEarlyHeaderSize = 7;

  CPDNetworkPDU() = default;

  // Virtual slots in this order, after those of CPDObject. A reader gets
  // the number of payload bytes it may consume and answers false for a
  // payload cut short; the base versions do nothing and answer true.
  virtual bool Do_Read(CPDArchive& ar, long length);
  virtual bool Do_Read_Early(CPDArchive& ar);
  virtual bool Do_Write(CPDArchive& ar);
  virtual bool Do_Write_Early(CPDArchive& ar);

  // Writes the PDU at the archive position: the early form for mode 2, or
  // mode 1 with a document of version 13 or lower; the current form
  // otherwise (a null document counts as version 15). False when the
  // payload could not be enciphered: *error (when given) then gets -1 or
  // -2, nothing is left in the archive and the position is back at the
  // PDU's start. Nothing of the PDU may then be sent or recorded.
  bool SerializeToArchive(CPDArchive& ar, CPDDoc* doc, unsigned char mode, int* error = nullptr);
  // Reads one PDU at the archive position, in the form its version byte
  // gives. False for a refused header or a payload that could not be read
  // (cut short, or not deciphered).
  bool SerializeFromArchive(CPDArchive& ar);
  // Reads and checks the header alone and leaves the archive at the
  // payload's start; payloadLength gets the payload's byte count (for an
  // early header of size 0, the bytes up to the archive's end). On false
  // the archive is where a failed SerializeFromArchive leaves it.
  bool ReadPDUHeader(CPDArchive& ar, long& payloadLength);

  // A whole current-form 16-byte header in memory whose size fits the
  // bytes there: its bytes, read in one step; null for any other header
  // (the general path then reads and checks it field by field).
  static const unsigned char* PeekCurrentHeader(CPDArchive& ar, uint32_t& size) {
    const unsigned char* p = ar.PeekDirect(kCurrentHeaderSize);
    if (p == nullptr || p[0] < 7 || p[1] != kCurrentHeaderSize) return nullptr;
    size = LittleEndian32(p + 4);
    if (size < kCurrentHeaderSize || size > static_cast<unsigned long>(ar.GetReadableSize())) return nullptr;
    return p;
  }
  static uint32_t LittleEndian32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  }

  // Writes the current header with the values held; the bytes written.
  unsigned char SeekPDUHeader(CPDArchive& ar);
  // Writes the enciphered current-form payload, with no length prefix.
  // Throws CPDException with -1 or -2 when the cipher fails; nothing is
  // written then.
  bool EncryptPduDataToArchive(CPDArchive& ar);
  // Reads length enciphered bytes, deciphers them and reads the payload
  // from the result. False, with nothing read, for a length that is not
  // positive or passes the bytes there; false, with the bytes consumed,
  // when deciphering fails or the payload reader refuses.
  bool DecryptPduDataFromArchive(CPDArchive& ar, long length);

  unsigned char GetProtocolVersion() const { return m_byProtocolVersion; }
  unsigned char GetHeaderSize() const { return m_byHeaderSize; }
  unsigned char GetApplication() const { return m_byApplication; }
  unsigned char GetPDUType() const { return m_byPDUType; }
  unsigned long GetPDUSize() const { return m_dwPDUSize; }
  unsigned long GetTime() const { return m_dwTime; }
  unsigned long GetEncryptionFlag() const { return m_dwEncryptionFlag; }
  void SetProtocolVersion(unsigned char v) { m_byProtocolVersion = v; }
  void SetApplication(unsigned char v) { m_byApplication = v; }
  void SetHeaderSize(unsigned char v) { m_byHeaderSize = v; }
  void SetPDUType(unsigned char v) { m_byPDUType = v; }
  void SetPDUSize(unsigned long v) { m_dwPDUSize = static_cast<uint32_t>(v); }
  void SetTime(unsigned long v) { m_dwTime = static_cast<uint32_t>(v); }
  // Adds bits; never clears one.
  void SetEncryptionFlag(unsigned long bits) { m_dwEncryptionFlag |= static_cast<uint32_t>(bits); }

 protected:
  explicit CPDNetworkPDU(unsigned char type) : m_byPDUType(type) {}

  // Stores a 32-bit field; the PDU, for setters that chain.
  template <class Self>
  Self& Chain(uint32_t& field, unsigned long v) {
    field = static_cast<uint32_t>(v);
    return static_cast<Self&>(*this);
  }
  // True when every bit is set.
  bool HasEncryptionFlags(uint32_t bits) const { return (m_dwEncryptionFlag & bits) == bits; }
  // The classes whose payload is enciphered as a whole.
  void SetPayloadEncryption(unsigned char on) {
    if (on) SetEncryptionFlag(PD_PDU_CRYPT_PAYLOAD);
  }
  bool IsPayloadEncrypted() const { return HasEncryptionFlags(PD_PDU_CRYPT_PAYLOAD); }

 private:
  // The enciphered payload; the output belongs to the cipher (FreeData).
  void EncipherPayload(unsigned char*& out, unsigned long& outLength);
  bool ReadEarlyHeader(CPDArchive& ar, long start, long avail, long& payloadLength);
  bool ReadCurrentHeader(CPDArchive& ar, long start, long avail, long& payloadLength);

  uint8_t m_byProtocolVersion = kCurrentVersion;
  uint8_t m_byHeaderSize = 0;
  uint8_t m_byApplication = 0;
  uint8_t m_byPDUType = 0;
  uint32_t m_dwPDUSize = 0;
  uint32_t m_dwTime = 0;
  uint32_t m_dwEncryptionFlag = 0;
};

// Bounds one payload read: reads cannot pass the payload's end (nor an
// enclosing limit) and a field that is not there whole marks the payload
// short. Every Do_Read opens one over its length, every Do_Read_Early one
// without a length.
class CPDPduPayload {
 public:
  CPDPduPayload(CPDArchive& ar, long length)
      : m_ar(ar),
        m_lEnd(EndOf(ar.GetPosition(), length)),
        m_bSkip(true),
        m_oLimit(ar, m_lEnd) {}
  explicit CPDPduPayload(CPDArchive& ar)
      : m_ar(ar), m_lEnd(-1), m_bSkip(false), m_oLimit(ar, ar.GetPosition() + ar.GetReadableSize()) {}
  CPDPduPayload(const CPDPduPayload&) = delete;
  CPDPduPayload& operator=(const CPDPduPayload&) = delete;

  // Optional trailing fields are there: fewer bytes consumed than given
  // (without a length: bytes left).
  bool More() { return m_bSkip ? m_ar.GetPosition() < m_lEnd : m_ar.GetReadableSize() > 0; }
  // Bytes left for the payload's variable parts.
  unsigned long Left() { return static_cast<unsigned long>(m_ar.GetReadableSize()); }
  // Marks the payload short (a length that its bytes cannot hold).
  void Refuse() { m_ar.SetReadError(true); }
  // Skips the unread rest; true when every read was whole.
  bool Done() {
    const bool ok = !m_ar.HasReadError();
    if (m_bSkip && m_ar.GetPosition() < m_lEnd) m_ar.SetPosition(m_lEnd);
    return ok;
  }

 private:
  static long EndOf(long pos, long length) {
    if (length <= 0) return pos;
    return length > LONG_MAX - pos ? LONG_MAX : pos + length;
  }

  CPDArchive& m_ar;
  long m_lEnd;
  bool m_bSkip;
  CPDReadLimit m_oLimit;
};
