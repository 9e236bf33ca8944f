// The file-transfer channel manager: reads the channel's binary and XML
// records in time order, keeps the file-sharing users with their IP
// addresses, and turns every file record into a header item and a message
// item for the UI control. Main thread only.
#pragma once

#include <cstdint>

#include "outside/tndbase/tnd_ptr_arr.h"
#include "outside/tndbase/tnd_string.h"
#include "player/channels/common/message_item.h"
#include "player/channels/common/qvx_cc_mgr.h"

class CQVXCCMgr : public IQVXCCMgr {
 public:
  // One file-sharing user, in arrival order.
  struct IpUser {
    long nodeId = 0;
    long userId = 0;
    TNDString userName;
    TNDString ipAddress;
  };
  class arrIpUser : public TNDPtrArrOf<IpUser> {
   public:
    ~arrIpUser() override { RemoveAll(); }
   protected:
    void DataDelete(void* item) override { delete static_cast<IpUser*>(item); }
  };

  // Without a UI control the manager shows nothing.
  CQVXCCMgr() : CQVXCCMgr(nullptr) {}
  explicit CQVXCCMgr(IQVXUICtrl* ctrl) : IQVXCCMgr(ctrl) {}
  ~CQVXCCMgr() override;

  int ParseMessage() override;
  // One binary record / one XML record; nothing for a null record, without
  // a UI control, or for what they do not recognise.
  void ParseFtMessage(CTempPdu* pdu);
  void ParseFtCacheMessage(CTempPdu* pdu);
  bool AddHeaderItem(MessageItem* item, int userId);
  TNDString GetHeaderStr(MessageItem* item, int userId);
  void AddEvent(BaseItem* event);
  // Splits at the first of backslash, ":", "/" found past the first
  // character (the last such separator); without one both parts are the
  // whole name. False for an empty path.
  static bool GetPathAndFile(TNDString path, TNDString& folder, TNDString& file);
  // "NULL" without an entry.
  TNDString GetUserNameFromUserId(unsigned long userId);
  // "127.0.0.1" and false without an entry; false for a null out.
  bool GetIpFromUserId(int userId, char* out, int outSize);

  int GetIpUserCount() const { return m_arrIpUser.GetSize(); }

  // printf-style for the table's texts: each %s or %d takes the next
  // argument as it is, %% is a percent sign; a missing argument is empty.
  // Never reads more arguments than given, whatever the text says.
  static TNDString FormatText(const TNDString& format, std::initializer_list<TNDString> args);
  // The size in KB, rounded up.
  static uint32_t SizeInKB(uint64_t bytes) { return static_cast<uint32_t>((bytes + 1023) / 1024); }

 private:
  void AddIpUser(long nodeId, long userId, TNDString name, TNDString ip);
  const IpUser* FindIpUser(long userId) const;
  // Header item, then the body item with text.
  void ShowFileRecord(uint32_t time, int headerUserId, const TNDString& text);
  // Text 3601 with the name and the size in the order its placeholders ask.
  static TNDString SharedText(const TNDString& fileName, uint64_t bytes);
  static TNDString NameText(uint32_t id, const TNDString& fileName);

  arrIpUser m_arrIpUser;
};
