#include "documentshare/zpdf/pdcore/pdu/pd_network_pdu.h"

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"

namespace {

// Hands a cipher buffer back on every path.
class CipherOutput {
 public:
  CipherOutput() = default;
  CipherOutput(const CipherOutput&) = delete;
  CipherOutput& operator=(const CipherOutput&) = delete;
  ~CipherOutput() { CPDCrypto::FreeData(data); }
  unsigned char* data = nullptr;
  unsigned long length = 0;
};

}  // namespace

bool CPDNetworkPDU::Do_Read(CPDArchive&, long) { return true; }
bool CPDNetworkPDU::Do_Read_Early(CPDArchive&) { return true; }
bool CPDNetworkPDU::Do_Write(CPDArchive&) { return true; }
bool CPDNetworkPDU::Do_Write_Early(CPDArchive&) { return true; }

unsigned char CPDNetworkPDU::SeekPDUHeader(CPDArchive& ar) {
  const unsigned char version = m_byProtocolVersion < 5 ? 5 : m_byProtocolVersion;
  ar << version << m_byHeaderSize << m_byApplication << m_byPDUType << m_dwPDUSize << m_dwTime
     << m_dwEncryptionFlag;
  return kCurrentHeaderSize;
}

void CPDNetworkPDU::EncipherPayload(unsigned char*& out, unsigned long& outLength) {
  CPDMemArchive plain;
  Do_Write(plain);
  unsigned char* cipher = nullptr;
  unsigned long n = 0;
  if (!CPDCrypto::EncryptData(plain.GetBuffer(), static_cast<unsigned long>(plain.GetArchiveSize()),
                              cipher, n)) {
    throw CPDException(PD_PDU_ENCRYPT_REFUSED, L"PDU payload: the cipher refused");
  }
  if (cipher == nullptr || n == 0) {
    CPDCrypto::FreeData(cipher);
    throw CPDException(PD_PDU_ENCRYPT_EMPTY, L"PDU payload: the cipher gave no output");
  }
  out = cipher;
  outLength = n;
}

bool CPDNetworkPDU::EncryptPduDataToArchive(CPDArchive& ar) {
  CipherOutput cipher;
  EncipherPayload(cipher.data, cipher.length);
  return ar.Write(cipher.data, cipher.length) == static_cast<long>(cipher.length);
}

bool CPDNetworkPDU::SerializeToArchive(CPDArchive& ar, CPDDoc* doc, unsigned char mode, int* error) {
  if (error != nullptr) *error = 0;
  const bool early = mode == PDSER_EARLY ||
                     (mode == PDSER_BY_DOCUMENT && doc != nullptr && doc->GetVersion() <= 13);
  const long start = ar.Tell();
  // Payload writers that depend on the version see the one written, so
  // that what they write is what a reader of that version reads.
  const unsigned char held = m_byProtocolVersion;
  struct Restore {
    unsigned char& version;
    unsigned char value;
    ~Restore() { version = value; }
  } restore{m_byProtocolVersion, held};
  if (early) {
    m_byProtocolVersion = 3;
    ar << m_byProtocolVersion << m_byApplication << m_byPDUType << m_dwPDUSize;
    Do_Write_Early(ar);
    // The size field says what was written, so that readers can find the
    // PDU's end (a size left from another form would mislead them).
    const long end = ar.Tell();
    m_dwPDUSize = static_cast<uint32_t>(end - start);
    ar.Seek(CPDArchive::PDSeekBegin, start + 3);
    ar << m_dwPDUSize;
    ar.Seek(CPDArchive::PDSeekBegin, end);
    return true;
  }
  // The cipher runs before anything is written: when it fails the archive
  // holds no provisional header that trailing data could be appended to.
  if (m_byProtocolVersion < 5) m_byProtocolVersion = 5;
  CipherOutput cipher;
  if ((m_dwEncryptionFlag & PD_PDU_CRYPT_PAYLOAD) != 0) {
    try {
      EncipherPayload(cipher.data, cipher.length);
    } catch (const CPDException& e) {
      if (error != nullptr) *error = e.GetCode();
      ar.Seek(CPDArchive::PDSeekBegin, start);
      return false;
    }
  }
  const unsigned char headerSize = SeekPDUHeader(ar);
  if (cipher.data != nullptr) {
    ar.Write(cipher.data, cipher.length);
  } else {
    Do_Write(ar);
  }
  const long end = ar.Tell();
  m_byHeaderSize = headerSize;
  m_dwPDUSize = static_cast<uint32_t>(end - start);
  ar.Seek(CPDArchive::PDSeekBegin, start);
  SeekPDUHeader(ar);
  ar.Seek(CPDArchive::PDSeekBegin, end);
  return true;
}

