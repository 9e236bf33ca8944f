// The GCC conference PDUs of a recording: a header (conference id, tag)
// and one body class per layout, in fixed-width big-endian fields.
#pragma once

#include <cstdint>
#include <vector>

#include "recdecode/arm/qvxarm/MCS_Pdu.h"

// A named value; types 3 and 7 carry user data.
struct GCC_Resource {
  // The name array, the type and the largest fixed value (16 bytes) come to 64 + 2 + 16 = 82,
  // within 96. User data can be far longer and is not covered by this number.
  static constexpr uint32_t kBound = 96;
  // Type-3 data counts for at most this much of a size bound.
  static constexpr uint32_t kType3BoundCap = 10000;

  char name[64] = {};
  // Selects which one of the value members below travels; the others are skipped and keep what
  // they held. Set type together with its matching member.
  uint16_t type = 0;
  uint32_t u32_value = 0;
  uint16_t u16_value = 0;
  uint8_t u8_value = 0;
  uint8_t bytes16[16] = {};
  MCS_User_Data data;

  template <class F>
  void fields(F& f) {
    // The order of these calls is the wire order, so moving a line or changing a width changes the
    // format.
    f.text(name);
    f.u16(type);
    // The type has to be visited before this switch: when F reads, the line above has just filled
    // it in, and it decides how many bytes follow. Type 11 takes a u32, type 2 a u16.
    switch (type) {
      case 1: case 6: case 11: case 12: f.u32(u32_value); break;
      case 2: f.u16(u16_value); break;
      case 3: case 7: f.ud(data, UINT32_MAX, type == 3 ? kType3BoundCap : UINT32_MAX); break;
      case 4: case 8: case 9: f.u8(u8_value); break;
      case 5: f.bytes(bytes16); break;
      // Any other type, such as 10, is name and type alone. If such an entry did carry a value,
      // the fields after it would be read from the wrong place.
      default: break;
    }
  }
};

// A resource list as the bodies embed it, so that they share one count limit. It offers add_to
// instead of fields because it is spliced into the body's own list and is not an item itself.
struct GCC_Resource_List {
  static constexpr uint32_t kMaxCount = 256;
  std::vector<GCC_Resource> items;

  template <class F>
  void add_to(F& f) {
    f.list16(items, kMaxCount, 2);
  }
};

struct GCC_Resource_Update_Record {
  // Covers just the u16 below; the nested resource has a kBound of its own.
  static constexpr uint32_t kBound = 2;
  GCC_Resource resource;
  uint16_t value = 0;

  template <class F>
  void fields(F& f) {
    // The length of the resource depends on its type, so value has no fixed offset and can only be
    // reached by reading the resource first.
    f.item(resource);
    f.u16(value);
  }
};

// Used both as a single item (ARUrq) and in the three lists of ARUin, so a change here alters both
// layouts.
struct GCC_APE_Record {
  // The four u32 fields take 16 of these bytes. The data, with its limit of 4095, can exceed the
  // rest by far.
  static constexpr uint32_t kBound = 24;
  uint32_t value1 = 0, value2 = 0, value3 = 0, value4 = 0;
  MCS_User_Data data;

  template <class F>
  void fields(F& f) {
    f.u32(value1);
    f.u32(value2);
    f.u32(value3);
    f.u32(value4);
    f.ud(data, 4095);
  }
};

// Shared by CRUrq, which carries one, and CRUin, which carries three lists of them.
struct GCC_Node_Record {
  // The two arrays and five u32 fields come to 256 + 64 + 20 = 340 bytes, within 384; the user
  // data is not included. Widening an array means checking this number again.
  static constexpr uint32_t kBound = 384;
  uint32_t node_id = 0;
  uint32_t value = 0;
  char name[256] = {};
  char text[64] = {};
  uint32_t f1 = 0, f2 = 0, f3 = 0;
  MCS_User_Data data;

  template <class F>
  void fields(F& f) {
    f.u32(node_id);
    f.u32(value);
    f.text(name);
    f.text(text);
    f.u32(f1);  // the wire order is F1, F3, F2
    f.u32(f3);
    f.u32(f2);
    f.ud(data, 511);
  }
};

struct GCC_NamedHandle {
  // Name array and handle make 64 + 4 = 68. There is no user data, so an entry cannot outgrow its
  // fixed fields.
  static constexpr uint32_t kBound = 70;
  char name[64] = {};
  uint32_t handle = 0;

