// Recorded document-sharing events as playback keeps them: the PDU bytes
// with the index data of their record (time, PDU type, event type, flag,
// document, page and object ids, three extra parameters) and two playback
// marks (a running index, a dirty flag). One class per kind of event; the
// classes differ only in their type, and every one plays by handing its
// bytes to the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "documentshare/qvx2_player/doc_share/pd_intp_pool.h"
#include "documentshare/qvx2_player/doc_share/pd_pdu_tgt.h"
#include "documentshare/qvx2_player/doc_share/pd_video_status.h"

class CPDMemArchive;

class CPDIntp {
 public:
  virtual ~CPDIntp() = default;
  // Interpreters come in great numbers: they are cut from pooled chunks.
  static void* operator new(size_t size) { return pdintp_pool::Alloc(size); }
  static void operator delete(void* p) { pdintp_pool::Free(p); }
};

// A record's index data, as an interpreter is made with it (extra
// parameter 0 is the object id).
struct CPDPduFields {
  uint32_t time;
  uint8_t type, eventType, flag;
  uint32_t docId, pageId, objectId, exParam1, exParam2;
};

class CPDPduIntp : public CPDIntp {
 public:
  CPDPduIntp() = default;
  // Each field written once (no default first): an index makes millions.
  explicit CPDPduIntp(const CPDPduFields& f)
      : m_nType(f.type), m_nEventType(f.eventType), m_nTime(f.time), m_nObjectID(f.objectId), m_nFlag(f.flag),
        m_nDocID(f.docId), m_nPageID(f.pageId), m_nExParam0(f.objectId), m_nExParam1(f.exParam1),
        m_nExParam2(f.exParam2) {}
  CPDPduIntp(const CPDPduIntp&) = delete;
  CPDPduIntp& operator=(const CPDPduIntp&) = delete;
  ~CPDPduIntp() override;

  // Clears the dirty flag, then hands the bytes to the target; false for a
  // null target (nothing changes).
  virtual bool Interpret(CPDPduTarget* target) = 0;
  virtual bool operator()(CPDPduTarget* target) { return Interpret(target); }

  // Takes bytes from PDAllocMem (the interpreter frees them); false, with
  // what it held kept, for null bytes or length 0.
  bool SetPduData(unsigned char* bytes, unsigned long length);
  // Keeps a copy of the bytes (borrowed for the call); false, with what it
  // held kept, for null bytes or length 0.
  bool CopyPduData(const unsigned char* bytes, unsigned long length);
  // Attaches the bytes to the archive without giving it ownership.
  bool GetPduData(CPDMemArchive& archive);
  // A new interpreter of class T holding a copy of the bytes (borrowed for
  // the call), both in one piece of the pool; none is copied for null
  // bytes or length 0. Deleted as any other.
  template <class T>
  static T* NewWithCopy(const unsigned char* bytes, unsigned long length);
  // The same, made with the record's index data: a CPDPduFields, or what
  // converts to one (converted once the piece is cut and the bytes are
  // copied, so that a reader of the record's own bytes keeps no field of
  // it over those steps).
  template <class T, class Fields>
  static T* NewWithCopy(const unsigned char* bytes, unsigned long length, const Fields& fields);
  const unsigned char* GetPduBytes() const { return m_pPduData; }
  unsigned long GetPduLength() const { return m_nPduLen; }

