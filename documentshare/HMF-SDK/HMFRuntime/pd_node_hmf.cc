/*
 * Runs the node that stands between one embedded object on a document page and the conference
 * session. Session data enters at DispatchCommData, is unpacked by kind and goes on to the
 * object's runtime interface; the object's own calls travel the other way, through the container
 * methods to the transport from GetDataTranser(). OnActive decides whether the object can be
 * shown, prepares its file properties, creates its view and asks the session for stored state, and
 * OnInactive takes the view down again. Statuses and token holders are cached in the node, so
 * queries about them are answered without asking the session. The last functions make such nodes
 * for the object factory and for pages.
 */
#include "documentshare/HMF-SDK/HMFRuntime/pd_node_hmf.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <cwctype>
#include <memory>
#include <new>
#include <string>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/include/hmf/kq/zu_file.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_large_object.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_pool.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_data_info_bag.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_streaming_host.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_object_table.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

namespace {

// Means "no value" for ids and for the two trailing parameters of SetPublicData. It is spelled as
// 32 set bits, not as -1, so that the 32-bit m_dwLargeObjectID still compares equal to it where
// unsigned long has 64 bits.
constexpr unsigned long kNone = 0xFFFFFFFFul;
// Records of the old object type carry no format word; both readers put this value in its place
// before they call ReadFromPd.
constexpr uint32_t kOldBagFormat = 0x1000000u;

int32_t SendResult(bool ok) { return ok ? 0 : HMF_E_NOTAVAILABLE; }

// Borrows the bytes and copies nothing, so the result is good only while the source lives. A null
// pointer forces the size to 0, whatever size was passed. The const is cast away because the
// structure has a plain pointer.
tagHMFVdData VdOver(const unsigned char* data, unsigned long size) {
  tagHMFVdData vd;
  vd.size = static_cast<uint32_t>(data != nullptr ? size : 0);
  vd.data = const_cast<unsigned char*>(data);
  return vd;
}

// A value (little-endian) followed by the description bytes.
std::vector<unsigned char> TokenInfo(unsigned long value, const tagHMFVdData* vd) {
  CPDUWriteArchive ar;
  ar << value;
  // Without a description the result still holds the value, so a token message is not empty when
  // vd is null.
  if (vd != nullptr && vd->data != nullptr) ar.Write(vd->data, vd->size);
  return std::vector<unsigned char>(ar.GetFirst(), ar.GetFirst() + ar.GetSize());
}

}  // namespace

// ---- enumerator ------------------------------------------------------------------------

CEnumHMF::CEnumHMF(CPDNodeHMF* node) : m_pNode(node), m_pDocument(nullptr) {
  // The node's parent is its page and the page's parent the document. A node without a page leaves
  // m_pDocument null, and Check then answers false at once.
  if (CPDNodeBase* page = node->GetParentNode()) m_pDocument = page->GetParentNode();
  Reset();
}

bool CEnumHMF::Reset() {
  m_nPage = 0;
  m_nChild = 0;
  return true;
}

// Moves the cursor to the next child that is not the asking node, but does not consume it, so a
// second call stops at the same place. With page 0 holding this node and A, page 1 empty and page
// 2 holding B, it stops at (0,1); after Next it passes (0,2) and (1,0), which have no child, and
// stops at (2,0).
bool CEnumHMF::Check() {
  if (m_pDocument == nullptr) return false;
  for (;;) {
    CPDNodeBase* page = m_pDocument->GetChildAt(m_nPage);
    if (page == nullptr) return false;
    CPDNodeBase* child = page->GetChildAt(m_nChild);
    if (child == nullptr) {
      ++m_nPage;
      m_nChild = 0;
      continue;
    }
    if (child == static_cast<CPDNodeBase*>(m_pNode)) {
      ++m_nChild;
      continue;
    }
    return true;
  }
}

// Null is the answer at the end and also for a child of another kind, which the cursor has then
// passed. Check tells whether there are children left.
IHMFContainerBase* CEnumHMF::Next() {
  if (!Check()) return nullptr;
  CPDNodeBase* child = m_pDocument->GetChildAt(m_nPage)->GetChildAt(m_nChild);
  ++m_nChild;
  CPDNodeHMF* hmf = node_cast(child);
  return hmf != nullptr ? static_cast<IHMFContainerBase*>(hmf) : nullptr;
}

// ---- life ----------------------------------------------------------------------------------

CPDNodeHMF::CPDNodeHMF(CPDNodeBase* pageNode) : CPDNodeBase(pageNode) {
  SetObjectType(kObjectType);
}

CPDNodeHMF::~CPDNodeHMF() {
  // With this flag at 1 GetLastestStatus returns at once, so the object is not asked for its state
  // during teardown. m_pObject stays set through the steps that follow and is released last.
  m_bNotRecorded = 1;
  RestoreToolbar();
  CloseCommLinks();
  DeactivateHMF();
  if (m_pObject != nullptr) {
    m_pObject->Release();
    m_pObject = nullptr;
  }
}

CPDNodePage* CPDNodeHMF::GetOwnerPage() const { return node_cast(CPDNodeBase::m_pParent); }

CPDDocument* CPDNodeHMF::GetOwnerDocument() const {
  CPDNodePage* page = GetOwnerPage();
  return page != nullptr ? page->GetOwnerDocument() : nullptr;
}

bool CPDNodeHMF::QueryNodeInterface(QueryNode kind, void** out) {
  if (out == nullptr) return false;
  if (kind == QN_HMF) {
    *out = this;
    return true;
  }
  return CPDNodeBase::QueryNodeInterface(kind, out);
}

void CPDNodeHMF::CloseCommLinks() { CPDNodeBase::CloseCommLinks(); }

// Asks the object anew at each call. Null covers both "no object yet" and an object that refuses
// the interface; the dispatch handlers then return 0, which reports the message as not taken.
IHMFObjectRuntime* CPDNodeHMF::Runtime() const {
  if (m_pObject == nullptr) return nullptr;
  void* out = nullptr;
  if (m_pObject->GetHMFInterface(HMF_IID_OBJECT_RUNTIME, &out) != 0) return nullptr;
  return static_cast<IHMFObjectRuntime*>(out);
}

// The result is cached in m_dwHMFType, with 0 meaning "not worked out yet". The names give 1 for
// TandorAud up to 5 for TandorWeb. Any other name gives 255, and that is cached too, so a name set
// after the first call no longer counts.
int CPDNodeHMF::GetHMFType() {
  if (m_dwHMFType != 0) return static_cast<int>(m_dwHMFType);
  static const wchar_t* const kNames[] = {L"TandorAud", L"TandorVdo", L"TandorFlh", L"TandorRcd",
                                          L"TandorWeb"};
  m_dwHMFType = 255;
  for (uint32_t i = 0; i < 5; ++i) {
    if (GetWideName() == kNames[i]) m_dwHMFType = i + 1;
  }
  return static_cast<int>(m_dwHMFType);
}

// ---- stored record -----------------------------------------------------------------------

bool CPDNodeHMF::Do_Write(CPDArchive& ar, CPDDoc&) {
  // A node read from an old record is written as the current type, because a format word follows
  // here and the old type has none. The order is header, format, object data, large object id,
  // extra data; Do_Read takes the items after the header in the same order.
  SetObjectType(kObjectType);
  SeekObjectHeader(ar, 4);
  ar << static_cast<unsigned long>(kBagFormat);
  if (!WriteToPd(ar)) return false;
  ar << static_cast<unsigned long>(m_dwLargeObjectID);
  WriteExtraDataToPD(ar);
  return true;
}

bool CPDNodeHMF::Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long size, CPDWbPage*) {
  // The record's end is fixed from its size before anything is read. Once the type is accepted,
  // each way out sets the position to that end, so the next record is found however much of this
  // one was understood. An object type that is not known returns false with the position
  // untouched.
  const long start = ar.GetPosition();
  const long end = start + static_cast<long>(size);
  unsigned long format = 0;
  if (GetObjectType() == kObjectTypeOld) {
    format = kOldBagFormat;
  } else if (GetObjectType() == kObjectType) {
    ar >> format;
  } else {
    return false;
  }
  // Reset first, so that a record that ends before the id leaves "none" and not the id of an
  // earlier read.
  m_dwLargeObjectID = 0xFFFFFFFFu;
  // The error test comes first, so ReadFromPd is not called with a format word that could not be
  // read.
  if (ar.HasReadError() || !ReadFromPd(ar, format, doc.GetVersion())) {
    ar.SetPosition(end);
    return false;
  }
  // The later items only when the record still holds them.
  if (end - ar.GetPosition() >= 4) {
    // The id takes four bytes. For a record from 100 to 160, a position of 156 still reads it; at
    // 158 the id stays "none" and the last two bytes go to ReadExtraDataFromPD.
    unsigned long id = 0;
    ar >> id;
    if (!ar.HasReadError()) m_dwLargeObjectID = static_cast<uint32_t>(id);
  }
  // Bytes after the later items that do not read as its extra data: the
  // object plays as read so far, and its document counts a record that
  // does not read.
  if (ar.GetPosition() < end && !ReadExtraDataFromPD(ar)) {
    // The error is cleared because the archive goes on to be used after this record; left set, it
    // would make later reads look failed.
    ar.SetReadError(false);
    if (m_pDocument != nullptr) m_pDocument->NoteUnreadObject();
  }
  ar.SetPosition(end);
  return true;
}

