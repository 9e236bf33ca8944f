// A viewer whose UI is a test double: every message is noted in order
// (with its text for the alert, PDF and converted-file messages), and the
// queries are answered by the test.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"

struct DvUiNote {
  unsigned int id;
  long value1;
  long value2;
  std::string text;  // 6021 alert, 6041/6042 path, 1520 file, 6080 file
};

class DvUiFakeApp : public CDvApp {
 public:
  int SendUiMessage(int code, long value1, long value2, void* data) override {
    std::string text;
    if (data != nullptr && (code == 6021 || code == 6041 || code == 6042 || code == 1520)) {
      text = static_cast<const char*>(data);
    }
    notes.push_back({static_cast<unsigned int>(code), value1, value2, text});
    return 0;
  }
  bool AskUi(unsigned int id, long value1, long value2, void* p1, void* p2, void* result, void* p3) override {
    std::string text;
    if (id == 6080 && p1 != nullptr) text = static_cast<const char*>(p1);
    {
      std::lock_guard<std::mutex> lock(askMutex);
      notes.push_back({id, value1, value2, text});
    }
    if (!answer) return false;
    answer(id, value1, p1, p2, result, p3);
    return true;
  }
  bool GetVolumeFreeBytes(const std::string& folder, uint64_t& bytes) const override {
    if (!freeBytes) return CDvApp::GetVolumeFreeBytes(folder, bytes);
    if (*freeBytes < 0) return false;
    bytes = static_cast<uint64_t>(*freeBytes);
    return true;
  }
  int CopyMediaFile(const char* source, const char* folder, const char* name) override {
    copies.push_back(std::string(source) + " -> " + folder + " / " + name);
    return 1;
  }

  // The messages with that id, in order.
  std::vector<DvUiNote> With(unsigned int id) const {
    std::vector<DvUiNote> out;
    for (const DvUiNote& n : notes) {
      if (n.id == id) out.push_back(n);
    }
    return out;
  }
  std::vector<unsigned int> Ids() const {
    std::vector<unsigned int> out;
    for (const DvUiNote& n : notes) out.push_back(n.id);
    return out;
  }

  std::vector<DvUiNote> notes;
  std::mutex askMutex;
  // Answers a query: id, value 1, pointer 1, pointer 2, result, pointer 3.
  std::function<void(unsigned int, long, void*, void*, void*, void*)> answer;
  // Unset: the real volume; negative: the free space cannot be read.
  std::optional<int64_t> freeBytes;
  std::vector<std::string> copies;
};

// A listed document with n empty pages saved to its page file.
inline CPDDocument* DvMakeDocWithPages(CDvApp& app, unsigned n) {
  CPDDocument* doc = app.CreateDocument(0, false);
  for (unsigned i = 0; i < n; ++i) {
    CPDWbPage* page = doc->NewPage();
    page->SetModifiedFlag(1);
    doc->SaveImportingPage();
  }
  return doc;
}
