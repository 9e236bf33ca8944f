// The controls a quick-start tag makes: image button, text button,
// hyperlink and check box. A control keeps its parameters and a small
// state, and turns events and property requests into notifications up
// through its tag to the shape group, which draws the effects, sets the
// cursor, shows the tool tip or passes the named action on. Controls draw
// nothing themselves.
//
// Notification codes (a: the control id): 1 enabled, 2 visible (c: state,
// 16 pressed or hovered, +1 checked), 3 named action (b: value), 4 hand
// cursor, 5 show tool tip (b: text, c: event kind), 6 hide tool tip, 7 image
// highlight (b: 0 highlighted, 1 normal), 8 text colour and 9 hyperlink
// colour (b: colour record with c 0 or 1, or saved colour data with c its
// size), 16 check mark, 17 text colour restored, 19 check box restored, 20
// check box made ready for grey.
// Events: 1 click, 3 enter (kind 1: from a highlight control with the same
// short id), 4 leave (kind 2: to such a control; 1: the group is not
// visible in the animation), 5 move.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/tags/pd_tags.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class CPDTagAction {
 public:
  enum : unsigned long { kClick = 1, kEnter = 3, kLeave = 4, kMove = 5 };

  CPDTagAction() = default;
  CPDTagAction(const CPDTagAction&) = delete;
  CPDTagAction& operator=(const CPDTagAction&) = delete;
  virtual ~CPDTagAction() = default;
  virtual bool SetProperty(const wchar_t* name, PDQsOption option, void* value) = 0;
  virtual bool GetProperty(const wchar_t* name, PDQsOption option, void* out) = 0;
  virtual void SetParam(const wchar_t* p1, const wchar_t* p2, const wchar_t* p3) = 0;
  // True only for a click that was handled.
  virtual bool OnEvent(unsigned long type, unsigned long a, unsigned long kind) = 0;
  virtual bool OnInternalData(unsigned long kind, const void* data, unsigned long size) = 0;

  void SetTag(CPDTag* tag) { m_pTag = tag; }
  // To the tag; false without one.
  bool Notify(unsigned long code, unsigned long a, unsigned long b, unsigned long c);

 protected:
  CPDTag* m_pTag = nullptr;
};

// The state every control has: its id and the enabled, visible and pressed
// flags, and the rule of which requests it takes.
class CPDQsControl : public CPDTagAction {
 public:
  const wchar_t* GetCtrlID() const { return m_strID.empty() ? nullptr : m_strID.c_str(); }
  bool IsEnabled() const { return m_bEnabled != 0; }
  bool IsVisible() const { return m_bVisible != 0; }
  bool IsPressed() const { return m_bPressed != 0; }

 protected:
  // A set request names this control, or no control for option 1.
  bool Accepts(const wchar_t* name, PDQsOption option) const;
  // A get request names this control.
  bool Names(const wchar_t* name) const;
  // Notify with the control id.
  bool Send(unsigned long code, unsigned long b = 0, unsigned long c = 0);
  template <class T>
  static unsigned long Arg(const T* p) {
    return reinterpret_cast<unsigned long>(p);
  }
  static void WriteFlag(void* out, unsigned char flag) { *static_cast<unsigned char*>(out) = flag; }
  // Visible: stored and notified when it changes; c the state.
  void SetVisible(bool on, unsigned long state);
  // The viewer's cursor reset after leaving a control.
  static void ResetCursor();
  // Enabled: stored and notified when it changes.
  void SetEnabled(void* value);
  // Enabled or visible read into out; false for other options.
  bool GetFlag(PDQsOption option, void* out) const;
  // Kind 1: the colours the text had, kept for putting back.
  bool KeepSaved(unsigned long kind, const void* data, unsigned long size);
  // Notifies code with the kept colours and their size.
  void SendSaved(unsigned long code);

  std::wstring m_strID;
  unsigned char m_bEnabled = 1;
  unsigned char m_bVisible = 1;
  unsigned char m_bPressed = 0;
  std::vector<unsigned char> m_saved;
};