// The header holds the record size, which is known only after the body is written. So the header
// is written twice: with start at 100 and end at 260 the size becomes 160, the header at 100 is
// overwritten, and the position returns to 260 for the next record. The header must have the same
// length both times. This form holds no large object id and no extra data.
bool CPDNodeHMF::Do_Write_Early(CPDArchive& ar) {
  const long start = ar.Tell();
  WriteHeader_Early(ar, 4);
  ar << static_cast<unsigned long>(kBagFormat);
  if (!WriteToPd(ar)) return false;
  const long end = ar.Tell();
  SetObjectSize(static_cast<unsigned long>(end - start));
  ar.Seek(CPDArchive::PDSeekBegin, start);
  WriteHeader_Early(ar, 4);
  ar.Seek(CPDArchive::PDSeekBegin, end);
  return true;
}

bool CPDNodeHMF::Do_Read_Early(CPDArchive& ar) {
  const long start = ar.GetPosition();
  if (ReadHeader_Early(ar) == 0) return false;
  // The size counts from the start of the header, as Do_Write_Early measured it, so the end is
  // taken from start and not from the position after the header.
  const long end = start + static_cast<long>(GetObjectSize());
  unsigned long format = 0;
  if (GetObjectType() == kObjectTypeOld) {
    format = kOldBagFormat;
  } else if (GetObjectType() == kObjectType) {
    ar >> format;
  } else {
    return false;
  }
  // A node that has no document yet reads with version 0.
  const unsigned char version = m_pDocument != nullptr ? m_pDocument->GetVersion() : 0;
  if (ar.HasReadError() || !ReadFromPd(ar, format, version)) {
    ar.SetPosition(end);
    return false;
  }
  return true;
}

// ---- host hooks -----------------------------------------------------------------------------

int32_t CPDNodeHMF::GetHMFInterface(HMFInterfaceID id, void** out) {
  if (out == nullptr) return HMF_E_INVALIDARG;
  // Each cast goes to the exact interface before the pointer becomes void*. The node has several
  // base classes at different addresses, so storing plain this would hand the caller the wrong
  // one.
  switch (id) {
    case HMF_IID_CONTAINER_RUNTIME:
      // The runtime interface exists for the object only in online work mode, where DoGetUsageMode
      // gives 0. The toolbar and the message router are offered in both modes.
      if (DoGetUsageMode() != 0) return HMF_E_NOINTERFACE;
      *out = static_cast<IHMFContainerRuntime*>(this);
      return 0;
    case HMF_IID_CONTAINER_TOOLBAR:
      *out = static_cast<IHMFContainerToolbar*>(this);
      return 0;
    case HMF_IID_OBJECT_MSG_ROUTER:
      *out = static_cast<IHMFMsgRouter*>(this);
      return 0;
    default:
      return CTandorHMFBase::GetHMFInterface(id, out);
  }
}

int CPDNodeHMF::DoGetUsageMode() { return CPDComm::IsOnlineWorkMode() ? 0 : 2; }

// Returns 1 or 0, not an HMF result code. The enumerator passes to the caller and holds plain
// pointers to this node and its document, so it must not be used after they are gone.
int CPDNodeHMF::StartEnumContainer(IEnumHMF** out) {
  if (out == nullptr) return 0;
  *out = new (std::nothrow) CEnumHMF(this);
  return *out != nullptr ? 1 : 0;
}

// ---- dispatch ------------------------------------------------------------------------------

const CPDCommDisp* CPDNodeHMF::DispatchCommData(const CPDCommDisp* disp) {
  if (disp == nullptr) return nullptr;
  // The single types are tested first, then the ranges 100 to 198, 300 to 398 and 400 to 498; the
  // rest goes to the base class. The handlers here leave handled at 1, so their result decides:
  // the message comes back when it was taken, and null when there was no runtime or the body was
  // bad.
  const uint32_t t = disp->GetType();
  int handled = 1;
  int result = 0;
  if (t == PD_DISP_FILERECEIVING) {
    result = OnFileDownLoading(disp, handled);
  } else if (t == PD_DISP_SHAREDDATA) {
    result = OnSharedData(disp, handled);
  } else if (t == DispOf(PD_DISP_CMD, PD_NODECMD_OBJECT_DATA)) {
    result = OnCommand(disp, handled);
  } else if (t >= 100 && t <= 198) {
    result = OnDataInfo(disp, handled);
  } else if (t >= 300 && t <= 398) {
    result = OnParamData(disp, handled);
  } else if (t >= 400 && t <= 498) {
    result = OnStatus(disp, handled);
  } else {
    return CPDNodeBase::DispatchCommData(disp);
  }
  return handled != 0 && result != 0 ? disp : nullptr;
}

int CPDNodeHMF::OnFileDownLoading(const CPDCommDisp* disp, int&) {
  PDFileInfo& info = static_cast<const CPDCommDispFileReceiving*>(disp)->GetFileInfo();
  // The file's record does not hold its bytes: counted as a record of the
  // document that does not read, so that playback names its channel.
  if (info.m_bOverrun && !m_bFileDamageNoted) {
    // Set before counting, so that further reports of the same damaged file do not raise the
    // document's count again for this node.
    m_bFileDamageNoted = true;
    if (CPDDocument* doc = GetOwnerDocument()) doc->NoteUnreadObject();
  }
  // The counters are updated before the runtime is looked up, so progress counts even while there
  // is no object. A report with unchanged numbers does not make the document work out its rate
  // again.
  if (info.m_dwTransferred != m_dwReceived || info.m_dwSize != m_dwTotal) {
    m_dwReceived = static_cast<uint32_t>(info.m_dwTransferred);
    m_dwTotal = static_cast<uint32_t>(info.m_dwSize);
    if (CPDDocument* doc = GetOwnerDocument()) doc->UpdateHMFDataDownloadRate(GetOwnerPage());
  }
  IHMFObjectRuntime* rt = Runtime();
  if (rt == nullptr) return 0;
  // The object takes non-const pointers, so the names are copied into local strings. These and the
  // added bytes are valid for the duration of the call. Without a temporary path the object gets
  // an empty string, not null.
  std::wstring name = info.m_strFileName;
  ZU::CStringT<wchar_t> temp(info.m_oTempName.GetPath().c_str());
  std::wstring tempName = temp ? std::wstring(temp.c_str()) : std::wstring();
  tagHMFVdData vd = VdOver(info.m_added.data(), static_cast<unsigned long>(info.m_added.size()));
  rt->OnFileDownloadProgress(info.m_dwID, name.data(), tempName.data(), info.m_dwTransferred,
                             info.m_dwSize, &vd);
  return 1;
}

int CPDNodeHMF::OnSharedData(const CPDCommDisp* disp, int&) {
  IHMFObjectRuntime* rt = Runtime();
  if (rt == nullptr) return 0;
  auto* s = static_cast<const CPDCommDispSharedData*>(disp);
  rt->OnBlockData(s->GetID(), const_cast<unsigned char*>(s->GetFirst()), s->GetSize());
  return 1;
}

int CPDNodeHMF::OnCommand(const CPDCommDisp* disp, int&) {
  auto* c = static_cast<const CPDCommDispCmd*>(disp);
  IHMFObjectRuntime* rt = Runtime();
  if (rt == nullptr) return 0;
  // The body is one byte, an eight-byte value, a length and then the data. The first two are read
  // only to get past them; after the length the current position is the first data byte. A length
  // of 20 with 12 bytes left returns 0, so the object is not given a range beyond the body.
  CPDUReadArchive body = c->GetStream();
  unsigned char b = 0;
  unsigned long long q = 0;
  unsigned long length = 0;
  body >> b >> q >> length;
  // The length must lie inside the body.
  if (body.Failed() || length > body.Remaining()) return 0;
  rt->OnCommandData(const_cast<unsigned char*>(body.GetCurrent()), length, c->GetSenderId(), 0);
  return 1;
}

