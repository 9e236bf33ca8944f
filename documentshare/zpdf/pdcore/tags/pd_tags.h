// Quick-start tags: the list of tags (type 98) a shape group carries to act
// as a button, hyperlink or check box. Each tag (type 97) names two string
// objects of the page: the control's kind name and its parameter list.
// Taking the tags makes each tag's control (pd_tag_action.h); the page's
// mouse events reach the controls through the group's tag container, and
// the controls answer through it (cursor, tool tip, named actions).
//
// Tag body (1-byte size field): name id, value id (u32 each). Tag list body
// (4-byte size field): count (u8), then count whole tag records. Only the
// current form exists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/model/pd_object.h"
#include "documentshare/zpdf/pdcore/pddata/pd_type.h"

class PDDocHost;
class CPDStringObject;
class CPDTagAction;
class CPDTags;
class CPDToolTip;

// The property a quick-start request reads or changes.
using PDQsOption = int32_t;
enum : PDQsOption {
  PDQS_ENABLED = 1,  // set: non-null value means true; get: one byte
  PDQS_TEXT = 2,     // hyperlink text: wide string
  PDQS_CHECKED = 3,  // check box
  PDQS_VISIBLE = 4,
  PDQS_LABEL = 5,    // image button label: wide string
  PDQS_PRESSED = 6,  // buttons, set only
};

// A tag's parameters: the items between the markers.
struct tagPDTagValue {
  static constexpr size_t kMaxItems = 255;
  std::vector<std::wstring> items;
  unsigned char Count() const { return static_cast<unsigned char>(items.size()); }
  // Item i, null past the end.
  const wchar_t* Item(size_t i) const { return i < items.size() ? items[i].c_str() : nullptr; }
};

// "%TNDQS_RUN_BGN%" item "%TNDQS_RUN_SPR%" item ... "%TNDQS_RUN_END%".
// The value is cleared first. False for a null text, a text without the
// begin marker, or more items than a count byte holds (then no items).
// Without an end marker the last item runs to the end of the text.
bool ParseTagValue(const wchar_t* text, tagPDTagValue* value);

// The base of the shape group that receives its controls' notifications
// and passes them on to the viewer.
class CPDTagsContainer {
 public:
  CPDTagsContainer();
  CPDTagsContainer(const CPDTagsContainer&) = delete;
  CPDTagsContainer& operator=(const CPDTagsContainer&) = delete;
  virtual ~CPDTagsContainer();
  virtual bool Notify(unsigned long code, unsigned long a, unsigned long b, unsigned long c) = 0;

  void SetCmdDispatch(PDDocHost* app) { m_pDispatch = app; }
  PDDocHost* GetCmdDispatch() const { return m_pDispatch; }

  // Forwarded to the list; false or null without one.
  bool OnEvent(CPDTags* tags, unsigned long type, unsigned long a, unsigned long kind);
  bool IsHighLightQSCtrl(CPDTags* tags);
  const wchar_t* GetIDForHL(CPDTags* tags);

  // name: the control id (a wide string); sent to the viewer in UTF-8 with
  // value when the viewer allows that action, else traced and dropped.
  bool OnNamedAction(unsigned long name, unsigned long value, unsigned long c);
  // Asks the dispatcher for the hand cursor when show is set.
  bool ShowHandCursor(unsigned char show);
  bool ShowToolTip(unsigned long id, const wchar_t* text, const tagPDPoint* point);
  bool HideToolTip(unsigned long id);
  bool InitTooltip();

  // The named actions the viewer takes from documents, compared without
  // regard to case; none until the viewer names them.
  static void SetAllowedNamedActions(std::vector<std::wstring> names);
  static bool IsAllowedNamedAction(const wchar_t* name);

  static constexpr int kHandCursor = 15511;

 private:
  PDDocHost* m_pDispatch = nullptr;
  std::unique_ptr<CPDToolTip> m_pToolTip;
};

