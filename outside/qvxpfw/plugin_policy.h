// What the host does differently for each channel plug-in, in one table
// keyed by bundle name. A bundle the table does not name gets the
// contract's defaults (a default-constructed policy).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvxpfw {

// How the ranges of a data request are handed back.
enum class AnswerForm : uint8_t {
  // One index record (kind 1001) per range, holding the range's bytes.
  kIndexRecord,
  // The range holds whole records written back to back, each delivered as a
  // record of answer_kind (raw records 1004 for the media channels, cache
  // records 1006 for the document).
  kStoredRecords,
};

// Notice types a plug-in sends with NotifyCommand(1, record).
enum NoticeBit : uint32_t {
  kNoticeInfo = 1u << 1,          // 1: the document on show changed
  kNoticeTelephony = 1u << 2,     // 2: the telephony session table
  kNoticeSessionRange = 1u << 3,  // 3: the channel's data range
  kNoticeRecordLost = 1u << 4,    // 4: a record the channel could not read, left out
  kNoticeViewControl = 1u << 20,  // 20: the document's view control
  kNoticeAll = kNoticeInfo | kNoticeTelephony | kNoticeSessionRange | kNoticeRecordLost | kNoticeViewControl,
};

// A media packet's picture source and the time stamp of the picture it
// carries (a part of).
struct MediaPacketHead {
  uint32_t source = 0;
  uint32_t stamp = 0;
};

struct PluginPolicy {
  // QVXInitCCInterface again after each clear (a plug-in that drops its
  // wiring with everything else needs it; one that keeps an adapter per
  // instance must not get a second one).
  bool rewire_after_clear = false;
  // After a jump that handed it records, the clock waits for its play-ready
  // call (bounded).
  bool ready_after_jump = false;
  // It keeps what it was handed and rebuilds the state at a jump's time
  // from that (a text channel's stored items, the voices' index): a jump
  // clears nothing and hands it only the records it was not handed yet, up
  // to the jump time. Otherwise a jump clears it and hands it its records
  // from the start again.
  bool keeps_records = false;
  // A sync record only sets its clock, and the jump command sets it again
  // (or it is cleared and idle): a jump hands it none of them.
  bool jump_skips_sync = false;
  // When set, the records of its channel that the jump command throws away
  // (packets queued for play before the jump time): a jump hands none.
  bool (*dropped_by_jump)(uint32_t channel, uint32_t kind, std::span<const uint8_t> bytes) = nullptr;
  // What it is asked for after a jump: 0, the data from the jump time to
  // the last record; otherwise only this many ms from the jump time, for a
  // channel that draws what it fetches at once (the records after that
  // window still come at their times, and the answers to what it asks
  // while jumping leave out those dropped_by_jump names). Its records up
  // to the window's end are handed to it before the jump command, so none
  // comes twice.
  uint32_t jump_window_ms = 0;
  // The jump command starts its decoding afresh, waiting for a key frame:
  // a jump hands it its records after that command, not before.
  bool hands_after_jump_command = false;
  // When set, the head of one of its records (true for a media packet).
  // The channel starts its decoding afresh at each change of source, so a
  // jump hands it only the packets of the source that played last before
  // the jump time, from where that source took over; its other records it
  // gets all.
  bool (*media_packet)(uint32_t kind, std::span<const uint8_t> bytes, MediaPacketHead* head) = nullptr;
  // When set (with media_packet), the times of the key frames one of its
  // records lists (true for its index, with the times appended): of those
  // packets a jump hands only those from the last key frame of that
  // source whose picture was whole before the jump time (a packet of a
  // later picture came too).
  bool (*key_frame_times)(uint32_t kind, std::span<const uint8_t> bytes, std::vector<uint32_t>* times) = nullptr;
  AnswerForm answers = AnswerForm::kIndexRecord;
  uint32_t answer_kind = 1001;
  // When it asks the clock to wait while answers to its data requests are
  // on their way, the last of them carries sub code 2002 (the end of a
  // delivery), as after a jump: it then says it is ready.
  bool answers_end_a_wait = false;
  // Channel id the answers carry; 0 is the plug-in's own channel.
  uint32_t answer_channel = 0;
  // Notice types it may send; others are traced and dropped.
  uint32_t notices = kNoticeAll;
  // A play command answered with this value or more failed (the plug-ins'
  // error codes start at 1001; their success answers differ: 0 or 1).
  uint32_t command_error_from = 1000;
  // One instance serves every channel of the recording that names this
  // bundle (the channel id travels with every record, request and ready
  // call); it is made, commanded and deleted once. A failure answered to
  // one channel's record or data need fails that channel alone; the
  // instance is commanded while any of its channels plays.
  bool one_instance = false;
  // Where its view goes: the main area (document, share, media stream) or
  // a titled panel of the side column.
  bool main_area = false;
  const char* title = "";
  // A side panel's share of the column's height, against the others'.
  double panel_share = 1;
  // A side panel never lower than this (0: the window's minimum).
  double panel_min_height = 0;
  // A side panel of text read as a whole (a question with its answers),
  // not from its last lines: never lower than its text, up to the most a
  // panel of a height of its own may take.
  bool panel_shows_whole = false;
  // A side panel whose height follows its width instead (the whole panel,
  // title included); null: by share.
  double (*panel_height)(double width) = nullptr;
  // A main view whose plug-in tells the window its content's size
  // (kViewContentSizeNotification): beside the others it takes the box of
  // that shape the area allows.
  bool fits_content = false;
  // False: its view takes no place in the window (a plug-in with nothing
  // to show there).
  bool panel = true;
  // A main view that takes a place only while its plug-in shows a view in
  // it (the shared screen, hidden while nothing is shared).
  bool placed_when_shown = false;
  // It takes delivered records in on a timer of its own, this often (ms),
  // and shows them by play time; 0: at once.
  uint32_t intake_ms = 0;
  // In a window, the records dropped_by_jump names (those it queues and
  // plays at their times) go to it up to this many ms ahead of the clock,
  // in batches, so the clock's tick need not wake for each. Its other
  // records it acts on as they come: they keep their times.
  uint32_t takes_ahead_ms = 0;
  // Its pictures keep step with the voices: while the sound output reports
  // a latency (platform/audio/playback_stream.h), its records are handed
  // over that much after their times, so what it shows goes with the
  // sound heard rather than with the sound written.
  bool shown_with_sound = false;
  // It draws into the views the document's stream objects hand over: the
  // document's view-control notices (20) reach it as control information
  // 20 with the notice's parameter and information.
  bool takes_view_control = false;
  // Its view takes Ctrl+P and Ctrl+S: it prints and saves as PDF what it
  // shows (the shared document). The File menu's Print... and Save as
  // PDF... are enabled only while such a channel is in the window.
  bool prints = false;
  // When set, an answer from command_error_from on to a record or a data
  // need fails the channel too, and this names what failed (null for an
  // answer it does not know: the number is shown).
  const char* (*failure_text)(uint32_t answer) = nullptr;
  // Only the answers failure_text names fail it: its other answers from
  // command_error_from on are codes of its own (nothing to request).
  bool only_named_failures = false;
};

struct PluginPolicyEntry {
  const char* bundle;
  PluginPolicy policy;
};

std::span<const PluginPolicyEntry> PluginPolicies();
// The table's policy for the bundle (named with or without ".bundle"), or
// the defaults.
PluginPolicy PolicyFor(std::string_view bundle);

// Policies by bundle name.
using PolicyLookup = std::function<PluginPolicy(const std::string& bundle)>;

}  // namespace qvxpfw
