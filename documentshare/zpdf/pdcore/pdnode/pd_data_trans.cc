/*
 * Carries a node's shared-data blocks, files, commands and public or private user data out through
 * CPDComm, and turns what arrives into dispatch records for the owner. An outgoing call wraps its
 * data in a bag, gives the recorder a copy while recording is on, and sends the bag under the
 * owner node's path. An incoming handler walks the reader's records, brings the owner's info bag
 * up to date for blocks, and hands file records to the comm pool. Both directions share the info
 * bag, which maps the node's own block ids to global ids. Deleting, requesting and receiving a
 * block all depend on that mapping.
 */
#include <new>
#include <vector>

#include "documentshare/include/hmf/kq/pd_log.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_disp.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_pool.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_data_info_bag.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"

namespace {

// Stands for an id or parameter that does not apply, the same value CPDCommRecord starts its id
// fields with.
constexpr unsigned long kNone = 0xFFFFFFFFul;
// A target for SendCommandData that writes the command to the recording and sends nothing.
constexpr unsigned long kRecorderOnly = 0xFFFFFFFEul;

// Event type bytes written into recorded copies; QVX_EVENTTYPE_NONE goes with public rooms that
// have no type here and with private data.
enum : unsigned char {
  QVX_EVENTTYPE_UF_NODE_FILEIDS = 42,
  QVX_EVENTTYPE_UF_NODE_FILEINFO = 43,
  QVX_EVENTTYPE_UF_COMMAND = 44,
  QVX_EVENTTYPE_UF_NODE_SHAREINFO = 45,
  QVX_EVENTTYPE_NONE = 255,
};

// A null node gives an empty path, so a recorded copy then has no document, page or object id.
CPDNodePath PathOf(const CPDNodeBase* node) {
  CPDNodePath path;
  if (node != nullptr) node->GetNodePath(path);
  return path;
}

// Hands the recorder a second copy of a node-command PDU.
void Record(CPDNodeBase* node, NodeCmdType type, const CPDUBag& bag, unsigned char eventType,
            unsigned char pduType, unsigned long param0, unsigned long param1, short priority,
            unsigned long target) {
  CPDCommRecorder* rec = CPDComm::GetRecorder();
  // Leaves before the PDU is built, so nothing is packed when nobody records.
  if (rec == nullptr || !rec->IsRecording()) return;
  const CPDNodePath path = PathOf(node);
  CPDUSender pdu(path, type, bag);
  CPDCommRecord record;
  record.eventType = eventType;
  record.pduType = pduType;
  const int kind = node != nullptr ? node->GetHMFType() : 0;
  // The node kind goes into the high four bits: kind 3 gives 0x30. Kind 0, a kind above 5 or a
  // missing node gives 0xF0.
  record.flag = kind >= 1 && kind <= 5 ? static_cast<unsigned char>(kind << 4) : 0xF0;
  // Path entries fill the ids from the front. A path of 7, 12 gives document 7, page 12 and no
  // object id.
  record.docId = path.GetCount() > 0 ? path[0] : kNone;
  record.pageId = path.GetCount() > 1 ? path[1] : kNone;
  record.objId = path.GetCount() > 2 ? path[2] : kNone;
  record.param1 = param0;
  record.param2 = param1;
  // Borrowed for the call: the recorder copies what it keeps.
  record.data = pdu.GetFirst();
  record.size = pdu.GetSize();
  // A dropped record is only logged; the send that goes with it still takes place.
  if (!rec->RecordNodeCommand(record, priority, target)) {
    PDLog::DebugError(L"(Qvx2) node command record dropped, type=%d, event=%d, size=%d",
                      static_cast<int>(pduType), static_cast<int>(eventType),
                      static_cast<int>(pdu.GetSize()));
  }
}

}  // namespace