  void SetDirty(unsigned char dirty) { m_bDirty = dirty; }
  unsigned char GetDirty() const { return m_bDirty; }
  void SetIndex(unsigned long index) { m_nIndex = static_cast<uint32_t>(index); }
  unsigned long GetIndex() const { return m_nIndex; }
  void SetObjectID(unsigned long id) { m_nObjectID = static_cast<uint32_t>(id); }
  unsigned long GetObjectID() const { return m_nObjectID; }
  void SetTime(unsigned long t) { m_nTime = static_cast<uint32_t>(t); }
  unsigned long GetTime() const { return m_nTime; }
  void SetType(unsigned long type) { m_nType = static_cast<uint8_t>(type); }
  unsigned char GetType() const { return m_nType; }
  void SetEventType(unsigned char type) { m_nEventType = type; }
  unsigned char GetEventType() const { return m_nEventType; }
  void SetFlag(unsigned char flag) { m_nFlag = flag; }
  unsigned char GetFlag() const { return m_nFlag; }
  void SetDocID(unsigned long id) { m_nDocID = static_cast<uint32_t>(id); }
  unsigned long GetDocID() const { return m_nDocID; }
  void SetPageID(unsigned long id) { m_nPageID = static_cast<uint32_t>(id); }
  unsigned long GetPageID() const { return m_nPageID; }
  void SetExParam0(unsigned long v) { m_nExParam0 = static_cast<uint32_t>(v); }
  unsigned long GetExParam0() const { return m_nExParam0; }
  void SetExParam1(unsigned long v) { m_nExParam1 = static_cast<uint32_t>(v); }
  unsigned long GetExParam1() const { return m_nExParam1; }
  void SetExParam2(unsigned long v) { m_nExParam2 = static_cast<uint32_t>(v); }
  unsigned long GetExParam2() const { return m_nExParam2; }

 protected:
  // What every concrete class's Interpret does.
  bool Play(CPDPduTarget* target);

 private:
  template <class T, class... Args>
  static T* NewInPiece(const unsigned char* bytes, unsigned long length, const Args&... args);
  // Where the bytes live, and so how they are freed.
  enum DataKind : uint8_t {
    kAllocData,   // from PDAllocMem (SetPduData)
    kPooledData,  // a piece of the pool of their own (CopyPduData)
    kInlineData,  // after the interpreter, in its piece (NewWithCopy)
  };
  void FreePduData();
  // Laid out so that neighbouring fields are written together, the ids
  // and parameters in the order a record stores them.
  unsigned char* m_pPduData = nullptr;
  uint32_t m_nPduLen = 0;
  DataKind m_nDataKind = kAllocData;
  uint8_t m_bDirty = 1;
  uint8_t m_nType = 0;
  uint8_t m_nEventType = 0;
  uint32_t m_nIndex = 0xFFFFFFFF;
  uint32_t m_nTime = 0;
  uint32_t m_nObjectID = 0xFFFFFFFF;
  uint8_t m_nFlag = 0;
  uint32_t m_nDocID = 0xFFFFFFFF;
  uint32_t m_nPageID = 0xFFFFFFFF;
  uint32_t m_nExParam0 = 0xFFFFFFFF;
  uint32_t m_nExParam1 = 0xFFFFFFFF;
  uint32_t m_nExParam2 = 0xFFFFFFFF;
};

// Recorded PDUs are mostly a few dozen bytes, copied by the million: up to
// 128 bytes as the first and the last half of the 16-byte moves that
// cover them (the two halves may overlap), without a call. The two
// buffers never overlap.
[[gnu::always_inline]] inline void CopyBytes(unsigned char* to, const unsigned char* from, size_t n) {
  if (n < 16 || n > 128) {
    std::memcpy(to, from, n);
    return;
  }
  unsigned char* const toTail = to + n;
  const unsigned char* const fromTail = from + n;
  if (n > 32) {
    if (n > 64) {
      std::memcpy(to + 32, from + 32, 16);
      std::memcpy(to + 48, from + 48, 16);
      std::memcpy(toTail - 64, fromTail - 64, 16);
      std::memcpy(toTail - 48, fromTail - 48, 16);
    }
    std::memcpy(to + 16, from + 16, 16);
    std::memcpy(toTail - 32, fromTail - 32, 16);
  }
  std::memcpy(to, from, 16);
  std::memcpy(toTail - 16, fromTail - 16, 16);
}

template <class T>
[[gnu::always_inline]] inline T* CPDPduIntp::NewWithCopy(const unsigned char* bytes, unsigned long length) {
  return NewInPiece<T>(bytes, length);
}

template <class T, class Fields>
[[gnu::always_inline]] inline T* CPDPduIntp::NewWithCopy(const unsigned char* bytes, unsigned long length,
                                                        const Fields& fields) {
  return NewInPiece<T>(bytes, length, fields);
}

