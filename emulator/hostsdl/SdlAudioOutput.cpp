/*
 * Opens SDL's default playback device in queue mode and lets the caller keep its queue topped up.
 * beginBuffer grants the frames missing from a target of a tenth of a second, and endBuffer queues
 * that many from m_buffer. m_granted carries the count from one to the other, so the calls come in
 * pairs.
 */
#include "hostsdl/SdlAudioOutput.h"

#include "core/System.h"
#include "hostsdl/SdlSubsystems.h"

#include <SDL.h>

namespace qb2xxemu {

SdlAudioOutput::SdlAudioOutput(System& system)
{
    const char* error = nullptr;
    m_subsystem = SdlSubsystems::acquire(SDL_INIT_AUDIO, &error);
    if (!m_subsystem) {
        system.log(LOG_WARNING, "No sound output: %s", error ? error : "");
        return;
    }
    SDL_AudioSpec want{};
    want.freq = PREFERRED_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    SDL_AudioSpec have{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!m_device) {
        system.log(LOG_WARNING, "No sound output: %s", SDL_GetError());
        return;
    }
    m_rate = have.freq;
    m_bufferFrames = uint32_t(m_rate / 10); // 100 ms
    m_buffer.assign(size_t(m_bufferFrames) * 2, 0);
    SDL_PauseAudioDevice(m_device, 0);
}

SdlAudioOutput::~SdlAudioOutput()
{
    if (m_device)
        SDL_CloseAudioDevice(m_device);
    if (m_subsystem)
        SdlSubsystems::release(SDL_INIT_AUDIO);
}

void SdlAudioOutput::beginBuffer(int16_t*& samples, uint32_t& frames)
{
    samples = nullptr;
    frames = 0;
    m_granted = 0;
    if (!m_device)
        return;
    // 4 bytes make one frame, two 16-bit samples. At 48000 Hz the target is 4800 frames, so 9600
    // queued bytes are 2400 frames and 2400 more are granted.
    const uint32_t queued = SDL_GetQueuedAudioSize(m_device) / 4;
    if (queued >= m_bufferFrames)
        return;
    frames = m_granted = m_bufferFrames - queued;
    samples = m_buffer.data();
}

void SdlAudioOutput::endBuffer()
{
    if (m_device && m_granted)
        SDL_QueueAudio(m_device, m_buffer.data(), m_granted * 4);
    m_granted = 0;
}

} // namespace qb2xxemu