// The result says that recording was on, not that the record was written: a copy the recorder
// dropped still gives true.
bool PDRecordPublicData(CPDNodeBase* node, const CPDUBag& bag, UserDataOpt opt,
                        PublicDataRoom room, unsigned long param0, unsigned long param1,
                        short priority, unsigned long target) {
  if (!CPDComm::IsRecording()) return false;
  unsigned char event = QVX_EVENTTYPE_NONE;
  if (room == PD_PUBROOM_FILEDATAIDS) event = QVX_EVENTTYPE_UF_NODE_FILEIDS;
  if (room == PD_PUBROOM_FILEINFO) event = QVX_EVENTTYPE_UF_NODE_FILEINFO;
  if (room == PD_PUBROOM_SHAREINFO) event = QVX_EVENTTYPE_UF_NODE_SHAREINFO;
  // Only the file-ids and share-info rooms keep their parameters, and only when data is set or
  // listed. Announcing block 7 with global id 900 records 7 and 900; removing that block records
  // kNone twice.
  const bool params = (room == PD_PUBROOM_FILEDATAIDS || room == PD_PUBROOM_SHAREINFO) &&
                      (opt == PD_USERDATA_SET || opt == PD_USERDATA_LISTING);
  Record(node, PD_NODECMD_PUBLIC_DATA, bag, event, PD_PDU_TYPE_HMF_FOR_QVX,
         params ? param0 : kNone, params ? param1 : kNone, priority, target);
  return true;
}

namespace {

// Without a node the PDU is built here with an empty path, so the data still goes out but names no
// node.
bool Send(const CPDNodeBase* node, NodeCmdType type, const CPDUBag& bag, short priority,
          unsigned long target) {
  if (node != nullptr) return CPDComm::SendData(*node, type, bag, priority, target);
  CPDUSender pdu(CPDNodePath(), type, bag);
  return CPDComm::SendData(pdu.GetFirst(), pdu.GetSize(), priority, target);
}

// Every record of a reader, from the one it stands on.
template <class Fn>
void ForEachRecord(const CPDUReceiverBase* reader, Fn fn) {
  // The walk moves the caller's reader itself, despite the const, and leaves it at its end.
  // Whatever a handler needs from the first record or the reader's header has to be read before
  // this runs.
  auto* rx = const_cast<CPDUReceiverBase*>(reader);
  for (; rx != nullptr && !rx->Eof(); rx->Next()) fn(*rx);
}

// Private records are told apart by the user they belong to, the others by their data id; the
// reader's dynamic type decides.
unsigned long RecordId(const CPDUReceiverBase& rx) {
  if (const auto* pri = dynamic_cast<const CPDUReceiverPridata*>(&rx)) return pri->GetUserID();
  return rx.GetDataID();
}

}  // namespace

CPDDataTrans::~CPDDataTrans() { DestroyCommPool(); }

// Null when the owner is not a CPDNodeBase. Sends then use an empty path, and the handlers skip
// the node's QVX2 recording.
CPDNodeBase* CPDDataTrans::GetOwnerNode() const { return dynamic_cast<CPDNodeBase*>(m_pOwner); }

// Callers pass 1 just before they add records and 0 when they only look up or remove, and they
// check for null in both cases.
CPDDataInfoBag* CPDDataTrans::Bag(int create) { return m_pOwner->GetDataInfoBag(create); }

// The records passed here live on the handler's stack and may point into its local vectors, so
// they are valid only until this call returns.
const CPDCommDisp* CPDDataTrans::Dispatch(const CPDCommDisp* record) {
  return m_pOwner->DispatchCommData(record);
}

// ---- sending -------------------------------------------------------------------------------

bool CPDDataTrans::SendCommandData(NodeCmdType type, const unsigned char* data,
                                   unsigned long length, short priority, unsigned long targetId) {
  const bool object = type == PD_NODECMD_OBJECT_DATA;
  CPDUSenderCmdBag bag(object ? 1 : 0, data, length);
  // Recorded before the target is tested, so a recorder-only command is kept too. Object data also
  // stores its target as the second parameter; other commands store kNone there.
  Record(GetOwnerNode(), type, bag, QVX_EVENTTYPE_UF_COMMAND,
         object ? PD_PDU_TYPE_NODE_COMMAND : PD_PDU_TYPE_HMF_FOR_QVX, kNone,
         object ? targetId : kNone, priority, targetId);
  if (targetId == kRecorderOnly) return true;
  return Send(GetOwnerNode(), type, bag, priority, targetId);
}