template <class T, class... Args>
[[gnu::always_inline]] inline T* CPDPduIntp::NewInPiece(const unsigned char* bytes, unsigned long length,
                                                       const Args&... args) {
  static_assert(std::is_base_of_v<CPDPduIntp, T>);
  const unsigned long extra = bytes != nullptr ? length : 0;
  void* piece = pdintp_pool::Alloc(sizeof(T) + extra);
  if (extra == 0) return ::new (piece) T(args...);
  unsigned char* in = static_cast<unsigned char*>(piece) + sizeof(T);
  // Copied before the interpreter is made, and the bytes' fields written
  // right after it, so that the compiler drops the constructor's stores
  // that they replace.
  CopyBytes(in, bytes, extra);
  T* intp = ::new (piece) T(args...);
  intp->m_pPduData = in;
  intp->m_nPduLen = static_cast<uint32_t>(extra);
  intp->m_nDataKind = kInlineData;
  return intp;
}

// The groups of the family; none adds anything.
class CPDConfigurationPduIntp : public CPDPduIntp {
 public:
  using CPDPduIntp::CPDPduIntp;
};
class CPDCreationPduIntp : public CPDPduIntp {
 public:
  using CPDPduIntp::CPDPduIntp;
};
class CPDDeletionPduIntp : public CPDPduIntp {
 public:
  using CPDPduIntp::CPDPduIntp;
};
class CPDActionPduIntp : public CPDPduIntp {
 public:
  using CPDPduIntp::CPDPduIntp;
};
class CPDDataPduIntp : public CPDPduIntp {
 public:
  using CPDPduIntp::CPDPduIntp;
};
class CUFNodePduIntp : public CPDActionPduIntp {
 public:
  using CPDActionPduIntp::CPDActionPduIntp;
};

#define PD_DECLARE_PDU_INTP(Name, Base)                                \
  class Name : public Base {                                           \
   public:                                                             \
    Name() = default;                                                  \
    explicit Name(const CPDPduFields& f) : Base(f) {}                  \
    ~Name() override = default;                                        \
    bool Interpret(CPDPduTarget* target) override { return Play(target); } \
  }

PD_DECLARE_PDU_INTP(CPDApplicationPduIntp, CPDConfigurationPduIntp);
PD_DECLARE_PDU_INTP(CPDDocumentSettingsPduIntp, CPDConfigurationPduIntp);
PD_DECLARE_PDU_INTP(CPDPriviledgePduIntp, CPDConfigurationPduIntp);
PD_DECLARE_PDU_INTP(CPDDocumentNewPduIntp, CPDCreationPduIntp);
PD_DECLARE_PDU_INTP(CPDPageAppendPduIntp, CPDCreationPduIntp);
PD_DECLARE_PDU_INTP(CPDPageAppendBlankPduIntp, CPDCreationPduIntp);
PD_DECLARE_PDU_INTP(CPDPageRotationPduIntp, CPDCreationPduIntp);
PD_DECLARE_PDU_INTP(CPDAnnotationNewPduIntp, CPDCreationPduIntp);
PD_DECLARE_PDU_INTP(CPDAnnotationNewPagePduIntp, CPDCreationPduIntp);
PD_DECLARE_PDU_INTP(CPDPointerNewPduIntp, CPDCreationPduIntp);
PD_DECLARE_PDU_INTP(CPDLaserPointerNewPduIntp, CPDCreationPduIntp);
PD_DECLARE_PDU_INTP(CUFNodeCreatePduIntp, CPDCreationPduIntp);
PD_DECLARE_PDU_INTP(CPDDocumentDeletePduIntp, CPDDeletionPduIntp);
PD_DECLARE_PDU_INTP(CPDAnnotationDeletePduIntp, CPDDeletionPduIntp);
PD_DECLARE_PDU_INTP(CPDAnnotationDeleteAllPduIntp, CPDDeletionPduIntp);
PD_DECLARE_PDU_INTP(CPDPointerDeletePduIntp, CPDDeletionPduIntp);
PD_DECLARE_PDU_INTP(CPDPointerDeleteAllPduIntp, CPDDeletionPduIntp);
PD_DECLARE_PDU_INTP(CPDLaserPointerDeletePduIntp, CPDDeletionPduIntp);
PD_DECLARE_PDU_INTP(CPDDocumentSwitchToPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDDocumentNameToPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDPageSwitchToPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDPageUpdatePageNoPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDBeginImportFilePduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDEndImportFilePduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDReorderDocPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDAdvancePagePduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDAnimEventPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDAnimationEventPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDSlideStatusPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDViewingChangeZoomFactorPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDViewingFitInWindowPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDViewingFitWidthPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDViewingFullScreenPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDViewingExitFullScreenPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDViewingViewportPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDViewingNeedSyncPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CPDViewingSyncEndPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CUFNodePubDataPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CUFNodePubDataRoomPduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CUFNodePrivatePduIntp, CPDActionPduIntp);
PD_DECLARE_PDU_INTP(CUFNodeCommandPduIntp, CUFNodePduIntp);
PD_DECLARE_PDU_INTP(CUFNodePrivateDataPduIntp, CUFNodePduIntp);
PD_DECLARE_PDU_INTP(CUFNodeHMFTokenPduIntp, CUFNodePduIntp);
PD_DECLARE_PDU_INTP(CUFNodeSyncTimePduIntp, CUFNodePduIntp);
PD_DECLARE_PDU_INTP(CUFNodePublicDataPduIntp, CUFNodePduIntp);
PD_DECLARE_PDU_INTP(CHMFNodeFileIdsIntp, CUFNodePublicDataPduIntp);
PD_DECLARE_PDU_INTP(CHMFNodeFileInfoIntp, CUFNodePublicDataPduIntp);
PD_DECLARE_PDU_INTP(CHMFNodeShareInfoIntp, CUFNodePublicDataPduIntp);
PD_DECLARE_PDU_INTP(CPDObjectTablePduIntp, CPDDataPduIntp);
PD_DECLARE_PDU_INTP(CPDRequestUpdateSessionDataPduIntp, CPDDataPduIntp);
PD_DECLARE_PDU_INTP(CPDUnknownPduIntp, CPDPduIntp);