  template <class F>
  void fields(F& f) {
    f.text(name);
    f.u32(handle);
  }
};

// Adds nothing to MCS_Pdu, but gives the conference bodies a common type, so make_gcc_body can
// return any of them and GCC_Conference_Pdu can hold it.
class GCC_Pdu : public MCS_Pdu {};

// Members and list are single macro arguments, so a comma outside parentheses would split them.
// Declare each member in its own statement, as in "uint32_t value1 = 0; uint32_t value2 = 0;";
// commas inside a call such as f.ud(data, 4095) are fine.
#define GCC_BODY(name, bound, members, list) T120_BODY(GCC_Pdu, name, bound, members, list)

// A key with no value yet.
#define GCC_UNSET_KEY GCC_Session_Key key = GCC_Session_Key::unset();

// The number is the class's size bound; 32 is ample for this u16. CRUrq below has just 1, which
// matches its u8, while its node record has its own kBound of 384. The member initializers are the
// values a body holds before anything is decoded.
GCC_BODY(GCC_Pdu_CTrq, 32, uint16_t value = 140;, f.u16(value);)
GCC_BODY(GCC_Pdu_CTrs, 32, uint16_t value = 0;, f.u16(value);)
GCC_BODY(GCC_Pdu_CTin, 32, uint32_t value1 = 0; uint16_t value2 = 140;, f.u32(value1); f.u16(value2);)
GCC_BODY(GCC_Pdu_CLrq, 32, uint8_t value = 1;, f.u8(value);)
GCC_BODY(GCC_Pdu_CLin, 32, uint8_t value = 1;, f.u8(value);)
GCC_BODY(GCC_Pdu_CEUrq, 32, uint32_t value1 = 0; uint16_t value2 = 140;, f.u32(value1); f.u16(value2);)
GCC_BODY(GCC_Pdu_CEUrs, 32, uint32_t value1 = 0; uint16_t value2 = 0; uint32_t value3 = 0;,
         f.u32(value1); f.u16(value2); f.u32(value3);)
GCC_BODY(GCC_Pdu_CEUin, 32, uint32_t value1 = 0; uint32_t value2 = 0; uint16_t value3 = 140; uint32_t value4 = 0;,
         f.u32(value1); f.u32(value2); f.u16(value3); f.u32(value4);)
GCC_BODY(GCC_Pdu_CHArs, 32, uint32_t value1 = 0; uint32_t value2 = 0; uint16_t value3 = 0;,
         f.u32(value1); f.u32(value2); f.u16(value3);)
GCC_BODY(GCC_Pdu_CHAin, 32, uint32_t value = 0;, f.u32(value);)
GCC_BODY(GCC_Pdu_CRUrq, 1, uint8_t value = 0; GCC_Node_Record node;, f.u8(value); f.item(node);)
GCC_BODY(GCC_Pdu_CRUin, 32,
         uint8_t value1 = 0; uint32_t value2 = 0; uint16_t value3 = 0;
         std::vector<GCC_Node_Record> list1; std::vector<GCC_Node_Record> list2; std::vector<GCC_Node_Record> list3;,
         f.u8(value1); f.u32(value2); f.u16(value3);
         f.list16(list1, 512); f.list16(list2, 512); f.list16(list3, 512);)
GCC_BODY(GCC_Pdu_CMin, 32, uint32_t value1 = 0; uint32_t value2 = 0; MCS_User_Data data;,
         f.u32(value1); f.u32(value2); f.ud(data, 4095);)
GCC_BODY(GCC_Pdu_SCRrq, 32,
         uint32_t value1 = 0; uint32_t value2 = 0; uint16_t value3 = 0; GCC_Resource_List resources; MCS_User_Data data;,
         f.u32(value1); f.u32(value2); f.u16(value3); resources.add_to(f); f.ud(data, 16383);)
GCC_BODY(GCC_Pdu_SCRrs, 32, uint32_t value1 = 0; GCC_UNSET_KEY uint16_t value2 = 0; GCC_Resource_List resources;,
         f.u32(value1); f.key(key); f.u16(value2); resources.add_to(f);)
GCC_BODY(GCC_Pdu_SCRin, 32, uint8_t value1 = 0; GCC_UNSET_KEY uint32_t value2 = 0; GCC_Resource_List resources;,
         f.u8(value1); f.key(key); f.u32(value2); resources.add_to(f);)
