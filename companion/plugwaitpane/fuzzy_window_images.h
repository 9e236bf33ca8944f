// The progress window's pictures, drawn by our own code: flat shapes with
// the sizes of the pieces of the meeting window they stand for.
#pragma once

#include "platform/gfx/image.h"

enum class FuzzyImageKind {
  kWarning, kQuickStart, kEndMeeting, kConnectToAudio, kShareFile, kInviteAndRemind,
  kParticipants, kChat, kNotes, kRecord, kArrow, kPListParticipant1, kPListParticipant2,
  kPListPresenter1, kPListPresenter2,
};

platform::gfx::Image FuzzyWindowImage(FuzzyImageKind kind);
