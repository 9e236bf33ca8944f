// Chat payloads of either generation: the type probe, the three XML record
// classes, the byte conversion and the binary readers.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "player/channels/chat/tnd_chat_xml.h"
#include "fuzz/player/channels/guarded_xml.h"

// The same input goes to every reader, whichever format it resembles. The text readers get a C
// string and stop at the first NUL, while the guard page parse and the binary readers get the full
// size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  std::string text(reinterpret_cast<const char*>(data), size);
  ParseXmlAtAGuardPage(data, size);

  CTndChatXML probe;
  probe.GetPDUType(text.c_str());
  CChatGroupInfoPDU group;
  // Ids are read only from a record whose parse succeeded.
  if (group.ParseXMLPDU(text.c_str())) (void)group.GetGroupHandle_DWORD();
  CPrivateMessagePDU priv;
  if (priv.ParseXMLPDU(text.c_str())) (void)priv.GetReveID_DWORD();
  CGroupMessagePDU msg;
  if (msg.ParseXMLPDU(text.c_str())) (void)msg.GetSendID_DWORD();

  // The conversion is given no output size; the buffer has one byte per input byte plus the
  // terminator, so even empty input has one.
  std::vector<char> ascii(text.size() + 1);
  CTndChatXML::UTF8ToASCII(ascii.data(), text.c_str());

  chat_record::NameRecord names;
  chat_record::ReadNameRecord(bytes, names);
  std::string message;
  chat_record::ReadMessageRecord(bytes, message);
  return 0;
}