GCC_BODY(GCC_Pdu_SCLrs, 32, GCC_Session_Key key; uint16_t value = 0;, f.key(key); f.u16(value);)
GCC_BODY(GCC_Pdu_SCLin, 32, GCC_Session_Key key; uint32_t value1 = 0; uint16_t value2 = 140;,
         f.key(key); f.u32(value1); f.u16(value2);)
GCC_BODY(GCC_Pdu_ARUrq, 32, uint8_t value1 = 0; uint16_t value2 = 0; uint32_t value3 = 0; GCC_APE_Record record;,
         f.u8(value1); f.u16(value2); f.u32(value3); f.item(record);)
GCC_BODY(GCC_Pdu_ARUin, 32,
         uint16_t value1 = 0; uint32_t value2 = 0; uint8_t value3 = 0; uint32_t value4 = 0; uint16_t value5 = 0;
         std::vector<GCC_APE_Record> list1; std::vector<GCC_APE_Record> list2; std::vector<GCC_APE_Record> list3;,
         f.u16(value1); f.u32(value2); f.u8(value3); f.u32(value4); f.u16(value5);
         f.list16(list1, 512); f.list16(list2, 512); f.list16(list3, 512);)
GCC_BODY(GCC_Pdu_ARUrs, 32,
         uint16_t value1 = 0; uint32_t value2 = 0; uint32_t value3 = 0; uint32_t value4 = 0; uint16_t value5 = 0;,
         f.u16(value1); f.u32(value2); f.u32(value3); f.u32(value4); f.u16(value5);)
GCC_BODY(GCC_Pdu_RRSrq, 32, GCC_Session_Key key; uint32_t value = 0; std::vector<GCC_Resource_Update_Record> records;,
         f.key(key); f.u32(value); f.list16(records, 5000);)
GCC_BODY(GCC_Pdu_RRHrq, 32, uint32_t value1 = 0; uint16_t value2 = 0; uint32_t value3 = 0; uint16_t value4 = 0;,
         f.u32(value1); f.u16(value2); f.u32(value3); f.u16(value4);)
GCC_BODY(GCC_Pdu_RRHrs, 32,
         uint32_t value1 = 0; uint16_t value2 = 0; uint32_t value3 = 0; uint16_t value4 = 0; uint16_t value5 = 0;
         uint32_t value6 = 0;,
         f.u32(value1); f.u16(value2); f.u32(value3); f.u16(value4); f.u16(value5); f.u32(value6);)
GCC_BODY(GCC_Pdu_RRNHrq, 32,
         uint32_t value1 = 0; uint16_t value2 = 0; uint32_t value3 = 0; uint16_t value4 = 0;
         std::vector<GCC_NamedHandle> handles;,
         f.u32(value1); f.u16(value2); f.u32(value3); f.u16(value4); f.list16(handles, 5000);)
// The counted bytes are a conference key; they follow only when the flag is 0.
GCC_BODY(GCC_Pdu_CKey, 32, uint32_t value1 = 0; uint32_t value2 = 0; uint8_t flag = 0; MCS_User_Data key_bytes;,
         f.u32(value1); f.u32(value2); f.u8(flag); f.ud(key_bytes, 4095, UINT32_MAX, flag == 0);)
GCC_BODY(GCC_Pdu_Buffer_Size_Update, 32,
         uint32_t value1 = 0; uint32_t value2 = 0; uint32_t value3 = 0; uint32_t value4 = 0; uint32_t value5 = 0;,
         f.u32(value1); f.u32(value2); f.u32(value3); f.u32(value4); f.u32(value5);)
GCC_BODY(GCC_Pdu_Transfer_Rate_Update, 32, uint32_t value1 = 0; uint32_t value2 = 0;, f.u32(value1); f.u32(value2);)
// The decoded bytes are kept NUL-terminated.
GCC_BODY(GCC_Pdu_QCKrq, 8, uint32_t value = 0; MCS_User_Data data;, f.u32(value); f.ud(data);)
GCC_BODY(GCC_Pdu_QCKrs, 10, uint32_t value1 = 0; uint16_t value2 = 0; MCS_User_Data data;,
         f.u32(value1); f.u16(value2); f.ud(data);)
GCC_BODY(GCC_Pdu_RPAin, 32, uint32_t value1 = 0; uint32_t value2 = 0; MCS_User_Data data;,
         f.u32(value1); f.u32(value2); f.ud(data);)