class CPDQsImageButton : public CPDQsControl {
 public:
  bool SetProperty(const wchar_t* name, PDQsOption option, void* value) override;
  bool GetProperty(const wchar_t* name, PDQsOption option, void* out) override;
  // Control id (the short id drops its last 4 characters), label, action.
  void SetParam(const wchar_t* p1, const wchar_t* p2, const wchar_t* p3) override;
  bool OnEvent(unsigned long type, unsigned long a, unsigned long kind) override;
  bool OnInternalData(unsigned long, const void*, unsigned long) override { return true; }
  const wchar_t* GetIDForHL() const { return m_strShortID.empty() ? nullptr : m_strShortID.c_str(); }
  const std::wstring& GetLabel() const { return m_strLabel; }

 private:
  void SetPressed(bool on);

  std::wstring m_strShortID;
  std::wstring m_strAction;
  std::wstring m_strLabel;
};

class CPDQsTextButton : public CPDQsControl {
 public:
  bool SetProperty(const wchar_t* name, PDQsOption option, void* value) override;
  bool GetProperty(const wchar_t* name, PDQsOption option, void* out) override;
  // Control id (a word ending in TEXT or TEXT2 gives the word as short id),
  // highlight colour, default colour.
  void SetParam(const wchar_t* p1, const wchar_t* p2, const wchar_t* p3) override;
  bool OnEvent(unsigned long type, unsigned long a, unsigned long kind) override;
  bool OnInternalData(unsigned long kind, const void* data, unsigned long size) override {
    return KeepSaved(kind, data, size);
  }
  const wchar_t* GetIDForHL() const { return m_strShortID.empty() ? nullptr : m_strShortID.c_str(); }
  // A decimal number: red its lowest byte, then green and blue.
  static bool StringToColor(const wchar_t* text, tagPDColor* colour);
  bool GetDefColor(tagPDColor* colour) const { return HasDefault() && StringToColor(m_strDefault.c_str(), colour); }

 private:
  bool HasHighlight() const { return m_bHasHighlight; }
  bool HasDefault() const { return m_bHasDefault; }
  void Highlight();

  std::wstring m_strShortID;
  std::wstring m_strHighlight;
  std::wstring m_strDefault;
  bool m_bHasHighlight = false;
  bool m_bHasDefault = false;
  tagPDColor m_colour{};  // the record a notification points at
};

class CPDQsHyperLink : public CPDQsControl {
 public:
  bool SetProperty(const wchar_t* name, PDQsOption option, void* value) override;
  bool GetProperty(const wchar_t* name, PDQsOption option, void* out) override;
  // Control id, text, link value (the text when none is given).
  void SetParam(const wchar_t* p1, const wchar_t* p2, const wchar_t* p3) override;
  bool OnEvent(unsigned long type, unsigned long a, unsigned long kind) override;
  bool OnInternalData(unsigned long kind, const void* data, unsigned long size) override {
    return KeepSaved(kind, data, size);
  }
  const std::wstring& GetText() const { return m_strText; }
  const std::wstring& GetLink() const { return m_strLink; }

 private:
  std::wstring m_strText;
  std::wstring m_strLink;
  tagPDColor m_colour{};
};

class CPDQsCheckBox : public CPDQsControl {
 public:
  bool SetProperty(const wchar_t* name, PDQsOption option, void* value) override;
  bool GetProperty(const wchar_t* name, PDQsOption option, void* out) override;
  // Control id, "CHECKED" (any case) or not.
  void SetParam(const wchar_t* p1, const wchar_t* p2, const wchar_t* p3) override;
  bool OnEvent(unsigned long type, unsigned long a, unsigned long kind) override;
  bool OnInternalData(unsigned long, const void*, unsigned long) override { return true; }
  bool IsChecked() const { return m_bChecked != 0; }
  bool IsHovered() const { return m_bHovered != 0; }

 private:
  unsigned char m_bChecked = 0;
  unsigned char m_bHovered = 0;
  tagPDColor m_colour{};
};
