// A page object's container and runtime for tests: properties in maps,
// users and statuses as the test sets them, and every command the object
// sends kept in order. Two of them can be joined so that what one sends
// arrives at the other's object when the test pumps.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "documentshare/include/hmf/base/hmf_interface.h"

namespace inlay_testing {

// One shape serves two directions: in sent the user is the recipient, in inbox it is the sender.
struct Sent {
  unsigned long user;  // 0 for everybody
  bool to_all;
  std::vector<uint8_t> bytes;
};

// Both interfaces are answered by this one object, and the answers come straight from the public
// fields, so a test can change a field between two calls and the next call sees it. Calls that no
// field backs return a fixed code. Traffic leaves through Send and comes in through Pump; nothing
// is delivered in between.
class FakeContainer : public IHMFContainerBase, public IHMFContainerRuntime {
 public:
  ~FakeContainer() {
    // The maps know nothing of what a variant points to, so each one is cleared by hand before the
    // maps go.
    for (auto& [id, v] : persist) HMFVariantClear(&v);
    for (auto& [id, v] : transient) HMFVariantClear(&v);
  }

  // ---- what the test sets
  bool has_runtime = true;
  int32_t usage_mode = 0;
  int32_t open_mode = 1;
  int32_t role = 2;
  bool connected = true;
  bool recorded_playback = false;
  // Read through RequestParameterData with id -3; recorded_playback is read the same way with id
  // -4.
  bool is_host = false;
  // Both containers of a joined pair start with the same id, so a test that addresses users or
  // looks at senders gives one of them another.
  unsigned long local_id = 2;
  // GetHostID returns this one too, whatever is_host says.
  unsigned long presenter_id = 1;
  // GetUserID looks up by position in this list, not by id.
  std::vector<unsigned long> users{1, 2};
  // statuses[user][id]
  std::map<unsigned long, std::map<unsigned long, unsigned long>> statuses;
  std::map<unsigned long, tagHMFVariant> persist;
  std::map<unsigned long, tagHMFVariant> transient;

  // ---- what the object did
  std::vector<Sent> sent;
  // Ids -2, -3 and -4 never appear here, because RequestParameterData answers them before it
  // records anything.
  std::vector<unsigned long> parameter_requests;
  std::vector<unsigned long> published;
  int remove_all_parameters = 0;
  // Counts every SetPersistProperty call, including those made by SetPersistText and
  // SetPersistInt, so a test that prepares properties should compare against the count it had
  // afterwards.
  int persist_sets = 0;
  std::vector<std::pair<unsigned long, unsigned long>> block_progress;
  std::vector<std::wstring> files_sent;
  std::vector<unsigned char> mute_all;

  // ---- a joined peer
  FakeContainer* peer = nullptr;
  // Not owned. While it is null, Pump delivers nothing and the inbox keeps its records.
  IHMFObjectRuntime* object = nullptr;
  std::deque<Sent> inbox;  // from the peer, with the sender in user

  void SetPersistText(unsigned long id, const std::u16string& text) {
    tagHMFVariant v{};
    v.vt = HMF_VT_WSTR;
    std::vector<uint16_t> t(text.begin(), text.end());
    // PersistText walks to the first zero, so the text needs its terminator. The buffer t ends
    // with this method; the stored property relies on the copy made in SetPersistProperty.
    t.push_back(0);
    v.pwszVal = t.data();
    SetPersistProperty(id, &v);
  }
  void SetPersistInt(unsigned long id, int32_t value) {
    tagHMFVariant v{};
    v.vt = HMF_VT_I4;
    v.lVal = value;
    SetPersistProperty(id, &v);
  }
  std::u16string PersistText(unsigned long id) const {
    auto it = persist.find(id);
    // A missing id, another type and a null pointer all read as empty text, so this cannot tell an
    // unset property from an empty one.
    if (it == persist.end() || it->second.vt != HMF_VT_WSTR || it->second.pwszVal == nullptr) return u"";
    std::u16string out;
    for (const uint16_t* p = it->second.pwszVal; *p; ++p) out += static_cast<char16_t>(*p);
    return out;
  }
  void SetTransient(unsigned long id, uint32_t vt, int32_t value) {
    tagHMFVariant v{};
    v.vt = vt;
    // The one-byte type goes through its own member and keeps only the low 8 bits: 257 is stored
    // as 1. Every other type is written through lVal.
    if (vt == HMF_VT_I1) {
      v.bVal = static_cast<unsigned char>(value);
    } else {
      v.lVal = value;
    }
    SetTransientProperty(id, &v);
  }
  // Delivers what arrived from the peer, until nothing is left. The number
  // of records delivered.
  int Pump() {
    int n = 0;
    // What the object sends while handling a record lands in the peer's inbox, not in this one. A
    // full exchange therefore takes alternating pumps on both sides until both return 0. The
    // object is tested again each round, since a handler may lead to it being cleared.
    while (!inbox.empty() && object != nullptr) {
      // The record is copied out and removed before the call, so its bytes stay valid and the
      // queue is consistent whatever the handler does to the inbox.
      Sent s = inbox.front();
      inbox.pop_front();
      object->OnCommandData(s.bytes.data(), s.bytes.size(), s.user, 0);
      ++n;
    }
    return n;
  }

