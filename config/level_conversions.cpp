/*
 * Converts decibels to the unit's signed 16-bit fixed-point words and maps levels onto the two
 * display scales. Each conversion stands alone: it works in double and saturates into the word
 * through saturateToInt16. Attenuation and gain are clamped in the caller's variable, but cut or
 * boost only in a local copy.
 */
#include "config/level_conversions.h"

#include "common/numeric.h"

#include <cmath>

namespace config {

using common::saturateToInt16;

int16_t AttenuationToQ15(int16_t& attenuation)
{
    // The clamp writes back, so the caller sees the value actually used; 20 dB gives 0.1 x 32768 =
    // 3276.8 before conversion to the word.
    if (attenuation > 60)
        attenuation = 60;
    if (attenuation < 0)
        attenuation = 0;
    // 0 dB would be 32768, one beyond the word.
    return saturateToInt16(std::pow(10.0, -attenuation / 20.0) * 32768.0);
}

int16_t GainDbToQ15(int16_t& gain)
{
    common::ClampInteger(gain, -60, 60);
    if (gain >= 0)
        return saturateToInt16((1.0 - std::pow(10.0, (6 - gain) / 20.0)) * 32768.0);
    return saturateToInt16((1.0 - std::pow(10.0, (gain + 6) / 20.0)) * -32768.0);
}

int16_t CutBoostToQ15(int16_t cutBoost)
{
    int16_t d = cutBoost;
    common::ClampInteger(d, -60, 60);
    // Symmetric about zero: 20 dB gives (1 - 0.1) x 32768 = 29491.2, and -20 dB gives -29491.2.
    if (d >= 0)
        return saturateToInt16((1.0 - std::pow(10.0, -d / 20.0)) * 32768.0);
    return saturateToInt16((1.0 - std::pow(10.0, d / 20.0)) * -32768.0);
}

double LevelToDb(double level)
{
    // The negated test also catches NaN, so the logarithm never sees zero, a negative value or
    // NaN; level 1 gives about -86.3 dB.
    if (!(level > 0))
        level = 1;
    return 20.0 * (std::log(level) - std::log(20675.0)) / std::log(10.0);
}

int16_t DbToBarPosition(double dB)
{
    int n = 0;
    // Checked from the top down. Below -66 dB n stays 0, which gives roundEven(-2.38) = -2. At 0
    // dB, n = roundEven(36.1) = 36, so the position is roundEven(35 x 2.38) = 83; at 3.6 dB and
    // above, n = 43 gives 100.
    if (dB >= 3.6) {
        n = 43;
    } else if (dB >= 3.4) {
        n = 42;
    } else if (dB >= 3.2) {
        n = 41;
    } else if (dB >= -18) {
        n = static_cast<int>(common::roundEven(dB - 3.9 + 40));
    } else if (dB >= -30) {
        n = static_cast<int>(common::roundEven(dB - 3.9)) / 2 + 30;
    } else if (dB >= -66) {
        n = static_cast<int>(common::roundEven(dB - 3.9)) / 3 + 24;
    }
    return static_cast<int16_t>(common::roundEven((n - 1) * 2.380952380952381));
}

int16_t DbToGraphY(float dB)
{
    // A NaN level shows at the top of the scale, the 0 dB line.
    if (std::isnan(dB))
        return 100;
    // Limit before converting, so that a level far below the scale lands at its bottom.
    double y = -static_cast<double>(dB) * 2765.0 / 70.0 + 100.0;
    // At -35 dB, y = 1382.5 + 100 = 1482.5, which roundEven takes to 1482.
    common::ClampDouble(y, 100.0, 2865.0);
    int16_t iy = static_cast<int16_t>(common::roundEven(y));
    common::ClampInteger(iy, 100, 2865);
    return iy;
}

float GraphYToDb(int16_t y)
{
    return static_cast<float>(-(y - 100)) * 70.0f / 2765.0f;
}

} // namespace config
