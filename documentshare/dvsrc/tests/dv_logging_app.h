// A viewer that notes what the received families ask of it instead of
// doing it: commands, switches, closes, page changes and UI messages; and
// notes the documents it makes or makes current, the page combo box reset,
// automatic animation, the missing-media alert and the embedded objects put
// on pages, and does them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"

class LoggingApp : public CDvApp {
 public:
  // What it was asked, as "Name id", in order.
  const std::vector<std::string>& GetCalls() const { return m_calls; }
  void ClearCalls() { m_calls.clear(); }

  // Noted, then done as the viewer does.
  CPDDocument* CreateDocument(unsigned char openedByPanelist, bool makeActive) override {
    CPDDocument* made = CDvApp::CreateDocument(openedByPanelist, makeActive);
    NoteCall("CreateDocument");
    return made;
  }
  int SetCurrentDocumentByDocID(unsigned long docId) override {
    NoteCall("SetCurrentDocumentByDocID " + std::to_string(docId));
    return CDvApp::SetCurrentDocumentByDocID(docId);
  }
  void ResetComboxContent() override {
    NoteCall("ResetComboxContent");
    CDvApp::ResetComboxContent();
  }
  void StartAutoAnimation(CPDDocument* doc, int background, int start) override {
    NoteCall("StartAutoAnimation " + std::to_string(doc != nullptr ? doc->GetDocID() : 0));
    CDvApp::StartAutoAnimation(doc, background, start);
  }
  void ShowWMAAlert(int code) override {
    NoteCall("ShowWMAAlert " + std::to_string(code));
    CDvApp::ShowWMAAlert(code);
  }
  CPDIDObject* CreateHMFObjectOnFile(CPDWbPage& page, const wchar_t* componentName, const wchar_t* filePath,
                                     const wchar_t* content, unsigned long fileSize) override {
    std::string name;
    for (const wchar_t* c = componentName; c != nullptr && *c != 0; ++c) name += static_cast<char>(*c);
    NoteCall("CreateHMFObjectOnFile " + name);
    return CDvApp::CreateHMFObjectOnFile(page, componentName, filePath, content, fileSize);
  }

  int OnCommand(int command, unsigned long value) override {
    // Whether the context takes session-control updates: answered as the
    // viewer answers it.
    if (command == 10328) return CDvApp::HandleCommand(command, value);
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

 protected:
  void NoteCall(std::string call) { m_calls.push_back(std::move(call)); }

 private:
  std::vector<std::string> m_calls;
  std::vector<std::pair<int, long>> m_uiMessages;
};
