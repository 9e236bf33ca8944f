// The recorded T.120 decoder: conference blocks (one GCC conference PDU),
// session blocks (one MCS send-data or cache PDU) and cache blocks (a run
// of cache records) become calls on the caller's sink. It keeps the units
// under reassembly, the conference key and IV and the collected sessions
// between blocks. One thread at a time; the sink is called from inside
// the handlers, and what it is handed lives only for the call.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "recdecode/arm/qvxarm/GCC_Pdu.h"
#include "recdecode/arm/qvxarm/MCS_Data_Packets.h"
#include "recdecode/arm/qvxarm/T120_Vector.h"

// One cache item under reassembly; it begins with its session key.
struct CACHE_DATA {
  GCC_Session_Key key;
  uint32_t key1 = 0;
  uint32_t key2 = 0;
  uint32_t value1 = 0;
  uint32_t value2 = 0;
  uint32_t extra = 0;
  uint32_t size = 0;
  uint32_t received = 0;
  std::unique_ptr<uint8_t[]> buffer;
};

// Implemented by the player framework, called in this slot order.
class IQVXARMSink {
 public:
  virtual void OnUnused() {}
  virtual void OnConfCreate(const char* conf_id, const char* text1, const char* text2, const char* text3,
                            uint8_t value, uint32_t value1, uint32_t value2, const char* text4, uint16_t count,
                            GCC_Resource** resources) = 0;
  virtual void OnCLin(uint8_t value) = 0;
  virtual void OnResourceUpdate(uint16_t count, GCC_Resource_Update_Record** records) = 0;
  virtual void OnNodeRoster(uint16_t slots, uint16_t entries, uint16_t from_list1, uint16_t from_list2,
                            GCC_Node_Record** records) = 0;
  virtual void OnCHAin(uint32_t value) = 0;
  virtual void OnCHAin2(uint32_t value) = 0;
  virtual void OnCMin(uint32_t value1, uint32_t value2, const uint8_t* data, uint32_t length) = 0;
  virtual void OnSessionResources(GCC_Session_Key* key, uint16_t count, GCC_Resource** resources,
                                  uint32_t value) = 0;
  virtual void OnSCLin(GCC_Session_Key* key, uint16_t value) = 0;
  virtual void OnSessionResourceUpdate(GCC_Session_Key* key, uint16_t count, GCC_Resource_Update_Record** records) = 0;
  virtual void OnSendData(GCC_Session_Key* key, uint32_t a, uint32_t b, uint8_t c, uint8_t d, const uint8_t* data,
                          uint32_t length) = 0;
  virtual void OnSendDataEx(GCC_Session_Key* key, uint32_t a, uint32_t b, uint8_t c, uint8_t d, const uint8_t* part1,
                            uint32_t length1, const uint8_t* part2, uint32_t length2) = 0;
  virtual void OnApeRoster(GCC_Session_Key* key, uint16_t slots, uint16_t entries, uint16_t from_list1,
                           uint16_t from_list2, GCC_APE_Record** records) = 0;
  virtual void OnCacheData(uint32_t key1, uint32_t key2, const uint8_t* plain, uint32_t length) = 0;
  virtual void OnCacheDataEx(CACHE_DATA* item, uint32_t key1, uint32_t key2, uint32_t value1, uint32_t value2,
                             const uint8_t* data, uint32_t size) = 0;

 protected:
  ~IQVXARMSink() = default;
};

class IQVXARM {
 public:
  virtual ~IQVXARM() = default;
  virtual int Init(IQVXARMSink* sink) = 0;
  virtual int HandlConfeData(const uint8_t* data, uint32_t length) = 0;
  virtual int HandleSessionData(GCC_Session_Key& key, const uint8_t* data, uint32_t length) = 0;
  virtual int HandleCacheData(const uint8_t* data, uint32_t length) = 0;
};

