#include "audio/SoundImage.h"

#include <algorithm>
#include <cmath>

namespace qb2xxemu {

namespace {

constexpr double PI = 3.14159265358979323846;

// How long each instrument voice sounds, in 48 kHz samples.
constexpr uint32_t VOICE_LENGTH[SoundImage::VOICES]
    = {34816, 20480, 22528, 26624, 118784, 61440, 79872, 104448, 16384, 40960};
// How long each percussive sound lasts, in 48 kHz samples.
constexpr uint32_t PERCUSSION_LENGTH[SoundImage::PERCUSSION] = {844, 2216, 4848, 6744, 4832, 3548, 4768, 6820, 5704};

// Relative strengths of the first eight harmonics of each voice, and its
// attack in samples: from a soft flute-like tone to a bright reed.
struct VoiceRecipe
{
    double harmonics[8];
    uint32_t attack;
};
constexpr VoiceRecipe VOICE_RECIPES[SoundImage::VOICES] = {
    {{1.0, 0.5, 0.33, 0.25, 0.2, 0.16, 0.14, 0.12}, 96}, // plucked string
    {{1.0, 0.0, 0.33, 0.0, 0.2, 0.0, 0.14, 0.0}, 48}, // hollow mallet
    {{1.0, 0.6, 0.1, 0.3, 0.05, 0.1, 0.0, 0.05}, 64}, // glockenspiel-like
    {{1.0, 0.2, 0.05, 0.0, 0.0, 0.0, 0.0, 0.0}, 480}, // soft flute
    {{1.0, 0.7, 0.5, 0.4, 0.3, 0.2, 0.15, 0.1}, 2400}, // organ
    {{1.0, 0.3, 0.6, 0.1, 0.4, 0.05, 0.2, 0.0}, 1200}, // reed
    {{1.0, 0.8, 0.6, 0.5, 0.4, 0.35, 0.3, 0.25}, 1800}, // brass
    {{1.0, 0.4, 0.2, 0.1, 0.05, 0.0, 0.0, 0.0}, 3600}, // strings
    {{1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, 24}, // bell tone
    {{1.0, 0.5, 0.0, 0.25, 0.0, 0.12, 0.0, 0.06}, 240}, // music box
};

// Each percussive sound: a tone sweeping from start to end Hz mixed with
// noise, under an exponential decay.
struct PercussionRecipe
{
    double startHz;
    double endHz;
    double noise; // 0 = pure tone, 1 = pure noise
};
constexpr PercussionRecipe PERCUSSION_RECIPES[SoundImage::PERCUSSION] = {
    {1800, 1200, 0.2}, // click
    {160, 50, 0.05}, // kick
    {220, 180, 0.7}, // snare
    {120, 80, 0.3}, // low tom
    {200, 150, 0.3}, // high tom
    {8000, 8000, 1.0}, // closed hat
    {600, 560, 0.4}, // clap
    {6000, 6000, 0.9}, // open hat
    {900, 880, 0.1}, // cowbell
};

} // namespace

const SoundImage& SoundImage::instance()
{
    static const SoundImage image;
    return image;
}

SoundImage::SoundImage()
{
    for (int i = 0; i <= 256; ++i)
        m_quarterSine[i] = static_cast<int16_t>(32767.0 * std::sin(i * PI / 512.0));

    for (int v = 0; v < VOICES; ++v) {
        const VoiceRecipe& recipe = VOICE_RECIPES[v];
        double sum = 0;
        for (double h : recipe.harmonics)
            sum += h;
        Voice& voice = m_voices[v];
        for (int i = 0; i < WAVE_SIZE; ++i) {
            double x = 0;
            for (int h = 0; h < 8; ++h)
                x += recipe.harmonics[h] * std::sin(2 * PI * (h + 1) * i / WAVE_SIZE);
            voice.wave[i] = static_cast<int16_t>(std::lround(32767.0 * x / sum));
        }
        voice.length = VOICE_LENGTH[v];
        voice.attack = recipe.attack;
        // Fall to about -60 dB by the end of the voice.
        voice.decay = std::exp(std::log(0.001) / double(voice.length - voice.attack));
    }

    uint32_t noise = 0x1234567u;
    for (int p = 0; p < PERCUSSION; ++p) {
        const PercussionRecipe& recipe = PERCUSSION_RECIPES[p];
        const uint32_t length = PERCUSSION_LENGTH[p];
        const size_t steps = (length + 3) / 4;
        std::vector<int16_t>& data = m_percussion[p];
        data.resize(steps);
        double phase = 0;
        for (size_t i = 0; i < steps; ++i) {
            const double t = double(i) / double(steps);
            const double hz = recipe.startHz + (recipe.endHz - recipe.startHz) * t;
            phase += 2 * PI * hz / 12000.0;
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const double white = (double(noise & 0xFFFF) - 32768.0) / 32768.0;
            const double x = (1 - recipe.noise) * std::sin(phase) + recipe.noise * white;
            const double envelope = std::exp(-5.0 * t);
            data[i] = static_cast<int16_t>(std::clamp(32767.0 * 0.9 * x * envelope, -32768.0, 32767.0));
        }
        m_percussionLength[p] = length;
    }
}

} // namespace qb2xxemu
