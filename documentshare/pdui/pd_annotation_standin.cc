/*
 * Records each call as a line of text in calls and keeps just enough state to answer the getters.
 * Tool changes take effect once InitToolManage has given a view, and a reset parks the current
 * tool until a restore brings it back. A tool id of -1 stands for no tool.
 */
#include "documentshare/pdui/pd_annotation_standin.h"

void CPDAnnotationManage::InitToolManage(platform::ui::View* view, const char* label, int value,
                                         MACPDToolType tool, int colorIndex) {
  m_pView = view;
  // A null label becomes an empty string, since a std::string can't be built from null.
  m_label = label ? label : "";
  m_nColorIndex = colorIndex;
  m_nCurrentTool = tool;
  calls.push_back("InitToolManage " + m_label + " " + std::to_string(value) + " " + std::to_string(tool) +
                  " " + std::to_string(colorIndex));
}

void CPDAnnotationManage::OnSetCurrentTool(MACPDToolType tool) {
  calls.push_back("OnSetCurrentTool " + std::to_string(tool));
  if (m_pView) m_nCurrentTool = tool;
}

void CPDAnnotationManage::ResetCurrentTool() {
  calls.push_back("ResetCurrentTool");
  if (!m_pView) return;
  // A second reset before a restore keeps the first saved tool; otherwise -1 would overwrite it.
  if (m_nSavedTool == -1) m_nSavedTool = m_nCurrentTool;
  m_nCurrentTool = -1;
}

void CPDAnnotationManage::RestoreCurrentTool() {
  calls.push_back("RestoreCurrentTool");
  if (m_nSavedTool == -1) return;
  const MACPDToolType saved = m_nSavedTool;
  // Emptied before the tool is set, so a second restore changes nothing. A restore that has a tool
  // logs two entries, its own and OnSetCurrentTool's.
  m_nSavedTool = -1;
  OnSetCurrentTool(saved);
}

void CPDAnnotationManage::ResetTextTool() { calls.push_back("ResetTextTool"); }
void CPDAnnotationManage::OnCreateObjectSelf() { calls.push_back("OnCreateObjectSelf"); }

int CPDAnnotationManage::OnMessage(int message, int x, int y, int flag) {
  calls.push_back("OnMessage " + std::to_string(message) + " " + std::to_string(x) + " " + std::to_string(y) +
                  " " + std::to_string(flag));
  return 0;
}

void CPDAnnotationManage::OnSetAnnotationColor(int index) {
  calls.push_back("OnSetAnnotationColor " + std::to_string(index));
  m_nColorIndex = index;
}

void CPDAnnotationManage::OnSetAnnotOn(MACPDAnnotOn mode) {
  calls.push_back("OnSetAnnotOn " + std::to_string(mode));
  m_nAnnotOn = mode;
}

void CPDAnnotationManage::OnChangedFont(const std::string& font) { calls.push_back("OnChangedFont " + font); }
void CPDAnnotationManage::NotifyZoomChange() { calls.push_back("NotifyZoomChange"); }
