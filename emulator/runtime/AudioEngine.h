#pragma once

namespace qb2xxemu {

// The chip's sound: sample playback and the synthesizer, mixed into the
// host's audio output. This is the seam the audio parts plug into
// (HostParts makes the engine); until they exist no engine is made and the
// emulator is silent.
class AudioEngine
{
public:
    virtual ~AudioEngine() = default;
    // Mixes what the output device has room for; called every 10 ms on the
    // audio thread "VX1XXEMU Audio".
    virtual void tick() = 0;
    // A write of REG_SYNTH_TRIGGER with bit 0 set: the selected sound starts
    // at the next tick.
    virtual void startSynth() = 0;
    // A write of REG_SAMPLE_TRIGGER with bit 0 set: sample playback starts at
    // the next tick.
    virtual void startSample() = 0;
};

} // namespace qb2xxemu