bool CPDDataTrans::SetPublicData(UserDataOpt opt, PublicDataRoom room, unsigned long dataId,
                                 const unsigned char* data, unsigned long size,
                                 const unsigned char* added, unsigned long addedSize,
                                 unsigned long param0, unsigned long param1) {
  PDLog::DebugInfo(L"CPDDataTrans::SetPublicData, eOpt = %d, eRoomID = %d, dwDataID = %d, "
                   L"pData = %08xh",
                   opt, room, dataId, static_cast<unsigned>(reinterpret_cast<uintptr_t>(data)));
  PDLog::DebugInfo(L"    dwDataSize = %d, pAddedData = %08xh, dwAddedSize = %d", size,
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(added)), addedSize);
  PDLog::DebugInfo(L"    nParam0 = %d, nParam1 = %d", param0, param1);
  // Questions go to the server alone; everything else is sent with target 0.
  const bool toServer = opt == PD_USERDATA_ASK || opt == PD_USERDATA_ASK_ALL;
  const unsigned long target = toServer ? CPDComm::GetPDServerID() : 0;
  CPDUSenderPubdataBag bag(opt, room, dataId, data, size, added, addedSize);
  // The two parameters reach the log and the recording only; they are not part of the bag that is
  // sent.
  PDRecordPublicData(GetOwnerNode(), bag, opt, room, param0, param1, 2, target);
  PDLog::DebugInfo(L"Call CPDComm::SendData(...)");
  return Send(GetOwnerNode(), PD_NODECMD_PUBLIC_DATA, bag, 2, target);
}

bool CPDDataTrans::SetPrivateData(UserDataOpt opt, PrivateDataRoom room, unsigned long dataId,
                                  const unsigned char* data, unsigned long size,
                                  const unsigned char* added, unsigned long addedSize) {
  const unsigned long me = CPDComm::GetLocalUserID();
  CPDUSenderPridataBag bag(opt, room, dataId, me, data, size, added, addedSize);
  const bool ask = opt == PD_USERDATA_ASK || opt == PD_USERDATA_ASK_ALL;
  const unsigned long presenter = CPDComm::GetPresenterID();
  // Data that is not a question goes to the presenter as well as the server, unless this user is
  // the presenter. The result of this extra send is not reported: the method returns the server
  // send's result.
  if (!ask && me != presenter) Send(GetOwnerNode(), PD_NODECMD_PRIVATE_DATA, bag, 2, presenter);
  const unsigned long server = CPDComm::GetPDServerID();
  // One copy is recorded, with the server as its target, even when the bag was sent twice.
  Record(GetOwnerNode(), PD_NODECMD_PRIVATE_DATA, bag, QVX_EVENTTYPE_NONE,
         PD_PDU_TYPE_HMF_FOR_QVX, kNone, kNone, 2, server);
  return Send(GetOwnerNode(), PD_NODECMD_PRIVATE_DATA, bag, 2, server);
}

bool CPDDataTrans::SendSharedData(unsigned long blockId, unsigned long memHandle,
                                  const unsigned char* description,
                                  unsigned long descriptionSize) {
  CPDDataInfoBag* bag = Bag(0);
  // A block id already in use is refused before anything is sent, so one id never gets a second
  // global id from here.
  if (bag != nullptr && bag->FindBlockID(FindByID(blockId)) != nullptr) return false;
  // The block goes first because its announcement must carry the global id this returns. Zero
  // means it was not sent, and nothing has been announced or stored yet.
  const unsigned long globalId = CPDComm::SendSharedData(memHandle, PDDocNodeIdOf(*m_pOwner));
  if (globalId == 0) return false;
  CPDUWriteArchive ar;
  // Global id first, then the description as a block: the order in which OnSetSharedDataInfo reads
  // them back.
  ar << globalId;
  ar.WriteBlock(description, descriptionSize);
  SetPublicData(PD_USERDATA_SET, PD_PUBROOM_SHAREINFO, blockId, ar.GetFirst(), ar.GetSize(),
                nullptr, 0, blockId, globalId);
  // Fetched again with create set, since the lookup above may have found no bag.
  bag = Bag(1);
  if (bag == nullptr) return false;
  bag->GetBlockIDRec().push_back(BlockID{blockId, globalId});
  // The block id stored above is enough to request or delete the block, so a failed allocation
  // here does not fail the call.
  if (auto* info = new (std::nothrow) PDShareInfo(blockId, globalId, description,
                                                  descriptionSize)) {
    bag->GetShareInfoRec().push_back(info);
  }
  return true;
}

// Translates the node's own block id to the global one and names this object as the sink; the
// answer comes back through SharedDataReceived.
bool CPDDataTrans::RequestSharedData(unsigned long blockId) {
  CPDDataInfoBag* bag = Bag(0);
  const BlockID* block = bag != nullptr ? bag->FindBlockID(FindByID(blockId)) : nullptr;
  return block != nullptr && CPDComm::RequestSharedData(block->m_dwGlobalID, this);
}

