// Builders of Q&A record payloads for the tests, made with our writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/channels/q_and_a/qa_items.h"

CQuestion Question(uint32_t id, const char* text, const char* author = "Speaker", const char* email = "s@example.com");
CAnswer Answer(uint32_t id, uint32_t questionId, const char* text, const char* author = "Panelist");

// One body piece at a time.
class QaBody {
 public:
  QaBody& Q(const CQuestion& q);
  QaBody& A(const CAnswer& a);
  QaBody& U32(uint32_t v);
  QaBody& Raw(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> bytes;
};

// Header + body as the channel's raw record payload.
std::string QaPayload(uint32_t op, const std::vector<uint8_t>& body, uint32_t version = 0x301, uint16_t type = 1);
