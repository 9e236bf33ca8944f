// The question asked before a document tab is closed: Yes or No, with a
// "do not ask again" box. Yes and No report to the UI manager it was given
// (none once a modal end detached it).
#pragma once

#include <cstdint>

class CPDUIMgr;

class CPDCloseTabWarningPanel {
 public:
  CPDCloseTabWarningPanel() { awakeFromNib(); }
  void awakeFromNib();
  void setUIMgr(CPDUIMgr* mgr) { m_pUIMgr = mgr; }
  void setDocID(uint32_t docID) { m_nDocID = docID; }
  CPDUIMgr* GetUIMgr() const { return m_pUIMgr; }
  // Shows the panel and runs it modally: 1 Yes, 2 No, or the aborted code.
  int RunModal();
  // True while the panel is the application's modal window.
  bool IsModalWindow() const { return m_bShowing; }
  void close() { m_bShowing = false; }
  void OnYes();
  void OnNo();
  // True when the box is not ticked.
  bool GetShowChecked() const { return !m_bChecked; }

 private:
  CPDUIMgr* m_pUIMgr = nullptr;
  uint32_t m_nDocID = 0;
  bool m_bChecked = false;
  bool m_bShowing = false;
};
