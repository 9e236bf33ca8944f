// The state of automatic page advance: whether it runs, whether it wraps
// from the last page to the first, the interval and the seconds left. The
// viewer owns one; its countdown tells the viewer's UI and the session
// through the owning viewer, and does nothing without one.
#pragma once

#include <cstdint>

class CDvApp;

class CPDAdvancePageDlg {
 public:
  CPDAdvancePageDlg() = default;
  explicit CPDAdvancePageDlg(CDvApp* app) : m_pApp(app) {}
  virtual ~CPDAdvancePageDlg() {}

  CDvApp* GetApp() const { return m_pApp; }
  void SetApp(CDvApp* app) { m_pApp = app; }
  bool GetStartAdvance() const { return m_bStartAdvance; }
  void SetStartAdvance(int on) { m_bStartAdvance = on != 0; }
  bool GetReturnToBeginning() const { return m_bReturnToBeginning; }
  void SetReturnToBeginning(bool on) { m_bReturnToBeginning = on; }
  uint32_t GetIntervalTime() const { return m_dwInterval; }
  void SetIntervalTime(uint32_t seconds) { m_dwInterval = seconds; }
  int32_t GetSpareTime() const { return m_nSpareTime; }
  int GetAttendeeAdvance() const { return m_nAttendeeAdvance; }
  void SetAttendeeAdvance(int on) { m_nAttendeeAdvance = on; }

  // Each shows the new remaining time on the UI's advance panel.
  void ResetSpareTime();
  void ResetSpareTime(int seconds);
  // One second down; true when the remaining time has just reached 0. The
  // session hears the new remaining time, or the interval once it is 0.
  bool DecreaseSpareTime();
  // Sends the stopped notice when advance was running; advance is off after.
  void CleanUp();
  // The active document advances when advance runs, else none does.
  void SetAppAdvanceDoc();
  // Minutes and seconds as decimal text, into buffers of 5 bytes each.
  static void ConvertTimeToString(int seconds, char* minutes, char* secs);

 private:
  CDvApp* m_pApp = nullptr;
  bool m_bStartAdvance = false;
  bool m_bReturnToBeginning = true;
  uint32_t m_dwInterval = 0;
  int32_t m_nSpareTime = 0;
  int m_nAttendeeAdvance = 0;
};

// Copies a length-prefixed string into dst of dstSize bytes (length byte
// included), cutting it to fit; a null src leaves dst empty.
void CopyPStr(const unsigned char* src, unsigned char* dst, short dstSize);