bool CPDNetworkPDU::ReadEarlyHeader(CPDArchive& ar, long start, long avail, long& payloadLength) {
  unsigned char app = 0, type = 0;
  uint32_t size = 0;
  ar >> app >> type >> size;
  if (ar.HasReadError()) {
    ar.SetPosition(start + avail);
    return false;
  }
  m_byApplication = app;
  m_byPDUType = type;
  m_dwPDUSize = size;
  if (size == 0) {
    // Early writers of other versions left the size 0: the payload then
    // runs to the end of the message.
    payloadLength = avail - kEarlyHeaderSize;
    return true;
  }
  if (size < kEarlyHeaderSize) return false;
  if (size > static_cast<unsigned long>(avail)) {
    ar.SetPosition(start + avail);
    return false;
  }
  payloadLength = static_cast<long>(size) - kEarlyHeaderSize;
  return true;
}

bool CPDNetworkPDU::ReadCurrentHeader(CPDArchive& ar, long start, long avail, long& payloadLength) {
  unsigned char hs = 0, app = 0, type = 0;
  uint32_t size = 0;
  ar >> hs >> app >> type >> size;
  if (ar.HasReadError()) {
    ar.SetPosition(start + avail);
    return false;
  }
  m_byHeaderSize = hs;
  m_byApplication = app;
  m_byPDUType = type;
  m_dwPDUSize = size;
  long done = 8;
  if (size < static_cast<unsigned long>(done)) return false;  // stays after the fields read
  if (size > static_cast<unsigned long>(avail)) {
    ar.SetPosition(start + avail);
    return false;
  }
  const long end = start + static_cast<long>(size);
  bool ok = true;
  {
    CPDReadLimit limit(ar, end);
    if (done < hs) {
      ar >> m_dwTime;
      done += 4;
    }
    if (m_byProtocolVersion >= 7 && done < hs) {
      ar >> m_dwEncryptionFlag;
      done += 4;
    }
    ok = !ar.HasReadError();
  }
  // A header longer than the PDU leaves no payload that could be found.
  if (!ok || hs > size) {
    ar.SetPosition(end);
    return false;
  }
  if (done < hs) {
    ar.SetPosition(start + hs);
    done = hs;
  }
  payloadLength = static_cast<long>(size) - done;
  return true;
}

bool CPDNetworkPDU::ReadPDUHeader(CPDArchive& ar, long& payloadLength) {
  payloadLength = 0;
  uint32_t size = 0;
  if (const unsigned char* p = PeekCurrentHeader(ar, size)) {
    m_byProtocolVersion = p[0];
    m_byHeaderSize = p[1];
    m_byApplication = p[2];
    m_byPDUType = p[3];
    m_dwPDUSize = size;
    m_dwTime = CPDNetworkPDU::LittleEndian32(p + 8);
    m_dwEncryptionFlag = CPDNetworkPDU::LittleEndian32(p + 12);
    ar.SkipDirect(kCurrentHeaderSize);
    payloadLength = static_cast<long>(size) - kCurrentHeaderSize;
    return true;
  }
  const long start = ar.GetPosition();
  const long avail = ar.GetReadableSize();
  if (start < 0) return false;
  // A private error flag: the caller's is restored on the way out.
  CPDReadLimit scope(ar, start + avail);
  unsigned char version = 0;
  ar >> version;
  if (ar.HasReadError()) return false;
  m_byProtocolVersion = version;
  return version < 5 ? ReadEarlyHeader(ar, start, avail, payloadLength)
                     : ReadCurrentHeader(ar, start, avail, payloadLength);
}

bool CPDNetworkPDU::SerializeFromArchive(CPDArchive& ar) {
  const long start = ar.GetPosition();
  long length = 0;
  if (!ReadPDUHeader(ar, length)) return false;
  bool ok;
  if (m_byProtocolVersion < 5) {
    // Early readers have no length: the limit keeps them inside the PDU.
    CPDReadLimit limit(ar, ar.GetPosition() + length);
    ok = Do_Read_Early(ar);
  } else if (m_byProtocolVersion >= 7 && (m_dwEncryptionFlag & PD_PDU_CRYPT_PAYLOAD) != 0) {
    ok = DecryptPduDataFromArchive(ar, length);
  } else {
    ok = Do_Read(ar, length);  // bounds itself by the length (CPDPduPayload)
  }
  // An early PDU of size 0 ends where its reader stopped.
  if (m_byProtocolVersion >= 5 || m_dwPDUSize != 0) ar.SetPosition(start + static_cast<long>(m_dwPDUSize));
  return ok;
}

bool CPDNetworkPDU::DecryptPduDataFromArchive(CPDArchive& ar, long length) {
  if (length <= 0 || length > ar.GetReadableSize()) return false;
  const unsigned long n = static_cast<unsigned long>(length);
  auto* in = static_cast<unsigned char*>(PDAllocMem(n));
  if (in == nullptr) return false;
  const bool read = ar.ReadExact(in, n);
  CipherOutput plain;
  const bool deciphered = read && CPDCrypto::DecryptData(in, n, plain.data, plain.length);
  PDFreeMem(in);
  if (!deciphered || plain.data == nullptr || plain.length == 0) return false;
  CPDMemArchive payload;
  if (!payload.Attach(plain.data, plain.length, 0)) return false;
  return Do_Read(payload, static_cast<long>(plain.length));
}
