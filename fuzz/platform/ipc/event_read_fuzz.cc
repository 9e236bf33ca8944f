// What another process's HandleEvent call carries, through the server's
// event reader: a message of any signature and values is built, sealed as
// a received one would be, and read.
#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/platform/ipc/event_message.h"
#include "platform/ipc/apple_event_wire.h"

namespace {

// Messages are made on a bus that never sends: one end of a socket pair.
sd_bus* Bus() {
  static sd_bus* bus = [] {
    int fds[2];
    sd_bus* b = nullptr;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0 || sd_bus_new(&b) < 0 ||
        sd_bus_set_fd(b, fds[0], fds[0]) < 0 || sd_bus_start(b) < 0)
      std::abort();
    return b;
  }();
  return bus;
}

struct Values {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(Byte()) << (8 * i);
    return v;
  }
};

// The end of the complete type starting at i, or npos.
size_t TypeEnd(const std::string& s, size_t i, int depth = 0) {
  if (i >= s.size() || depth > 8) return std::string::npos;
  if (s[i] == 'a') return TypeEnd(s, i + 1, depth + 1);
  if (s[i] == ')') return std::string::npos;
  if (s[i] != '(') return i + 1;
  for (i = i + 1; i < s.size() && s[i] != ')';) {
    i = TypeEnd(s, i, depth + 1);
    if (i == std::string::npos) return i;
  }
  return i < s.size() ? i + 1 : std::string::npos;
}

// Appends the values of the complete types in s; false when the message
// refuses them (then it is left as it is: the reader sees what was sealed).
bool Append(sd_bus_message* m, const std::string& s, Values& v, bool top) {
  for (size_t i = 0; i < s.size();) {
    const size_t end = TypeEnd(s, i);
    if (end == std::string::npos) return false;
    const char c = s[i];
    int r = 0;
    if (c == 'u') {
      const uint32_t x = v.U32();
      r = sd_bus_message_append_basic(m, 'u', &x);
    } else if (c == 'b') {
      const int x = v.Byte() & 1;
      r = sd_bus_message_append_basic(m, 'b', &x);
    } else if (c == 'y') {
      const uint8_t x = v.Byte();
      r = sd_bus_message_append_basic(m, 'y', &x);
    } else if (c == 's') {
      std::string text(v.Byte() % 16, 'a');
      r = sd_bus_message_append_basic(m, 's', text.c_str());
    } else if (c == 'a') {
      const std::string element = s.substr(i + 1, end - i - 1);
      const uint8_t count = v.Byte();
      if (element == "y") {
        uint8_t bytes[255];
        for (uint8_t k = 0; k < count; ++k) bytes[k] = v.Byte();
        r = sd_bus_message_append_array(m, 'y', bytes, count);
      } else {
        r = sd_bus_message_open_container(m, 'a', element.c_str());
        if (top && count == 255 && element == "(uay)") {
          // One item past what the reader takes, each (0, no bytes).
          const uint32_t type = 0;
          for (size_t k = 0; r >= 0 && k < 65537; ++k) {
            r = sd_bus_message_open_container(m, 'r', "uay");
            if (r >= 0) r = sd_bus_message_append_basic(m, 'u', &type);
            if (r >= 0) r = sd_bus_message_append_array(m, 'y', nullptr, 0);
            if (r >= 0) r = sd_bus_message_close_container(m);
          }
        } else {
          for (uint8_t k = 0; r >= 0 && k < count % 8; ++k)
            if (!Append(m, element, v, false)) return false;
        }
        if (r >= 0) r = sd_bus_message_close_container(m);
      }
    } else {  // a struct
      const std::string fields = s.substr(i + 1, end - i - 2);
      r = sd_bus_message_open_container(m, 'r', fields.c_str());
      if (r >= 0 && !Append(m, fields, v, false)) return false;
      if (r >= 0) r = sd_bus_message_close_container(m);
    }
    if (r < 0) return false;
    i = end;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t length = std::min<size_t>(data[0] % 32, size - 1);
  std::string signature;
  for (size_t i = 0; i < length; ++i) signature += eventfuzz::kTypes[data[1 + i] % eventfuzz::kTypeCount];
  Values values{data + 1 + length, size - 1 - length};
  sd_bus_message* m = nullptr;
  if (sd_bus_message_new_method_call(Bus(), &m, "org.qvxplayer.App.fuzz", "/org/qvxplayer/AppleEvent",
                                     "org.qvxplayer.AppleEvent", "HandleEvent") < 0)
    std::abort();
  const bool whole = Append(m, signature, values, true);
  if (sd_bus_message_seal(m, 1, 0) < 0 || sd_bus_message_rewind(m, 1) < 0) {
    sd_bus_message_unref(m);
    return 0;
  }
  platform::ipc::AppleEvent event;
  event.event_class = 0x51565858;
  const int r = platform::ipc::ReadEvent(m, &event);
  // The reader refuses only what is not an event, and changes nothing then.
  if (r < 0 && event.event_class != 0x51565858) std::abort();
  // A whole event is read, unless it holds more items than any sender writes.
  if (whole && signature == "uuba(uay)" && r < 0 && r != -E2BIG) std::abort();
  sd_bus_message_unref(m);
  return 0;
}