GCC_BODY(GCC_Pdu_RegID_rq, 9, uint32_t value1 = 0; uint32_t value2 = 0; uint8_t value3 = 0;,
         f.u32(value1); f.u32(value2); f.u8(value3);)
GCC_BODY(GCC_Pdu_RegID_rs, 10, uint32_t value1 = 0; uint32_t value2 = 0; uint8_t value3 = 0; uint8_t value4 = 0;,
         f.u32(value1); f.u32(value2); f.u8(value3); f.u8(value4);)
GCC_BODY(GCC_Pdu_SwitchP2Prq, 32, uint32_t value1 = 0; uint32_t value2 = 0; uint32_t value3 = 0; uint32_t value4 = 0;,
         f.u32(value1); f.u32(value2); f.u32(value3); f.u32(value4);)
GCC_BODY(GCC_Pdu_CArq, 32,
         uint32_t value1 = 0; uint32_t value2 = 0; uint32_t value3 = 0; GCC_Resource_List resources;,
         f.u32(value1); f.u32(value2); f.u32(value3); resources.add_to(f);)
GCC_BODY(GCC_Pdu_AckP2PSdin, 32,
         uint32_t value1 = 0; uint32_t value2 = 0; uint16_t value3 = 0; uint32_t value4 = 0; uint32_t value5 = 0;,
         f.u32(value1); f.u32(value2); f.u16(value3); f.u32(value4); f.u32(value5);)
GCC_BODY(GCC_Pdu_CasCmd, 12, MCS_User_Data data; uint32_t value1 = 0; uint32_t value2 = 0;,
         f.ud(data); f.u32(value1); f.u32(value2);)
GCC_BODY(GCC_Pdu_CasFD, 9, uint32_t value1 = 0; uint32_t value2 = 0; uint8_t value3 = 0;,
         f.u32(value1); f.u32(value2); f.u8(value3);)

// The conference id of this body is always a u32.
class GCC_Pdu_APP : public GCC_Pdu {
 public:
  // Tags 36 and 37 both build this class and neither is passed in, so the form of the id is fixed
  // here, before fields can run.
  GCC_Pdu_APP() { conf_id.setConfType(TND_CONFID_INTEGER); }
  uint16_t value1 = 0;
  uint16_t value2 = 0;
  tndConfId conf_id;
  template <class F>
  void fields(F& f) {
    f.u16(value1);
    f.u16(value2);
    f.confid(conf_id);
  }
  T120_FIELD_LIST(28)
};

// Base of the two extended requests, which call its fields at the end of their own lists; a field
// added here therefore appears in all three layouts.
class GCC_Pdu_CHArq : public GCC_Pdu {
 public:
  uint32_t value1 = 0;
  uint32_t value2 = 0;
  template <class F>
  void fields(F& f) {
    f.u32(value1);
    f.u32(value2);
  }
  T120_FIELD_LIST(32)
};

class GCC_Pdu_CHArq_Ex : public GCC_Pdu_CHArq {
 public:
  MCS_User_Data data;
  template <class F>
  void fields(F& f) {
    // The added data comes before the inherited fields, so this layout does not begin like the
    // plain one and value1 has no fixed offset.
    f.ud(data);
    GCC_Pdu_CHArq::fields(f);
  }
  // A template cannot be virtual, so fields here hides the base's version instead of overriding
  // it. That is why each derived body states its own field list and bound.
  T120_FIELD_LIST(36)
};

class GCC_Pdu_CHArq_Ex2 : public GCC_Pdu_CHArq {
 public:
  GCC_Resource_List resources;
  template <class F>
  void fields(F& f) {
    resources.add_to(f);
    GCC_Pdu_CHArq::fields(f);
  }
  T120_FIELD_LIST(32)
};

class GCC_Pdu_SCLrq : public GCC_Pdu {
 public:
  // Starts from the default constructor, unlike the keys of SCRrs, SCRin and SessionActionNotify,
  // which start as unset().
  GCC_Session_Key key;
  uint32_t value1 = 0;
  uint16_t value2 = 140;
  template <class F>
  void fields(F& f) {
    f.key(key);
    f.u32(value1);
    f.u16(value2);
  }
  T120_FIELD_LIST(32)
};

class GCC_Pdu_SCLrq_s : public GCC_Pdu_SCLrq {
 public:
  GCC_Resource_List resources;
  template <class F>
  void fields(F& f) {
    // Here the inherited fields come first and the resources are appended, so the body of tag 100
    // begins exactly like that of tag 23. The CHArq extensions do the opposite.
    GCC_Pdu_SCLrq::fields(f);
    resources.add_to(f);
  }
  T120_FIELD_LIST(32)
};