// Results of the handlers.
enum : int {
  kQvxArmHandled = 0,
  kQvxArmNoSink = 1,
  kQvxArmRefused = 2,  // bad arguments, unknown kind, other session or nothing pending
  kQvxArmStored = 3,   // a segment kept, more to come
  kQvxArmUndecryptable = 4,
  kQvxArmUndecodable = 200,
};

struct sess_key_less_operator {
  bool operator()(const GCC_Session_Key& a, const GCC_Session_Key& b) const {
    return a.session_type != b.session_type ? a.session_type < b.session_type : a.session_id < b.session_id;
  }
};

class CQVXARM : public IQVXARM {
 public:
  // Announced totals of user-data units and cache items above this are
  // refused: a recording cannot make us allocate without bound.
  static constexpr uint32_t kMaxUnitBytes = 64u << 20;
  static constexpr uint32_t kMaxKeyBytes = 256;

  CQVXARM();
  ~CQVXARM() override;
  CQVXARM(const CQVXARM&) = delete;
  CQVXARM& operator=(const CQVXARM&) = delete;

  int Init(IQVXARMSink* sink) override;
  int HandlConfeData(const uint8_t* data, uint32_t length) override;
  int HandleSessionData(GCC_Session_Key& key, const uint8_t* data, uint32_t length) override;
  int HandleCacheData(const uint8_t* data, uint32_t length) override;

  // For tests of the conference state.
  bool iv_present() const { return iv_present_; }
  const uint8_t* conference_iv() const { return iv_; }
  uint32_t key_length() const { return key_length_; }
  size_t pending_units() const { return static_cast<size_t>(pending_.size()); }
  size_t pending_cache_items() const { return caches_.size(); }
  size_t collected_resources() const { return collected_.size(); }

 private:
  void clean();
  int ReportConference(uint16_t tag, GCC_Pdu* body);
  void ConferenceCreate(GCC_Pdu_Conf_Create_Req& pdu, uint16_t tag);
  void SessionCreate(GCC_Pdu_SCRin& pdu);
  void SessionClose(GCC_Pdu_SCLin& pdu);
  void SessionNotify(GCC_Pdu_SessionActionNotify& pdu);
  void StoreKey(GCC_Pdu_CKey& pdu);

  int handleSendData(GCC_Session_Key& key, T120_Byte_Stream& in);
  int handleSendDataEx(GCC_Session_Key& key, T120_Byte_Stream& in);
  int handleCacheDataEx(GCC_Session_Key& key, T120_Byte_Stream& in);
  // The record at the front of data; consumed: the bytes it took.
  int handleOneCacheData(const uint8_t* data, uint32_t length, uint32_t& consumed);
  bool decrypt_cache_data(const CACHE_DATA& item, std::vector<uint8_t>& plain) const;

  template <class Segment>
  MCS_User_Data_Packet* findUsrPkt(const Segment& segment) const;
  void dropUsrPkt(MCS_User_Data_Packet* packet);
  std::vector<std::unique_ptr<CACHE_DATA>>::iterator findCache(uint32_t key1, uint32_t key2);
  // A begin record: the item restarted or made; false when refused.
  bool beginCache(uint32_t key1, uint32_t key2, uint32_t total, uint32_t extra, const MCS_User_Data& data,
                  CACHE_DATA*& item);

  struct SessionPdus;
  SessionPdus& session_pdus();

  IQVXARMSink* sink_ = nullptr;
  std::unique_ptr<SessionPdus> pdus_;
  T120_Vector pending_;  // MCS_User_Data_Packet*, one reference each
  std::vector<std::unique_ptr<CACHE_DATA>> caches_;
  std::unique_ptr<uint8_t[]> key_;
  uint32_t key_length_ = 0;
  uint8_t iv_[16] = {};
  bool iv_present_ = false;
  std::map<GCC_Session_Key, int, sess_key_less_operator> sessions_;
  std::vector<GCC_Resource> collected_;
};

extern "C" {
int CreateQVXARMInst(IQVXARM** out);
void DeleteQVXARMInst(IQVXARM* instance);
}