  // ---- IHMFContainerBase
  int32_t GetHMFInterface(HMFInterfaceID id, void** out) override {
    if (out == nullptr) return HMF_E_INVALIDARG;
    if (id == HMF_IID_CONTAINER_BASE) {
      *out = static_cast<IHMFContainerBase*>(this);
      return 0;
    }
    // With has_runtime off the object sees a container that offers only the base interface.
    if (id == HMF_IID_CONTAINER_RUNTIME && has_runtime) {
      *out = static_cast<IHMFContainerRuntime*>(this);
      return 0;
    }
    return HMF_E_NOINTERFACE;
  }
  int32_t GetUsageMode() override { return usage_mode; }
  // The container hands out no memory at all, which is why Free has nothing to do.
  int32_t Alloc(unsigned long, void**) override { return HMF_E_OUTOFMEMORY; }
  int32_t Realloc(void*, unsigned long, void**) override { return HMF_E_OUTOFMEMORY; }
  void Free(void*) override {}
  tagHMFVdData* ClearVdData(tagHMFVdData* d) override { return HMFVdDataClear(d); }
  void ClearVariant(tagHMFVariant* v) override { HMFVariantClear(v); }
  int32_t GetParentWindow(void**) override { return HMF_E_NOTAVAILABLE; }
  int32_t GetPosition(tagHMFRect*) override { return HMF_E_NOTAVAILABLE; }
  int32_t InvalidateInactiveUI() override { return 0; }
  int32_t ShowPropertyPages(unsigned long) override { return 0; }
  int32_t GetPersistProperty(unsigned long id, tagHMFVariant* out) override {
    auto it = persist.find(id);
    // An unset id leaves the output untouched, so the caller must look at the return code first.
    if (it == persist.end()) return HMF_E_NOTFOUND;
    return HMFVariantCopy(out, &it->second) ? 0 : HMF_E_OUTOFMEMORY;
  }
  int32_t SetPersistProperty(unsigned long id, tagHMFVariant* value) override {
    // A new id gets a value-initialized slot here, so the clear that follows works the same for
    // first and repeated sets.
    tagHMFVariant& slot = persist[id];
    // Releases the previous value, which the copy would otherwise overwrite and lose.
    HMFVariantClear(&slot);
    HMFVariantCopy(&slot, value);
    ++persist_sets;
    return 0;
  }
  int32_t RemovePersistProperty(unsigned long) override { return 0; }
  int32_t RemoveAllPersistProperties() override { return 0; }
  int32_t GetPersistFile(unsigned long, wchar_t**) override { return HMF_E_NOTFOUND; }
  int32_t SetPersistFile(unsigned long, wchar_t*) override { return HMF_E_NOTAVAILABLE; }
  int32_t RemovePersistFile(unsigned long) override { return 0; }
  int32_t RemoveAllPersistFiles() override { return 0; }
  int32_t GetTransientProperty(unsigned long id, tagHMFVariant* out) override {
    auto it = transient.find(id);
    if (it == transient.end()) return HMF_E_NOTFOUND;
    return HMFVariantCopy(out, &it->second) ? 0 : HMF_E_OUTOFMEMORY;
  }
  int32_t SetTransientProperty(unsigned long id, tagHMFVariant* value) override {
    // Same replacement as for persistent properties, but no counter moves.
    tagHMFVariant& slot = transient[id];
    HMFVariantClear(&slot);
    HMFVariantCopy(&slot, value);
    return 0;
  }
  int32_t RemoveTransientProperty(unsigned long) override { return 0; }
  int32_t RemoveAllTransientProperties() override { return 0; }
  int32_t GetTransientFile(unsigned long, wchar_t**) override { return HMF_E_NOTFOUND; }
  int32_t SetTransientFile(unsigned long, wchar_t*) override { return 0; }
  int32_t RemoveTransientFile(unsigned long) override { return 0; }
  int32_t RemoveAllTransientFiles() override { return 0; }
  int32_t GetObjectInformation(HMFObjInfoID, tagHMFVariant*) override { return HMF_E_NOTFOUND; }
  int32_t SetObjectInformation(HMFObjInfoID, tagHMFVariant*) override { return 0; }
  int32_t RemoveObjectInformation(HMFObjInfoID) override { return 0; }
  int32_t InternetGetURL(wchar_t*, unsigned long, void*, void*, HMFGetURLCallback) override {
    return HMF_E_NOTAVAILABLE;
  }
  int32_t GetEventSourceCount() override { return 0; }
  int32_t GetEventSource(unsigned long, unsigned long*, tagHMFVariant*) override { return HMF_E_NOTFOUND; }
  int32_t LookupEventSource(unsigned long, tagHMFVariant*) override { return HMF_E_NOTFOUND; }
  int32_t SetEventSource(unsigned long, tagHMFVariant*) override { return 0; }
  int32_t LookupEventSink(unsigned long, tagHMFVariant*) override { return HMF_E_NOTFOUND; }
  int32_t SetEventSink(unsigned long, tagHMFVariant*) override { return 0; }
  int32_t NotifyEvent(unsigned long) override { return 0; }
  int32_t NotifyParent(unsigned long, tagHMFVariant*) override { return 0; }
  int32_t SendChildCmd(unsigned long, tagHMFVariant*, HMFChildCmdOpt, unsigned long) override { return 0; }
  int32_t QueryChildState(unsigned long, unsigned long, tagHMFVariant*, tagHMFVariant*) override {
    return HMF_E_NOTFOUND;
  }
  int32_t GetChildObjectCount() override { return 0; }
  int32_t GetChildObject(unsigned long, unsigned long*, wchar_t*, unsigned long) override {
    return HMF_E_NOTFOUND;
  }