int CPDDataTrans::SharedDataReceived(unsigned long, unsigned long globalId,
                                     unsigned long memHandle, short) {
  CPDDataInfoBag* bag = Bag(0);
  const BlockID* block = bag != nullptr ? bag->FindBlockID(FindByGlobalID(globalId)) : nullptr;
  // The block may have been deleted since it was requested. Without its entry there is no own id
  // to report, so the data is not dispatched.
  if (block == nullptr) return 0;
  CPDCommDispSharedData record(block->m_dwID, memHandle);
  Dispatch(&record);
  return 0;
}

// Only leaves a log line; nothing that comes this way is dispatched to the owner.
int CPDDataTrans::SharedDataReceivedEx(unsigned long, unsigned long, unsigned long, unsigned long,
                                       unsigned long, short) {
  PDLog::DebugInfo(L"Strong warning, please notice this callback from Arm");
  return 0;
}

bool CPDDataTrans::DeleteSharedData(unsigned long blockId) {
  CPDDataInfoBag* bag = Bag(0);
  BlockID removed;
  // The entry is copied out as it is erased, because the calls below still need its global id.
  if (bag == nullptr || !bag->EraseBlockID(FindByID(blockId), &removed)) return false;
  // The global id is given back last, after the cancel and the delete that refer to it.
  CPDComm::CancelRequestSharedData(removed.m_dwGlobalID);
  CPDComm::DeleteSharedData(removed.m_dwGlobalID);
  CPDComm::FreeGlobalID(removed.m_dwGlobalID);
  SetPublicData(PD_USERDATA_REMOVE, PD_PUBROOM_SHAREINFO, blockId, nullptr, 0, nullptr, 0, kNone,
                kNone);
  CShareInfoRecd rec = bag->GetShareInfoRec();
  // The share information can be missing even though the block id was known, so it is looked up
  // separately.
  if (rec.find(FindByID(blockId)) != nullptr) rec.erase(0);
  return true;
}

// With false only local state goes: outstanding requests are cancelled and the records dropped.
// The receive handlers use it that way when a new listing or a clear arrives. With true the blocks
// and their ids are given up as well, and one remove-all message tells the others.
void CPDDataTrans::DeleteAllSharedData(bool alsoOnServer) {
  CPDDataInfoBag* bag = Bag(0);
  if (bag == nullptr) return;
  for (const BlockID& b : bag->GetBlockIDRec()) CPDComm::CancelRequestSharedData(b.m_dwGlobalID);
  if (alsoOnServer) {
    for (const BlockID& b : bag->GetBlockIDRec()) {
      CPDComm::DeleteSharedData(b.m_dwGlobalID);
      CPDComm::FreeGlobalID(b.m_dwGlobalID);
    }
    SetPublicData(PD_USERDATA_REMOVE_ALL, PD_PUBROOM_SHAREINFO, 0, nullptr, 0, nullptr, 0, kNone,
                  kNone);
  }
  // Emptied only now, since the loops above read the global ids from this list.
  bag->GetBlockIDRec().clear();
  bag->GetShareInfoRec().clear(0);
}

bool CPDDataTrans::SendFile(unsigned long fileId, const wchar_t* path, const unsigned char* added,
                            unsigned long addedSize) {
  CPDDataInfoBag* bag = Bag(0);
  // A file id the bag already holds is refused, whether that file was sent or received.
  if (bag != nullptr && bag->GetFileInfoRec().find(FindByID(fileId)) != nullptr) return false;
  CPDCommPool* pool = GetCommPool(1);
  return pool != nullptr && pool->SendFile(fileId, path, added, addedSize);
}

bool CPDDataTrans::DeleteFile(unsigned long fileId, int releaseIds) {
  // The pool is told first, because its senders and receivers hold pointers to the information
  // record that the erase below deletes.
  const bool sending = m_pCommPool != nullptr && m_pCommPool->DeleteFile(fileId);
  if (CPDDataInfoBag* bag = Bag(0)) {
    CFileInfoRecd rec = bag->GetFileInfoRec();
    // State 1 also deletes the file's blocks on the server and gives their ids back. It is used
    // when the pool reported the file or the caller asked for it; otherwise only the local record
    // goes.
    if (rec.find(FindByID(fileId)) != nullptr) rec.erase(sending || releaseIds != 0 ? 1 : 0);
  }
  // Reports the pool's answer alone: a file that was merely removed from the bag gives false.
  return sending;
}

