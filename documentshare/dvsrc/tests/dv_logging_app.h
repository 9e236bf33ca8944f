// A viewer that notes what the received families ask of it instead of
// doing it: commands, switches, closes, page changes and UI messages.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

class LoggingApp : public CDvApp {
 public:
  int OnCommand(int command, unsigned long value) override {
    NoteCall("OnCommand " + std::to_string(command) + " " + std::to_string(value));
    return 0;
  }
  int HandleCommand(int command, unsigned long value) override {
    NoteCall("HandleCommand " + std::to_string(command) + " " + std::to_string(value));
    return 0;
  }
  void SwitchDocument(unsigned long docId, int) override {
    NoteCall("SwitchDocument " + std::to_string(docId));
    if (CPDDocument* doc = GetDocByDocID(docId)) SetActiveDoc(ActiveDoc{true, 0, 0, doc});
  }
  int ClearCurrentDocument(unsigned long docId, int) override {
    NoteCall("ClearCurrentDocument " + std::to_string(docId));
    CPDDocument* doc = docId == 0 ? dynamic_cast<CPDDocument*>(GetActiveDoc().document) : GetDocByDocID(docId);
    if (doc == nullptr || doc == GetInfoDoc() || doc == GetASDoc()) return 0;
    RemoveDocument(doc);
    return 1;
  }
  void NotifyChangeDocPage(int kind, const void* record) override {
    uint32_t id = 0;
    if (record != nullptr) id = *static_cast<const uint32_t*>(record);
    NoteCall("NotifyChangeDocPage " + std::to_string(kind) + " " + std::to_string(id));
  }
  // (code, first value) in order.
  int SendUiMessage(int code, long value1, long, void*) override {
    m_uiMessages.emplace_back(code, value1);
    return 0;
  }
  const std::vector<std::pair<int, long>>& GetUiMessages() const { return m_uiMessages; }
  void ClearUiMessages() { m_uiMessages.clear(); }

 private:
  std::vector<std::pair<int, long>> m_uiMessages;
};
