/*
 * Checks that StampLeavingPacket writes sequence number, send time and round trip into an RTP
 * packet in place, and sorts the packet for the send statistics. The caller owns the sequence
 * counter and passes it by reference, so its value after a call shows whether a number was spent.
 */
#include "video/SvcClientEngine/vlx_source_packet_stamp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = CVlxSourceSendStat::Kind;

// A packet of payload type pt with the Priority element (slot nibbles
// p01, p23), the GCC element and the Priority_Ext element (flags ext),
// then one payload octet.
std::vector<uint8_t> Packet(uint8_t pt, uint8_t p01, uint8_t p23, uint8_t ext) {
  // The elements and padding take 3 + 9 + 2 + 2 = 16 octets, the four words declared. They start
  // at octet 16, so the GCC element fills 19 to 27, where the tests slice; a new layout must move
  // those offsets too.
  return {0x90, pt,   0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09,  // RTP header, X set
          0xBE, 0xDE, 0x00, 0x04,                                                    // four words
          0x11, p01,  p23,                                                           // Priority
          0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                      // GCC
          0x50, ext,                                                                 // Priority_Ext
          0x00, 0x00,                                                                // padding
          0x65};
}

TEST(SourcePacketStampTest, TheGccElementGetsSequenceTimeAndRtt) {
  std::vector<uint8_t> pkt = Packet(0x62, 0x35, 0x7F, 0x00);
  uint16_t seq = 0xFFFF;
  // The number is written before the counter advances, so the packet carries FF FF while seq is
  // already 0. Only the low 16 bits of the round trip fit: 0x10032 goes out as 00 32.
  VlxLeavingPacket r = StampLeavingPacket(pkt.data(), static_cast<int>(pkt.size()), seq, 0x01020304, 0x10032, 1);
  EXPECT_TRUE(r.stamped);
  EXPECT_EQ(seq, 0);  // wraps
  const std::vector<uint8_t> gcc(pkt.begin() + 19, pkt.begin() + 28);
  EXPECT_EQ(gcc, (std::vector<uint8_t>{0x27, 0xFF, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x00, 0x32}));
  EXPECT_EQ(r.kind, Kind::Media);
  EXPECT_FALSE(r.priority0);

  // An unknown round trip (0xFFFF) goes out as 0.
  StampLeavingPacket(pkt.data(), static_cast<int>(pkt.size()), seq, 7, 0xFFFF, 1);
  EXPECT_EQ(std::vector<uint8_t>(pkt.begin() + 19, pkt.begin() + 28),
            (std::vector<uint8_t>{0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00}));
  EXPECT_EQ(seq, 1);
}

TEST(SourcePacketStampTest, WhatAPacketCountsAs) {
  struct Case {
    const char* what;
    uint8_t pt, p01, p23, ext;
    int maxMode;
    Kind kind;
    bool priority0;
  } cases[] = {
      {"discardable copy", 0x62, 0xFF, 0xFF, 0x40, 3, Kind::Padding, false},
      {"discardable but important in the sent modes", 0x62, 0xF3, 0xFF, 0x40, 3, Kind::Media, false},
      {"discardable, important only above the sent modes", 0x62, 0xFF, 0x3F, 0x40, 1, Kind::Padding, false},
      {"FEC 110", 0x6E, 0x44, 0x44, 0x00, 3, Kind::Fec, false},
      {"FEC 111 carrying priority 0", 0xEF, 0x40, 0x44, 0x00, 0, Kind::Fec, true},
      {"priority 0 above the sent modes still counts", 0x62, 0x55, 0x50, 0x00, 0, Kind::Media, true},
  };
  // With maxMode 1, the 3 in 0x3F belongs to slots 2 and 3 and cannot save a discardable packet
  // from being padding. Priority 0 has no such limit: the 0 in 0x50 counts even with maxMode 0.
  for (const Case& c : cases) {
    std::vector<uint8_t> pkt = Packet(c.pt, c.p01, c.p23, c.ext);
    uint16_t seq = 0;
    VlxLeavingPacket r = StampLeavingPacket(pkt.data(), static_cast<int>(pkt.size()), seq, 0, 0, c.maxMode);
    EXPECT_EQ(r.kind, c.kind) << c.what;
    EXPECT_EQ(r.priority0, c.priority0) << c.what;
  }
}

TEST(SourcePacketStampTest, APacketWithoutExtensionsIsMediaAndUntouched) {
  std::vector<uint8_t> pkt = {0x80, 0x62, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0x65};
  const std::vector<uint8_t> before = pkt;
  uint16_t seq = 5;
  VlxLeavingPacket r = StampLeavingPacket(pkt.data(), static_cast<int>(pkt.size()), seq, 1000, 20, 3);
  EXPECT_FALSE(r.stamped);
  // A packet with no GCC element must not use up a number.
  EXPECT_EQ(seq, 5);
  EXPECT_EQ(pkt, before);
  EXPECT_EQ(r.kind, Kind::Media);
  EXPECT_FALSE(r.priority0);
}

}  // namespace
