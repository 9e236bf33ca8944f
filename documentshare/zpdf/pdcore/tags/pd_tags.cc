/*
 * Turns the tag records of a page into live controls and carries requests between them and the
 * shape group. A list reads its tags as pairs of object ids; once it is initialised, each tag
 * looks up its two strings on the current page, picks a control by the first and hands it the
 * items parsed from the second. Events and property requests go down from container to list to tag
 * to control, and notifications climb the same chain back. Reading alone makes no control, so
 * until initialisation a tag answers requests with false. Named actions leave for the viewer only
 * if they are on one program-wide list.
 */
#include "documentshare/zpdf/pdcore/tags/pd_tags.h"

#include <cwchar>
#include <string_view>
#include <utility>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/zpdf/pdcore/model/pd_active_doc.h"
#include "documentshare/zpdf/pdcore/model/pd_core_log.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_object_factory.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_page_io.h"
#include "documentshare/zpdf/pdcore/pdobj/pd_string_object.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page.h"
#include "documentshare/zpdf/pdcore/tags/pd_tag_action.h"
#include "documentshare/zpdf/pdcore/tags/pd_tool_tip.h"

namespace {

constexpr std::wstring_view kBegin = L"%TNDQS_RUN_BGN%";
constexpr std::wstring_view kSeparator = L"%TNDQS_RUN_SPR%";
constexpr std::wstring_view kEnd = L"%TNDQS_RUN_END%";

// Internal code of the viewer's named-action message.
constexpr int kNamedActionMessage = 162;

// A null text gives an empty string, so the caller may use the result's c_str() without a test.
std::string Utf8(const wchar_t* text) {
  std::string out;
  PDUTF16String::wstr2str(text != nullptr ? std::wstring(text) : std::wstring(), out);
  return out;
}

// One list for the whole program, made at first use and shared by all containers; setting it
// replaces the earlier names.
std::vector<std::wstring>& AllowedNames() {
  static std::vector<std::wstring> names;
  return names;
}

enum class Kind { kNone, kImageButton, kTextButton, kHyperLink, kCheckBox };

// Case is ignored, so "tandor qs checkbox" also names the check box. Null and unknown names give
// kNone, which is not an error: the tag then simply has no control.
Kind KindOf(const wchar_t* name) {
  if (name == nullptr) return Kind::kNone;
  static const struct {
    const wchar_t* name;
    Kind kind;
  } kinds[] = {
      {L"Tandor QS Image Button", Kind::kImageButton},
      {L"Tandor QS Text Button", Kind::kTextButton},
      {L"Tandor QS Hyperlink", Kind::kHyperLink},
      {L"Tandor QS Checkbox", Kind::kCheckBox},
  };
  for (const auto& k : kinds) {
    if (wcscasecmp(name, k.name) == 0) return k.kind;
  }
  return Kind::kNone;
}

// A new kind needs a row in the table of KindOf as well as a case here; with only one of them no
// control is made.
std::unique_ptr<CPDTagAction> MakeControl(Kind kind) {
  switch (kind) {
    case Kind::kImageButton: return std::make_unique<CPDQsImageButton>();
    case Kind::kTextButton: return std::make_unique<CPDQsTextButton>();
    case Kind::kHyperLink: return std::make_unique<CPDQsHyperLink>();
    case Kind::kCheckBox: return std::make_unique<CPDQsCheckBox>();
    case Kind::kNone: break;
  }
  return nullptr;
}

}  // namespace

// ---- tag value ------------------------------------------------------------------

bool ParseTagValue(const wchar_t* text, tagPDTagValue* value) {
  if (value == nullptr) return false;
  // Cleared before any test, so a refused text can't leave the items of an earlier parse behind.
  value->items.clear();
  if (text == nullptr) return false;
  const std::wstring_view t(text);
  // substr cuts the length at the end of the text, so a text shorter than the marker just compares
  // unequal.
  if (t.substr(0, kBegin.size()) != kBegin) return false;
  // Collected locally and moved out only on success. Example: begin marker, "a", separator, "b",
  // end marker. Each marker has 15 characters, so "a" is at 15, the separator at 16 and "b" at 31;
  // the end marker at 32 stops the scan and the items are "a" and "b".
  std::vector<std::wstring> items;
  size_t from = kBegin.size();
  size_t stop = t.size();
  for (size_t pos = from; pos < t.size();) {
    if (t.compare(pos, kSeparator.size(), kSeparator) == 0) {
      // Empty items are kept: two separators in a row give an empty item, so the parameters after
      // it keep their positions.
      items.emplace_back(t.substr(from, pos - from));
      // A count byte holds no more: refused, never wrapped.
      if (items.size() > tagPDTagValue::kMaxItems) return false;
      pos += kSeparator.size();
      from = pos;
    } else if (t.compare(pos, kEnd.size(), kEnd) == 0) {
      stop = pos;
      break;
    } else {
      ++pos;
    }
  }
  // The last item has no separator behind it and is added here, even when empty; a begin marker
  // alone therefore gives one empty item.
  items.emplace_back(t.substr(from, stop - from));
  // Needed besides the test in the loop: 255 separators pass there with 255 items, and the last
  // item makes 256.
  if (items.size() > tagPDTagValue::kMaxItems) return false;
  value->items = std::move(items);
  return true;
}