#undef PD_DECLARE_PDU_INTP

// A node command recorded with the media status it set (stopped, at 0,
// when new).
class CUFNodeCommandPduIntpEx : public CUFNodePduIntp {
 public:
  CUFNodeCommandPduIntpEx();
  explicit CUFNodeCommandPduIntpEx(const CPDPduFields& f) : CUFNodePduIntp(f) { SetStopped(); }
  ~CUFNodeCommandPduIntpEx() override = default;
  bool Interpret(CPDPduTarget* target) override { return Play(target); }
  virtual bool GetStatus(CVideoStatus& status) {
    status = m_oStatus;
    return true;
  }
  virtual bool SetStatus(CVideoStatus& status) {
    m_oStatus = status;
    return true;
  }

 protected:
  CUFNodeCommandPduIntpEx(unsigned long docId, unsigned long pageId, unsigned long objectId);

 private:
  void SetStopped() {
    m_oStatus.m_nScene = QVX_VIDEO_SCENE_STOPPED;
    m_oStatus.m_nReserved = 0;
    m_oStatus.m_oPos = 0;
  }
  CVideoStatus m_oStatus;
};

#define PD_DECLARE_NODE_COMMAND(Name)                                                   \
  class Name : public CUFNodeCommandPduIntpEx {                                         \
   public:                                                                              \
    Name(unsigned long docId, unsigned long pageId, unsigned long objectId)             \
        : CUFNodeCommandPduIntpEx(docId, pageId, objectId) {}                           \
  }

PD_DECLARE_NODE_COMMAND(CUFNodePlayCommand);
PD_DECLARE_NODE_COMMAND(CUFNodeStopCommand);
PD_DECLARE_NODE_COMMAND(CUFNodePauseCommand);
PD_DECLARE_NODE_COMMAND(CUFNodeResumeCommand);
PD_DECLARE_NODE_COMMAND(CUFNodeCloseCommand);
PD_DECLARE_NODE_COMMAND(CUFNodeSkipCommand);
PD_DECLARE_NODE_COMMAND(CUFNodeNotValidCommand);
PD_DECLARE_NODE_COMMAND(CUFNodePlayPauseCommand);

#undef PD_DECLARE_NODE_COMMAND