int CPDNodeHMF::OnDataInfo(const CPDCommDisp* disp, int&) {
  IHMFObjectRuntime* rt = Runtime();
  if (rt == nullptr) return 0;
  auto* d = static_cast<const CPDCommDispDataInfo*>(disp);
  // Two parallel lists, because the object wants ids and descriptions as separate arrays: ids[i]
  // belongs to descs[i]. The descriptions borrow their bytes from the message.
  std::vector<unsigned long> ids;
  std::vector<tagHMFVdData> descs;
  for (unsigned long i = 0; i < d->GetNum(); ++i) {
    ids.push_back(d->GetInfo()[i].m_dwID);
    descs.push_back(VdOver(d->GetInfo()[i].m_pData, d->GetInfo()[i].m_dwSize));
  }
  switch (d->GetOpt()) {
    case PD_USERDATA_SET:
      // A set reports its first entry alone; the test keeps ids[0] from being read when the
      // message has none.
      if (!ids.empty()) rt->OnBlockDataID(ids[0], &descs[0]);
      break;
    case PD_USERDATA_LISTING:
      // Called for an empty list as well, with a count of 0, so the object learns that there are
      // no blocks.
      rt->OnAllBlockDataID(static_cast<unsigned long>(ids.size()), ids.data(), descs.data());
      break;
    case PD_USERDATA_REMOVE:
      for (unsigned long id : ids) rt->OnBlockDataRemoved(id);
      break;
    case PD_USERDATA_REMOVE_ALL:
      rt->OnAllBlockDataRemoved();
      break;
    default:
      break;
  }
  return 1;
}

int CPDNodeHMF::OnParamData(const CPDCommDisp* disp, int&) {
  IHMFObjectRuntime* rt = Runtime();
  if (rt == nullptr) return 0;
  auto* d = static_cast<const CPDCommDispPublicData*>(disp);
  const RoomData* e = d->GetData();
  const unsigned long n = d->GetNum();
  switch (d->GetOpt()) {
    // A listing is delivered like a series of single sets, one call for each entry. An empty
    // listing therefore makes no call at all.
    case PD_USERDATA_SET:
    case PD_USERDATA_LISTING:
      for (unsigned long i = 0; i < n; ++i) {
        rt->OnParameterData(e[i].m_dwID, const_cast<unsigned char*>(e[i].m_pData), e[i].m_dwSize);
      }
      break;
    case PD_USERDATA_APPEND:
      // Data is appended to one parameter at a time, so the first entry is the whole message.
      if (n != 0) {
        rt->OnParameterDataAppended(e[0].m_dwID, const_cast<unsigned char*>(e[0].m_pData),
                                    e[0].m_dwSize);
      }
      break;
    case PD_USERDATA_REMOVE:
      for (unsigned long i = 0; i < n; ++i) rt->OnParameterDataRemoved(e[i].m_dwID);
      break;
    case PD_USERDATA_REMOVE_ALL:
      rt->OnAllParameterDataRemoved();
      break;
    default:
      PDLog::DebugInfo(L"CPDNodeHMF::OnParamData, unknown option %d", d->GetOpt());
      break;
  }
  return 1;
}

int CPDNodeHMF::OnStatus(const CPDCommDisp* disp, int&) {
  IHMFObjectRuntime* rt = Runtime();
  if (rt == nullptr) return 0;
  auto* d = static_cast<const CPDCommDispStatueData*>(disp);
  const UserDataOpt opt = d->GetOpt();
  const unsigned long statusId = d->GetType();
  if (opt == PD_USERDATA_SET || opt == PD_USERDATA_LISTING) {
    // The bytes between the two pointers describe the message as a whole; the same description
    // goes with each entry below.
    tagHMFVdData added = VdOver(d->GetAddedFirst(),
                                d->GetAddedFirst() != nullptr
                                    ? static_cast<unsigned long>(d->GetAddedLast() - d->GetAddedFirst())
                                    : 0);
    for (unsigned long i = 0; i < d->GetNum(); ++i) {
      const RoomData& e = d->GetData()[i];
      if (e.m_pData == nullptr || e.m_dwSize < 4) continue;  // a value is 4 bytes
      // Reads the value little-endian: 2C 01 00 00 gives 300. Each byte is widened before its
      // shift, because a byte of 0x80 or more shifted by 24 as an int would run into the sign bit.
      const unsigned long value = static_cast<unsigned long>(e.m_pData[0]) |
                                  static_cast<unsigned long>(e.m_pData[1]) << 8 |
                                  static_cast<unsigned long>(e.m_pData[2]) << 16 |
                                  static_cast<unsigned long>(e.m_pData[3]) << 24;
      // The cache is updated before the object is told, so a GetStatus call made from inside
      // OnStatusChanged already sees the new value. The entry's id is the user, statusId the
      // status.
      UpdateStatus(e.m_dwID, statusId, value);
      rt->OnStatusChanged(e.m_dwID, statusId, value, &added);
    }
  }
  if (opt == PD_USERDATA_LISTING) {
    // The listing ends the hold that OnActive began. The flag must be cleared first, or SetStatus
    // would queue the values again; the swap empties the queue before the loop, so it is not
    // walked while it could grow. The held values go out after the listed ones are stored and so
    // replace older ones of the local user.
    m_bHoldStatus = 0;
    std::vector<BackStatusInfo> held;
    held.swap(m_backStatus);
    for (const BackStatusInfo& s : held) SetStatus(s.m_dwStatusID, s.m_dwValue, nullptr);
  }
  return 1;
}

// ---- container runtime --------------------------------------------------------------------

int32_t CPDNodeHMF::IsConnected() { return CPDComm::IsConnected() ? 1 : 0; }

// Gives 1 for a document opened by somebody else and 0 for our own with an ordinary id. For our
// own document with the id below it gives 2 when it is the agenda and 3 when not, plus 4 for the
// share owner, so 6 or 7.
int32_t CPDNodeHMF::GetOpenMode() {
  CPDDocument* doc = GetOwnerDocument();
  if (doc == nullptr || !doc->IsOpenedByMe()) return 1;
  if (doc->GetDocID() != 0x0FF10000ul) return 0;
  int mode = CPDComm::IsAgendaDoc() ? 2 : 3;
  if (doc->GetDocManager().IsShareOwner()) mode += 4;
  return mode;
}

int32_t CPDNodeHMF::SendCommandDataToAll(unsigned char* data, unsigned long length,
                                         unsigned char flag) {
  // User id 0 addresses everyone; RequestToken relies on the same value.
  return SendCommandDataToUser(data, length, 0, flag);
}

int32_t CPDNodeHMF::SendCommandDataToUser(unsigned char* data, unsigned long length,
                                          unsigned long userId, unsigned char) {
  return SendResult(
      GetDataTranser().SendCommandData(PD_NODECMD_OBJECT_DATA, data, length, 2, userId));
}

int32_t CPDNodeHMF::SendBlockData(unsigned long blockId, unsigned char* data,
                                  unsigned long length, tagHMFVdData* vd) {
  // The transport takes a memory handle and not a pointer, so the bytes are put into a memory
  // block first. When no handle could be had, nothing is sent.
  ZU::CMemory block(data, static_cast<uint32_t>(length));
  if (!block.GetHandle()) return HMF_E_NOTAVAILABLE;
  return SendResult(GetDataTranser().SendSharedData(
      blockId, static_cast<unsigned long>(*block.GetHandle()), vd != nullptr ? vd->data : nullptr,
      vd != nullptr ? vd->size : 0));
}

int32_t CPDNodeHMF::SendBlockDataInFile(unsigned long blockId, wchar_t* path, tagHMFVdData* vd) {
  return SendResult(GetDataTranser().SendFile(blockId, path, vd != nullptr ? vd->data : nullptr,
                                              vd != nullptr ? vd->size : 0));
}

int32_t CPDNodeHMF::RemoveBlockDataInFile(unsigned long blockId) {
  GetDataTranser().DeleteFile(blockId, 1);
  return 0;
}

// The result says only whether the question was sent, not whether there are blocks.
int32_t CPDNodeHMF::RequestAllBlockDataID() {
  return SendResult(GetDataTranser().SetPublicData(PD_USERDATA_ASK_ALL, PD_PUBROOM_SHAREINFO, 0,
                                                   nullptr, 0, nullptr, 0, kNone, kNone));
}

int32_t CPDNodeHMF::RequestBlockData(unsigned long blockId) {
  return SendResult(GetDataTranser().RequestSharedData(blockId));
}

int32_t CPDNodeHMF::UpdateBlockDataProgress(unsigned long received, unsigned long total) {
  // These are the same two counters that OnFileDownLoading writes, so the latest report of either
  // kind counts. OnDownloadSize adds them to the document's totals.
  if (received != m_dwReceived || total != m_dwTotal) {
    m_dwReceived = static_cast<uint32_t>(received);
    m_dwTotal = static_cast<uint32_t>(total);
    if (CPDDocument* doc = GetOwnerDocument()) doc->UpdateHMFDataDownloadRate(GetOwnerPage());
  }
  return 0;
}

int32_t CPDNodeHMF::RemoveBlockData(unsigned long blockId) {
  return SendResult(GetDataTranser().DeleteSharedData(blockId));
}

int32_t CPDNodeHMF::RemoveAllBlockData() {
  GetDataTranser().DeleteAllSharedData(true);
  return 0;
}