// Made on the first file sent or received. Null when there is none and create is 0, or when the
// allocation fails.
CPDCommPool* CPDDataTrans::GetCommPool(int create) {
  if (m_pCommPool == nullptr && create != 0) {
    m_pCommPool = new (std::nothrow) CPDCommPool(*m_pOwner);
  }
  return m_pCommPool;
}

void CPDDataTrans::DestroyCommPool() {
  CPDCommPool* pool = m_pCommPool;
  // Cleared before the delete, so a GetCommPool(0) made while the pool is being destroyed finds
  // none.
  m_pCommPool = nullptr;
  delete pool;
}

// ---- receiving -----------------------------------------------------------------------------

void CPDDataTrans::OnSetSharedDataInfo(const CPDUReceiverBase* reader, short, unsigned long,
                                       int) {
  if (reader == nullptr) return;
  const UserDataOpt opt = reader->GetOpt();
  // A listing replaces everything known, so the old entries go first, without touching the server;
  // a plain set adds to them.
  if (opt == PD_USERDATA_LISTING) DeleteAllSharedData(false);
  std::vector<SharedDataInfo> infos;
  CPDDataInfoBag* bag = Bag(1);
  if (bag == nullptr) return;
  CPDNodeBase* node = GetOwnerNode();
  ForEachRecord(reader, [&](const CPDUReceiverBase& rx) {
    // The record holds the global id and the description block, inside it.
    CPDUReadArchive ar(rx.GetData(), rx.GetDataSize());
    unsigned long globalId = 0;
    ar >> globalId;
    const unsigned char* desc = nullptr;
    unsigned long descSize = 0;
    // Leaves only this record out; the walk goes on with the next one.
    if (ar.Failed() || !ar.ReadBlock(desc, descSize)) return;
    const unsigned long blockId = rx.GetDataID();
    bag->GetBlockIDRec().push_back(BlockID{blockId, globalId});
    infos.push_back(SharedDataInfo{blockId, globalId, descSize, desc});
    auto* info = new (std::nothrow) PDShareInfo(blockId, globalId, desc, descSize);
    if (info == nullptr) return;
    bag->GetShareInfoRec().push_back(info);
    // Marks the information as recorded when the node recorded it, or when there is no owner node
    // to do so.
    if (node == nullptr || node->QVX2RecordShareInfo(PD_USERDATA_SET, blockId, globalId, desc,
                                                     descSize)) {
      info->m_bRecorded = 1;
    }
  });
  // Dispatched even with no usable record: an empty listing reaches the owner as count 0 and a
  // null pointer, after the old entries were dropped.
  CPDCommDispDataInfo record(opt, static_cast<unsigned long>(infos.size()),
                             infos.empty() ? nullptr : infos.data());
  Dispatch(&record);
}

void CPDDataTrans::OnDeleteSharedDataInfo(const CPDUReceiverBase* reader, short, unsigned long,
                                          int) {
  // Only the record the reader stands on is handled; the others are not walked.
  if (reader == nullptr || reader->Eof()) return;
  const unsigned long blockId = reader->GetDataID();
  CPDDataInfoBag* bag = Bag(0);
  BlockID removed;
  if (bag == nullptr || !bag->EraseBlockID(FindByID(blockId), &removed)) return;
  // Cancels the local request and no more. Deleting the block and freeing its id belongs to the
  // side that calls DeleteSharedData.
  CPDComm::CancelRequestSharedData(removed.m_dwGlobalID);
  SharedDataInfo info{blockId, removed.m_dwGlobalID, 0, nullptr};
  CPDCommDispDataInfo record(PD_USERDATA_REMOVE, 1, &info);
  // The owner is told while the share information is still in the bag; it is erased at the end.
  Dispatch(&record);
  if (CPDNodeBase* node = GetOwnerNode()) {
    node->QVX2RecordShareInfo(PD_USERDATA_REMOVE, blockId, removed.m_dwGlobalID, nullptr, 0);
  }
  CShareInfoRecd rec = bag->GetShareInfoRec();
  if (rec.find(FindByID(blockId)) != nullptr) rec.erase(0);
}

void CPDDataTrans::OnClearSharedDataInfo(const CPDUReceiverBase* reader, short, unsigned long,
                                         int) {
  DeleteAllSharedData(false);
  CPDCommDispDataInfo record(PD_USERDATA_REMOVE_ALL, 0, nullptr);
  Dispatch(&record);
  // A clear need not carry a record; the recording then gets data id 0.
  const unsigned long dataId = reader != nullptr && !reader->Eof() ? reader->GetDataID() : 0;
  if (CPDNodeBase* node = GetOwnerNode()) {
    node->QVX2RecordShareInfo(PD_USERDATA_REMOVE_ALL, dataId, 0, nullptr, 0);
  }
  if (CPDDataInfoBag* bag = Bag(0)) bag->GetShareInfoRec().clear(0);
}

