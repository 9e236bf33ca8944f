// The monitor fuzz target's input, shared with its seed writer. Octet 0
// picks the manager's switches (bit 0 receiver reports, bit 1 GCC
// feedback). Then records, each led by one octet:
//   op & 3 == 0 or 1  a packet: source, arrival step in ms, length (two
//                     octets, big-endian, cut to what is left), the octets
//   op & 3 == 2       add a monitor for the source in the next octet
//   op & 3 == 3       remove that source's monitor
// A source is its octet % kSources; its SSRC is the source plus one.
#pragma once

namespace vlx_monitor_fuzz {
constexpr unsigned kSources = 4;
enum : unsigned char { kPacket = 0, kAdd = 2, kRemove = 3 };
}  // namespace vlx_monitor_fuzz
