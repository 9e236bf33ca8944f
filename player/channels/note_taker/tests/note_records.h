// The notes record writers the tests use.
#pragma once

#include "player/channels/note_taker/note_record_writer.h"
