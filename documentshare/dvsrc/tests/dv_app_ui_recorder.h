// A viewer whose UI messages are kept whole (id, both values and what the
// pointer carried, read during the call), whose UI answers the queries a
// test sets, and whose control-state reports and page-view commands are
// noted.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/tests/dv_logging_app.h"

// Copies what each UI message points at into a Message while the call is running, so a test can
// inspect it after the sender's data is gone. SendUiMessage also plays the UI's part: for the
// query codes it writes the answer from the public fields into the caller's data, so a test sets
// those fields before it triggers the query. Messages and page-change notices share one list in
// arrival order, while control flags and synced document ids go to lists of their own.
class UiRecorderApp : public LoggingApp {
 public:
  struct Message {
    int code;
    long value1, value2;
    std::vector<std::wstring> texts;  // titles carried
    PDSlideInfo slide{};              // 1003
    PDTabItemRecord tab{};            // 1001 (title in texts)
    std::vector<uint8_t> bytes;       // 1017: the record's 12 bytes, as the UI reads them
  };

  UiRecorderApp() { SetCallback(&NoCallback); }

  int SendUiMessage(int code, long value1, long value2, void* data) override {
    Message m{code, value1, value2, {}, {}, {}, {}};
    switch (code) {
      case 1001:
        // The record is copied flat, so its pTitle still points at the sender's text; after the
        // call read the title from texts.
        m.tab = *static_cast<const PDTabItemRecord*>(data);
        m.texts.push_back(m.tab.pTitle);
        break;
      case 1002:
      case 1011:
        m.texts.push_back(static_cast<const wchar_t*>(data));
        break;
      case 1003:
        m.slide = *static_cast<const PDSlideInfo*>(data);
        break;
      case 1005: {
        const auto* titles = static_cast<const wchar_t* const*>(data);
        // Here value2 is the number of titles in the array, and a count of zero leaves texts
        // empty.
        for (long i = 0; i < value2; ++i) m.texts.push_back(titles[i]);
        break;
      }
      case 1512:
        *static_cast<uint8_t*>(data) = refuseFullScreen ? 1 : 0;
        break;
      case 6010:
        *static_cast<int32_t*>(data) = sortShown ? 1 : 0;
        break;
      case 6018:
        *static_cast<int32_t*>(data) = tool;
        break;
      default:
        break;
    }
    // Noted before the base class runs, so a message sent from inside that call would come later
    // in the list.
    messages.push_back(m);
    return LoggingApp::SendUiMessage(code, value1, value2, data);
  }
  void NotifyChangeDocPage(int kind, const void* record) override {
    Message m{1017, kind, 0, {}, {}, {}, {}};
    const auto* b = static_cast<const uint8_t*>(record);
    // The record must have at least 12 readable bytes; kind is kept as value1.
    m.bytes.assign(b, b + 12);
    m.bytes[6] = m.bytes[7] = 0;  // padding, which the UI skips
    messages.push_back(m);
  }
  void UpdateUICtrl(unsigned long flags) override { controls.push_back(static_cast<uint32_t>(flags)); }
  unsigned long GetCurrentImportingDocID() const override { return importing; }
  int SyncDocument(unsigned long docId) override {
    synced.push_back(docId);
    return 1;
  }

  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const auto& m : messages) codes.push_back(m.code);
    return codes;
  }
  // The newest message with that code, or null if there is none. The pointer goes into the vector,
  // so another message or Clear can invalidate it.
  const Message* Last(int code) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
      if (it->code == code) return &*it;
    }
    return nullptr;
  }
  // Empties what was noted but keeps the answers, such as tool and importing, for the next step.
  void Clear() {
    messages.clear();
    controls.clear();
    synced.clear();
    ClearCalls();
  }

  std::vector<Message> messages;
  std::vector<uint32_t> controls;
  std::vector<unsigned long> synced;
  bool refuseFullScreen = false, sortShown = false;
  int tool = 0;
  unsigned long importing = 0;

 private:
  static void NoCallback(unsigned int, long, long, void*, void*, void*, void*) {}
};