class CPDTag : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 97;

  explicit CPDTag(CPDTags* owner = nullptr);
  ~CPDTag() override;
  CPDTag(const CPDTag&) = delete;
  CPDTag& operator=(const CPDTag&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override { return 8; }
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  // The early form does not exist.
  bool Do_Read_Early(CPDArchive&) override { return false; }
  bool Do_Write_Early(CPDArchive&) override { return false; }
  bool operator==(const CPDTag& o) const { return m_dwNameID == o.m_dwNameID && m_dwValueID == o.m_dwValueID; }

  uint32_t GetNameID() const { return m_dwNameID; }
  uint32_t GetValueID() const { return m_dwValueID; }
  void SetIDs(uint32_t name, uint32_t value) {
    m_dwNameID = name;
    m_dwValueID = value;
  }
  void SetOwner(CPDTags* owner) { m_pOwner = owner; }

  bool InitalizeTag() { return InitTagAction(); }
  // Makes the control anew: false when the name or value cannot be had;
  // true without a control for a kind name that names none.
  bool InitTagAction();
  bool InitTagName();
  bool InitTagValue();
  // The two string objects on the document's current page.
  CPDStringObject* GetTagNameObj();
  CPDStringObject* GetTagValueObj();
  void UnInitTagName() { m_strName.clear(); }
  void UnInitTagValue() { m_value.items.clear(); }
  void UnInitTagAction();
  CPDTagAction* GetTheAction() const { return m_pAction.get(); }
  const wchar_t* GetTagName() const { return m_strName.empty() ? nullptr : m_strName.c_str(); }
  const tagPDTagValue& GetTagValue() const { return m_value; }

  // To the control; false without one.
  bool SetProperty(const wchar_t* name, PDQsOption option, void* value);
  bool GetProperty(const wchar_t* name, PDQsOption option, void* out);
  bool OnEvent(unsigned long type, unsigned long a, unsigned long kind);
  bool OnInternalData(unsigned long kind, const void* data, unsigned long size);
  // To the owning list; false without one.
  bool Notify(unsigned long code, unsigned long a, unsigned long b, unsigned long c);

  // An image or text button.
  bool IsHighLightQSCtrl() const;
  // The short id of a button, else null.
  const wchar_t* GetIDForHL() const;
  // A button's short id, a hyperlink's or check box's control id, else null.
  const wchar_t* GetIDForGroup() const;

 private:
  CPDStringObject* StringObject(uint32_t id);

  uint32_t m_dwNameID = 0;
  uint32_t m_dwValueID = 0;
  std::wstring m_strName;
  tagPDTagValue m_value;
  CPDTags* m_pOwner;
  std::unique_ptr<CPDTagAction> m_pAction;
};

class CPDTags : public CPDIDObject {
 public:
  static constexpr unsigned short kType = 98;
  static constexpr size_t kMaxTags = 255;

  CPDTags();
  ~CPDTags() override;
  CPDTags(const CPDTags&) = delete;
  CPDTags& operator=(const CPDTags&) = delete;

  using CPDIDObject::Do_Read;
  using CPDIDObject::Do_Write;
  unsigned long GetSerializeSize() override { return 4 + 8 * static_cast<unsigned long>(m_tags.size()); }
  bool Do_Read(CPDArchive& ar, CPDDoc& doc, unsigned long budget, CPDWbPage* page) override;
  // Refuses more tags than the count byte holds.
  bool Do_Write(CPDArchive& ar, CPDDoc& doc) override;
  bool Do_Read_Early(CPDArchive&) override { return false; }
  bool Do_Write_Early(CPDArchive&) override { return false; }
  // Never equal: lists are not shared between groups.
  int Compare(CPDObject*) override { return 0; }

  unsigned short GetTagCount() const { return static_cast<unsigned short>(m_tags.size()); }
  CPDTag* GetTagAt(size_t i) const { return i < m_tags.size() ? m_tags[i].get() : nullptr; }
  // Takes ownership.
  void AddTag(CPDTag* tag);
  void SetContainer(CPDTagsContainer* container) { m_pContainer = container; }
  CPDTagsContainer* GetContainer() const { return m_pContainer; }

  // Every tag makes its control; the tag count.
  unsigned short InitalizeTags();
  // To every tag; true.
  bool OnEvent(unsigned long type, unsigned long a, unsigned long kind);
  // To the tags in order, true at the first that takes it.
  bool SetProperty(const wchar_t* name, PDQsOption option, void* value);
  bool GetProperty(const wchar_t* name, PDQsOption option, void* out);
  bool OnInternalData(unsigned long kind, const void* data, unsigned long size);
  bool IsHighLightQSCtrl() const;
  const wchar_t* GetIDForHL() const;
  const wchar_t* GetIDForGroup() const;
  // To the container; false without one.
  bool Notify(unsigned long code, unsigned long a, unsigned long b, unsigned long c);

 private:
  std::vector<std::unique_ptr<CPDTag>> m_tags;
  CPDTagsContainer* m_pContainer = nullptr;
};

// Registers the tag list with the object factory.
void RegisterTagObjects();
