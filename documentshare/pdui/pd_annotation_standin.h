// Stand-in for the annotation tools until their subsystem lands: the tool
// manager keeps the state the UI bridge reads and changes (view, current
// and saved tool, colour index, annotation mode, modifier flags) and logs
// what it was told, but creates no tool objects and draws nothing.
#pragma once

#include <string>
#include <vector>

#include "documentshare/pdui/pd_ui_types.h"
#include "platform/ui/view.h"

class CPDAnnotationContext {
 public:
  int GetColorIndex() const { return m_nColorIndex; }
  void SetColorIndex(int index) { m_nColorIndex = index; }
  MACPDAnnotOn GetAnnotOn() const { return m_nAnnotOn; }
  void SetModifierFlags(unsigned flags) { m_nModifierFlags = flags; }
  unsigned GetModifierFlags() const { return m_nModifierFlags; }

 protected:
  int m_nColorIndex = 0;
  MACPDAnnotOn m_nAnnotOn = 0;
  unsigned m_nModifierFlags = 0;
};

class CPDAnnotationManage : public CPDAnnotationContext {
 public:
  void InitToolManage(platform::ui::View* view, const char* label, int value, MACPDToolType tool, int colorIndex);
  MACPDToolType GetCurrentToolID() const { return m_nCurrentTool; }
  void OnSetCurrentTool(MACPDToolType tool);
  void ResetCurrentTool();
  void RestoreCurrentTool();
  void ResetTextTool();
  void OnCreateObjectSelf();
  int OnMessage(int message, int x, int y, int flag);
  void OnSetAnnotationColor(int index);
  void OnSetAnnotOn(MACPDAnnotOn mode);
  void OnChangedFont(const std::string& font);
  void NotifyZoomChange();

  platform::ui::View* view() const { return m_pView; }
  MACPDToolType saved_tool() const { return m_nSavedTool; }
  // What the manager was told, oldest first.
  std::vector<std::string> calls;

 private:
  platform::ui::View* m_pView = nullptr;
  std::string m_label;
  MACPDToolType m_nCurrentTool = -1;
  MACPDToolType m_nSavedTool = -1;
};

// The text tool's editor view; the page canvas paints under it.
class CPDTextToolView : public platform::ui::View {
 public:
  using View::View;
};
