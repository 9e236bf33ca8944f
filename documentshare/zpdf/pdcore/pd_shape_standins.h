// Stand-ins for what shape groups use of neighbours that are not written
// yet: the quick-start tags and their container mix-in, and the page's
// asynchronous moves, interactive effects and build preparation. Each is
// the least a group needs and records what it was asked, so that tests
// can read it back; replace each when its own component lands.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "documentshare/zpdf/pdcore/pd_object.h"
#include "documentshare/zpdf/pddata/pd_type.h"

class CDvApp;
class CPDShapeGroup;
class CPDView;
class CPDTags;

// Stand-in: option argument of the quick-start property calls.
using PDQsOption = long;

// Stand-in: receiver of the quick-start controls' notifications. Records
// the container operations a group performs.
class CPDTagsContainer {
 public:
  CPDTagsContainer() = default;
  CPDTagsContainer(const CPDTagsContainer&) = delete;
  CPDTagsContainer& operator=(const CPDTagsContainer&) = delete;
  virtual ~CPDTagsContainer() = default;
  virtual bool Notify(unsigned long code, unsigned long a, unsigned long b, unsigned long c) = 0;

  void SetCmdDispatch(CDvApp* app) { m_pDispatch = app; }
  CDvApp* GetCmdDispatch() const { return m_pDispatch; }
  // Each call as (operation, first value, second value).
  enum Call { kNamedAction, kHandCursor, kShowToolTip, kHideToolTip };
  struct Record {
    Call call;
    unsigned long a, b;
    std::wstring text;
  };
  void OnNamedAction(unsigned long name, unsigned long value, unsigned long extra);
  void ShowHandCursor(unsigned char on);
  void ShowToolTip(unsigned long id, const wchar_t* text, const tagPDPoint* point);
  void HideToolTip(unsigned long id);
  const std::vector<Record>& GetContainerCalls() const { return m_calls; }
  // Mouse events given to a group's tags (1 click, 3 enter, 4 leave, 5
  // move); false for null tags. The highlight queries answer false / null
  // for null tags.
  static bool OnEvent(CPDTags* tags, long event, long value, long flag);
  static bool IsHighLightQSCtrl(CPDTags* tags);
  static const wchar_t* GetIDForHL(CPDTags* tags);

 private:
  CDvApp* m_pDispatch = nullptr;
  std::vector<Record> m_calls;
};

// Stand-in: the quick-start tags of a group (object type 98): named
// properties that its controls accept.
class CPDTags : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 98;
  CPDTags() { SetObjectType(kType); }
  void SetContainer(CPDTagsContainer* container) { m_pContainer = container; }
  CPDTagsContainer* GetContainer() const { return m_pContainer; }
  void InitalizeTags() { ++m_nInitialized; }
  int GetInitializeCount() const { return m_nInitialized; }
  // A property the tags carry; only those are accepted.
  void AddProperty(const std::wstring& name, long value) { m_props[name] = value; }
  bool SetProperty(const wchar_t* name, PDQsOption option, long value);
  bool GetProperty(const wchar_t* name, PDQsOption option, long* value);
  // A highlight control with its highlight id (empty: none).
  void SetHighlightControl(bool on, std::wstring id) {
    m_bHighlight = on;
    m_strHighlightID = std::move(id);
  }
  bool IsHighlightControl() const { return m_bHighlight; }
  const wchar_t* GetHighlightID() const { return m_strHighlightID.empty() ? nullptr : m_strHighlightID.c_str(); }
  // Events received, as (event, flag).
  struct Event {
    long event, flag;
    bool operator==(const Event&) const = default;
  };
  void OnEvent(long event, long flag) { m_events.push_back({event, flag}); }
  const std::vector<Event>& GetEvents() const { return m_events; }

 private:
  bool m_bHighlight = false;
  std::wstring m_strHighlightID;
  std::vector<Event> m_events;
  CPDTagsContainer* m_pContainer = nullptr;
  int m_nInitialized = 0;
  std::map<std::wstring, long> m_props;
};

inline bool CPDTagsContainer::OnEvent(CPDTags* tags, long event, long, long flag) {
  if (tags == nullptr) return false;
  tags->OnEvent(event, flag);
  return true;
}
inline bool CPDTagsContainer::IsHighLightQSCtrl(CPDTags* tags) { return tags != nullptr && tags->IsHighlightControl(); }
inline const wchar_t* CPDTagsContainer::GetIDForHL(CPDTags* tags) {
  return tags != nullptr ? tags->GetHighlightID() : nullptr;
}

// Stand-ins for the page's moves and effects. Each move records the
// page's number as the document's last viewed slide before it moves; a
// slide index at or beyond the page count becomes -1 (the last slide).
namespace pdshapestandin {

enum MoveKind { kNextPage, kPreviousPage, kSwitchPage, kEndShow };
struct Move {
  MoveKind kind;
  long index;  // kSwitchPage: the page position, -1 for the last slide
};
void AsyncNextPage(CPDWbPage* page);
void AsyncPreviousPage(CPDWbPage* page);
void AsyncEndShow(CPDWbPage* page);
void AsyncSwitchPage(CPDWbPage* page, long index);
long GetLastViewedSlideIndex(CPDWbPage* page);
const std::vector<Move>& GetMoves();

// Interactive effects (codes 1, 2, 7, 8, 9, 16 to 20) and the preparation
// before a build step; recorded as (group, code) and (group).
bool OnShapeEffect(CPDWbPage* page, CPDShapeGroup* group, unsigned long code, unsigned long a,
                   unsigned long b);
struct Effect {
  CPDShapeGroup* group;
  unsigned long code;
};
const std::vector<Effect>& GetEffects();
void OnBeforeAnimatingOneStepCallback(CPDWbPage* page, CPDShapeGroup* group, const tagPDRect* rect,
                                      CPDView* view, unsigned char flag);
const std::vector<CPDShapeGroup*>& GetPreparedSteps();

void ResetForTesting();

}  // namespace pdshapestandin
