#include "documentshare/qvx2_player/doc_share/pd_qvx_parse.h"

#include <array>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"

namespace {

// Several recorded event types stand for the basic document and page
// events. Looked up in a table: every record's is folded.
constexpr std::array<unsigned char, 256> kFoldedEventTypes = [] {
  std::array<unsigned char, 256> t{};
  for (size_t e = 0; e < t.size(); ++e) t[e] = static_cast<unsigned char>(e);
  t[QVX_EVENTTYPE_PD_WHITEBORD] = QVX_EVENTTYPE_PD_DOC_NEW;
  t[QVX_EVENTTYPE_PD_LOAD_PPT] = QVX_EVENTTYPE_PD_DOC_NEW;
  t[QVX_EVENTTYPE_PD_DOC_NEW_EX] = QVX_EVENTTYPE_PD_DOC_NEW;
  t[QVX_EVENTTYPE_PD_DOC_SWITCH_EX] = QVX_EVENTTYPE_PD_DOC_SWITCH;
  t[QVX_EVENTTYPE_PD_PAGE_NEW_EX] = QVX_EVENTTYPE_PD_PAGE_NEW;
  t[QVX_EVENTTYPE_PD_PAGE_SWITCH_EX] = QVX_EVENTTYPE_PD_PAGE_SWITCH;
  t[QVX_EVENTTYPE_PD_WHITEBORD_CLOSE] = QVX_EVENTTYPE_PD_DOC_DEL;
  t[QVX_EVENTTYPE_PD_WHITEBORD_SWITCH] = QVX_EVENTTYPE_PD_DOC_SWITCH;
  t[159] = QVX_EVENTTYPE_PD_DOC_NEW;
  return t;
}();

unsigned char FoldEventType(unsigned char e) { return kFoldedEventTypes[e]; }

// What an interpreter is made from: the record's PDU bytes, copied into
// the interpreter's piece when the record only lends them (read in place
// from the host's block, which does not outlive the call; otherwise the
// interpreter takes them afterwards), its PDU type and its event type
// (folded), and its index data (fields).
//
// From a working record, the index data as it holds them.
struct RecordSource {
  const unsigned char* bytes;
  unsigned long length;
  bool copy;
  unsigned char type;
  unsigned char eventType;
  CPDPduFields fields;
};

// A record read in place: its index data are read from its bytes only as
// the interpreter is made, so that none of them is kept over the cut of
// the piece or the copy of the bytes (the walk has few registers to spare).
struct StoredFields {
  const unsigned char* record;  // the record's header
  const unsigned char* fixed;   // its payload's fields from the type on
  unsigned char eventType;      // folded

