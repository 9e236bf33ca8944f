// Session members as their clients enrol them, and the roster entries
// that carry their records.
#pragma once

#include <cstdint>
#include <vector>

#include "documentshare/include/hmf/arm/arm_interface.h"
#include "documentshare/dvsrc/dv_user.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

namespace dvtest {

struct Member {
  unsigned long userId;
  unsigned long type;
  long os = 0;
};

// The enrolment record of a member, as its client would send it.
inline std::vector<unsigned char> Record(const Member& m) {
  CDvWinUser user;
  user.SetUserID(m.userId);
  user.SetUserType(m.type);
  user.SetOsType(m.os);
  user.SetNodeID(m.userId + 1000);
  CPDMemArchive ar;
  user.SerializeToArchive(ar);
  return std::vector<unsigned char>(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

// One roster entry and the member records and data it points to.
struct Entry {
  std::vector<std::vector<unsigned char>> data;
  std::vector<ARMApeMember> members;
  ARMApeRoster roster{};

  Entry(unsigned long session, const std::vector<std::vector<unsigned char>>& records)
      : data(records) {
    for (auto& d : data) {
      uint32_t user = 0;
      if (d.size() >= 18) user = d[14] | d[15] << 8 | d[16] << 16 | static_cast<uint32_t>(d[17]) << 24;
      members.push_back({0, user, d.empty() ? nullptr : d.data(), static_cast<uint32_t>(d.size())});
    }
    roster.m_dwSessionHandle = static_cast<uint32_t>(session);
    roster.m_wMemberCount = static_cast<uint16_t>(members.size());
    roster.m_pMembers = members.data();
  }
};

inline std::vector<std::vector<unsigned char>> Records(const std::vector<Member>& members) {
  std::vector<std::vector<unsigned char>> out;
  for (const Member& m : members) out.push_back(Record(m));
  return out;
}

}  // namespace dvtest