  // ---- IHMFContainerRuntime
  int32_t IsConnected() override { return connected ? 1 : 0; }
  int32_t GetOpenMode() override { return open_mode; }
  // The recipient is stored as 0 with the flag set; SendCommandDataToUser leaves the flag off even
  // for user 0, so a test can tell which call was made. The last argument of both is not recorded.
  int32_t SendCommandDataToAll(unsigned char* data, unsigned long length, unsigned char) override {
    return Send(0, true, data, length);
  }
  int32_t SendCommandDataToUser(unsigned char* data, unsigned long length, unsigned long user,
                                unsigned char) override {
    return Send(user, false, data, length);
  }
  int32_t SendBlockData(unsigned long, unsigned char*, unsigned long, tagHMFVdData*) override { return 0; }
  int32_t SendBlockDataInFile(unsigned long, wchar_t* path, tagHMFVdData*) override {
    // A null path is kept as an empty string, so the call still shows in the list.
    files_sent.emplace_back(path != nullptr ? path : L"");
    return 0;
  }
  int32_t RemoveBlockDataInFile(unsigned long) override { return 0; }
  int32_t RequestAllBlockDataID() override { return 0; }
  int32_t RequestBlockData(unsigned long) override { return 0; }
  int32_t UpdateBlockDataProgress(unsigned long done, unsigned long total) override {
    // Each pair is done first, total second.
    block_progress.emplace_back(done, total);
    return 0;
  }
  int32_t RemoveBlockData(unsigned long) override { return 0; }
  int32_t RemoveAllBlockData() override { return 0; }
  int32_t PublishParameterData(unsigned long id, unsigned char*, unsigned long) override {
    // Only the id is kept; the published bytes are dropped.
    published.push_back(id);
    return 0;
  }
  int32_t AppendParameterData(unsigned long, unsigned char*, unsigned long) override { return 0; }
  int32_t RequestParameterData(unsigned long id) override {
    // The id is unsigned, so the negative constants are cast to its type for the comparison. These
    // ids act as yes or no questions whose answer is the return code: 0 for yes, not available for
    // no.
    if (id == static_cast<unsigned long>(-4)) return recorded_playback ? 0 : HMF_E_NOTAVAILABLE;
    if (id == static_cast<unsigned long>(-3)) return is_host ? 0 : HMF_E_NOTAVAILABLE;
    if (id == static_cast<unsigned long>(-2)) return HMF_E_NOTAVAILABLE;
    parameter_requests.push_back(id);
    return 0;
  }
  int32_t RemoveParameterData(unsigned long) override { return 0; }
  int32_t RemoveAllParameterData() override {
    ++remove_all_parameters;
    return 0;
  }
  int32_t GetUserRole() override { return role; }
  int32_t GetLocalUserID(unsigned long* out) override {
    *out = local_id;
    return 0;
  }
  int32_t GetPresenterID(unsigned long* out) override {
    *out = presenter_id;
    return 0;
  }
  int32_t GetHostID(unsigned long* out) override {
    *out = presenter_id;
    return 0;
  }
  int32_t GetTotalUserCount() override { return static_cast<int32_t>(users.size()); }
  int32_t GetUserID(unsigned long index, unsigned long* out) override {
    // With the default users, index 0 gives 1, index 1 gives 2, and index 2 is not found.
    if (index >= users.size()) return HMF_E_NOTFOUND;
    *out = users[index];
    return 0;
  }
  int32_t GetUserInfoByID(unsigned long, tagHMFUserInfo*) override { return HMF_E_NOTFOUND; }
  int32_t IsSelfMuted(unsigned char*) override { return 0; }
  int32_t IsUserMuted(unsigned long, unsigned char*) override { return 0; }
  int32_t GetAllUsersMuteStatus(HMFMuteStatus*) override { return 0; }
  int32_t MuteSelf(unsigned char) override { return 0; }
  int32_t MuteUser(unsigned long, unsigned char) override { return 0; }
  int32_t MuteAllUsers(unsigned char mute) override {
    mute_all.push_back(mute);
    return 0;
  }
  int32_t IsHoldingToken(unsigned long) override { return 0; }
  int32_t GetTokenState(unsigned long, HMFTokenState*, unsigned long*) override { return 0; }
  int32_t RequestToken(unsigned long, tagHMFVdData*) override { return 0; }
  int32_t ReleaseToken(unsigned long, tagHMFVdData*) override { return 0; }
  int32_t AssignTokenToUser(unsigned long, unsigned long, tagHMFVdData*) override { return 0; }
  int32_t AssignTokenToSelf(unsigned long, tagHMFVdData*) override { return 0; }
  int32_t DepriveToken(unsigned long, tagHMFVdData*) override { return 0; }
  int32_t SetStatus(unsigned long id, unsigned long value, tagHMFVdData*) override {
    // Statuses are filed under the local user and are not passed on to a joined peer; for another
    // user's status the test fills in the map itself.
    statuses[local_id][id] = value;
    return 0;
  }
  int32_t GetStatus(unsigned long user, unsigned long id, unsigned long* out) override {
    if (out == nullptr) return HMF_E_NOTAVAILABLE;
    // Uses find rather than the index operator, so that asking for a status does not create an
    // entry.
    auto u = statuses.find(user);
    if (u == statuses.end()) return HMF_E_NOTAVAILABLE;
    auto s = u->second.find(id);
    if (s == u->second.end()) return HMF_E_NOTAVAILABLE;
    *out = s->second;
    return 0;
  }
  int32_t SetModified() override { return 0; }
  int32_t IsInteractive() override { return 1; }

  unsigned long LocalStatus(unsigned long id) {
    // The zero stays when GetStatus fails, so a status never set and one set to 0 read alike.
    unsigned long v = 0;
    GetStatus(local_id, id, &v);
    return v;
  }

 private:
  int32_t Send(unsigned long user, bool all, unsigned char* data, unsigned long length) {
    // The caller's buffer need not outlive the call, so the bytes are copied here and once more
    // for the peer.
    Sent s{user, all, std::vector<uint8_t>(data, data + length)};
    sent.push_back(s);
    // Every send is recorded above, but only some reach the peer: with a peer whose id is 2, a
    // record for user 3 stays in sent and goes no further.
    if (peer != nullptr && (all || user == 0 || user == peer->local_id)) {
      // The user changes meaning here, from recipient to sender. The record is only queued, so the
      // receiving object never runs inside the sender's call.
      peer->inbox.push_back(Sent{local_id, all, s.bytes});
    }
    return 0;
  }
};

// Joins two containers both ways.
inline void Join(FakeContainer& a, FakeContainer& b) {
  // The links are plain pointers, so neither container may send after the other is destroyed.
  a.peer = &b;
  b.peer = &a;
}

}  // namespace inlay_testing