  [[gnu::always_inline]] operator CPDPduFields() const {
    using V = CQVXPayLoadView;
    return {V::Le32(record + CQVXIndexRecordView::kTimeAt), fixed[V::kTypeAt], eventType, fixed[V::kFlagAt],
            V::Le32(fixed + V::kDocIdAt), V::Le32(fixed + V::kPageIdAt), V::Le32(fixed + V::kObjIdAt),
            V::Le32(fixed + V::kParam1At), V::Le32(fixed + V::kParam2At)};
  }
};
struct InPlaceSource {
  const unsigned char* bytes;
  unsigned long length;
  static constexpr bool copy = true;
  unsigned char type;
  unsigned char eventType;
  StoredFields fields;
};

// The action a full decode of the recorded PDU as Pdu would leave: 0 (a
// fresh PDU's) when it does not decode that far. Documents, pages,
// annotations, pointers and laser pointers open their payload with the
// action in every header form, so it is read in place after the header;
// only an enciphered payload is decoded in full.
template <class Pdu>
unsigned char ActionThroughTheReader(const unsigned char* p, unsigned long n);

template <class Pdu, class Source>
[[gnu::always_inline]] inline unsigned char ActionOf(const Source& pdu) {
  const unsigned char* p = pdu.bytes;
  const unsigned long n = pdu.length;
  // The current 16-byte header, whole and with its size within the bytes,
  // as nearly every recorded PDU has it: checked as the PDU reader checks
  // it, straight from the bytes.
  if (p != nullptr && n >= CPDNetworkPDU::kCurrentHeaderSize && p[0] >= 7 &&
      p[1] == CPDNetworkPDU::kCurrentHeaderSize) {
    const uint32_t size = CPDNetworkPDU::LittleEndian32(p + 4);
    const bool plain = (CPDNetworkPDU::LittleEndian32(p + 12) & PD_PDU_CRYPT_PAYLOAD) == 0;
    if (plain && size >= CPDNetworkPDU::kCurrentHeaderSize && size <= n) {
      return size > CPDNetworkPDU::kCurrentHeaderSize ? p[CPDNetworkPDU::kCurrentHeaderSize] : 0;
    }
  }
  return ActionThroughTheReader<Pdu>(p, n);
}

// Every other header form, and enciphered payloads. Out of line: the PDU
// it may decode would give every record's factory call its stack frame.
template <class Pdu>
[[gnu::noinline]] unsigned char ActionThroughTheReader(const unsigned char* p, unsigned long n) {
  // Attached, not owned: the archive never frees the payload's bytes. One
  // archive per thread serves every record of a block.
  thread_local CPDMemArchive ar;
  ar.Attach(const_cast<unsigned char*>(p), n, 0);
  ar.SetReadError(false);
  CPDNetworkPDU header;
  long length = 0;
  if (!header.ReadPDUHeader(ar, length)) return 0;
  if (header.GetProtocolVersion() >= 7 && (header.GetEncryptionFlag() & PD_PDU_CRYPT_PAYLOAD) != 0) {
    ar.SetPosition(0);
    ar.SetReadError(false);
    Pdu pdu;
    pdu.SerializeFromArchive(ar);
    return pdu.GetAction();
  }
  // The payload reader stops at the PDU's end: an empty payload has no
  // action.
  const unsigned char* action = length > 0 ? ar.PeekDirect(1) : nullptr;
  return action != nullptr ? *action : 0;
}

// A new interpreter of class T filled with the record's data, made in one
// go: a block makes millions, so the fields are written once each.
template <class T, class Source>
[[gnu::always_inline]] inline CPDPduIntp* Make(const Source& pdu) {
  return CPDPduIntp::NewWithCopy<T>(pdu.copy ? pdu.bytes : nullptr, pdu.length, pdu.fields);
}

template <class Source>
[[gnu::always_inline]] inline CPDPduIntp* ByDocumentAction(const Source& pdu, unsigned char action) {
  switch (action) {
    case 1: return Make<CPDDocumentNewPduIntp>(pdu);
    case 2: return Make<CPDDocumentDeletePduIntp>(pdu);
    case 3: return Make<CPDDocumentSwitchToPduIntp>(pdu);
    case 4: return Make<CPDDocumentNameToPduIntp>(pdu);
    default: return Make<CPDUnknownPduIntp>(pdu);
  }
}

template <class Source>
[[gnu::always_inline]] inline CPDPduIntp* ByPageAction(const Source& pdu, unsigned char action) {
  switch (action) {
    case 1: return Make<CPDPageAppendPduIntp>(pdu);
    case 2: return Make<CPDPageAppendBlankPduIntp>(pdu);
    case 8: return Make<CPDPageSwitchToPduIntp>(pdu);
    case 10: return Make<CPDPageUpdatePageNoPduIntp>(pdu);
    case 11: return Make<CPDPageRotationPduIntp>(pdu);
    default: return Make<CPDUnknownPduIntp>(pdu);
  }
}

template <class Source>
[[gnu::always_inline]] inline CPDPduIntp* ByAnnotationAction(const Source& pdu, unsigned char action) {
  switch (action) {
    case 1: return Make<CPDAnnotationNewPduIntp>(pdu);
    case 2: return Make<CPDAnnotationDeletePduIntp>(pdu);
    case 3: return Make<CPDAnnotationDeleteAllPduIntp>(pdu);
    case 6: return Make<CPDAnnotationNewPagePduIntp>(pdu);
    default: return Make<CPDUnknownPduIntp>(pdu);
  }
}

template <class Source>
[[gnu::always_inline]] inline CPDPduIntp* ByPointerAction(const Source& pdu, unsigned char action) {
  switch (action) {
    case 1: return Make<CPDPointerNewPduIntp>(pdu);
    case 3: return Make<CPDPointerDeletePduIntp>(pdu);
    case 4: return Make<CPDPointerDeleteAllPduIntp>(pdu);
    default: return Make<CPDUnknownPduIntp>(pdu);
  }
}

template <class Source>
[[gnu::always_inline]] inline CPDPduIntp* ByLaserPointerAction(const Source& pdu, unsigned char action) {
  switch (action) {
    case 1: return Make<CPDLaserPointerNewPduIntp>(pdu);
    case 3: return Make<CPDLaserPointerDeletePduIntp>(pdu);
    default: return Make<CPDUnknownPduIntp>(pdu);
  }
}

// What the presenter showed: full screen, the fit and the viewport. A
// zoom read-out (8) changes no view, and the synchronisation questions
// and answers (9, 10) were between the live session's users.
template <class Source>
[[gnu::always_inline]] inline CPDPduIntp* ByViewAction(const Source& pdu, unsigned char action) {
  switch (action) {
    case 1: return Make<CPDViewingFullScreenPduIntp>(pdu);
    case 2: return Make<CPDViewingExitFullScreenPduIntp>(pdu);
    case 4: return Make<CPDViewingFitInWindowPduIntp>(pdu);
    case 5: return Make<CPDViewingFitWidthPduIntp>(pdu);
    case 7: return Make<CPDViewingViewportPduIntp>(pdu);
    default: return nullptr;
  }
}

// Embedded-object data: by the node command it carries (out of line, as
// the reader above; the source is copied for the call, so that the walk
// need not keep one in memory for every record).
template <class Source>
[[gnu::noinline]] CPDPduIntp* ByNodeCommand(const Source pdu) {
  const unsigned char eventType = pdu.eventType;
  CPDUReceiver rx(pdu.bytes, pdu.length);
  if (!rx.bValidPdu()) return Make<CUFNodeCommandPduIntp>(pdu);
  switch (static_cast<uint32_t>(rx.GetCmdType())) {
    case PD_NODECMD_PUBLIC_DATA: {
      CPDUReceiverPubdata pub(rx.GetArchive());
      const unsigned long room = pub.GetRoomID();
      if (room == PD_PUBROOM_FILEDATAIDS && eventType == QVX_EVENTTYPE_UF_NODE_FILEIDS)
        return Make<CHMFNodeFileIdsIntp>(pdu);
      if (room == PD_PUBROOM_FILEINFO && eventType == QVX_EVENTTYPE_UF_NODE_FILEINFO)
        return Make<CHMFNodeFileInfoIntp>(pdu);
      if (room == PD_PUBROOM_SHAREINFO && eventType == QVX_EVENTTYPE_UF_NODE_SHAREINFO)
        return Make<CHMFNodeShareInfoIntp>(pdu);
      return Make<CUFNodeCommandPduIntp>(pdu);
    }
    case PD_NODECMD_PRIVATE_DATA: return Make<CUFNodePrivateDataPduIntp>(pdu);
    case PD_NODECMD_TOKEN_REQUEST: return Make<CUFNodeHMFTokenPduIntp>(pdu);
    case PD_NODECMD_SYNC_TIME: return Make<CUFNodeSyncTimePduIntp>(pdu);
    default: return Make<CUFNodeCommandPduIntp>(pdu);
  }
}

template <class Source>
[[gnu::always_inline]] inline CPDPduIntp* MakeIntp(const Source& pdu) {
  switch (pdu.type) {
    case PD_PDU_TYPE_APPLICATION: return Make<CPDApplicationPduIntp>(pdu);
    case PD_PDU_TYPE_DOCUMENT: return ByDocumentAction(pdu, ActionOf<CPDDocumentPDU>(pdu));
    case PD_PDU_TYPE_PAGE: return ByPageAction(pdu, ActionOf<CPDPagePDU>(pdu));
    case PD_PDU_TYPE_ANNOTATION: return ByAnnotationAction(pdu, ActionOf<CPDAnnotationPDU>(pdu));
    case PD_PDU_TYPE_POINTER: return ByPointerAction(pdu, ActionOf<CPDPointerPDU>(pdu));
    case PD_PDU_TYPE_LASERPOINTER: return ByLaserPointerAction(pdu, ActionOf<CPDLaserPointerPDU>(pdu));
    case PD_PDU_TYPE_VIEW: return ByViewAction(pdu, ActionOf<CPDViewingPDU>(pdu));
    // Privileges, session-data requests and slide status are not replayed.
    case PD_PDU_TYPE_PRIVILEDGE:
    case PD_PDU_REQUEST_UPDATE_SESSION_DATA:
    case PD_PDU_TYPE_SLIDESTATUS: return nullptr;
    // The presenter's build steps: the page's classic builds follow them.
    case PD_PDU_TYPE_ANIMATIONEVENT: return Make<CPDAnimationEventPduIntp>(pdu);
    case PD_PDU_TYPE_OBJECTTABLE: return Make<CPDObjectTablePduIntp>(pdu);
    case PD_PDU_BEGIN_IMPORT_FILE: return Make<CPDBeginImportFilePduIntp>(pdu);
    case PD_PDU_END_IMPORT_FILE: return Make<CPDEndImportFilePduIntp>(pdu);
    case PD_PDU_TYPE_REORDERDOC: return Make<CPDReorderDocPduIntp>(pdu);
    case PD_PDU_TYPE_ADVANCEPAGE: return Make<CPDAdvancePagePduIntp>(pdu);
    case PD_PDU_TYPE_ANIMEVENT: return Make<CPDAnimEventPduIntp>(pdu);
    case 32: return Make<CUFNodeCreatePduIntp>(pdu);
    case PD_PDU_TYPE_NODE_COMMAND:
      if (pdu.eventType == QVX_EVENTTYPE_UF_COMMAND) return Make<CUFNodeCommandPduIntpEx>(pdu);
      return Make<CUFNodeCommandPduIntp>(pdu);
    case 35: return Make<CUFNodePubDataPduIntp>(pdu);
    case 36: return Make<CUFNodePubDataRoomPduIntp>(pdu);
    case 37: return Make<CUFNodePrivatePduIntp>(pdu);
    case PD_PDU_TYPE_DOCUMENTSETTINGS: return Make<CPDDocumentSettingsPduIntp>(pdu);
    case PD_PDU_TYPE_HMF_FOR_QVX: return ByNodeCommand(pdu);
    default: return Make<CUFNodeCommandPduIntp>(pdu);
  }
}

// Makes the interpreters of the sound records from the position on, read
// in place from the archive's memory, and moves the archive past them:
// the walk keeps its position in a register and the archive is touched
// once. Stops at the first record the view refuses (the field-by-field
// reader says what is wrong with it); false when it made no step.
bool ParseInPlace(CPDArchive& ar, CPDQvxOpT<CPDPduIntp*>& op) {
  const long readable = ar.GetReadableSize();
  const unsigned char* const begin = readable > 0 ? ar.PeekDirect(static_cast<unsigned long>(readable)) : nullptr;
  if (begin == nullptr) return false;
  const unsigned char* const end = begin + readable;
  const unsigned char* p = begin;
  // A copy the callbacks cannot reach: its target stays in registers.
  CPDQvxOpT<CPDPduIntp*> call(op);
  if (!call.IsBound()) return false;
  CQVXIndexRecordView view;
  while (view.Read(p, static_cast<unsigned long>(end - p))) {
    const CQVXPayLoadView& v = view.payload;
    const unsigned char eventType = FoldEventType(v.eventType);
    const InPlaceSource pdu{v.data, v.dataLength, v.type, eventType, {p, v.fixed, eventType}};
    p += view.size;
    if (CPDPduIntp* intp = MakeIntp(pdu)) call.CallBound(intp);
  }
  ar.SkipDirect(static_cast<unsigned long>(p - begin));
  return p != begin;
}

}  // namespace

