/*
 * Turns an object's record into an enciphered wrapper record and back. On the way out the object
 * is serialized to a memory archive, enciphered, and the result is copied into a temporary wrapper
 * that writes itself to the target. On the way in a temporary wrapper is read, deciphered, and the
 * inner type code selects the object that then reads itself from the plain bytes. Encrypting
 * reports failure by exception, decrypting by a null result. Both directions must use the mode the
 * record was written in.
 */
#include "documentshare/zpdf/pdcore/pdobj/pd_encrypted_object.h"

#include <cstring>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/zpdf/pdcore/model/pd_crypto.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"

namespace {

// Hands a cipher buffer back when it goes out of scope.
class CipherBuffer {
 public:
  CipherBuffer() = default;
  // Not copyable, since two owners would hand the same buffer back twice.
  CipherBuffer(const CipherBuffer&) = delete;
  CipherBuffer& operator=(const CipherBuffer&) = delete;
  ~CipherBuffer() { CPDCrypto::FreeData(data); }
  unsigned char* data = nullptr;
  unsigned long length = 0;
};

constexpr unsigned short kFirstWrapped = 64;  // line annotation
constexpr unsigned short kLastWrapped = 72;   // pointer

// Shared by the whole process and not locked, so it should be set before other threads decrypt.
CPDEncryptedObject::PointerMaker g_pointerMaker = nullptr;

}  // namespace

CPDEncryptedObject::~CPDEncryptedObject() { FreeData(); }

void CPDEncryptedObject::FreeData() {
  PDFreeMem(m_pData);
  m_pData = nullptr;
  m_nLength = 0;
}

// The old data is freed before the copy is made, so data must not point into the buffer already
// held.
int CPDEncryptedObject::SetEncryptedData(unsigned long length, const unsigned char* data) {
  FreeData();
  if (length == 0 || data == nullptr) return 1;
  if (length > kMaxLength) return 0;
  auto* copy = static_cast<unsigned char*>(PDAllocMem(length));
  if (copy == nullptr) return 0;
  std::memcpy(copy, data, length);
  m_pData = copy;
  m_nLength = static_cast<uint16_t>(length);
  return 1;
}

bool CPDEncryptedObject::ReadCoreData_Early(CPDArchive& ar) {
  uint16_t length = 0;
  ar >> length;
  // The 16-bit length cannot exceed kMaxLength, so only the bytes left in the archive need
  // checking.
  if (ar.HasReadError() || !pdobj::Fits(ar, length)) return false;
  if (length == 0) return true;
  auto* block = static_cast<unsigned char*>(PDAllocMem(length));
  if (block == nullptr) return true;
  ar.ReadExact(block, length);
  FreeData();
  m_pData = block;
  m_nLength = length;
  return true;
}

bool CPDEncryptedObject::WriteCoreData_Early(CPDArchive& ar) {
  // Keeps the length field true to what follows: without data, a zero length is all that is
  // written.
  if (m_pData == nullptr) m_nLength = 0;
  ar << static_cast<unsigned short>(m_nLength);
  if (m_nLength != 0) ar.Write(m_pData, m_nLength);
  return true;
}


void CPDEncryptedObject::EncryptToArchive(CPDIDObject& object, CPDArchive& ar, unsigned char mode) {
  CPDMemArchive plain;
  // The plain record goes to its own archive, so a failure before the wrapper is written leaves ar
  // untouched.
  if (!object.SerializeToArchive(plain, mode)) throw CPDException(kWriteFailed, L"");
  const long size = plain.GetArchiveSize();
  if (size <= 0) throw CPDException(kEmptyRecord, L"");
  CipherBuffer out;
  if (!CPDCrypto::EncryptData(plain.GetBuffer(), static_cast<unsigned long>(size), out.data,
                              out.length)) {
    throw CPDException(kCipherRefused, L"");
  }
  if (out.data == nullptr || out.length == 0) throw CPDException(kCipherEmpty, L"");
  // The length field has 16 bits: a longer result is refused, never cut.
  if (out.length > kMaxLength) throw CPDException(kWrapperFailed, L"");
  // The wrapper takes over the object's document and id, so the id can be read without deciphering
  // the body.
  CPDEncryptedObject wrapper(object.GetPDDocument());
  wrapper.SetObjectID(object.GetObjectID());
  if (!wrapper.SetEncryptedData(out.length, out.data) || !wrapper.SerializeToArchive(ar, mode)) {
    throw CPDException(kWrapperFailed, L"");
  }
}

void CPDEncryptedObject::SetPointerMaker(PointerMaker maker) { g_pointerMaker = maker; }

std::unique_ptr<CPDIDObject> CPDEncryptedObject::DecryptFromArchive(CPDArchive& ar, CPDDoc* doc,
                                                                    unsigned char mode) {
  // A null doc or one of another class ends here, before ar is touched.
  auto* document = dynamic_cast<CPDDocument*>(doc);
  if (document == nullptr) return nullptr;
  CPDEncryptedObject wrapper(document);
  if (!wrapper.SerializeFromArchive(ar, mode, nullptr)) return nullptr;
  if (wrapper.m_nLength == 0 || wrapper.m_pData == nullptr) return nullptr;
  CipherBuffer plain;
  // Archive sizes are signed longs, which may have 32 bits, hence the upper bound of 0x7FFFFFFF.
  if (!CPDCrypto::DecryptData(wrapper.m_pData, wrapper.m_nLength, plain.data, plain.length) ||
      plain.data == nullptr || plain.length == 0 || plain.length > 0x7FFFFFFFul) {
    return nullptr;
  }
  // Declared after plain, so it is destroyed before the buffer goes back to the cipher.
  CPDMemArchive inner(plain.data, plain.length, 0);
  const unsigned short type = CPDObjectHeader::GetObjectTypeFromArchive(inner, *document, mode);
  // Codes 64 to 72 pass; 63 or 73, as a wrong key might produce, is refused before any object is
  // made.
  if (type < kFirstWrapped || type > kLastWrapped) return nullptr;
  // The annotation classes, where registered; otherwise the record is kept
  // whole as an unknown object.
  std::unique_ptr<CPDIDObject> obj = type == kLastWrapped && g_pointerMaker != nullptr
                                         ? g_pointerMaker()
                                         : CPDIDObject::CreateIDObject(*document, type, 0, 0, nullptr);
  if (!obj) return nullptr;
  obj->SetPDDocument(document);
  // The inner record must be read whole from the deciphered bytes.
  if (!obj->SerializeFromArchive(inner, mode, nullptr) || inner.Tell() > inner.GetArchiveSize()) {
    return nullptr;
  }
  return obj;
}
