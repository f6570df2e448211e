#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// Measures of a recorded sound for the audio tests: the Goertzel filter's
// power at one frequency, the zero-crossing frequency and the peak.
namespace ToneAnalysis {

// Power of the component at hz, normalised by the length (a full-scale sine
// gives about amplitude² / 4).
inline double goertzel(const std::vector<int16_t>& samples, double hz, double rate)
{
    const double w = 2.0 * M_PI * hz / rate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (int16_t x : samples) {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    const double n = double(samples.size());
    return power / (n * n);
}

// Frequency from the rising zero crossings.
inline double crossingFrequency(const std::vector<int16_t>& samples, double rate)
{
    int first = -1, last = -1, count = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            if (first < 0)
                first = int(i);
            last = int(i);
            ++count;
        }
    }
    if (count < 2)
        return 0;
    return (count - 1) * rate / double(last - first);
}

inline int peak(const std::vector<int16_t>& samples)
{
    int p = 0;
    for (int16_t x : samples)
        p = std::max(p, std::abs(int(x)));
    return p;
}

} // namespace ToneAnalysis
