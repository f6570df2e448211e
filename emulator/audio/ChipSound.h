#pragma once

#include "audio/AudioProcessor.h"
#include "audio/AudioRender.h"
#include "runtime/AudioEngine.h"

#include <memory>

namespace qb2xxemu {

class AudioOutput;
class Memory;

// The emulator's sound engine: the synthesizer and the mixer with the audio
// output they play into.
class ChipSound : public AudioEngine
{
public:
    ChipSound(std::unique_ptr<AudioOutput> output, Memory& memory);
    ~ChipSound() override;

    void tick() override { m_render.tick(); }
    void startSynth() override { m_processor.trigger(); }
    void startSample() override { m_render.start(); }

private:
    std::unique_ptr<AudioOutput> m_output;
    AudioProcessor m_processor;
    AudioRender m_render;
};

} // namespace qb2xxemu