// Publish, append, ask, remove and remove-all of parameters all end here and differ only in the
// option and in what they leave empty.
int32_t CPDNodeHMF::SetParameterData(UserDataOpt opt, unsigned long id, unsigned char* data,
                                     unsigned long length) {
  return SendResult(GetDataTranser().SetPublicData(opt, PD_PUBROOM_PARAMETER, id, data, length,
                                                   nullptr, 0, kNone, kNone));
}

int32_t CPDNodeHMF::PublishParameterData(unsigned long id, unsigned char* data,
                                         unsigned long length) {
  return SetParameterData(PD_USERDATA_SET, id, data, length);
}

int32_t CPDNodeHMF::AppendParameterData(unsigned long id, unsigned char* data,
                                        unsigned long length) {
  return SetParameterData(PD_USERDATA_APPEND, id, data, length);
}

int32_t CPDNodeHMF::RequestParameterData(unsigned long id) {
  // The asking ids are 32-bit values: an object that writes them as
  // negative unsigned longs (-3, -2, -4) asks the same.
  const uint32_t ask = static_cast<uint32_t>(id);
  // Three reserved ids are questions about the session and are answered on the spot by the return
  // code, 0 for yes and HMF_E_NOTAVAILABLE for no; nothing is sent for them. Any other id is a
  // real request to the parameter room.
  if (ask == 0xFFFFFFFDu) return CPDComm::IsHost() ? 0 : HMF_E_NOTAVAILABLE;
  if (ask == 0xFFFFFFFEu) {
    CPDDocument* doc = GetOwnerDocument();
    const unsigned long d = doc != nullptr ? doc->GetDocID() : 0;
    // Both ends of the range count, with one id inside it left out: 0x0FF20000 answers yes,
    // 0x0FFE0000 no. Without a document the id is 0, which is below the range and answers no.
    return d >= 0x0FF10000ul && d <= 0x0FFF0000ul && d != 0x0FFE0000ul ? 0 : HMF_E_NOTAVAILABLE;
  }
  if (ask == 0xFFFFFFFCu) return CPDComm::IsPlayMode() ? 0 : HMF_E_NOTAVAILABLE;
  return SetParameterData(PD_USERDATA_ASK, id, nullptr, 0);
}

int32_t CPDNodeHMF::RemoveParameterData(unsigned long id) {
  return SetParameterData(PD_USERDATA_REMOVE, id, nullptr, 0);
}

int32_t CPDNodeHMF::RemoveAllParameterData() {
  return SetParameterData(PD_USERDATA_REMOVE_ALL, 0, nullptr, 0);
}

int32_t CPDNodeHMF::GetUserRole() {
  // The base role is 1 for the presenter and 2 for others, and bit 4 is added on top, so the
  // possible answers are 1, 2, 5 and 6.
  int32_t role = CPDComm::IsPresent() ? 1 : 2;
  // GetHostID writes no id, so the host id counts as 0.
  if (CPDComm::GetLocalUserID() == 0) role |= 4;
  return role;
}

int32_t CPDNodeHMF::GetLocalUserID(unsigned long* out) {
  if (out != nullptr) *out = CPDComm::GetLocalUserID();
  return 0;
}

int32_t CPDNodeHMF::GetPresenterID(unsigned long* out) {
  if (out != nullptr) *out = CPDComm::GetPresenterID();
  return 0;
}

int32_t CPDNodeHMF::GetTotalUserCount() {
  const unsigned long n = CPDComm::GetTotalUserCount();
  PDLog::DebugInfo(L"GetTotalUserCount: %d", n);
  return static_cast<int32_t>(n);
}

int32_t CPDNodeHMF::GetUserID(unsigned long index, unsigned long* out) {
  if (out != nullptr) *out = CPDComm::GetUserID(index);
  return 0;
}

int32_t CPDNodeHMF::GetUserInfoByID(unsigned long userId, tagHMFUserInfo* out) {
  // The user record's layout comes with the session view; until then the
  // answer only says whether the user is in the session.
  if (out == nullptr || CPDComm::GetNodeIDbyUserID(userId) == kNone) return HMF_E_NOTAVAILABLE;
  return 0;
}

int32_t CPDNodeHMF::IsHoldingToken(unsigned long tokenId) {
  // Answered from the node's own table; a token that is not in it counts as not held.
  auto it = m_tokenHolders.find(tokenId);
  return it != m_tokenHolders.end() && it->second == CPDComm::GetLocalUserID() ? 1 : 0;
}

int32_t CPDNodeHMF::GetTokenState(unsigned long tokenId, HMFTokenState* state,
                                  unsigned long* user) {
  auto it = m_tokenHolders.find(tokenId);
  // A token this node has no entry for is an error of its own, distinct from one that is known but
  // has user 0, which answers with state 0. The outputs are left untouched in the error case.
  if (it == m_tokenHolders.end()) return static_cast<int32_t>(0x80000016u);
  if (state != nullptr) *state = static_cast<HMFTokenState>(it->second != 0 ? 1 : 0);
  if (user != nullptr) *user = it->second;
  return 0;
}

int32_t CPDNodeHMF::RequestToken(unsigned long tokenId, tagHMFVdData* vd) {
  // The request carries the token id itself ahead of the description, whereas ReleaseToken and
  // AssignToken put a reason value there and pass the token id separately.
  const std::vector<unsigned char> bytes = TokenInfo(tokenId, vd);
  return SendResult(GetDataTranser().SendCommandData(PD_NODECMD_TOKEN_REQUEST, bytes.data(),
                                                     static_cast<unsigned long>(bytes.size()), 2,
                                                     0));
}

int32_t CPDNodeHMF::ReleaseToken(unsigned long tokenId, tagHMFVdData* vd) {
  // Releasing removes the token's entry from the token room. The 5 heads the added bytes and tells
  // this change from an assignment through AssignTokenToUser, which sends 2.
  const std::vector<unsigned char> added = TokenInfo(5, vd);
  return SendResult(GetDataTranser().SetPublicData(PD_USERDATA_REMOVE, PD_PUBROOM_TOKEN, tokenId,
                                                   nullptr, 0, added.data(),
                                                   static_cast<unsigned long>(added.size()), kNone,
                                                   kNone));
}

int32_t CPDNodeHMF::AssignToken(unsigned long value, unsigned long tokenId, unsigned long userId,
                                tagHMFVdData* vd) {
  // The presenter alone may assign tokens; anyone else is refused before anything is sent or
  // stored. AssignTokenToSelf and DepriveToken come through here as well and so obey the same
  // rule.
  if (CPDComm::GetLocalUserID() != CPDComm::GetPresenterID()) {
    return static_cast<int32_t>(0x80000015u);
  }
  CPDUWriteArchive user;
  user << userId;
  const std::vector<unsigned char> added = TokenInfo(value, vd);
  if (!GetDataTranser().SetPublicData(PD_USERDATA_SET, PD_PUBROOM_TOKEN, tokenId, user.GetFirst(),
                                      user.GetSize(), added.data(),
                                      static_cast<unsigned long>(added.size()), kNone, kNone)) {
    return HMF_E_NOTAVAILABLE;
  }
  // Reached only after the transport accepted the change, so a failed send leaves the table as it
  // was. emplace does not overwrite an entry that exists.
  m_tokenHolders.emplace(tokenId, userId);  // the first assignment stays
  return 0;
}

int32_t CPDNodeHMF::AssignTokenToUser(unsigned long tokenId, unsigned long userId,
                                      tagHMFVdData* vd) {
  return AssignToken(2, tokenId, userId, vd);
}

int32_t CPDNodeHMF::AssignTokenToSelf(unsigned long tokenId, tagHMFVdData* vd) {
  return AssignTokenToUser(tokenId, CPDComm::GetLocalUserID(), vd);
}

int32_t CPDNodeHMF::DepriveToken(unsigned long tokenId, tagHMFVdData* vd) {
  // Taking a token away is an assignment to user 0, the id that GetTokenState reports as state 0.
  return AssignTokenToUser(tokenId, 0, vd);
}

int32_t CPDNodeHMF::SetStatus(unsigned long statusId, unsigned long value, tagHMFVdData* vd) {
  // Between the first activation and the arrival of the status listing, values are queued and the
  // caller is told 0. The queue keeps id and value but not the description, and OnStatus sends it
  // in the order of the calls.
  if (m_bHoldStatus != 0) {
    m_backStatus.push_back(BackStatusInfo{statusId, value});
    return 0;
  }
  // Laid out byte by byte, low byte first, to match how OnStatus reads it: 300 becomes 2C 01 00 00
  // on any machine. Bits above the 32nd are dropped.
  const unsigned char bytes[4] = {static_cast<unsigned char>(value),
                                  static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value >> 16),
                                  static_cast<unsigned char>(value >> 24)};
  if (!GetDataTranser().SetPrivateData(PD_USERDATA_SET, PD_PRIROOM_STATUS, statusId, bytes, 4,
                                       vd != nullptr ? vd->data : nullptr,
                                       vd != nullptr ? vd->size : 0)) {
    return HMF_E_NOTAVAILABLE;
  }
  // Our own value enters the cache as soon as the send was accepted, without waiting for the
  // session to report it back.
  UpdateStatus(CPDComm::GetLocalUserID(), statusId, value);
  return 0;
}

