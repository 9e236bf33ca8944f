// Record builders shared by the framework's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"

// The payload's length is taken from the string. An empty payload makes a record whose reader
// returns 0 although nothing is damaged.
std::vector<uint8_t> RawRecord(uint32_t time, const std::string& payload, uint16_t version = 1,
                               uint32_t lead = 0, uint16_t flags = 0);
std::vector<uint8_t> CacheRecord(uint32_t time, const std::string& payload, uint16_t version = 2);
std::vector<uint8_t> SyncRecord(uint32_t time);
std::vector<uint8_t> EventListRecord(const std::vector<std::pair<uint32_t, std::string>>& events, bool end = true);
std::vector<uint8_t> VersionRecord(const std::string& text);
// The user data length is set from the string here, so a test that changes userData afterwards
// must update the length too.
CQVXNodeRecord Node(uint32_t nodeId, uint32_t userId, const std::string& name, uint32_t flags = 0,
                    const std::string& userData = "");
// Pass version 3 to get a roster that the manager ignores.
std::vector<uint8_t> RosterRecord(uint32_t windowStart, uint32_t windowEnd, std::vector<CQVXRosterEntry> entries,
                                  uint32_t baseTime = 0, uint16_t version = 2);
CQVXRosterEntry Entry(std::vector<CQVXNodeRecord> nodes, uint16_t added, uint16_t removed, uint16_t total);
