// Whole reports of the running program, byte for byte, worked out by hand: the main window's
// texts, the section dialogs' captions and every shown stage's section from its window.
#include "report/report_fixture.h"

#include "settings/dsp_limits.h"
#include "settings/asif_settings.h"
#include "settings/conversions.h"
#include "settings/noise_params.h"


namespace reporttest {
namespace {

using GoldenReportTest = ReportFixture;

// Appends CR LF after every line, the last one included, so an empty list gives an empty string
// and any other result ends in CR LF. splitLines from fake_windows.h takes such a text back to the
// same lines, as long as no line holds CR LF itself.
std::string join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return text;
}

// Calls line for k = 0, 1, …, count - 1 in that order and keeps each result; a count of zero or
// less gives an empty list. The tests use it for the twenty slider lines of a section.
std::vector<std::string> repeat(int count, const std::function<std::string(int)>& line)
{
    std::vector<std::string> out;
    for (int k = 0; k < count; ++k)
        out.push_back(line(k));
    return out;
}

// Stereo Independent with two stages a channel: stages 1 and 2 print as Left Filter 1 and 2,
// stages 4 and 5 as Right Filter 1 and 2, and broadband stage and equaliser 1 and 2 as Left and
// Right.
TEST_F(GoldenReportTest, StereoIndependentWithFixedFiltersEqualisersAndNoiseEq)
{
    // Every setting below is written between starting the fixture and showModel, so the report is
    // built from the finished model.
    startWithWindows(false);
    settings::ConfigModel& m = settings::Model();
    m.ChannelConfig = settings::cmStereoIndependent;
    m.BandwidthIndex = settings::bw3k2;
    m.NumFilters = 2;
    m.SetupDescription = "Stereo bench setup";
    m.LevelControlMode = 0;
    m.InputLevelPos[0] = 192;  // 0 dB
    m.InputLevelPos[1] = 185;  // -3.5 dB
    m.InputHpfOn = 1;
    m.InputHpfCutoff = 300;
    // The limiter words map to the expected text as release 0.125 s x 2^index and threshold -6 - 3
    // x index dB: here 1 gives 0.250 seconds and 2 gives -12dB.
    m.LimiterOn = 1;
    m.LimiterRelease = 1;
    m.LimiterThreshold = 2;
    m.LimiterLinked = 1;
    // With the output HPF off, its cutoff is still listed under "Output HPF: Out".
    m.OutputHpfOn = 0;
    m.OutputHpfCutoff = 200;
    m.AgcOn = 1;
    // The AGC words map as release 400 / 2^index ms and boost 5 + 5 x index dB: release 3 gives 50
    // milliseconds and max gain 4 gives 25dB.
    m.AgcRelease = 3;
    m.AgcMaxGain = 4;
    m.AgcLinked = 0;
    // Slope 1000 x (2 x 50 - 1) x 37 / (7200 x 3) + 0.5 = 170.08; notch width 7200 x 3 / 216 + 0.5.
    m.StageType[1] = settings::ftLowpass;
    m.StageActive[1] = 1;
    m.LpfCutoff[1] = 1000;
    m.LpfLength[1] = 50;
    m.LpfAtten[1] = 40;
    m.StageType[2] = settings::ftNotch;
    m.StageActive[2] = 1;
    m.NotchFreq[2] = 600;
    m.NotchWidth[2] = 107;
    m.NotchDepth[2] = 30;
    // An inactive stage prints only its status line, so the comb type of stage 4 never reaches the
    // text as Right Filter 1.
    m.StageType[4] = settings::ftComb;
    m.StageActive[4] = 0;
    m.StageType[5] = settings::ftGraphic20Band;
    m.StageActive[5] = 1;
    // Gains are stored as positive cuts and printed negated, so 12 on band 0 and 40 on band 11
    // show as -12dB and -40dB, while unset bands show plain 0.
    m.GraphicGains(5, 0) = 12;
    m.GraphicGains(5, 11) = 40;
    // Both broadband stages are Noise EQ, but only the active one on the right gets a settings
    // block.
    m.BbType[1] = settings::bbNoiseEq;
    m.BbActive[1] = 0;
    m.BbType[2] = settings::bbNoiseEq;
    m.BbActive[2] = 1;
    // The reduction is a fraction: 0.5 on band 0 prints as 50%.
    m.NoiseEqReduction(2, 0) = 0.5f;
    // A spectral graphic equaliser prints its mode and then only the "%EG1" line, where the digit
    // is the equaliser number.
    m.EqType[1] = settings::eqSpectralGraphic;
    m.EqActive[1] = 1;
    m.EqType[2] = settings::eqGraphic20Band;
    m.EqActive[2] = 0;
    showModel();

    // Band k of the noise EQ lies at (2.75 + 6k) x 7200 / 256 Hz.
    const char* const noiseBands[20] = {"77",   "246",  "415",  "584",  "752",  "921",  "1090",
                                        "1259", "1427", "1596", "1765", "1934", "2102", "2271",
                                        "2440", "2609", "2777", "2946", "3115", "3284"};
    // The graphic band labels are given as fixed text, with "k" forms from band 11 on, not worked
    // out from the bandwidth.
    const char* const graphicBands[20] = {"40",   "120",  "200",  "280",  "360",  "440",  "520",
                                          "600",  "680",  "740",  "880",  "1.1k", "1.3k", "1.5k",
                                          "1.8k", "2.0k", "2.2k", "2.5k", "2.7k", "3.0k"};
    // Every line here, including the trailing space after "Input Levels:" and the lines starting
    // with %, must match byte for byte. The slider and later sections are appended in order below.
    std::vector<std::string> expected = {
        "",
        "          Brimvale Master Control Version 3.1",
        "          Setup Report for 7 Mar 2026 14:05:09",
        "          Description:",
        "               Stereo bench setup",
        "",
        "          System Settings:",
        "               Bandwidth: 3.2 kHz",
        "               Sample Frequency: 7.2000 kHz",
        "               Configuration: Stereo Independent",
        "               Number DSP Stages: 2",
        "               Number EQ Stages: 1",
        "               Adaptation: Active",
        "               Digital Channel Swap Disabled",
        "               Processor: In",
        "",
        "          Input Processor:",
        "               Input Levels: ",
        "                    Left: 0 dB",
        "                    Right: -3.5 dB",
        "               Input HPF: In",
        "                    Cutoff Frequency: 300 Hz",
        "               Limiter: In",
        "                    Limiter Release Time: 0.250 seconds",
        "                    Limiter Threshold: -12dB",
        "                    Limiters: Linked",
        "",
        "          DSP Processor: (follows below)",
        "",
        "          Output Processor:",
        "",
        "               Output HPF: Out",
        "                    Cutoff Frequency: 200 Hz",
        "",
        "               AGC: In",
        "                    AGC Release Time: 50 milliseconds",
        "                    AGC Boost Range: 25dB",
        "                    AGCs: Independent",
        "%NP",
        "",
        "               Left Filter 1 Status: Filter Active",
        "               Left Filter 1 Settings:",
        "                    Mode: Lowpass",
        "                    Cutoff Frequency: 1000 Hz",
        "                    Transition Slope: 170.1 dB/Octave",
        "                    Stopband Attenuation: 40 dB",
        "",
        "               Left Filter 2 Status: Filter Active",
        "               Left Filter 2 Settings:",
        "                    Mode: Notch",
        "                    Notch Frequency: 600 Hz",
        "                    Notch Width: 100.5 Hz",
        "                    Notch Depth: 30 dB",
        "",
        "               Right Filter 1 Status: Filter Inactive",
        "",
        "               Right Filter 2 Status: Filter Active",
        "               Right Filter 2 Settings:",
        "                    Mode: 20-Band Graphic",
        "                    Slider Settings:",
    };
    // Each slider line is indented 25 spaces, and the label runs straight into "Hz Band Gain". The
    // gain text is chosen per band so that zero prints as 0, not -0.
    for (const std::string& l : repeat(20, [&](int k) {
             const char* gain = k == 0 ? "-12" : k == 11 ? "-40" : "0";
             return std::string(25, ' ') + graphicBands[k] + "Hz Band Gain: " + gain + "dB";
         }))
        expected.push_back(l);
    // The left broadband stage is inactive and so gets only its status line. The right one adds
    // Settings, Mode and the Slider Settings heading before its bands.
    for (const char* l : {"", "               Left Filter Status: Broadband Filter Inactive", "",
                          "               Right Filter Status: Broadband Filter Active",
                          "               Right Filter Settings:", "                    Mode: Noise EQ",
                          "                    Slider Settings:"})
        expected.push_back(l);
    // Here " Hz Band Reduction" has a space before Hz, unlike the graphic lines. The band labels
    // are rounded from the noise band formula: band 0 is 2.75 x 28.125 = 77.34, which gives 77,
    // and band 19 is 116.75 x 28.125 = 3283.6, which gives 3284.
    for (const std::string& l : repeat(20, [&](int k) {
             return std::string(25, ' ') + noiseBands[k] + " Hz Band Reduction: " + (k == 0 ? "50" : "0") + "%";
         }))
        expected.push_back(l);
    // The Noise EQ ends with smoothing and output gain. Two blank lines then open the equaliser
    // part, and the inactive right equaliser closes the report with its status line alone.
    for (const char* l : {"", "                    Noise Smoothing: Inactive", "                    Output Gain: 0.0", "",
                          "", "               Left Equalizer Status: Equalizer Active",
                          "               Left Equalizer Settings:", "                    Mode: Spectral Graphic",
                          "%EG1", "", "               Right Equalizer Status: Equalizer Inactive"})
        expected.push_back(l);
    // ok starts false, so the later check passes only if report sets it to true.
    bool ok = false;
    // The whole text is compared at once, so a change in spacing, order or line ending anywhere
    // fails the test.
    EXPECT_EQ(report(&ok), join(expected));
    EXPECT_TRUE(ok);
}


// Bandwidth 3.2 kHz (7200 Hz), two stages a channel. Left Filter 1, 1-Ch Adaptive: 144 taps are
// 144 x 1000 / 7200 = 20.000 ms, a span of 71 + 1 = 72 samples 10.000 ms, Mu 100 (below 257 it
// shows as stored). Left Filter 2, spectral inverse: amount 16384 / 32767 = 50 %, gain word 16 =
// 0.0 dB, limits at lines 9 and 398: 7200 / 1024 x 10 = 70.3 and x 399 = 2805.5 Hz, shown "0".
// Left broadband ASIF: the same amount and gain on block 7, limits as stored.
TEST_F(GoldenReportTest, StereoIndependentWithAdaptiveSpectralInverseAndAsif)
{
    // Stereo Independent again, this time with an adaptive stage, a spectral inverse stage and a
    // broadband ASIF on the left, while every stage on the right is inactive.
    startWithWindows(false);
    settings::ConfigModel& m = settings::Model();
    m.ChannelConfig = settings::cmStereoIndependent;
    m.BandwidthIndex = settings::bw3k2;
    m.NumFilters = 2;
    // A CR LF inside the description splits it into two description lines, each indented 15
    // spaces.
    m.SetupDescription = "Stereo\r\nadaptive";
    // Level mode 1 replaces the Left and Right level lines with the front panel sentence, so
    // InputLevelPos is left unset here.
    m.LevelControlMode = 1;
    m.InputHpfOn = 1;
    m.InputHpfCutoff = 120;
    m.LimiterOn = 1;
    // By the same maps as above, release 3 gives 1.0 seconds and threshold 1 gives -9dB, and AGC
    // release 2 gives 100 milliseconds and max gain 6 gives 35dB.
    m.LimiterRelease = 3;
    m.LimiterThreshold = 1;
    m.LimiterLinked = 0;
    m.OutputHpfOn = 0;
    m.OutputHpfCutoff = 500;
    m.AgcOn = 1;
    m.AgcRelease = 2;
    m.AgcMaxGain = 6;
    m.AgcLinked = 1;
    m.StageType[1] = settings::ftOneChAdaptive;
    m.StageActive[1] = 1;
    m.OneChFilterSize[1] = 144;
    m.OneChPredSpan[1] = 71;
    m.OneChMu[1] = 100;
    // In the expected text, auto normalise 0 shows as Fixed, condition 1 as "If Input >
    // Threshold", output 1 as Rejected and StageAdapt 0 as Freeze. The adaptive section is
    // followed by "%CO1".
    m.OneChAutoNormalize[1] = 0;
    m.OneChAdaptCondition[1] = 1;
    m.OneChThreshold[1] = -30;
    m.OneChProcOutput[1] = 1;
    m.StageAdapt[1] = 0;
    m.StageType[2] = settings::ftSpectralInverse;
    m.StageActive[2] = 1;
    // SifMode 1 prints as Attack Noise and SifShape 0 as Flat. The section ends with a blank line
    // and then "%SI2", where the digit is the stage number.
    m.SifMode[2] = 1;
    m.BlockAtten[2] = 16384;
    m.BlockOutputGain[2] = 16;
    m.SifLowerBin[2] = 9;
    m.SifUpperBin[2] = 398;
    m.SifShape[2] = 0;
    // Right stages 4 and 5 are inactive, so their lowpass and notch types leave only status lines.
    m.StageType[4] = settings::ftLowpass;
    m.StageActive[4] = 0;
    m.StageType[5] = settings::ftNotch;
    m.StageActive[5] = 0;
    m.BbType[1] = settings::bbAsif;
    m.BbActive[1] = 1;
    // The ASIF record of broadband stage 1 gives operation 2 as "Filter Operation:Attack Noise",
    // with no space after the colon, adaptOn as "Filter is Adapting" and shape 2 as Voice. The
    // noise limits print as stored, without a unit.
    settings::AsifSettings& asif = m.Asif[1];
    asif.operation = 2;
    asif.adaptOn = 1;
    asif.outputShape = 2;
    asif.lowerHz = 200;
    asif.upperHz = 3000;
    asif.autoGain = 0;
    // Broadband stage 1 takes its amount and gain from block 7, the same block as in the mono
    // test.
    m.BlockAtten[7] = 16384;
    m.BlockOutputGain[7] = 16;
    // The right broadband noise reducer is inactive and prints only its status.
    m.BbType[2] = settings::bbNoiseReducer;
    m.BbActive[2] = 0;
    m.EqType[1] = settings::eqGraphic20Band;
    m.EqActive[1] = 0;
    m.EqType[2] = settings::eqGraphic20Band;
    m.EqActive[2] = 0;
    showModel();

    const std::vector<std::string> expected = {
        "",
        "          Brimvale Master Control Version 3.1",
        "          Setup Report for 7 Mar 2026 14:05:09",
        "          Description:",
        "               Stereo",
        "               adaptive",
        "",
        "          System Settings:",
        "               Bandwidth: 3.2 kHz",
        "               Sample Frequency: 7.2000 kHz",
        "               Configuration: Stereo Independent",
        "               Number DSP Stages: 2",
        "               Number EQ Stages: 1",
        "               Adaptation: Active",
        "               Digital Channel Swap Disabled",
        "               Processor: In",
        "",
        "          Input Processor:",
        "               Input Levels: ",
        "                    Front panel controls used to set input level.",
        "               Input HPF: In",
        "                    Cutoff Frequency: 120 Hz",
        "               Limiter: In",
        "                    Limiter Release Time: 1.0 seconds",
        "                    Limiter Threshold: -9dB",
        "                    Limiters: Independent",
        "",
        "          DSP Processor: (follows below)",
        "",
        "          Output Processor:",
        "",
        "               Output HPF: Out",
        "                    Cutoff Frequency: 500 Hz",
        "",
        "               AGC: In",
        "                    AGC Release Time: 100 milliseconds",
        "                    AGC Boost Range: 35dB",
        "                    AGCs: Linked",
        "%NP",
        "",
        "               Left Filter 1 Status: Filter Active",
        "               Left Filter 1 Settings:",
        "                    Mode: 1-Ch Adaptive",
        "                    Filter Size: 144 taps (20.000 milliseconds)",
        "                    Prediction Span: 72 samples (10.000 milliseconds)",
        "                    Adapt Rate: Mu = 100 x 2^-14",
        "                    Adapt Mode: Fixed",
        "                    Filter Adapts: If Input > Threshold",
        "                    Threshold: -30dB",
        "                    Processor Output: Rejected",
        "                    Adapt/Freeze: Freeze",
        "%CO1",
        "",
        "               Left Filter 2 Status: Filter Active",
        "               Left Filter 2 Settings:",
        "                    Mode: Spectral Inverse",
        "                    Filter Operation: Attack Noise",
        "                    Filter Amount: 50 %",
        "                    Filter Output Gain: 0.0 dB",
        "                    Lower Noise Limit: 70 Hz",
        "                    Upper Noise Limit: 2805 Hz",
        "                    Output Shape: Flat",
        "",
        "%SI2",
        "",
        "               Right Filter 1 Status: Filter Inactive",
        "",
        "               Right Filter 2 Status: Filter Inactive",
        "",
        "               Left Filter Status: Broadband Filter Active",
        "               Left Filter Settings:",
        "                    Mode: ASIF",
        "                    Filter Operation:Attack Noise",
        "                    Filter is Adapting",
        "                    Output Shape: Voice",
        "                    Lower Noise Limit: 200",
        "                    Upper Noise Limit: 3000",
        "                    Filter Amount: 50",
        "                    Output Gain: 0.0",
        "",
        "%AS1",
        "",
        "",
        "               Right Filter Status: Broadband Filter Inactive",
        "",
        "               Left Equalizer Status: Equalizer Inactive",
        "",
        "               Right Equalizer Status: Equalizer Inactive",
    };
    bool ok = false;
    EXPECT_EQ(report(&ok), join(expected));
    EXPECT_TRUE(ok);
}

// Bandwidth 5.4 kHz (12000 Hz). Noise reducer of broadband stage 1 (blocks 7): amount
// 16384 / 32767 = 50.0015 %, shown "50"; gain word 32 = 20 log10(2) = 6.02 dB, shown "6.0"; the
// default noise record, so smoothing is off. Dual parametric of equaliser 1 (block 9): centre
// 0.1 x 12000 = 1200, width 1200 / 2 = 600.00, boost +6.0; 0.25 x 12000 = 3000, 3000 / 1.5 =
// 2000.00, -12.0.
TEST_F(GoldenReportTest, MonoWithNoiseReducerAndDualParametric)
{
    // Mono drops the Left and Right prefixes, so the text has "Filter 1 Status", "Filter Status"
    // and "Equalizer Status".
    startWithWindows(false);
    settings::ConfigModel& m = settings::Model();
    m.ChannelConfig = settings::cmMono;
    m.BandwidthIndex = settings::bw5k4;
    m.NumFilters = 1;
    m.SetupDescription = "Mono bench\r\nMic 2";
    m.LevelControlMode = 1;
    m.InputHpfOn = 0;
    m.InputHpfCutoff = 100;
    // With limiter and AGC off, their details are still listed: limiter index 0 gives 0.125
    // seconds and -6dB, and AGC index 0 gives 400 milliseconds and 5dB.
    m.LimiterOn = 0;
    m.LimiterRelease = 0;
    m.LimiterThreshold = 0;
    m.LimiterLinked = 1;
    m.OutputHpfOn = 1;
    m.OutputHpfCutoff = 250;
    m.AgcOn = 0;
    m.AgcRelease = 0;
    m.AgcMaxGain = 0;
    m.AgcLinked = 1;
    m.StageType[1] = settings::ftLowpass;
    m.StageActive[1] = 0;
    m.BbType[1] = settings::bbNoiseReducer;
    m.BbActive[1] = 1;
    m.BlockAtten[7] = 16384;
    m.BlockOutputGain[7] = 32;
    // The default noise record is filled for the chosen bandwidth, and with it the section shows
    // "Noise Smoothing: Inactive".
    settings::DefaultNoiseParams(m.BroadbandParams[1], m.BandwidthIndex);
    m.EqType[1] = settings::eqDualParametric;
    m.EqActive[1] = 1;
    // Each substage of block 9 takes its centre as a fraction of the rate and its width as centre
    // / Q. Boost prints with sign and one decimal, and an active word of -1 shows Active while 0
    // shows Inactive.
    m.BlockParCenter(9, 0) = 0.1f;
    m.BlockParQ(9, 0) = 2.0f;
    m.BlockParBoost(9, 0) = 6;
    m.BlockParActive(9, 0) = -1;
    m.BlockParCenter(9, 1) = 0.25f;
    m.BlockParQ(9, 1) = 1.5f;
    m.BlockParBoost(9, 1) = -12;
    m.BlockParActive(9, 1) = 0;
    // The rate a full configuration takes from the bandwidth.
    settings::GetSampleRateAndBandwidth(m, config::Limits().BandwidthHz, config::Limits().SampleRate);
    // Shown only after the rate and bandwidth limits are worked out, so the report reads 12.0000
    // kHz for this bandwidth.
    showModel();

    // Each substage block ends with its own blank line, so the text closes with an empty line
    // after Substage 2.
    const std::vector<std::string> expected = {
        "",
        "          Brimvale Master Control Version 3.1",
        "          Setup Report for 7 Mar 2026 14:05:09",
        "          Description:",
        "               Mono bench",
        "               Mic 2",
        "",
        "          System Settings:",
        "               Bandwidth: 5.4 kHz",
        "               Sample Frequency: 12.0000 kHz",
        "               Configuration: Mono",
        "               Number DSP Stages: 1",
        "               Number EQ Stages: 1",
        "               Adaptation: Active",
        "               Digital Channel Swap Disabled",
        "               Processor: In",
        "",
        "          Input Processor:",
        "               Input Levels: ",
        "                    Front panel controls used to set input level.",
        "               Input HPF: Out",
        "                    Cutoff Frequency: 100 Hz",
        "               Limiter: Out",
        "                    Limiter Release Time: 0.125 seconds",
        "                    Limiter Threshold: -6dB",
        "                    Limiters: Linked",
        "",
        "          DSP Processor: (follows below)",
        "",
        "          Output Processor:",
        "",
        "               Output HPF: In",
        "                    Cutoff Frequency: 250 Hz",
        "",
        "               AGC: Out",
        "                    AGC Release Time: 400 milliseconds",
        "                    AGC Boost Range: 5dB",
        "                    AGCs: Linked",
        "%NP",
        "",
        "               Filter 1 Status: Filter Inactive",
        "",
        "               Filter Status: Broadband Filter Active",
        "               Filter Settings:",
        "                    Mode: Noise Reducer",
        "                    Master Attenuation: 50",
        "                    Noise Smoothing: Inactive",
        "                    Output Gain: 6.0",
        "",
        "",
        "               Equalizer Status: Equalizer Active",
        "               Equalizer Settings:",
        "                    Mode: Dual Parametric",
        "                    Substage 1:",
        "                         Center Frequency: 1200Hz",
        "                         Width: 600.00Hz",
        "                         Boost/Cut: +6.0dB",
        "                         Active/Inactive: Active",
        "",
        "                    Substage 2:",
        "                         Center Frequency: 3000Hz",
        "                         Width: 2000.00Hz",
        "                         Boost/Cut: -12.0dB",
        "                         Active/Inactive: Inactive",
        "",
    };
    // As in the other tests, ok must come back true along with the exact text.
    bool ok = false;
    EXPECT_EQ(report(&ok), join(expected));
    EXPECT_TRUE(ok);
}

} // namespace
} // namespace reporttest
