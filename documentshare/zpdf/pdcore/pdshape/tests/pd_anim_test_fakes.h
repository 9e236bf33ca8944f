// A text box side for the animatable-state tests: records what a group
// hands a text box (operation and target level) and answers from fields a
// test sets.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "documentshare/zpdf/pdcore/pdanim/pd_anim_object.h"

namespace pdanimtest {

// Installs itself when constructed and takes the hook away when destroyed, so a test just has to
// hold one. Keep a single one alive at a time: a second replaces the first, and whichever is
// destroyed first removes the hook for both.
class RecordingTextBoxOps : public CPDTextBoxAnimOps {
 public:
  struct Call {
    std::string op;
    CPDTextBox* box;
    int32_t level;  // PDANIM_UNSET for a null target
  };
  RecordingTextBoxOps() { PDSetTextBoxAnimOps(this); }
  ~RecordingTextBoxOps() override { PDSetTextBoxAnimOps(nullptr); }

  // In order of arrival, and growing until a test clears it.
  std::vector<Call> calls;
  tagPDPoint orgPosition{};
  tagPDSize orgSize{};
  tagPDRect orgRect{}, curRect{};
  float opacity = 1.0f;

  std::vector<std::string> Ops() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.op);
    return out;
  }

  void SaveProperties(CPDTextBox& b, CPDWbPage*) override { Log("Save", b, nullptr); }
  void Offset(CPDTextBox& b, int32_t, int32_t, tagPDAnimObject* t) override { Log("Offset", b, t); }
  void Scale(CPDTextBox& b, float, float, tagPDAnimObject* t) override { Log("Scale", b, t); }
  void Rotate(CPDTextBox& b, int16_t, tagPDAnimObject* t) override { Log("Rotate", b, t); }
  // Position, size and rectangle queries leave no entry, so a test can expect an exact list of
  // changes even when the group asks for geometry on the way.
  tagPDPoint GetOrgPosition(CPDTextBox&, CPDWbPage*, tagPDAnimObject*) override { return orgPosition; }
  tagPDSize GetOrgSize(CPDTextBox&, tagPDAnimObject*) override { return orgSize; }
  float GetOpacity(CPDTextBox& b, tagPDAnimObject* t) override {
    Log("GetOpacity", b, t);
    return opacity;
  }
  void ResetOpacity(CPDTextBox& b, float o, tagPDAnimObject* t) override {
    // Kept for the fake as a whole, so a later GetOpacity answers it for whichever box or target
    // asks.
    opacity = o;
    Log("ResetOpacity", b, t);
  }
  void SetVisibility(CPDTextBox& b, uint8_t, tagPDAnimObject* t) override { Log("SetVisibility", b, t); }
  void OnGrayScale(CPDTextBox& b, uint8_t) override { Log("OnGrayScale", b, nullptr); }
  void ResetColor(CPDTextBox& b, tagPDColor*, uint32_t, uint32_t& used, uint16_t, tagPDAnimObject* t) override {
    // Reports one colour as used, whatever count was given.
    used = 1;
    Log("ResetColor", b, t);
  }
  void DrawXP(CPDTextBox& b, void*, uint8_t, tagPDAnimObject* t, CPDWbPage*) override { Log("DrawXP", b, t); }
  void DrawXP(CPDTextBox& b, void*, uint8_t, const PDAnimObjectList& running, CPDWbPage*) override {
    // Just the front target of the list is logged; an empty list is logged as PDANIM_UNSET, like a
    // null target.
    Log("DrawXP", b, running.empty() ? nullptr : running.front());
  }
  tagPDRect GetOrgDrawingRectXP(CPDTextBox&) override { return orgRect; }
  tagPDRect GetCurDrawingRectWithOrgRotation(CPDTextBox&, tagPDAnimObject*) override { return curRect; }
  tagPDRect GetCurDrawingRectXP(CPDTextBox&, tagPDAnimObject*, uint8_t) override { return curRect; }

 private:
  void Log(const char* op, CPDTextBox& b, tagPDAnimObject* t) {
    calls.push_back(Call{op, &b, t != nullptr ? t->level : PDANIM_UNSET});
  }
};

}  // namespace pdanimtest