// Looks in the cache and asks nobody: a user and status pair that has not been reported yet gives
// HMF_E_NOTAVAILABLE and leaves the output as it was.
int32_t CPDNodeHMF::GetStatus(unsigned long userId, unsigned long statusId, unsigned long* out) {
  if (out == nullptr) return HMF_E_NOTAVAILABLE;
  auto it = m_status.find({userId, statusId});
  if (it == m_status.end()) return HMF_E_NOTAVAILABLE;
  *out = it->second;
  return 0;
}

void CPDNodeHMF::UpdateStatus(unsigned long userId, unsigned long statusId, unsigned long value) {
  m_status[{userId, statusId}] = value;
}

unsigned long CPDNodeHMF::GetObjectIndex() {
  tagHMFVariant v;
  HMFVariantInit(&v);
  // An object without this property has no index. The "none" value returned then is far above 63,
  // so message 107 in RouteMessage refuses it without a separate test.
  if (GetPersistProperty(10, &v) != 0) return kNone;
  const unsigned long index = v.ulVal;
  HMFVariantClear(&v);
  return index;
}

bool CPDNodeHMF::TBIdToIndex(unsigned short id, unsigned long* index) {
  // Both ends belong to the toolbar: id 1000 is button 0 and id 2000 is button 1000. For 999 or
  // 2001 the answer is false and the index is not written.
  if (id < 1000 || id > 2000) return false;
  if (index != nullptr) *index = id - 1000u;
  return true;
}

IHMFObjectToolbarSink* CPDNodeHMF::GetToolbarPtr() const {
  if (m_pObject == nullptr) return nullptr;
  void* out = nullptr;
  if (m_pObject->GetHMFInterface(HMF_IID_OBJECT_TOOLBAR_SINK, &out) != 0) return nullptr;
  return static_cast<IHMFObjectToolbarSink*>(out);
}

void CPDNodeHMF::TBTooltipText(unsigned long index, wchar_t* text, unsigned long size) {
  IHMFObjectToolbarSink* sink = GetToolbarPtr();
  // When there is no sink, or the sink has no text, the buffer is made an empty string, so the
  // caller does not show whatever was in it before.
  if (sink != nullptr && sink->GetTooltipText(index, text, size) != 0) return;
  if (text != nullptr && size > 0) text[0] = 0;
}

void CPDNodeHMF::TBOnButtonCmd(unsigned long index) {
  if (IHMFObjectToolbarSink* sink = GetToolbarPtr()) sink->OnButtonCmd(index);
}

void CPDNodeHMF::TBOnDropdownCmd(unsigned long index, tagPOINT* point, unsigned long value) {
  if (IHMFObjectToolbarSink* sink = GetToolbarPtr()) sink->OnDropdownCmd(index, point, value);
}

void CPDNodeHMF::TBOnComboBoxCmd(unsigned long index, unsigned short code, unsigned long value) {
  if (IHMFObjectToolbarSink* sink = GetToolbarPtr()) sink->OnComboBoxCmd(index, code, value);
}

int CPDNodeHMF::TBOnComboBoxOwnerDraw(unsigned long index, unsigned long item, void* draw) {
  IHMFObjectToolbarSink* sink = GetToolbarPtr();
  return sink != nullptr ? sink->OnComboBoxOwnerDraw(index, item, draw) : 0;
}

bool CPDNodeHMF::TBOnComboBoxEdit(unsigned long a, unsigned long b, unsigned long c, unsigned long d,
                                  unsigned long e) {
  IHMFObjectToolbarSink* sink = GetToolbarPtr();
  return sink != nullptr && sink->OnComboBoxEdit(a, b, c, d, e) != 0;
}

// ---- node events ---------------------------------------------------------------------------

void CPDNodeHMF::OnSetPresent(bool present) {
  // The same 1 and 2 that GetUserRole uses, without its extra bit.
  if (IHMFObjectRuntime* rt = Runtime()) rt->OnUserRoleChanged(present ? 1 : 2);
  if (present) {
    GetDataTranser().SetPrivateData(PD_USERDATA_ASK_ALL, PD_PRIROOM_STATUS, 0, nullptr, 0,
                                    nullptr, 0);
  }
}

void CPDNodeHMF::OnUserChanged(CDvUser*, unsigned long change) {
  // The user record's layout comes with the session view: no id yet.
  if (IHMFObjectRuntime* rt = Runtime()) rt->OnUsersChanged(static_cast<HMFUsersChange>(change), 0);
}

void CPDNodeHMF::OnMute(unsigned long userId, unsigned char muted) {
  if (IHMFObjectRuntime* rt = Runtime()) rt->OnMute(userId, muted);
}

void CPDNodeHMF::OnSystemConnect(bool connected) {
  // OnActive gives up early while an online session is not connected; this call is the second try
  // once it is. For a node that is already active it does little harm, as OnActive then just
  // renews the stream mark.
  if (connected) OnActive();
}

namespace {

bool NameIs(const std::wstring& name, const wchar_t* what) { return name == what; }

bool NameIsNoCase(const std::wstring& name, const wchar_t* what) {
  size_t i = 0;
  for (; i < name.size() && what[i] != 0; ++i) {
    if (std::towlower(static_cast<wint_t>(name[i])) != std::towlower(static_cast<wint_t>(what[i]))) {
      return false;
    }
  }
  // The loop stops at the end of the shorter name, so both must have ended here; otherwise
  // "TandorWebX" would match "TandorWeb".
  return i == name.size() && what[i] == 0;
}

// The extension of a path's last component with its dot, UTF-8; empty
// when there is none.
std::string ExtensionOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // A dot before the last separator belongs to a folder: "/a.b/movie" has no extension, while
  // "/a/movie.tar.gz" gives ".gz". The case of the letters is kept.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

}  // namespace

void CPDNodeHMF::ClassifyMedia(const std::string& path, int& mediaCode) {
  CPDCommApp* app = CPDComm::GetApp();
  // Nothing to judge leaves both results as they are. The method can set m_nUnsupported but does
  // not clear it, so OnActive may call it for the file and again for the URL, and either can rule
  // the object out.
  if (app == nullptr || path.empty()) return;
  const std::string ext = ExtensionOf(path);
  if (app->GetSupportMediaFormat(ext.c_str()) != 0) {
    m_nUnsupported = 1;
    mediaCode = 3;
  }
  // Comes second on purpose of the result: a type that is both unplayable and filtered ends with
  // code 0, so OnActive shows no alert for it.
  if (app->IsNeedFilterMediaFormat(ext.c_str())) {
    m_nUnsupported = 1;
    mediaCode = 0;
  }
}

void CPDNodeHMF::MarkStreamPage() {
  CPDDocument* doc = GetOwnerDocument();
  // The mark goes on the document's current page and is set before the viewer is told to look at
  // its zoom state.
  if (CPDWbPage* page = doc != nullptr ? doc->GetCurrentPage() : nullptr) page->SetHaveTandorStmObject(1);
  if (CPDCommApp* app = CPDComm::GetApp()) app->NotifyUIZoomState();
}

void CPDNodeHMF::SendEmptyPublicData() {
  GetDataTranser().SetPublicData(static_cast<UserDataOpt>(0), static_cast<PublicDataRoom>(0), 0,
                                 nullptr, 0, nullptr, 0, kNone, kNone);
}

// A streamed movie the document names without a folder is, on the copy of
// the one who opened the document, the file of that name beside it: the
// object's local file. The document then carries no path of the machine
// it was made on.
void CPDNodeHMF::FindStreamedMovieBesideDocument(CPDDocument& doc) {
  tagHMFVariant v;
  HMFVariantInit(&v);
  // Property 8 holds the object's local file. When it is already there it wins, and no search is
  // made.
  if (GetPersistProperty(8, &v) == 0) {
    HMFVariantClear(&v);
    return;
  }
  if (GetPersistProperty(HMF_PROP_URL, &v) != 0) return;
  std::string name;
  if (v.vt == HMF_VT_STR && v.pszVal != nullptr) name = v.pszVal;
  if (v.vt == HMF_VT_WSTR && v.pwszVal != nullptr) name = PDUTF16String(v.pwszVal).toUTF8();
  HMFVariantClear(&v);
  // Only a bare file name is looked for. Anything with a slash, which includes full URLs and
  // paths, is turned away, as are the two folder names, so the result cannot leave the document's
  // folder by way of the name.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return;
  const wchar_t* stored = doc.GetPathName();
  const std::string document = stored != nullptr ? PDUTF16String(stored).toUTF8() : std::string();
  const size_t slash = document.rfind('/');
  if (slash == std::string::npos) return;
  // The slash is kept: a document at "/docs/talk" and the name "clip.mp4" give "/docs/clip.mp4". A
  // stored document path without a slash names no folder and has ended the search above.
  const std::string path = document.substr(0, slash + 1) + name;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  // The variant only points at this buffer, which units owns and frees; for that reason v is not
  // cleared after the call.
  std::unique_ptr<unsigned short[]> units(PDUTF16String(path, 1).toUTF16String());
  HMFVariantInit(&v);
  v.vt = HMF_VT_WSTR;
  v.pwszVal = units.get();
  SetPersistProperty(8, &v);
}

