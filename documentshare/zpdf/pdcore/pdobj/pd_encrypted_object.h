// The enciphered form of an annotation or pointer: a wrapper record (type
// 253, carrying the wrapped object's id) whose body is the object's whole
// record as the session cipher returned it. The wrapper never holds the
// deciphered bytes; they go back to the cipher as soon as the inner object
// has been read.
#pragma once

#include <cstdint>
#include <memory>

#include "documentshare/zpdf/pdcore/model/pd_obj_io.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDEncryptedObject : public CPDBodyRecord<CPDEncryptedObject> {
  friend class CPDBodyRecord<CPDEncryptedObject>;

 public:
  static constexpr unsigned long kMaxLength = 0xFFFF;

  // Failures of EncryptToArchive, thrown as CPDException codes.
  enum : int {
    kWriteFailed = -1,     // the object's record could not be written
    kEmptyRecord = -2,     // it wrote no bytes
    kCipherRefused = -3,
    kCipherEmpty = -4,     // the cipher gave no bytes
    kWrapperFailed = -5,   // the wrapper could not be written (or would not fit 16 bits)
  };

  CPDEncryptedObject() { SetObjectType(GetType()); }
  explicit CPDEncryptedObject(CPDDocument* doc) : CPDBodyRecord(doc) { SetObjectType(GetType()); }
  ~CPDEncryptedObject() override;
  CPDEncryptedObject(const CPDEncryptedObject&) = delete;
  CPDEncryptedObject& operator=(const CPDEncryptedObject&) = delete;

  static unsigned short GetType() { return 253; }

  unsigned long GetSerializeSize() override { return m_nLength + 14ul; }

  // False, keeping the old data, when the bytes are not all there.
  bool ReadCoreData_Early(CPDArchive& ar);
  bool WriteCoreData_Early(CPDArchive& ar);

  // Keeps a copy; 0 when the copy cannot be had or the length is above
  // kMaxLength (nothing is held then). A zero length or null data holds
  // nothing and answers 1.
  int SetEncryptedData(unsigned long length, const unsigned char* data);
  unsigned short GetEncryptedLength() const { return m_nLength; }
  const unsigned char* GetEncryptedData() const { return m_pData; }

  // Wraps the object's whole record (written in mode) and writes the
  // wrapper to ar in the same mode. Throws CPDException with one of the
  // codes above; the cipher's buffer goes back to it on every path.
  static void EncryptToArchive(CPDIDObject& object, CPDArchive& ar, unsigned char mode);

  // Unwraps the wrapper record at the position. Without a document: null,
  // nothing read. Otherwise the wrapper is consumed whatever follows, and
  // the result is the annotation or pointer (types 64 to 72) whose record
  // fills the deciphered bytes, or null.
  static std::unique_ptr<CPDIDObject> DecryptFromArchive(CPDArchive& ar, CPDDoc* doc,
                                                         unsigned char mode);

  // The pointer (type 72) has no factory entry: its class registers the
  // maker DecryptFromArchive uses for it. Null: read as an unknown record.
  using PointerMaker = std::unique_ptr<CPDIDObject> (*)();
  static void SetPointerMaker(PointerMaker maker);

 private:
  unsigned char SizeWidth() const { return m_nLength < 200 ? 1 : m_nLength > 0xEFFF ? 4 : 2; }
  void FreeData();

  uint16_t m_nLength = 0;
  unsigned char* m_pData = nullptr;
};
