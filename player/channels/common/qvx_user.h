// One participant of the meeting's roster, built from conference node records.
#pragma once

#include <cstdint>
#include <vector>

#include "outside/tndbase/tnd_string.h"

class CQvxUser {
 public:
  CQvxUser(uint32_t nodeId, uint32_t userId) : m_dwNodeId(nodeId), m_dwUserId(userId) {}
  virtual ~CQvxUser() = default;

  uint32_t m_dwNodeId;
  uint32_t m_dwUserId;
  uint32_t m_dwRoleCode = 0;
  TNDString m_strName;
  TNDString m_strSecondName;
  std::vector<uint8_t> m_userData;
};