// Tries the places in order: the local file, then the source of a video or audio object, then the
// file of the document's large object. The first hit decides. An empty result makes ClassifyMedia
// leave the object as supported.
std::string CPDNodeHMF::MediaPath() {
  if (const wchar_t* local = GetLocalFile(); local != nullptr && local[0] != 0) {
    return PDUTF16String(local).toUTF8();
  }
  const std::wstring& name = GetCompName();
  if (HasSource() && GetUTF8Source() != nullptr &&
      (NameIs(name, L"TandorVdo") || NameIs(name, L"TandorAud"))) {
    return GetUTF8Source();
  }
  CPDDocument* doc = GetOwnerDocument();
  if (doc != nullptr && m_dwLargeObjectID != kNone) {
    auto* large = dynamic_cast<CPDLargeObject*>(doc->GetLargeObjectByID(m_dwLargeObjectID, nullptr));
    if (large != nullptr) return large->GetFilename().toUTF8();
  }
  return {};
}

void CPDNodeHMF::OnActive() {
  PDLog::DebugInfo(L"CPDNodeHMF::OnActive()");
  // Returns before anything is changed, so the node stays inactive and OnSystemConnect can start
  // it later.
  if (CPDComm::IsOnlineWorkMode() && !CPDComm::IsConnected()) return;
  const std::wstring& name = GetCompName();
  const bool stream = NameIs(name, L"TandorStm");
  if (IsActive()) {
    if (stream) MarkStreamPage();
    return;
  }
  CPDCommApp* app = CPDComm::GetApp();
  CPDDocument* doc = GetOwnerDocument();
  CPDNodeBase::OnActive();
  // The window must be set before GetDrawRect, which measures an object that fills the page by the
  // client area of this window.
  SetParentWindow(app != nullptr ? app->GetValidWbHWnd() : nullptr);
  tagHMFRect position{};
  GetDrawRect(position);
  SetPosition(position);
  int mediaCode = 0;

  // The name and file are judged at the first activation and the verdict is kept in
  // m_nUnsupported. TandorRcd is not in the list and so counts as unsupported, although GetHMFType
  // has a number for it.
  if (m_bActivatedOnce == 0) {
    m_nUnsupported = 0;
    static const wchar_t* const kKnown[] = {L"TandorVdo", L"TandorFlh", L"TandorWeb", L"TandorAud",
                                            L"TandorStm"};
    bool known = false;
    for (const wchar_t* k : kKnown) known = known || NameIs(name, k);
    if (!known) {
      m_nUnsupported = 1;
    } else {
      ClassifyMedia(MediaPath(), mediaCode);
    }
  }

  tagHMFVariant url;
  HMFVariantInit(&url);
  const int32_t found = GetPersistProperty(HMF_PROP_URL, &url);
  if (found == 0) {
    // Unlike the check above, this one runs at every activation, since the URL property may have
    // been set in the meantime.
    if (NameIs(name, L"TandorVdo") || NameIs(name, L"TandorAud")) {
      std::string text;
      if (url.vt == HMF_VT_STR && url.pszVal != nullptr) text = url.pszVal;
      if (url.vt == HMF_VT_WSTR && url.pwszVal != nullptr) text = PDUTF16String(url.pwszVal).toUTF8();
      ClassifyMedia(text, mediaCode);
    }
    HMFVariantClear(&url);
  } else if (found == HMF_E_NOTFOUND) {
    PDLog::DebugInfo(L"%s,there is no such key:HMF_PROP_URL", L"OnActive");
  }

  if (!stream) {
    const bool supportHMF = app != nullptr && app->IsSupportHMF();
    // An object that cannot be shown stops here, before ActivateHMF, so no object is made for it.
    // Stream objects take the other branch and are not held back by either test.
    if (m_nUnsupported != 0 || !supportHMF) {
      if (name.empty()) return;
      if (CPDWbPage* page = doc != nullptr ? doc->GetCurrentPage() : nullptr) {
        // The page is marked as holding something unsupported, except for web objects and for
        // media code 3, which has its own alert below. When the viewer shows no embedded objects
        // at all, the next line marks the page regardless of these exceptions.
        if (!NameIsNoCase(name, L"TandorWeb") && mediaCode != 3) page->SetNotSupportHMF(1);
        if (!supportHMF) page->SetNotSupportHMF(1);
      }
      if (CPDComm::IsPlayMode()) SendEmptyPublicData();
      if (mediaCode == 3 && app != nullptr) app->ShowWMAAlert(3);
      return;
    }
  } else {
    MarkStreamPage();
    // Done just on the copy of the one who opened the document, because the folder searched is the
    // one on that machine.
    if (doc != nullptr && doc->IsOpenedByMe()) FindStreamedMovieBesideDocument(*doc);
  }

  // The media file a document carries in one of its large objects.
  if (doc != nullptr && m_dwLargeObjectID != kNone) {
    const bool mine = doc->IsOpenedByMe();
    // The opener needs the large object only when the document itself is embedded; the others look
    // it up in any case, though they use nothing but the flag from it. The file name is applied on
    // the opener's side alone.
    if (!mine || doc->IsDocEmbedded()) {
      unsigned char flag = 0;
      auto* large = dynamic_cast<CPDLargeObject*>(doc->GetLargeObjectByID(m_dwLargeObjectID, &flag));
      if (mine && large != nullptr) {
        const std::wstring file = large->GetFilename();
        SetLocalFile(file.c_str());
        // A source that the object already has is kept; property 8 is written only to fill the
        // gap. The local file above is set either way.
        if (!HasSource()) {
          std::unique_ptr<unsigned short[]> units(PDUTF16String(file).toUTF16String());
          tagHMFVariant v;
          HMFVariantInit(&v);
          v.vt = HMF_VT_WSTR;
          v.pwszVal = units.get();
          SetPersistProperty(8, &v);
        }
      }
      if (flag != 0) {
        tagHMFVariant v;
        HMFVariantInit(&v);
        v.vt = HMF_VT_I1;
        v.bVal = flag;
        SetPersistProperty(9, &v);
      }
    }
  }

  // Properties 8 and 9 are in place before this, so the object finds them when it starts.
  if (ActivateHMF() == 0 && m_pObject != nullptr) {
    unsigned long activeId = 0;
    const bool activeDoc = doc != nullptr && app != nullptr && app->GetActiveDocID(activeId) &&
                           activeId == doc->GetDocID();
    CPDNodePage* owner = GetOwnerPage();
    // The page numbers are compared by their low 16 bits, so 65537 and 1 count as the same page.
    const bool currentPage = doc != nullptr && owner != nullptr &&
                             static_cast<int16_t>(owner->GetPageNo()) ==
                                 static_cast<int16_t>(doc->GetCurrentPageNo());
    // The object was started for a page that is not in view, so it is taken down again. The return
    // comes before m_bActivatedOnce is set, so the next activation still counts as the first and
    // sends the requests below.
    if (!activeDoc || !currentPage) {
      OnInactive();
      return;
    }
    m_pObject->CreateActiveUI(m_pParentWindow, &m_position);
  } else if (CPDComm::IsPlayMode()) {
    SendEmptyPublicData();
  }
  // The stored state is asked for once in the node's life; later activations rely on what has
  // arrived since. Shared block infos are asked for here during playback only.
  if (m_bActivatedOnce == 0) {
    CPDDataTrans& t = GetDataTranser();
    t.SetPublicData(PD_USERDATA_ASK_ALL, PD_PUBROOM_FILEINFO, 0, nullptr, 0, nullptr, 0, kNone,
                    kNone);
    t.SetPrivateData(PD_USERDATA_ASK_ALL, PD_PRIROOM_STATUS, 0, nullptr, 0, nullptr, 0);
    t.SetPublicData(PD_USERDATA_ASK_ALL, PD_PUBROOM_FILEDATAIDS, 0, nullptr, 0, nullptr, 0, kNone,
                    kNone);
    if (CPDComm::IsPlayMode()) {
      t.SetPublicData(PD_USERDATA_ASK_ALL, PD_PUBROOM_SHAREINFO, 0, nullptr, 0, nullptr, 0, kNone,
                      kNone);
    }
    // From now on SetStatus queues, so that our own values do not go out ahead of the stored ones.
    // The status listing clears the flag in OnStatus.
    m_bHoldStatus = 1;
  }
  // Files that arrived while the object was inactive.
  if (CPDDataInfoBag* bag = GetDataInfoBag(0)) {
    for (CFileInfoRecd rec = bag->GetFileInfoRec(); !rec.eof(); rec.next()) {
      PDFileInfo* info = rec.get();
      // Files still on their way are skipped, as they report themselves through DispatchCommData
      // as they grow. A complete one, say 4096 of 4096 bytes, is reported again at each
      // activation, because the object may be a new one that has not heard of it.
      if (info->m_dwTransferred < info->m_dwSize) continue;
      CPDCommDispFileReceiving record(*info);
      int handled = 1;
      OnFileDownLoading(&record, handled);
    }
  }
  m_bActivatedOnce = 1;
}

