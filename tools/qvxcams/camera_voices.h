// A camera's speaker as the sample's voices file has them: each of their
// utterances read from the WAV espeak-ng spoke it into (say-K.wav for the
// K-th say line), at its play time, for the mouth's track.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/qvxcams/camera_scene.h"
#include "tools/qvxvoices/voices_script.h"

namespace qvxcams {

// nullopt with error set for a speaker the file does not name or a WAV
// that cannot be read.
std::optional<std::vector<TimedVoice>> SpeakerSpeech(const qvxvoices::VoicesScript& voices,
                                                     const std::string& wav_folder, const std::string& name,
                                                     std::string* error);

}  // namespace qvxcams
