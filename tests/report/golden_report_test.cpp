// Whole reports of the running program, byte for byte, worked out by hand: the main window's
// texts, the section dialogs' captions and every shown stage's section from its window.
#include "report/report_fixture.h"


namespace reporttest {
namespace {

using GoldenReportTest = ReportFixture;

std::string join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return text;
}

std::vector<std::string> repeat(int count, const std::function<std::string(int)>& line)
{
    std::vector<std::string> out;
    for (int k = 0; k < count; ++k)
        out.push_back(line(k));
    return out;
}

TEST_F(GoldenReportTest, StereoIndependentWithFixedFiltersEqualisersAndNoiseEq)
{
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
    m.LimiterOn = 1;
    m.LimiterRelease = 1;
    m.LimiterThreshold = 2;
    m.LimiterLinked = 1;
    m.OutputHpfOn = 0;
    m.OutputHpfCutoff = 200;
    m.AgcOn = 1;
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
    m.StageType[4] = settings::ftComb;
    m.StageActive[4] = 0;
    m.StageType[5] = settings::ftGraphic20Band;
    m.StageActive[5] = 1;
    m.GraphicGains(5, 0) = 12;
    m.GraphicGains(5, 11) = 40;
    m.BbType[1] = settings::bbNoiseEq;
    m.BbActive[1] = 0;
    m.BbType[2] = settings::bbNoiseEq;
    m.BbActive[2] = 1;
    m.NoiseEqReduction(2, 0) = 0.5f;
    m.EqType[1] = settings::eqSpectralGraphic;
    m.EqActive[1] = 1;
    m.EqType[2] = settings::eqGraphic20Band;
    m.EqActive[2] = 0;
    showModel();

    // Band k of the noise EQ lies at (2.75 + 6k) x 7200 / 256 Hz.
    const char* const noiseBands[20] = {"77",   "246",  "415",  "584",  "752",  "921",  "1090",
                                        "1259", "1427", "1596", "1765", "1934", "2102", "2271",
                                        "2440", "2609", "2777", "2946", "3115", "3284"};
    const char* const graphicBands[20] = {"40",   "120",  "200",  "280",  "360",  "440",  "520",
                                          "600",  "680",  "740",  "880",  "1.1k", "1.3k", "1.5k",
                                          "1.8k", "2.0k", "2.2k", "2.5k", "2.7k", "3.0k"};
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
    for (const std::string& l : repeat(20, [&](int k) {
             const char* gain = k == 0 ? "-12" : k == 11 ? "-40" : "0";
             return std::string(25, ' ') + graphicBands[k] + "Hz Band Gain: " + gain + "dB";
         }))
        expected.push_back(l);
    for (const char* l : {"", "               Left Filter Status: Broadband Filter Inactive", "",
                          "               Right Filter Status: Broadband Filter Active",
                          "               Right Filter Settings:", "                    Mode: Noise EQ",
                          "                    Slider Settings:"})
        expected.push_back(l);
    for (const std::string& l : repeat(20, [&](int k) {
             return std::string(25, ' ') + noiseBands[k] + " Hz Band Reduction: " + (k == 0 ? "50" : "0") + "%";
         }))
        expected.push_back(l);
    for (const char* l : {"", "                    Noise Smoothing: Inactive", "                    Output Gain: 0.0", "",
                          "", "               Left Equalizer Status: Equalizer Active",
                          "               Left Equalizer Settings:", "                    Mode: Spectral Graphic",
                          "%EG1", "", "               Right Equalizer Status: Equalizer Inactive"})
        expected.push_back(l);
    bool ok = false;
    EXPECT_EQ(report(&ok), join(expected));
    EXPECT_TRUE(ok);
}

} // namespace
} // namespace reporttest