void CPDNodeHMF::OnInactive() {
  if (!IsActive()) return;
  CPDNodeBase::OnInactive();
  // No object was made, so there is no view or toolbar to undo and clearing the active flag is
  // enough.
  if (m_nUnsupported == 1 && m_pObject == nullptr) {
    m_bActive = 0;
    return;
  }
  if (m_pObject != nullptr) {
    // The object hears about a clearing document while its view still exists; the view goes next,
    // then the toolbar, and last the object is deactivated.
    TellClearing(L"OnInactive, Clear flag: %d");
    m_pObject->DestroyActiveUI();
    RestoreToolbar();
  }
  DeactivateHMF();
}

void CPDNodeHMF::OnDestroy() {
  CPDNodeBase::OnDestroy();
  // Removes the view but does not release the object; the destructor does that.
  if (IsActive() && m_nUnsupported == 0 && m_pObject != nullptr) {
    TellClearing(L"OnDestroy, Clear flag: %d");
    m_pObject->DestroyActiveUI();
  }
}

void CPDNodeHMF::TellClearing(const wchar_t* trace) {
  CPDDocument* doc = GetOwnerDocument();
  const int clearing = doc != nullptr ? doc->GetInClearCourse() : 0;
  PDLog::DebugInfo(trace, clearing);
  // Uses m_pObject unchecked, so callers must have tested it, as OnInactive and OnDestroy do.
  // Outside a clear course the object is told nothing.
  if (clearing != 0) m_pObject->IsReleaseOnKillActive(static_cast<HMFUsageMode>(11));
}

void CPDNodeHMF::OnSize() {
  CPDNodeBase::OnSize();
  tagHMFRect position{};
  GetDrawRect(position);
  // The new position is stored before the object is told, since the object is handed the stored
  // rectangle.
  SetPosition(position);
  if (m_pObject != nullptr) m_pObject->OnPositionChanged(&m_position);
}

void CPDNodeHMF::OnDraw(void* context, unsigned char thumbnail) {
  CPDNodeBase::OnDraw(context, thumbnail);
  // The object shows itself in its own view; the page only keeps its
  // rectangle current.
  if (thumbnail == 0) {
    tagHMFRect rect{};
    GetDrawRect(rect);
  }
}

void CPDNodeHMF::OnSetObjectTable(void* table) {
  CPDNodeBase::OnSetObjectTable(table);
  if (table != nullptr) static_cast<CPDObjectTable*>(table)->AddObject(this);
}

void CPDNodeHMF::GetDrawRect(tagHMFRect& rect) {
  CPDCommApp* app = CPDComm::GetApp();
  const tagHMFRect& stored = GetRect();
  // All four sides at -1 mean "fill the page view"; a single -1 is an ordinary coordinate.
  if (stored.left == -1 && stored.top == -1 && stored.right == -1 && stored.bottom == -1) {
    // The page view may not have existed when the node was activated, so the window is looked up
    // again here. If there is still none, the rectangle stays all zero.
    if (m_pParentWindow == nullptr && app != nullptr) SetParentWindow(app->GetValidWbHWnd());
    rect = tagHMFRect{0, 0, 0, 0};
    if (m_pParentWindow != nullptr && app != nullptr) {
      const CDvViewRect client = app->GetClientRect(m_pParentWindow);
      rect = tagHMFRect{client.left, client.top, client.right, client.bottom};
    }
  } else {
    // Rect lists top before left and has 16-bit sides, while tagHMFRect starts with left. The
    // order is swapped here and back again below, and stored coordinates must fit 16 bits.
    Rect r{static_cast<int16_t>(stored.top), static_cast<int16_t>(stored.left),
           static_cast<int16_t>(stored.bottom), static_cast<int16_t>(stored.right)};
    if (CPDDocument* doc = GetOwnerDocument()) doc->CalculateObjectRect(r);
    rect = tagHMFRect{r.left, r.top, r.right, r.bottom};
  }
  if (app != nullptr && app->IsSupportShareContentCentered()) {
    double x = 0, y = 0;
    app->GetPageOrigin(x, y);
    // Fractions are cut toward zero: 10 with an offset of 2.7 gives 12, and -3 with 0.5 gives -2.
    // The shift applies to page-filling objects as well as to placed ones.
    const auto add = [](int32_t v, double offset) {
      return static_cast<int32_t>(std::trunc(static_cast<double>(v) + offset));
    };
    rect.left = add(rect.left, x);
    rect.right = add(rect.right, x);
    rect.top = add(rect.top, y);
    rect.bottom = add(rect.bottom, y);
  }
}

void CPDNodeHMF::OnSetParent(unsigned long window) {
  CPDNodeBase::OnSetParent(window);
  SetParentWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(window)));
}

void CPDNodeHMF::OnDownloadSize(double& received, double& total) {
  // Adds to what is there and does not overwrite it, so one pair of totals can be passed through
  // several nodes.
  received += m_dwReceived;
  total += m_dwTotal;
}

// ---- recording -----------------------------------------------------------------------------

bool CPDNodeHMF::QVX2SendPublicData(UserDataOpt opt, PublicDataRoom room, unsigned long dataId,
                                    const unsigned char* data, unsigned long size,
                                    const unsigned char* added, unsigned long addedSize,
                                    unsigned long param0, unsigned long param1) {
  // The recorder alone gets it; nothing goes to the session.
  return PDRecordPublicData(this, CPDUSenderPubdataBag(opt, room, dataId, data, size, added,
                                                       addedSize),
                            opt, room, param0, param1, 2, 0);
}

bool CPDNodeHMF::MayRecord() const {
  // Whether we are the recording presenter and the page was captured come
  // with the session view and the recorder; until then: while recording.
  return CPDComm::IsRecording();
}

bool CPDNodeHMF::QVX2RecordFileInfo(UserDataOpt opt, unsigned long fileId,
                                    const unsigned char* data, unsigned long size) {
  if (!MayRecord()) return false;
  return QVX2SendPublicData(opt, PD_PUBROOM_FILEINFO, fileId, data, size, nullptr, 0, kNone,
                            kNone);
}

bool CPDNodeHMF::QVX2RecordFileIdsInfo(UserDataOpt opt, unsigned long fileId,
                                       const unsigned char* data, unsigned long size,
                                       unsigned long firstId, unsigned long endId) {
  if (!MayRecord()) return false;
  return QVX2SendPublicData(opt, PD_PUBROOM_FILEDATAIDS, fileId, data, size, nullptr, 0, firstId,
                            endId);
}

bool CPDNodeHMF::QVX2RecordShareInfo(UserDataOpt opt, unsigned long blockId,
                                     unsigned long globalId, const unsigned char* data,
                                     unsigned long size) {
  if (!MayRecord()) return false;
  // The record body is the global id followed by the block, so a reader must take the id off
  // first.
  CPDUWriteArchive ar;
  ar << globalId;
  ar.WriteBlock(data, size);
  return QVX2SendPublicData(opt, PD_PUBROOM_SHAREINFO, blockId, ar.GetFirst(), ar.GetSize(),
                            nullptr, 0, kNone, kNone);
}

void CPDNodeHMF::OnQVX2RecordHMF() {
  // Clears the mark so that GetLastestStatus at the end really asks the object for its state.
  m_bNotRecorded = 0;
  CPDCommRecorder* rec = CPDComm::GetRecorder();
  if (CPDDataInfoBag* bag = GetDataInfoBag(0)) {
    for (CFileInfoRecd r = bag->GetFileInfoRec(); !r.eof(); r.next()) {
      PDFileInfo* info = r.get();
      CPDUWriteArchive packed;
      info->Pack(packed);
      // Each file is recorded twice with the same packed bytes: in the file room without a range,
      // then in the data id room with its first and end id as parameters. These calls do not go
      // through MayRecord, unlike the QVX2Record methods.
      QVX2SendPublicData(PD_USERDATA_SET, PD_PUBROOM_FILEINFO, info->m_dwID, packed.GetFirst(),
                         packed.GetSize(), nullptr, 0, kNone, kNone);
      QVX2SendPublicData(PD_USERDATA_SET, PD_PUBROOM_FILEDATAIDS, info->m_dwID,
                         packed.GetFirst(), packed.GetSize(), nullptr, 0, info->m_dwFirstID,
                         info->m_dwEndID);
    }
    for (CShareInfoRecd r = bag->GetShareInfoRec(); !r.eof(); r.next()) {
      PDShareInfo* info = r.get();
      CPDUWriteArchive packed;
      info->Pack(packed);
      // For a shared block the two parameters are its own id and its global id, not a range.
      QVX2SendPublicData(PD_USERDATA_SET, PD_PUBROOM_SHAREINFO, info->m_dwID, packed.GetFirst(),
                         packed.GetSize(), nullptr, 0, info->m_dwID, info->m_dwGlobalID);
    }
  }
  (void)rec;
  GetLastestStatus();
}

