// Helpers of the per-filter settings tests: models with distinctive legal values in a slot,
// file texts cut to a number of lines, and a recorder of the message boxes shown.
#pragma once

#include "common/message_box.h"
#include "settings/config_model.h"
#include "settings/indiv_settings.h"
#include "settings/noise_params.h"
#include "settings/value_stream.h"
#include "settings/defaults.h"
#include "settings/dsp_limits.h"

#include <memory>
#include <string>
#include <vector>

namespace memtest {

// Bandwidth 8000 Hz and 1024 taps everywhere, set for stage indexes 1 through 6.
inline config::DspLimits limits()
{
    config::DspLimits lim{};
    lim.BandwidthHz = 8000;
    lim.MaxTapsPerDspStage = 1024;
    lim.MaxTapsFixed = 1024;
    for (long s = 1; s <= 6; ++s) {
        lim.AdMaxTaps[s] = 1024;
        lim.AdMaxPredSpan[s] = 4095;
        lim.StageMaxTapsFixed[s] = 1024;
    }
    return lim;
}

// Stage limits are validated last, once the channel config has been set.
inline std::unique_ptr<settings::ConfigModel> defaultModel(int16_t channelConfig = settings::cmMono)
{
    auto m = std::make_unique<settings::ConfigModel>();
    settings::InitSettings(*m, limits());
    m->ChannelConfig = channelConfig;
    settings::ValidateStageLimits(*m, limits());
    return m;
}

// Legal values that differ from point to point and from the defaults.
inline float curveDb(long i, int seed) { return -static_cast<float>((i * 7 + seed) % 600) / 10.0f - 0.05f; }

// Writes seed-dependent values into every per-slot field the memory kinds store, at the stage,
// equaliser and broadband indexes of at.
inline void fillSlot(settings::ConfigModel& m, const settings::CurrentSlots& at, int seed)
{
    const long s = at.stage, e = at.eq, b = at.broadband;
    // curveDb keeps every point between -59.95 and -0.05 dB; for example i = 1, seed 7 gives
    // (7+7)%600 = 14, so -1.4 - 0.05 = -1.45.
    for (long i = 0; i <= 114; ++i)
        m.SpectralCurve(e, i) = curveDb(i, seed);
    for (long j = 0; j <= 19; ++j) {
        // Block graphic gains for equaliser e live in row e + 8; gains stay in 0..40 through % 41.
        m.BlockGraphicGains(e + 8, j) = static_cast<int16_t>((j + seed) % 41);
        m.GraphicGains(s, j) = static_cast<int16_t>((j * 3 + seed) % 41);
        // Noise reductions run from 0 to 1 in steps of 1/19.
        m.NoiseEqReduction(b, j) = static_cast<float>((j + seed) % 20) / 19.0f;
    }
    m.SifMode[s] = 1;
    m.BlockAtten[s] = static_cast<int16_t>(12345 + seed);
    m.SifShape[s] = 2;
    m.SifLowerBin[s] = static_cast<int16_t>(40 + seed);
    m.SifUpperBin[s] = static_cast<int16_t>(400 - seed);
    m.BlockOutputGain[s] = static_cast<int16_t>(20 + seed);
    for (long i = 0; i <= 512; ++i) {
        m.SifCurve(s, i) = curveDb(i, seed) * 3.0f;
        // Only hi-res points 0..459 get a value; 460..512 stay 0.
        m.HiResCurve(s, i) = i <= 459 ? curveDb(i, seed + 1) : 0.0f;
    }
    for (long i = 0; i <= 460; ++i) {
        m.SifCustomCurve(s, i) = curveDb(i, seed + 2);
        m.AsifCustomCurve(b, i) = curveDb(i, seed + 3);
    }
    // The broadband block's gain and attenuation are at index b + 6.
    m.BlockOutputGain[b + 6] = static_cast<int16_t>(30 + seed);
    m.BlockAtten[b + 6] = static_cast<int16_t>(20000 + seed);
    // Starts from the smoothed preset for the model's bandwidth, then makes the buffer count
    // depend on the seed.
    settings::SmoothedNoiseParams(m.BroadbandParams[b], m.BandwidthIndex);
    m.BroadbandParams[b].minimizationBuffers = 17 + seed;
    settings::AsifSettings& a = m.Asif[b];
    a.adaptRate = 0.25f;
    a.adaptOn = 1;
    a.lowerHz = 300 + seed;
    a.upperHz = 3000;
    a.outputShape = settings::osPink;
    for (long i = 0; i < settings::AsifCurvePoints; ++i) {
        a.shapingCurve[i] = static_cast<float>((i + seed) % 100) / 99.0f;
        a.solutionData[i] = static_cast<float>((i * 3 + seed) % 100) / 99.0f;
    }
}

// The file a kind stores from the slot.
inline std::string storedText(settings::ConfigModel& m, int16_t type, int16_t slot)
{
    // Returns an empty string if StoreIndivSettingsVals fails.
    settings::ValueWriter file;
    if (!settings::StoreIndivSettingsVals(m, type, file, slot))
        return {};
    return file.bytes();
}

// The first n lines of a file text.
inline std::string firstLines(const std::string& text, long n)
{
    // Steps past n CR LF pairs. Fewer than n gives the whole text; for example "a\r\nb\r\n" with n
    // = 1 gives "a\r\n".
    std::size_t pos = 0;
    for (long k = 0; k < n && pos != std::string::npos; ++k) {
        pos = text.find("\r\n", pos);
        if (pos != std::string::npos)
            pos += 2;
    }
    return pos == std::string::npos ? text : text.substr(0, pos);
}

// Replaces line n (1-based) of a file text.
inline std::string withLine(const std::string& text, long n, const std::string& value)
{
    const std::string head = firstLines(text, n - 1);
    // For example "a\r\nb\r\n", n = 2, value "x": head is "a\r\n", end is 4, giving "a\r\nx\r\n".
    const std::size_t end = text.find("\r\n", head.size());
    return head + value + text.substr(end);
}

// One message box as passed to the sink: text, button/icon style and title.
struct Shown {
    std::string prompt;
    int style;
    std::string title;
};

// Records every message box and answers with a chosen button.
class MessageRecorder {
public:
    // Installs a sink that records each box and returns the chosen answer, and keeps the sink it
    // replaced.
    explicit MessageRecorder(int answer = common::vbOK)
        : answer_(answer),
          old_(common::setMessageSink([this](const std::string& p, int s, const std::string& t) {
              shown.push_back({p, s, t});
              return answer_;
          }))
    {
    }
    // Puts the previous sink back.
    ~MessageRecorder() { common::setMessageSink(old_); }
    void answer(int a) { answer_ = a; }
    std::vector<Shown> shown;

private:
    int answer_;
    common::MessageSink old_;
};

} // namespace memtest
