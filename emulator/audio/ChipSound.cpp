/*
 * Connects the mixer to the output it owns and to its synthesizer, both constructed before it.
 */
#include "audio/ChipSound.h"

#include "audio/AudioOutput.h"

namespace qb2xxemu {

ChipSound::ChipSound(std::unique_ptr<AudioOutput> output, Memory& memory)
    : m_output(std::move(output))
    , m_render(*m_output, memory, m_processor)
{ }

ChipSound::~ChipSound() = default;

} // namespace qb2xxemu