bool CPDNodeHMF::GetLastestStatus() {
  // The object has already been asked since the last OnQVX2RecordHMF, or the node is being
  // destroyed; neither needs another call.
  if (m_bNotRecorded == 1) return true;
  IHMFObjectRuntime* rt = Runtime();
  if (rt == nullptr) return false;
  // Type 5, TandorWeb, is asked with a four-byte value of 2 and sender 0, and the mark is not set,
  // so it is asked at every call. Other types get no data and the sender 0xFFFFFFFF, once. The
  // last argument is 1 in both cases, where commands from the session pass 0.
  if (GetHMFType() == 5) {
    unsigned char two[4];
    const uint32_t v = 2;
    std::memcpy(two, &v, 4);
    rt->OnCommandData(two, 4, 0, 1);
    return true;
  }
  rt->OnCommandData(nullptr, 0, 0xFFFFFFFFul, 1);
  m_bNotRecorded = 1;
  return true;
}

bool CPDNodeHMF::OnClearCommSharedData() {
  if (CPDDataInfoBag* bag = GetDataInfoBag(0)) {
    for (CFileInfoRecd r = bag->GetFileInfoRec(); !r.eof(); r.next()) {
      // The end id is not part of the file: a range from 10 to 13 deletes 10, 11 and 12, and equal
      // ids delete nothing.
      for (unsigned long id = r.get()->m_dwFirstID; id < r.get()->m_dwEndID; ++id) {
        CPDComm::DeleteSharedData(id);
      }
    }
    for (CShareInfoRecd r = bag->GetShareInfoRec(); !r.eof(); r.next()) {
      CPDComm::DeleteSharedData(r.get()->m_dwGlobalID);
    }
  }
  return true;
}

// ---- message routing -----------------------------------------------------------------------

namespace {
// The media-streaming messages an object sends: data with this parameter,
// any other parameter a message.
constexpr unsigned long kStreamingDataParam = 2000;
}  // namespace

int CPDNodeHMF::RouteMessage(enumMODULE_TYPE from, enumMODULE_TYPE to, unsigned long message,
                             unsigned long param, void* p1, void* p2) {
  // Messages to the object are handed over unchanged, and its answer is returned as it is. An
  // object without a router, or no object at all, gives -1, the same answer as for a pair of
  // modules that has no route.
  if ((from == MODULE_TYPE_STREAMING || from == MODULE_TYPE_VIEWER) && to == MODULE_TYPE_OBJECT) {
    if (m_pObject == nullptr) return -1;
    void* out = nullptr;
    if (m_pObject->GetHMFInterface(HMF_IID_OBJECT_MSG_ROUTER, &out) != 0 || out == nullptr) {
      return -1;
    }
    return static_cast<IHMFMsgRouter*>(out)->RouteMessage(from, to, message, param, p1, p2);
  }
  if (from == MODULE_TYPE_OBJECT && to == MODULE_TYPE_STREAMING) {
    IPDMediaStreamingHost* host = PDGetMediaStreamingHost();
    if (host == nullptr) return -1;
    // The streaming host takes 32-bit parameters. The message number picks the call; for numbers
    // not listed, the parameter decides between data and message.
    const unsigned int p = static_cast<unsigned int>(param);
    switch (message) {
      case 101: return host->StartMediaStreamingSession(p1 != nullptr ? 1 : 0);
      case 102: return host->StopMediaStreamingSession(0);
      case 103: return host->IsFullScreen() ? 1 : 0;
      case 104: return host->SendMediaStreamingFullscreenMsg(p, p1, p2);
      case 109: return host->GetOnLineWorkMode();
      case 110: {
        CPDDocument* doc = GetOwnerDocument();
        return host->StopAdvancePage(doc != nullptr ? doc->GetDocID() : 0);
      }
      default:
        return param == kStreamingDataParam ? host->SendMediaStreamingData(p, p1, p2)
                                            : host->SendMediaStreamingMessage(p, p1, p2);
    }
  }
  if (from == MODULE_TYPE_OBJECT && to == MODULE_TYPE_HOST) {
    CPDDocument* doc = GetOwnerDocument();
    const unsigned long docId = doc != nullptr ? doc->GetDocID() : 0;
    if (message == 100) {
      // The session id comes with the session view's context: 0 until then.
      if (p1 != nullptr) *static_cast<unsigned long*>(p1) = 0;
      // Both pointers are outputs of type unsigned long, and either may be null when the caller
      // does not want that value. Without a document the id is 0.
      if (p2 != nullptr) *static_cast<unsigned long*>(p2) = docId;
      return 0;
    }
    if (message == 107) {
      const unsigned long index = GetObjectIndex();
      // Indexes 0 to 63 are accepted. An object that has no index property arrives here as well,
      // and on refusal the outputs are not written.
      if (index >= 64) {
        // An index the channel id has no room for is refused.
        PDLog::DebugError(L"Invalid ObjectIndex=%d", index);
        return -1;
      }
      const uint32_t channel =
          PDGlobal::FormChannelID(static_cast<uint32_t>(docId), static_cast<uint32_t>(index));
      PDLog::DebugInfo(L"nDocID=%d(0x%08x), nSeesionID=%d(0x%08x), nObjectIndex=%d(0x%08x), "
                       L"nChannelID=%d(0x%08x)",
                       docId, docId, 0, 0, index, index, channel, channel);
      if (p1 != nullptr) *static_cast<unsigned long*>(p1) = 0;
      if (p2 != nullptr) *static_cast<unsigned long*>(p2) = channel;
      return 0;
    }
    return -1;
  }
  return -1;
}

namespace {

std::unique_ptr<CPDIDObject> MakeNodeHMF(CPDDocument& doc, CPDWbPage* page) {
  CPDWbPage* current = doc.GetCurrentPage();
  // A document without a current page gets no node, even when the caller named a page.
  if (current == nullptr) return nullptr;
  const unsigned long pageNo = (page != nullptr ? page : current)->GetPageNo();
  // The page's existing node is reused, so all objects of a page are children of one node;
  // CEnumHMF walks them on that basis.
  CPDNodeBase* pageNode = doc.FindChildNode(pageNo);
  if (pageNode == nullptr) pageNode = new (std::nothrow) CPDNodePage(&doc, pageNo);
  if (pageNode == nullptr) return nullptr;
  return std::unique_ptr<CPDIDObject>(new (std::nothrow) CPDNodeHMF(pageNode));
}

// An object of the page made from a file: under the page's node, made
// when the page has none.
CPDIDObject* MakeNodeHMFOnFile(CPDWbPage& page, const wchar_t* componentName, const wchar_t* filePath,
                               const wchar_t* content, unsigned long fileSize) {
  CPDDocument* doc = page.GetPDDocument();
  if (doc == nullptr) return nullptr;
  const unsigned long pageNo = page.GetPageNo();
  CPDNodeBase* pageNode = doc->FindChildNode(pageNo);
  if (pageNode == nullptr) pageNode = new (std::nothrow) CPDNodePage(doc, pageNo);
  if (pageNode == nullptr) return nullptr;
  auto* node = new (std::nothrow) CPDNodeHMF(pageNode);
  if (node == nullptr) return nullptr;
  // The document is set before CreateOnFile, so the node already knows it while the file is being
  // prepared.
  node->SetPDDocument(doc);
  // A failure here is logged and no more: the node is still returned, and the caller receives it
  // as a plain pointer.
  if (node->CreateOnFile(componentName, filePath, content, fileSize) == 0)
    PDLog::DebugError(L"CPDWbPage::CreateHMFObjectOnFile, the object could not be prepared from its file");
  return node;
}

}  // namespace

// Both record types share one maker, and Do_Read tells them apart by the object type. This has to
// run before documents with such objects are read, or the factory knows no maker for them.
void RegisterNodeHMFObjects() {
  CPDObjectFactory::Register(CPDNodeHMF::kObjectTypeOld, &MakeNodeHMF);
  CPDObjectFactory::Register(CPDNodeHMF::kObjectType, &MakeNodeHMF);
  CPDWbPage::SetHMFOnFileMaker(&MakeNodeHMFOnFile);
}
