// A scriptable conference engine: each operation the view calls answers
// what the test set and is noted in order; the rest answer 0.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_arm_base.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

// The members up to cryptOut are set by the test, and those after it are filled by the calls. An
// override notes its name in calls before it answers, whether or not the answer is a failure.
// FreeData is the exception and only adds to freed.
class FakeEngine : public CArmNodeControllerBase {
 public:
  // One accepted send, with its bytes copied. The clear flag is set when the data pointer was
  // null, which keeps that case apart from a send of zero bytes.
  struct Sent {
    unsigned long apeHandle;
    unsigned long destination;
    short priority;
    std::vector<unsigned char> bytes;
    bool clear;
  };

  // Answers, by operation.
  int connect = 0, join = 0, attach = 0, enroll = 0, config = 0, crypt = 0;
  // Handed out only when attach is 0.
  unsigned long attachHandle = 0x51;
  // Flags the PKI query writes into the second word.
  uint32_t pkiFlags = 0;
  // ApeSendData: answers, first to last, then 0; onSend runs inside the call.
  std::vector<int> sendAnswers;
  // Runs after the answer has been taken from the queue and before the send is recorded. A send
  // made from inside it therefore takes the next answer and lands in sent first. Such a callback
  // is entered again by its own send and has to guard against that.
  std::function<void()> onSend;
  // Encrypt and Decrypt: the output they hand back.
  std::vector<unsigned char> cryptOut;

  std::vector<std::string> calls;
  std::vector<Sent> sent;
  // Each code with the first two words of its record as the caller passed them, or with no words
  // when the parameter was 0.
  std::vector<std::pair<short, std::vector<uint32_t>>> configs;
  std::vector<unsigned char> enrolRecord;
  std::vector<tagArmSessionResource> enrolResources;
  unsigned long enrolApe = 0, enrolRoster = 0, enrolSessionHandle = 0;
  short enrolProtocol = 0;
  std::string joinName;
  unsigned long joinOption = 0;
  // The sinks are kept from the latest call, so a test can call back into the view as the engine
  // would. They are not owned.
  IArmNodeControllerSink* nodeSink = nullptr;
  IArmConferenceSink* confSink = nullptr;
  IArmApeSink* apeSink = nullptr;
  // Only the addresses, for comparison. Nothing is released, since the bytes belong to cryptOut.
  std::vector<unsigned char*> freed;
  unsigned long cryptApe = 0;

  int Destroy() override { return Note("Destroy"); }
  int Connect(IArmNodeControllerSink* sink, char*, unsigned char*, unsigned long,
              unsigned long) override {
    nodeSink = sink;
    Note("Connect");
    return connect;
  }
  int Disconnect(IArmNodeControllerSink*, int) override { return Note("Disconnect"); }
  // The parameter is the address of a record of at least two 32-bit words, or 0. Only code -230
  // can be made to fail; the others answer 0.
  int Config(short code, unsigned long parameter) override {
    Note("Config");
    auto* record = reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(parameter));
    std::vector<uint32_t> words;
    if (record != nullptr) words = {record[0], record[1]};
    configs.emplace_back(code, words);
    // Written after the words were copied above, so configs keeps what the caller sent and not
    // this answer. On a failure the record is left as it was.
    if (code == -230 && config == 0 && record != nullptr) record[1] = pkiFlags;
    return code == -230 ? config : 0;
  }
  int ConferenceJoinRequest(char* name, unsigned short, IArmConferenceSink* sink,
                            unsigned long option) override {
    confSink = sink;
    // The name must not be null, because it is copied into a string.
    joinName = name;
    joinOption = option;
    Note("ConferenceJoinRequest");
    return join;
  }
  int ConferenceLeaveRequest(char*, unsigned short, IArmConferenceSink*) override {
    return Note("ConferenceLeaveRequest");
  }
  int ApeAttach(IArmApeSink* sink, char*, unsigned short, unsigned long* handle) override {
    apeSink = sink;
    Note("ApeAttach");
    // On a failure the caller's handle is left alone, so a test can see whether the view relies on
    // it.
    if (attach == 0) *handle = attachHandle;
    return attach;
  }
  int ApeEnroll(unsigned long apeHandle, short protocol, unsigned long sessionHandle,
                unsigned long, short count, tagArmSessionResource* resources,
                unsigned char* data, unsigned long length, unsigned long rosterState) override {
    Note("ApeEnroll");
    enrolApe = apeHandle;
    enrolProtocol = protocol;
    enrolSessionHandle = sessionHandle;
    enrolRoster = rosterState;
    // Record and resources are copied, so they can be checked after the caller's buffers are gone.
    enrolRecord.assign(data, data + length);
    enrolResources.assign(resources, resources + count);
    return enroll;
  }
  int ApeSendData(unsigned long apeHandle, unsigned long destination, short priority,
                  unsigned char* data, unsigned long length, int, unsigned long) override {
    Note("ApeSendData");
    int answer = 0;
    // With answers {5, 0}, the first send fails with 5, the second succeeds, and later ones
    // succeed because the queue is empty.
    if (!sendAnswers.empty()) {
      answer = sendAnswers.front();
      sendAnswers.erase(sendAnswers.begin());
    }
    if (onSend) onSend();
    if (answer == 0) {
      Sent s{apeHandle, destination, priority, {}, data == nullptr};
      if (data != nullptr) s.bytes.assign(data, data + length);
      sent.push_back(std::move(s));
    }
    return answer;
  }
  int ApeDetach(unsigned long) override { return Note("ApeDetach"); }
  int Encrypt(unsigned long apeHandle, unsigned long, unsigned char*, unsigned long* outLength,
              unsigned char** outBytes, int) override {
    return Crypt("Encrypt", apeHandle, outLength, outBytes);
  }
  int Decrypt(unsigned long apeHandle, unsigned long, unsigned char*, unsigned long* outLength,
              unsigned char** outBytes, int) override {
    return Crypt("Decrypt", apeHandle, outLength, outBytes);
  }
  int FreeData(unsigned char* bytes) override {
    freed.push_back(bytes);
    return 0;
  }

 private:
  // Returns 0 so that an override without a scripted answer can be a single return.
  int Note(const char* name) {
    calls.emplace_back(name);
    return 0;
  }
  int Crypt(const char* name, unsigned long apeHandle, unsigned long* outLength,
            unsigned char** outBytes) {
    Note(name);
    cryptApe = apeHandle;
    // A failure leaves both outputs untouched. On success the caller gets a pointer into cryptOut
    // itself, so the test must not change that vector while the bytes are in use.
    if (crypt != 0) return crypt;
    *outBytes = cryptOut.empty() ? nullptr : cryptOut.data();
    *outLength = static_cast<unsigned long>(cryptOut.size());
    return 0;
  }
};

// A command target that notes the commands it gets.
class FakeTarget : public CPDObject {
 public:
  std::vector<std::pair<int, unsigned long>> commands;
  int OnCommand(int command, unsigned long value) override {
    commands.emplace_back(command, value);
    return 1;
  }
};