// ---- container ------------------------------------------------------------------

CPDTagsContainer::CPDTagsContainer() = default;
// Defined here because the header only forward-declares CPDToolTip, and the unique_ptr needs the
// complete type to delete it.
CPDTagsContainer::~CPDTagsContainer() = default;

bool CPDTagsContainer::OnEvent(CPDTags* tags, unsigned long type, unsigned long a, unsigned long kind) {
  return tags != nullptr && tags->OnEvent(type, a, kind);
}

bool CPDTagsContainer::IsHighLightQSCtrl(CPDTags* tags) { return tags != nullptr && tags->IsHighLightQSCtrl(); }

const wchar_t* CPDTagsContainer::GetIDForHL(CPDTags* tags) { return tags != nullptr ? tags->GetIDForHL() : nullptr; }

void CPDTagsContainer::SetAllowedNamedActions(std::vector<std::wstring> names) { AllowedNames() = std::move(names); }

bool CPDTagsContainer::IsAllowedNamedAction(const wchar_t* name) {
  if (name == nullptr) return false;
  for (const std::wstring& allowed : AllowedNames()) {
    if (wcscasecmp(allowed.c_str(), name) == 0) return true;
  }
  return false;
}

// The first argument is a pointer to a wide string carried as an integer, so it must stay valid
// during the call. The third is ignored.
bool CPDTagsContainer::OnNamedAction(unsigned long name, unsigned long value, unsigned long) {
  const auto* wide = reinterpret_cast<const wchar_t*>(name);
  if (wide == nullptr) return false;
  // A document names any action it likes; only those the viewer takes go on.
  if (!IsAllowedNamedAction(wide)) {
    std::wstring line = L"Quick-start named action not allowed: ";
    // The name comes from the document and may be very long; at most 64 characters of it go into
    // the log.
    line.append(wide, wcsnlen(wide, 64));
    PDCoreLogInfo(line.c_str());
    return false;
  }
  // The message carries a bare pointer into this string, which ends with the function; a receiver
  // that needs the name longer must copy it.
  const std::string utf8 = Utf8(wide);
  CPDDoc::SendGlobalCallbackMessage(7, kNamedActionMessage, reinterpret_cast<long>(utf8.c_str()),
                                    static_cast<long>(value), nullptr);
  return true;
}

// The dispatcher is only tested for presence; the request itself goes through PDRequestCursor. A
// zero show asks for nothing and does not restore another cursor.
bool CPDTagsContainer::ShowHandCursor(unsigned char show) {
  if (m_pDispatch == nullptr || show == 0) return false;
  PDRequestCursor(kHandCursor);
  return true;
}

bool CPDTagsContainer::InitTooltip() {
  if (!m_pToolTip) m_pToolTip = std::make_unique<CPDToolTip>();
  return true;
}

// The id and the point are not used. A null or empty text returns before the tip is touched, so a
// tip already showing stays as it was.
bool CPDTagsContainer::ShowToolTip(unsigned long, const wchar_t* text, const tagPDPoint*) {
  if (text == nullptr || *text == 0) return false;
  // Makes the tip on first use and keeps it afterwards, so m_pToolTip is set from here on.
  InitTooltip();
  m_pToolTip->SetTipText(text);
  m_pToolTip->Show();
  return true;
}

// True also when no tip was ever made, as there is nothing to hide.
bool CPDTagsContainer::HideToolTip(unsigned long) {
  if (m_pToolTip) m_pToolTip->Hide();
  return true;
}

// ---- tag --------------------------------------------------------------------------

CPDTag::CPDTag(CPDTags* owner) : m_pOwner(owner) { SetObjectType(kType); }

// Kept out of the header for the unique_ptr to CPDTagAction, which is incomplete there.
CPDTag::~CPDTag() = default;

bool CPDTag::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage*) {
  CPDReadErrorScope scope(ar);
  // Read into locals first, so a failed read leaves the ids the tag had.
  unsigned int name = 0, value = 0;
  ar >> name >> value;
  if (scope.Failed()) return false;
  m_dwNameID = name;
  m_dwValueID = value;
  return true;
}

// The order, name id then value id, must match Do_Read. The body is 8 bytes, which fits the
// one-byte size field.
bool CPDTag::Do_Write(CPDArchive& ar, CPDDoc&) {
  SeekObjectHeader(ar, 1);
  ar << static_cast<unsigned int>(m_dwNameID) << static_cast<unsigned int>(m_dwValueID);
  return true;
}

