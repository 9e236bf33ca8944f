// The roster: one CQvxUser per conference node, from the roster entries of
// the roster records.
#include <cstring>

#include "player/channels/common/qvx_cc_mgr.h"
#include "player/channels/common/qvx_res_module.h"

namespace {

// Derived from a record's position in the roster entry, see ProcessRosterInfo.
enum { kJoined = 1, kLeft = 2, kChanged = 3 };

// A name field read up to its terminator, never past the field.
template <size_t N>
TNDString FieldText(const char (&field)[N], bool utf8) {
  // The extra zero byte ends a name that fills its whole field, since Utf82TNDString reads up to a
  // terminator.
  char copy[N + 1] = {};
  memcpy(copy, field, N);
  return utf8 ? Utf82TNDString(copy, N) : Ansi2TNDString(copy, static_cast<uint32_t>(strnlen(copy, N)));
}

}  // namespace

bool IQVXCCMgr::CPduHandler::NamesAreUtf8() const {
  // Asked anew for each node record, so the version has to arrive before the roster records whose
  // names depend on it.
  return !m_strRecordVersion.IsEmpty() && !(m_strRecordVersion == "\x01");
}

uint32_t IQVXCCMgr::CPduHandler::GetRosterTypeFromNodeRecord(const GCC_Node_Record* record) {
  if (!record) return 0;
  // The two flag bits give four cases: neither 22, low only 18, high only 20, both 0. A null
  // record also gives 0.
  bool high = record->flags & 0x20000;
  bool low = record->flags & 0x10000;
  if (high) return low ? 0 : 20;
  return low ? 18 : 22;
}

int IQVXCCMgr::CPduHandler::GetUserIndexFromNodeID(uint32_t nodeId) const {
  if (!m_pMgr) return -1;
  const arrUserInfor& users = m_pMgr->m_arrUserInfor;
  for (int i = 0; i < users.GetSize(); ++i)
    if (users.GetAt(i)->m_dwNodeId == nodeId) return i;
  return -1;
}

int IQVXCCMgr::CPduHandler::ProcessRosterInfo(const CQVXRosterEntry* entry) {
  if (!entry || !m_pMgr) return 0;
  // The nodes lie in order: joined first, then left, then changed. With 2 added, 1 removed, 5 to
  // process and 4 carried, nodes 0 and 1 joined, 2 left and 3 changed; the loop stops at 4 because
  // no fifth node is there.
  size_t carried = entry->nodes.size();
  size_t added = entry->info.addedCount;
  size_t removed = entry->info.removedCount;
  size_t total = entry->info.recordsToProcess;
  for (size_t i = 0; i < total && i < carried; ++i) {
    int type = i < added ? kJoined : i < added + removed ? kLeft : kChanged;
    ProcessNodeRecord(entry->GetNode(i), type);
  }
  return 1;
}

void IQVXCCMgr::CPduHandler::ProcessNodeRecord(const CQVXNodeRecord* node, int type) {
  // Records of nodes that left are passed over here, so the roster keeps their entries.
  if (!node || !m_pMgr || (type != kJoined && type != kChanged)) return;
  const GCC_Node_Record& r = node->record;
  bool utf8 = NamesAreUtf8();
  // Looking the node up first keeps one entry per node id, even when a join is repeated. A changed
  // node not yet known is added like a joined one.
  int index = GetUserIndexFromNodeID(r.nodeId);
  if (index >= 0) {
    // Joined or changed, a known node: new names and ids, same user data.
    CQvxUser* user = m_pMgr->m_arrUserInfor.GetAt(index);
    user->m_dwUserId = r.userId;
    user->m_strName = FieldText(r.name, utf8);
    user->m_strSecondName = FieldText(r.secondName, utf8);
    user->m_dwRoleCode = GetRosterTypeFromNodeRecord(&r);
    return;
  }
  auto user = std::make_unique<CQvxUser>(r.nodeId, r.userId);
  user->m_strName = FieldText(r.name, utf8);
  user->m_strSecondName = FieldText(r.secondName, utf8);
  // User data is taken only under the newer record versions, and only when the entry is created.
  if (utf8) user->m_userData = node->userData;
  user->m_dwRoleCode = GetRosterTypeFromNodeRecord(&r);
  // The roster array takes over the pointer.
  m_pMgr->m_arrUserInfor.Add(user.release());
}
