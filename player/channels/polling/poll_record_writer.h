// Writers of the two poll record payloads, in the byte order and layout
// CQVXCCMgr reads (big-endian words, unterminated byte strings). For the
// recording tool and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PollAnswerRecord {
  uint32_t index = 0;
  bool correct = false;
  uint32_t count = 0;
  std::string text;
};

struct PollQuestionRecord {
  uint32_t type = 1;
  std::string text;
  // The last entry counts the respondents who gave no answer.
  std::vector<PollAnswerRecord> answers;
};

struct PollResultRecord {
  uint32_t format = 102;
  uint32_t pollId = 0;
  uint32_t total = 0;
  std::vector<PollQuestionRecord> questions;
};

std::vector<uint8_t> WritePollOpen(uint32_t pollId);
std::vector<uint8_t> WritePollResult(const PollResultRecord& r);