// The lookup uses the page that is current at the time of the call, not a page the tag remembers.
// The same ids may find nothing, or other objects, while another page is current.
CPDStringObject* CPDTag::StringObject(uint32_t id) {
  if (m_pDocument == nullptr) return nullptr;
  CPDWbPage* page = m_pDocument->GetCurrentPage();
  if (page == nullptr) return nullptr;
  // An object of another type is no string: the tag gets no control.
  return dynamic_cast<CPDStringObject*>(page->GetObjectByIDandType(id, CPDStringObject::GetType()));
}

CPDStringObject* CPDTag::GetTagNameObj() { return StringObject(m_dwNameID); }
CPDStringObject* CPDTag::GetTagValueObj() { return StringObject(m_dwValueID); }

// True means only that the string object was found. The name may still be empty, which
// InitTagAction tests for itself.
bool CPDTag::InitTagName() {
  UnInitTagName();
  CPDStringObject* name = GetTagNameObj();
  if (name == nullptr) return false;
  const tagPDStringObject& rec = name->GetPDStringObjectStru();
  // Only a UTF-16 name with characters is kept.
  if (rec.dwLength > 0 && rec.byFlag != 0) {
    // wcsnlen stops at the recorded length or at an earlier terminator, whichever comes first.
    if (const wchar_t* text = name->GetPDString()) m_strName.assign(text, wcsnlen(text, rec.dwLength));
  }
  return true;
}

bool CPDTag::InitTagValue() {
  UnInitTagValue();
  CPDStringObject* value = GetTagValueObj();
  return value != nullptr && ParseTagValue(value->GetPDString(), &m_value);
}

void CPDTag::UnInitTagAction() { m_pAction.reset(); }

// The old control goes first, so after any failure the tag has none rather than one with outdated
// parameters. Pointers from GetTheAction, and ids handed out by the old control, are invalid after
// this call.
bool CPDTag::InitTagAction() {
  UnInitTagAction();
  if (!InitTagName() || !InitTagValue() || m_strName.empty()) return false;
  m_pAction = MakeControl(KindOf(m_strName.c_str()));
  if (!m_pAction) return true;
  // The tag is set before the parameters, so that a notification raised while they are taken
  // already has a way up.
  m_pAction->SetTag(this);
  // Only the first three items reach the control, and missing ones arrive as null. With the items
  // "id" and "text", the third argument is null.
  m_pAction->SetParam(m_value.Item(0), m_value.Item(1), m_value.Item(2));
  return true;
}

bool CPDTag::SetProperty(const wchar_t* name, PDQsOption option, void* value) {
  return m_pAction && m_pAction->SetProperty(name, option, value);
}

bool CPDTag::GetProperty(const wchar_t* name, PDQsOption option, void* out) {
  return m_pAction && m_pAction->GetProperty(name, option, out);
}

bool CPDTag::OnEvent(unsigned long type, unsigned long a, unsigned long kind) {
  return m_pAction && m_pAction->OnEvent(type, a, kind);
}

bool CPDTag::OnInternalData(unsigned long kind, const void* data, unsigned long size) {
  return m_pAction && m_pAction->OnInternalData(kind, data, size);
}

bool CPDTag::Notify(unsigned long code, unsigned long a, unsigned long b, unsigned long c) {
  return m_pOwner != nullptr && m_pOwner->Notify(code, a, b, c);
}

// Judged by the kept name, not by the control. If the name was read but the value could not be
// parsed, this is true while GetIDForHL gives null.
bool CPDTag::IsHighLightQSCtrl() const {
  const Kind kind = KindOf(GetTagName());
  return kind == Kind::kImageButton || kind == Kind::kTextButton;
}

// The base class has no short id, so the concrete type is asked for. Without a control both casts
// give null. The pointer belongs to the control and lasts no longer than its string.
const wchar_t* CPDTag::GetIDForHL() const {
  if (auto* image = dynamic_cast<CPDQsImageButton*>(m_pAction.get())) return image->GetIDForHL();
  if (auto* text = dynamic_cast<CPDQsTextButton*>(m_pAction.get())) return text->GetIDForHL();
  return nullptr;
}

// A button with an empty short id falls through to null, since it is neither a link nor a check
// box.
const wchar_t* CPDTag::GetIDForGroup() const {
  if (const wchar_t* id = GetIDForHL()) return id;
  if (auto* link = dynamic_cast<CPDQsHyperLink*>(m_pAction.get())) return link->GetCtrlID();
  if (auto* box = dynamic_cast<CPDQsCheckBox*>(m_pAction.get())) return box->GetCtrlID();
  return nullptr;
}

// ---- tag list ---------------------------------------------------------------------

