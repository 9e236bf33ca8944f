// Why a file could not be written, in a user's words: the system's reason
// at the end of a file error ("cannot write PATH: No space left on
// device") becomes "the disk is full". A reason it does not know is given
// as the system gives it.
#pragma once

#include <string>

// error: a file error ending in the system's reason; path: the file that
// was to be written.
std::string PDWriteFailureInWords(const std::string& error, const std::string& path);
// The file a file error names ("cannot write PATH: ...", "cannot create a
// file beside PATH: ...", "cannot replace PATH: ..."); "" for another text.
std::string PDFailedFile(const std::string& error);
