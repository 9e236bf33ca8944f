// Writes roster XML records into a fuzz target's corpus folder, with our
// writer.
#include <fstream>
#include <string>

#include "player/channels/common/tnd_conf_xml.h"

namespace {

// Generates the XML of a roster record, prints it and saves it as a numbered seed; main supplies a
// default record, one with typical fields and one with properties.
void Write(const std::string& dir, int n, CConfRosterInfoPDU& record) {
  record.GenerateXMLPDU();
  TiXmlPrinter printer;
  record.Accept(&printer);
  std::string text = printer.CStr();
  std::ofstream(dir + "/seed" + std::to_string(n), std::ios::binary)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::string dir = argv[1];
  {
    CConfRosterInfoPDU r;
    Write(dir, 0, r);
  }
  {
    CConfRosterInfoPDU r;
    r.SetUniqueAttendeeId(77ul);
    r.SetColorSet(3ul);
    r.SetFlags(2048ul);
    r.SetPrivilege(std::string("12"));
    // The angle brackets and ampersand are XML markup characters, so the writer has to escape
    // them.
    r.SetUserName("Ann <internal> & co");
    r.SetEmailAddress("ann@example.org");
    Write(dir, 1, r);
  }
  {
    CConfRosterInfoPDU r;
    // The list receives the raw pointer and main does not delete it.
    auto* prop = new ROSTER_PROP;
    snprintf(prop->name, sizeof prop->name, "Lock");
    prop->value = "1";
    r.GetPropList().Add(prop);
    auto* uit = new ROSTER_PROP;
    snprintf(uit->name, sizeof uit->name, "UIT");
    uit->value = "1";
    r.GetPropList().Add(uit);
    // These two bytes are one accented letter in UTF-8.
    r.SetUserName("B\xc3\xa9");
    Write(dir, 2, r);
  }
  return 0;
}
