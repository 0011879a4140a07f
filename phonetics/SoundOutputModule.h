// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one entry point of the sound-output module (phonetics/audio/), which
// AudioOutput.cpp loads on first use.

namespace Phonetics {
class AudioOutput;
} // namespace Phonetics

// A new sound output on the default device; the caller owns it.
using KlavoriaCreateSoundOutput = Phonetics::AudioOutput *(*)();
inline constexpr char KlavoriaSoundOutputEntry[] = "klavoriaCreateSoundOutput";