// Tags above 1000 carry the conference id as a text, others as a u32.
class GCC_Pdu_Conf_Create_Req : public GCC_Pdu {
 public:
  // The form of the id is settled once, from this tag. Installing a body made for 48 under tag
  // 1048 with set_body would not switch it to text.
  explicit GCC_Pdu_Conf_Create_Req(uint16_t tag) { conf_id.setPduConfType(tag); }
  char text1[512] = {};
  char text2[32] = {};
  tndConfId conf_id;
  char text3[256] = {};
  uint8_t value1 = 0;
  uint32_t value2 = 0;
  uint32_t value3 = 0;
  char text4[256] = {};
  char text5[128] = {};
  GCC_Resource_List parameters;  // named conference parameters
  MCS_User_Data data;
  template <class F>
  void fields(F& f) {
    f.text(text1);
    f.text(text2);
    // Its size on the wire depends on the tag, so the fields after it have no fixed offset.
    f.confid(conf_id);
    f.text(text3);
    f.u8(value1);
    f.u32(value2);
    f.u32(value3);
    f.text(text4);
    f.text(text5);
    parameters.add_to(f);
    f.ud(data, 4096);
  }
  // The five text arrays total 1184 bytes, and the u8 and two u32 fields bring that to 1193.
  // Resources and user data come on top, so enlarging an array calls for a new number here.
  T120_FIELD_LIST(1198)
};

class GCC_Pdu_SessionActionNotify : public GCC_Pdu {
 public:
  explicit GCC_Pdu_SessionActionNotify(uint16_t tag) {
    // The form must be chosen before the default is assigned on the next line, so that the
    // assignment meets an id whose form is settled.
    conf_id.setPduConfType(tag);
    conf_id = "9999999999";
  }
  uint8_t action = 0;
  GCC_Session_Key key = GCC_Session_Key::unset();
  uint32_t time_low = 0xFFFFFFFF;
  uint32_t time_high = 0xFFFFFFFF;
  tndConfId conf_id;
  uint16_t value = 0;
  template <class F>
  void fields(F& f) {
    f.u8(action);
    f.key(key);
    // The low half goes first, so the pair is not one big-endian 64-bit number: high 1 and low 2
    // travel as 00 00 00 02 00 00 00 01.
    f.u32(time_low);
    f.u32(time_high);
    f.confid(conf_id);
    f.u16(value);
  }
  T120_FIELD_LIST(19)
};

// The body class of TAG with its constructor defaults, or null for a tag no
// class has.
GCC_Pdu* make_gcc_body(uint16_t tag);

// Pairs a tag with a body and holds one counted reference on that body. Copying is deleted because
// a copied pointer would be released twice without a second reference.
class GCC_Conference_Pdu {
 public:
  // The header id is a u32 on the wire whatever the tag, even when the body carries its own id as
  // a text.
  GCC_Conference_Pdu() { conf_id.setConfType(TND_CONFID_INTEGER); conf_id = 0; }
  virtual ~GCC_Conference_Pdu();
  GCC_Conference_Pdu(const GCC_Conference_Pdu&) = delete;
  GCC_Conference_Pdu& operator=(const GCC_Conference_Pdu&) = delete;

  // An unknown tag gives 0 and no body; stream errors pass out as 111.
  virtual unsigned char decode(T120_Byte_Stream& in);
  // Writes a zero conference id, the tag and the body; needs a body.
  virtual unsigned char encode(T120_Byte_Stream& out);
  // An upper bound for sizing a buffer, not the exact length; without a body it is the 6 header
  // bytes.
  virtual uint32_t calc_encode_buf_size();

  // Takes a reference on BODY (which may be null) and drops the old one.
  void set_body(uint16_t tag, GCC_Pdu* body);
  // Adds no reference. A caller that keeps the pointer beyond the next set_body or decode, or
  // beyond this object, needs to take its own. Null before a body is set and after an unknown tag.
  GCC_Pdu* body() const { return body_; }

  tndConfId conf_id;
  // set_body updates it together with the body. Assigning it directly changes the tag that encode
  // writes but leaves the body's layout as it was.
  uint16_t tag = 0;

 private:
  GCC_Pdu* body_ = nullptr;
};
