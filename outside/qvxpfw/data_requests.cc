/*
 * Turns a plug-in's request for file ranges into records handed to its sink. Request checks and
 * cuts the ranges into answers_, and a zero-delay timer has DeliverAnswers hand them over from the
 * loop. Jumps use the same path: leave_out_after_ filters records while a request is read, and
 * jump_ends_ decides which record of a pass is marked as the last. No lock guards this state, so
 * calls and passes belong on one thread.
 */
#include "outside/qvxpfw/data_requests.h"

#include <algorithm>
#include <utility>

#include "outside/playercontract/qvx_pdu.h"
#include "outside/playercontract/trace_front.h"

namespace qvxpfw {
namespace {

constexpr char kTraceModule[] = "QVXPFW";
}  // namespace

DataRequests::DataRequests(const Recording& recording, PluginSet& plugins, platform::RunLoop& loop)
    : recording_(recording), plugins_(plugins), loop_(loop) {}

int DataRequests::Request(size_t index, uint32_t kind, uint32_t length, const unsigned char* bytes) {
  if (index >= plugins_.size()) return 1;
  PluginSet::Plugin& p = plugins_.at(index);
  // Stands before the playing() check, so an empty request is accepted even from a failed plug-in
  // and is not counted as refused.
  if (length == 0 || bytes == nullptr) return 0;  // the channel needs nothing
  auto refuse = [&](const char* why) {
    ++p.status.refused_requests;
    TNDWARN2(kTraceModule, "channel %u: data request refused: %s", p.status.id, why);
    return 1;
  };
  if (!p.playing()) return refuse("the plug-in failed");
  if (kind != QVX_PSE_REQUEST_RAW_DATA) return refuse("not a data request record");
  CRequestPSERawPDU request;
  if (QVXPduFromBytes(request, bytes, length) != 1) return refuse("unreadable request");
  if (request.GetFiles().empty()) return refuse("no range");
  const PluginPolicy& policy = p.policy;
  const uint32_t channel = policy.answer_channel != 0 ? policy.answer_channel : p.status.id;
  // Every range is checked before any is answered: a request is whole or refused.
  std::vector<Answer> answers;
  const auto& files = request.GetFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    const tagReqFileInfo& f = files[i];
    const DataFile* file = recording_.FindDataFile(f.fileId);
    if (file == nullptr) return refuse("unknown file id");
    const uint64_t size = file->bytes.size();
    // Summed in 64 bits so that it cannot wrap below the file's size. With 100 bytes, offset 40
    // and length 0 give end 100, a range of 60; length 61 gives 101 and is refused, as is offset
    // 100.
    const uint64_t end = f.length == 0 ? size : uint64_t{f.offset} + f.length;
    if (f.offset >= size || end > size) return refuse("range outside the file");
    const auto range = std::span(file->bytes).subspan(f.offset, static_cast<size_t>(end - f.offset));
    if (policy.answers == AnswerForm::kIndexRecord) {
      CPSESendInitPDU answer;
      answer.Set(request.GetSessionId(), f.fileId, i + 1 == files.size(), range);
      answers.push_back(Answer{index, channel, QVX_PSE_SEND_CC_INIT_DATA, QVXPduToBytes(answer)});
      continue;
    }
    std::vector<std::span<const uint8_t>> records;
    if (!SplitStoredRecords(policy.answer_kind, range, records)) return refuse("range does not hold whole records");
    for (const auto& r : records) {
      if (LeftOut(index, r)) continue;
      // Copies the bytes, so the queued answer does not depend on the spans.
      answers.push_back(Answer{index, channel, policy.answer_kind, {r.begin(), r.end()}});
    }
  }
  for (Answer& a : answers) answers_.push_back(std::move(a));
  SchedulePass();
  return 0;
}

// Takes effect while a request is read: answers already queued stay, whatever their stamps.
void DataRequests::LeaveOutAfter(size_t index, std::optional<uint32_t> until) {
  if (until) {
    leave_out_after_[index] = *until;
  } else {
    leave_out_after_.erase(index);
  }
}

// Leaves a record out only when all is known: a limit, a policy that names it and a readable
// stamp. With until 5000, a stamp of 5000 is still answered and 5001 is not.
bool DataRequests::LeftOut(size_t index, std::span<const uint8_t> record) const {
  const auto limit = leave_out_after_.find(index);
  if (limit == leave_out_after_.end()) return false;
  const PluginSet::Plugin& p = plugins_.at(index);
  if (p.policy.dropped_by_jump == nullptr || !p.policy.dropped_by_jump(p.status.id, p.policy.answer_kind, record))
    return false;
  CPSESendRawPDU raw;
  return QVXPduFromBytes(raw, record.data(), record.size()) == 1 && raw.GetTimeStamp() > limit->second;
}

void DataRequests::SchedulePass() {
  if (!timer_.IsActive()) {
    timer_ = platform::ScopedTimer(loop_, platform::Duration(0), platform::Duration(0), [this] { DeliverAnswers(); });
  }
}

// Reaches only what waits for a later pass; a running pass holds its answers in a local queue.
void DataRequests::DropPending() {
  answers_.clear();
  jump_ends_.clear();
}

bool DataRequests::HasAnswersFor(size_t index) const {
  return std::any_of(answers_.begin(), answers_.end(), [&](const Answer& a) { return a.index == index; });
}

void DataRequests::EndJumpAfterAnswers(size_t index) {
  jump_ends_.insert(index);
  SchedulePass();
}

void DataRequests::DeliverAnswers() {
  // Answers queued while delivering wait for the next pass.
  std::deque<Answer> now;
  now.swap(answers_);
  std::set<size_t> ends;
  ends.swap(jump_ends_);
  if (before_pass) before_pass();
  for (size_t k = 0; k < now.size(); ++k) {
    Answer& a = now[k];
    PluginSet::Plugin& p = plugins_.at(a.index);
    // Checked per answer, as an earlier one in this pass may have made the plug-in fail.
    if (!p.playing()) continue;
    uint32_t sub_code = 0;
    // For answers to plug-ins 0, 1, 0 and a jump end for 0, the first finds a later one and keeps
    // sub code 0; the third gets the mark. Erasing the index keeps the loop below from marking the
    // end twice.
    if (ends.count(a.index) != 0) {
      bool last = true;
      for (size_t j = k + 1; j < now.size() && last; ++j) last = now[j].index != a.index;
      if (last) {
        sub_code = QVX_PFW_SUBCODE_LAST_OF_DELIVERY;
        ends.erase(a.index);
      }
    }
    if (on_answer) on_answer(a.index, a.kind, a.bytes);
    plugins_.CheckAnswer(a.index, p.sink->OnDataIndication(a.channel, sub_code, a.kind,
                                                           static_cast<uint32_t>(a.bytes.size()), a.bytes.data()));
  }
  // What is left had no answer to carry the mark, or its plug-in stopped playing and is passed
  // over.
  for (size_t index : ends) {
    PluginSet::Plugin& p = plugins_.at(index);
    if (p.playing()) {
      plugins_.CheckAnswer(index, p.sink->OnDataIndication(p.status.id, QVX_PFW_SUBCODE_LAST_OF_DELIVERY,
                                                           p.policy.answer_kind, 0, nullptr));
    }
  }
  if (after_pass) after_pass();
  if (!answers_.empty() || !jump_ends_.empty()) SchedulePass();
}

}  // namespace qvxpfw