void CPDDataTrans::OnFileInfo(const CPDUReceiverBase* reader, short, unsigned long, int) {
  if (reader == nullptr || reader->Eof()) return;
  CPDDataInfoBag* bag = Bag(0);
  // Only the first record's id is checked, and if that file is known the whole message is ignored.
  if (bag != nullptr && bag->GetFileInfoRec().find(FindByID(reader->GetDataID())) != nullptr) {
    return;
  }
  CPDNodeBase* node = GetOwnerNode();
  ForEachRecord(reader, [&](const CPDUReceiverBase& rx) {
    CPDCommPool* pool = GetCommPool(1);
    if (pool == nullptr) return;
    const unsigned char* first = rx.GetData();
    const unsigned long size = rx.GetDataSize();
    pool->ReceiveFile(rx.GetDataID(), first, first + size);
    // Recorded whether or not the pool accepted the file.
    if (node != nullptr) node->QVX2RecordFileInfo(PD_USERDATA_SET, rx.GetDataID(), first, size);
  });
}

void CPDDataTrans::OnFileDataIDs(const CPDUReceiverBase* reader, short, unsigned long, int) {
  if (reader == nullptr || reader->Eof()) return;
  const unsigned long fileId = reader->GetDataID();
  CPDDataInfoBag* bag = Bag(0);
  // Block ids are of use only after the file's information has arrived; for an unknown file they
  // are ignored.
  if (bag == nullptr || bag->GetFileInfoRec().find(FindByID(fileId)) == nullptr) return;
  if (m_pCommPool == nullptr) return;
  const unsigned char* first = reader->GetData();
  const unsigned long size = reader->GetDataSize();
  m_pCommPool->ReceiveFileDataIDs(fileId, first, first + size);
  PDFileInfo announced;
  // Unpacked here just to get the first and end ids for the recording. A default-constructed
  // record makes no temporary file, and bytes that do not unpack are not recorded.
  if (!announced.Unpack(first, first + size)) return;
  if (CPDNodeBase* node = GetOwnerNode()) {
    node->QVX2RecordFileIdsInfo(PD_USERDATA_SET, fileId, first, size, announced.m_dwFirstID,
                                announced.m_dwEndID);
  }
}

void CPDDataTrans::OnPublicData(const CPDUReceiverBase* reader, short, unsigned long, int) {
  if (reader == nullptr) return;
  // The added data and the option are read before the walk, which leaves the reader at its end.
  const unsigned char* added = reader->GetAddedData();
  const unsigned long addedSize = reader->GetAddedSize();
  const UserDataOpt opt = reader->GetOpt();
  std::vector<RoomData> rooms;
  ForEachRecord(reader, [&](const CPDUReceiverBase& rx) {
    rooms.push_back(RoomData{rx.GetDataID(), rx.GetData(), rx.GetDataSize()});
  });
  CPDCommDispPublicData record(opt, static_cast<unsigned long>(rooms.size()),
                               rooms.empty() ? nullptr : rooms.data(), added, addedSize);
  Dispatch(&record);
}

void CPDDataTrans::OnPrivteData(const CPDUReceiverBase* reader, short, unsigned long, int) {
  if (reader == nullptr) return;
  const unsigned char* added = reader->GetAddedData();
  const unsigned long addedSize = reader->GetAddedSize();
  const UserDataOpt opt = reader->GetOpt();
  // Names the status item as a whole, taken from the first record; the entries gathered below are
  // identified by user id instead.
  const unsigned long dataId = reader->GetDataID();
  const unsigned long room = reader->GetRoomID();
  std::vector<RoomData> rooms;
  ForEachRecord(reader, [&](const CPDUReceiverBase& rx) {
    rooms.push_back(RoomData{RecordId(rx), rx.GetData(), rx.GetDataSize()});
  });
  // Only the status room has a dispatch record here; data for other private rooms ends at this
  // point.
  if (room != PD_PRIROOM_STATUS) return;
  CPDCommDispStatueData record(opt, dataId, static_cast<unsigned long>(rooms.size()),
                               rooms.empty() ? nullptr : rooms.data(), added, addedSize);
  Dispatch(&record);
}
