// Seeds for the message fuzz target, written by the message writer.
#include <cstdio>
#include <fstream>
#include <string>

#include "companion/qlkbase/qlk_message.h"

// Builds three messages and saves each as a JSON file: one with a dictionary as its message, one
// whose message is a string that itself holds JSON, and one with a type alone.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  int n = 0;
  auto save = [&](const QLKMessage& m) {
    TNDRError e;
    std::optional<std::string> json = m.dumpJSONString(&e);
    if (!json) return;
    // The number goes up only when a message is written, so the names run on from seed0 without
    // gaps.
    std::ofstream(folder + "/seed" + std::to_string(n++) + ".json", std::ios::binary) << *json;
  };
  QLKMessage launch;
  launch.setMessageType(std::string("launch_meeting"));
  launch.setToken(std::string("t-1"));
  QLKValue params(QLKValue::Dictionary{});
  params.dictionary()["GpcUrlRoot"] = "https://brantel.com/client/";
  params.dictionary()["gpcproductversion"] = "3.1";
  params.dictionary()["width"] = 640;
  // One list mixes null, a boolean, a real and a two-byte UTF-8 character.
  params.dictionary()["list"] = QLKValue::Array{QLKValue::null(), true, 1.5, "\xC3\xA9"};
  launch.setMessage(params);
  save(launch);
  QLKMessage text;
  text.setMessageType(std::string("launch_meeting"));
  text.setMessage(QLKValue(std::string(R"({"MeetingID":"m1","sessionid":"s"})")));
  save(text);
  QLKMessage bare;
  bare.setMessageType(std::string("hello"));
  save(bare);
  return 0;
}