CPDTags::CPDTags() { SetObjectType(kType); }

CPDTags::~CPDTags() = default;

// The list deletes the tag later, so the caller must not delete it or add it a second time. The
// tag gets no control here; InitalizeTags makes it.
void CPDTags::AddTag(CPDTag* tag) {
  if (tag == nullptr) return;
  tag->SetOwner(this);
  if (tag->GetPDDocument() == nullptr) tag->SetPDDocument(m_pDocument);
  m_tags.emplace_back(tag);
}

bool CPDTags::Do_Read(CPDArchive& ar, CPDDoc&, unsigned long, CPDWbPage* page) {
  m_tags.clear();
  unsigned char count = 0;
  {
    // This scope covers the count alone and closes before the tags are read, as each tag opens its
    // own.
    CPDReadErrorScope scope(ar);
    ar >> count;
    if (scope.Failed()) return false;
  }
  for (unsigned i = 0; i < count; ++i) {
    auto tag = std::make_unique<CPDTag>(this);
    // Set before reading, since the tag later finds its strings through the document.
    tag->SetPDDocument(m_pDocument);
    // Tags read before the failure stay in the list: if the second of three fails, the list holds
    // one.
    if (!tag->SerializeFromArchive(ar, PDSER_CURRENT, page)) return false;
    m_tags.push_back(std::move(tag));
  }
  return true;
}

bool CPDTags::Do_Write(CPDArchive& ar, CPDDoc&) {
  // The count is one byte: a longer list is refused before anything is
  // written rather than stored with a wrapped count.
  if (m_tags.size() > kMaxTags) return false;
  // Unlike a single tag, the list needs the wider size field: 255 tags of 8 bytes are already 2040
  // bytes without their headers.
  SeekObjectHeader(ar, 4);
  ar << static_cast<unsigned char>(m_tags.size());
  for (const auto& tag : m_tags) {
    if (!tag) return false;
    // Covers tags added while the list had no document of its own.
    if (tag->GetPDDocument() == nullptr) tag->SetPDDocument(m_pDocument);
    if (!tag->SerializeToArchive(ar, PDSER_CURRENT)) return false;
  }
  return true;
}

// The count covers all tags, including those whose control could not be made; it does not tell how
// many work.
unsigned short CPDTags::InitalizeTags() {
  for (const auto& tag : m_tags) tag->InitalizeTag();
  return GetTagCount();
}

// A handled click does not stop the round, and the tags' answers are dropped, so the caller can't
// learn from the result whether a control took the event.
bool CPDTags::OnEvent(unsigned long type, unsigned long a, unsigned long kind) {
  for (const auto& tag : m_tags) tag->OnEvent(type, a, kind);
  return true;
}

bool CPDTags::SetProperty(const wchar_t* name, PDQsOption option, void* value) {
  for (const auto& tag : m_tags) {
    if (tag->SetProperty(name, option, value)) return true;
  }
  return false;
}

bool CPDTags::GetProperty(const wchar_t* name, PDQsOption option, void* out) {
  for (const auto& tag : m_tags) {
    if (tag->GetProperty(name, option, out)) return true;
  }
  return false;
}

// An image button or check box accepts any data without using it, so tags behind one in the list
// don't receive it.
bool CPDTags::OnInternalData(unsigned long kind, const void* data, unsigned long size) {
  for (const auto& tag : m_tags) {
    if (tag->OnInternalData(kind, data, size)) return true;
  }
  return false;
}

bool CPDTags::IsHighLightQSCtrl() const {
  for (const auto& tag : m_tags) {
    if (tag->IsHighLightQSCtrl()) return true;
  }
  return false;
}

// Tags without a short id are passed over, so the result may come from a later tag than the first.
const wchar_t* CPDTags::GetIDForHL() const {
  for (const auto& tag : m_tags) {
    if (const wchar_t* id = tag->GetIDForHL()) return id;
  }
  return nullptr;
}

const wchar_t* CPDTags::GetIDForGroup() const {
  for (const auto& tag : m_tags) {
    if (const wchar_t* id = tag->GetIDForGroup()) return id;
  }
  return nullptr;
}

// Last step before the group: until SetContainer is called, notifications end here with false.
bool CPDTags::Notify(unsigned long code, unsigned long a, unsigned long b, unsigned long c) {
  return m_pContainer != nullptr && m_pContainer->Notify(code, a, b, c);
}

// ---- registration -----------------------------------------------------------------

// A tag is made only by its list (the factory keeps type 97 for that).
void RegisterTagObjects() {
  // The new list is empty and has no container; reading fills the tags, and the container must be
  // set separately.
  CPDObjectFactory::Register(CPDTags::kType, [](CPDDocument&, CPDWbPage*) -> std::unique_ptr<CPDIDObject> {
    return std::make_unique<CPDTags>();
  });
}
