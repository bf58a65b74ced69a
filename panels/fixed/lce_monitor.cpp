/*
 * Decodes a block's packed level word into input, gain and output levels in dB, picks the device
 * block that reports a stage, and formats the gain for the window.
 */
#include "panels/fixed/lce_monitor.h"

#include <cmath>

#include "common/number_text.h"
#include "settings/config_model.h"

namespace panels::lce {

LceLevels DecodeLevelWord(int32_t w)
{
    // Remainders keep the dividend's sign, as the unit's words are read everywhere.
    const int32_t b = w % 256;
    int32_t d = (w / 256) % 256;
    // The second byte is a signed gain: 255 becomes -1, and 128 becomes -128.
    if (d >= 128 && d <= 255) {
        d -= 256;
    }
    LceLevels l;
    // A low byte of 120 gives 2^15 / 32768 = 1, which is 0 dB.
    l.InputLevelDb = 20 * std::log10(std::pow(2.0, b / 8.0) / 32768);
    l.LceGainDb = 20 * std::log10(std::pow(2.0, d / 8.0));
    l.OutputLevelDb = l.InputLevelDb + l.LceGainDb;
    return l;
}

int MonitoredBlock(bool equaliser, int slot, int16_t channelConfig)
{
    if (equaliser) {
        return slot + 8;
    }
    if (channelConfig == settings::cmMono) {
        return slot;
    }
    // Outside mono, stages 1 to 3 read odd blocks 1, 3 and 5, and stages 4 to 6 read even blocks
    // 2, 4 and 6.
    return slot <= 3 ? 2 * slot - 1 : 2 * (slot - 3);
}

std::string GainText(double gainDb) { return common::formatFixed(gainDb, 1) + " dB"; }

} // namespace panels::lce