CPDPduIntp* CreatePduIntp(CQVXIndexRecord& record) {
  CQVXPayLoad& payload = record.m_oPayLoad;
  const unsigned char eventType = FoldEventType(payload.m_nEventType);
  const RecordSource pdu{payload.m_oData.GetMem(),
                         payload.m_oData.GetSize(),
                         !payload.m_oData.IsOwner(),
                         payload.m_nType,
                         eventType,
                         {record.m_nTime, payload.m_nType, eventType, payload.m_nFlag, payload.m_nDocID,
                          payload.m_nPageID, payload.m_nObjID, payload.m_nParam1, payload.m_nParam2}};
  CPDPduIntp* intp = MakeIntp(pdu);
  payload.m_nEventType = eventType;
  if (intp != nullptr && !pdu.copy && intp->SetPduData(payload.m_oData.GetMem(), payload.m_oData.GetSize())) {
    payload.m_oData.Detach();
  }
  // Bytes nobody took are freed here.
  payload.m_oData.Clear();
  return intp;
}

bool CPDQvxParser<CPDPduIntp*>::Parse(CPDArchive& ar, CPDQvxOpT<CPDPduIntp*>& op, size_t* refused) {
  ar.Seek(CPDArchive::PDSeekBegin, 0);
  const long size = ar.GetArchiveSize();
  if (!op.IsBound()) return true;
  CQVXIndexRecord record;
  // The bytes are read in place and copied once, into the interpreter.
  record.m_oPayLoad.SetBorrowData(true);
  // The record trace's lines come from the field-by-field reader.
  const bool inPlace = !PDQvxRecordTrace();
  for (long pos = ar.GetPosition(); pos < size;) {
    // Sound records in memory go straight from their bytes into their
    // interpreters, as the working record would carry them there.
    const bool walked = inPlace && ParseInPlace(ar, op);
    if (!walked) {
      if (record.SerializeFrom(ar)) {
        if (CPDPduIntp* intp = CreatePduIntp(record)) op(intp);
      } else if (refused != nullptr) {
        ++*refused;
      }
    }
    const long next = ar.GetPosition();
    if (next <= pos) break;  // a record always moves the walk on
    pos = next;
  }
  record.Reset();
  return true;
}

bool CPDQvxParser<CQVXCacheIndexRecord&>::Parse(CPDArchive& ar, CPDQvxOpT<CQVXCacheIndexRecord&>& op) {
  ar.Seek(CPDArchive::PDSeekBegin, 0);
  const long size = ar.GetArchiveSize();
  CQVXCacheIndexRecord record;
  for (long pos = ar.GetPosition(); pos < size;) {
    if (record.SerializeFrom(ar)) op(record);
    const long next = ar.GetPosition();
    if (next <= pos) break;
    pos = next;
  }
  return true;
}
