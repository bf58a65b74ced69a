/*
 * Sends the unit only the part of the configuration that differs from what it was last sent.
 * Walk::run rebuilds the device state from the model, then steps through the command groups in a
 * fixed order. Most steps compare a value with its Sent shadow in DeviceShadow using Differs, send
 * the packed word when they differ, and record the value with take whether or not the command was
 * answered. Resizes, bandwidth changes and broadband clears report their outcome as an Exchange,
 * so the program's picture of the unit's filters follows what happened. InvalidateDeviceShadow
 * resets every shadow so that the next pass sends everything.
 */
#include "config/send_config.h"

#include "config/broadband.h"
#include "config/dsp_fit.h"
#include "config/kept_filters.h"
#include "config/onboard_design.h"
#include "config/routing.h"
#include "config/stage_coefs.h"
#include "config/stage_mapping.h"
#include "device/configuration_under_way.h"
#include "device/link_state.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace config {

namespace {

// Unit commands of the walk.
enum UnitCommand : int {
    cmdRateAndInputLevel = 0,
    cmdInputLevelRight = 1,
    cmdLimiterSwitches = 4,
    cmdHpfSwitches = 5,
    cmdSwitchWord6 = 6,
    cmdSwitchWord7 = 7,
    cmdLimiterThreshold = 8,
    cmdInputHpfCutoff = 17,
    cmdOutputHpfCutoff = 18,
    cmdAgcSwitches = 19,
    cmdAgcMaxGain = 20,
    cmdBlockRouting = 31,  // + block 1..8
    cmdEqInputAndTrace1 = 40,
    cmdEqInputAndTrace2 = 41,
    cmdOutputRouting = 42,
    cmdBlockDelay = 42,    // + block 1..6
    cmdBlockAdaptRate = 55, // + block 1..6
    cmdAdaptConditions = 64,
    cmdAdaptThreshold = 65, // + block 1..6
    cmdAutoNormalize = 74,
    cmdBlockAmount = 74,   // + block 1..8
    cmdBlockModes1To5 = 85,
    cmdBlockModes6To10 = 86,
    cmdExtraDspStages = 87,
    cmdAdaptiveBlocks = 88,
    cmdResizeBlocks = 89,
    cmdBlockOutputGain = 104, // + block 1..8
    cmdBroadbandClear = 113,
    cmdLevelControlMode = 129,
    cmdAnalyzerRunClear = 150,
    cmdAnalyzerAveraging = 151,
    cmdAnalyzerGain1 = 157,
    cmdAnalyzerGain2 = 158,
};

// Sent as both block mode words before a resize or a rate change, so that no block runs while
// lengths change.
constexpr std::uint16_t kAllBlocksOff = 0x7FFF;
// Fills the low 12 bits of the switch words, whose own settings sit only in bits 12 to 15.
constexpr std::uint16_t kSwitchesIdle = 0xFFF;

// A field's value, saturated to its width: a value that does not fit is never wrapped.
int field(int v, int maxValue) { return std::clamp(v, 0, maxValue); }
// Keeps bit 0 only, so a flag stored as -1 counts as 1 and a value of 2 counts as 0.
int flag(int v) { return v & 1; }

// Records v as sent, converted to the shadow's type; the steps take after sending whatever the
// send returned.
template <class T, class V> void take(Sent<T>& s, V v) { s = static_cast<T>(v); }

template <long Lo, long Hi, class T> void unsetAll(common::IndexedArray<Sent<T>, Lo, Hi>& a)
{
    for (auto& s : a)
        s.reset();
}

// Resets every column Lo2..Hi2 of one row, so each entry of that row differs on the next compare.
template <long Lo1, long Hi1, long Lo2, long Hi2, class T>
void unsetRow(common::IndexedArray2<Sent<T>, Lo1, Hi1, Lo2, Hi2>& a, long row)
{
    for (long j = Lo2; j <= Hi2; ++j)
        a(row, j).reset();
}

// Each word has its low 12 bits clear, so the input level can be OR'ed in. Any unknown index, 0
// included, gets the default word, and only index 4 has an alternative, chosen by
// limits.UseAltRateCode.
std::uint16_t rateCode(int bandwidthIndex, bool alternative)
{
    switch (bandwidthIndex) {
    case 1: return 0xB000;
    case 2: return 0xC000;
    case 3: return 0xD000;
    case 4: return alternative ? 0x5000 : 0xE000;
    case 5: return 0xF000;
    default: return 0x9000;
    }
}

// Any threshold outside 0..3 sends the word for 0.
int limiterThresholdWord(int threshold)
{
    static const int words[4] = {10362, 7336, 5193, 3677};
    return threshold >= 0 && threshold <= 3 ? words[threshold] : words[0];
}

int agcMaxGainCode(int maxGain)
{
    static const int codes[7] = {2303, 1295, 728, 410, 230, 130, 73};
    // Gains 1..6 index the table directly; 0 and any value outside that range send codes[0].
    return maxGain >= 1 && maxGain <= 6 ? codes[maxGain] : codes[0];
}

int analyzerGainWord(int gainDb)
{
    // Converts decibels to a linear gain with 128 as unity, then rounds and saturates to 16 bits.
    // For example, 0 dB gives 128, and 6 dB gives 10^0.3 × 128 ≈ 255.4, which is sent as 255.
    const double w = std::nearbyint(std::pow(10.0, gainDb / 20.0) * 128.0);
    return static_cast<int>(std::clamp(w, 0.0, 65535.0));
}

// Highest value each block's delay field holds.
constexpr const auto& kDelayMask = BlockDelayFieldMax;

// Runs one configuration pass. It holds references to the context's model, device state and
// shadow, and each private step updates the shadow as it sends.
class Walk {
public:
    explicit Walk(SendContext& c) : c_(c), m_(c.model), d_(c.device), o_(c.shadow) {}

    void run(int mode);

private:
    // Each step reads the values it sends once, before the command waits, and records those: a
    // box committed by a focus-out during the wait changes the model, and that edit stays
    // pending for the next pass instead of passing for sent.
    bool send(int command, int value)
    {
        // Only the low 16 bits reach the unit; the result is whatever IssueCommand reports.
        return c_.senders.IssueCommand(command, static_cast<std::uint16_t>(value & 0xFFFF));
    }
    // A command that changes what the unit's filters hold: how it ended decides what the program
    // may assume of them.
    Exchange exchange(int command, int value)
    {
        // The link is read before the send, so a failure with the link open counts as unanswered
        // and a failure without one counts as not tried.
        const bool open = device::Link().Connected != 0;
        if (send(command, value))
            return Exchange::taken;
        return open ? Exchange::unanswered : Exchange::notTried;
    }
    // One value with a command of its own: sent as word(value) when it differs from what was
    // last sent, and recorded as sent.
    template <class T, class Word> void sendChanged(Sent<T>& sent, int16_t value, int command, Word word)
    {
        // The shadow takes the value even when nothing differed or the send failed.
        if (Differs(sent, value))
            send(command, word(value));
        take(sent, value);
    }
    int rateAndLevel(int leftLevel) const
    {
        // The rate code fills the top bits and the left level, saturated to 0..255, fills the low
        // byte. For example, index 2 with level 40 gives 0xC000 | 40.
        return rateCode(m_.BandwidthIndex, c_.limits.UseAltRateCode != 0) | field(leftLevel, 255);
    }
    void unsetDesigns(int lastBlock)
    {
        // Resetting the algorithm shadows makes onboardDesigns see a difference and synthesize
        // those blocks again.
        for (int b = 1; b <= lastBlock; ++b)
            o_.OldBlockAlgorithm[b].reset();
    }
    void unsetModesAndDesigns()
    {
        // Resets the designs of all ten blocks and every mode, so both block mode words and every
        // design go out later in the pass.
        unsetDesigns(10);
        unsetAll(o_.OldBlockMode);
    }

    void levelControlMode();
    void lengthCodes();
    void broadbandData();
    void gainsAndNormalize();
    void delays();
    void adaptConditionsAndThresholds();
    void adaptRates();
    void routing();
    void outputRouting();
    void hpfCutoffs();
    void longValues();
    void limiter();
    void extraStagesAndAdaptive();
    void bandwidthChange();
    void resize();
    void designEmptiedBlocks(const std::function<bool(int block)>& emptied);
    void broadbandClear();
    void inputLevels();
    void blockModes();
    void onboardDesigns();
    void amounts();
    void pcTaps();
    void equalisers();
    void agc();
    void analyzer();

    bool blockDesignValuesChanged(int b);

    SendContext& c_;
    settings::ConfigModel& m_;
    DeviceState& d_;
    DeviceShadow& o_;
    // This pass clears every broadband solution after the records go: none is sent before it.
    bool clearsAllSolutions_ = false;
};

void Walk::run(int mode)
{
    // Cleared before the first command waits, so an edit made meanwhile keeps its countdown.
    RefreshCountdown() = 0;
    // The equaliser blocks' length codes are set on every pass, so lengthCodes compares them with
    // the shadow like the others.
    d_.BlockLengthCode[9] = 245;
    d_.BlockLengthCode[10] = 245;
    // Cleared before the build, so pcTaps sends only blocks flagged later in this pass.
    for (int b = 1; b <= 6; ++b)
        d_.CoefsPending[b] = 0;
    // A full pass forgets every shadow and asks every stage for a build before BuildDeviceStages
    // runs.
    if (mode == smFull) {
        InvalidateDeviceShadow(d_, o_);
        for (int s = 1; s <= 6; ++s)
            d_.BuildRequested[s] = -1;
    }
    BuildDeviceStages(m_, c_.limits, d_, o_);
    if (d_.CoefDisplayStale != 0) {
        c_.ui.CoefDisplayInitialize();
        d_.CoefDisplayStale = 0;
    }
    // Sizes change by more paths than those that mark the display stale.
    c_.ui.CoefDisplayFollowSize();
    // Read before bandwidthChange takes the new index. broadbandData runs first and must know that
    // a clear later in this pass will wipe every solution.
    clearsAllSolutions_ = Differs(o_.OldBandwidthIndex, m_.BandwidthIndex);
    // The order matters. routing sends the trace taps. outputRouting compares OldProcEnabled,
    // which only agc records. bandwidthChange and resize unset what blockModes and onboardDesigns
    // then resend.
    levelControlMode();
    lengthCodes();
    broadbandData();
    gainsAndNormalize();
    delays();
    adaptConditionsAndThresholds();
    adaptRates();
    routing();
    outputRouting();
    hpfCutoffs();
    longValues();
    limiter();
    extraStagesAndAdaptive();
    bandwidthChange();
    resize();
    broadbandClear();
    inputLevels();
    blockModes();
    onboardDesigns();
    amounts();
    pcTaps();
    equalisers();
    agc();
    analyzer();
}

void Walk::levelControlMode()
{
    sendChanged(o_.OldLevelControlMode, m_.LevelControlMode, cmdLevelControlMode,
                [](int mode) { return mode == 0 ? 0x60 : 0x70; });
}

void Walk::lengthCodes()
{
    // Each pair of blocks shares one command, with the first block in the high byte: blocks 1–2
    // use 51, 3–4 use 52, 5–6 use 53, and 9–10 use 55. For example, codes 10 and 20 send 10 × 256
    // + 20 = 2580.
    static const int pairs[4][2] = {{1, 51}, {3, 52}, {5, 53}, {9, 55}};
    for (const auto& p : pairs) {
        const int a = p[0];
        const bool firstChanged = Differs(o_.OldBlockLengthCode[a], d_.BlockLengthCode[a]);
        const bool secondChanged = Differs(o_.OldBlockLengthCode[a + 1], d_.BlockLengthCode[a + 1]);
        if (!firstChanged && !secondChanged)
            continue;
        // Both codes go out even when only one changed, since they share the word.
        send(p[1], field(d_.BlockLengthCode[a], 255) * 256 + field(d_.BlockLengthCode[a + 1], 255));
        for (int b : {a, a + 1}) {
            if (b == a ? !firstChanged : !secondChanged)
                continue;
            take(o_.OldBlockLengthCode[b], d_.BlockLengthCode[b]);
            // Only blocks 1..6 are marked for resize() later in this pass; blocks 9 and 10 are
            // not.
            if (b <= 6)
                d_.LengthChanged[b] = 1;
        }
    }
}

void Walk::broadbandData()
{
    for (int k = 1; k <= 2; ++k) {
        // Only a stage flagged -1 is sent.
        if (d_.BroadbandChanged[k] != -1)
            continue;
        d_.BroadbandChanged[k] = 0; // an edit made while the packets wait flags the stage again
        c_.senders.BroadbandFilterChanging(k);
        PrepareBroadbandData(m_, d_, k);
        // Noise reducer and noise equaliser types go through UploadSpecSubValues and skip the ASIF
        // record and its solution.
        if (m_.BbType[k] == settings::bbNoiseReducer || m_.BbType[k] == settings::bbNoiseEq) {
            c_.senders.UploadSpecSubValues(k);
            continue;
        }
        // The solution goes only where the unit must be given it, never over what it learned.
        const bool solution = !clearsAllSolutions_ && SolutionOwed(m_, d_, k);
        const bool open = device::Link().Connected != 0;
        const bool sent = c_.senders.UploadAsifValues(k, solution);
        // The outcome is reported only when a solution was due: taken, unanswered with the link
        // open, or not tried without a link.
        if (solution)
            SolutionSent(m_, k, sent ? Exchange::taken : open ? Exchange::unanswered : Exchange::notTried);
    }
}

void Walk::gainsAndNormalize()
{
    for (int b = 1; b <= 8; ++b) {
        if (Differs(o_.OldBlockGain[b], d_.BlockGain[b]))
            send(cmdBlockOutputGain + b, d_.BlockGain[b]);
        take(o_.OldBlockGain[b], d_.BlockGain[b]);
    }
    bool any = false;
    int bits = 0;
    for (int b = 1; b <= 8; ++b) {
        any = any || Differs(o_.OldAutoNormalize[b], d_.BlockAutoNormalize[b]);
        // Block b's flag sits at bit 8 - b, so block 1 is 0x80 and block 8 is bit 0. All eight
        // share one word, so any change resends it.
        bits |= flag(d_.BlockAutoNormalize[b]) << (8 - b);
    }
    if (any)
        send(cmdAutoNormalize, bits);
    for (int b = 1; b <= 8; ++b)
        take(o_.OldAutoNormalize[b], d_.BlockAutoNormalize[b]);
}

void Walk::delays()
{
    for (int b = 1; b <= 6; ++b) {
        if (Differs(o_.OldBlockDelay[b], d_.BlockDelay[b]))
            send(cmdBlockDelay + b, field(d_.BlockDelay[b], kDelayMask[b]));
        take(o_.OldBlockDelay[b], d_.BlockDelay[b]);
    }
}

void Walk::adaptConditionsAndThresholds()
{
    for (int group = 0; group < 2; ++group) {
        bool any = false;
        int bits = 0;
        for (int i = 0; i < 4; ++i) {
            const int b = 4 * group + 1 + i;
            any = any || Differs(o_.OldAdaptCondition[b], d_.BlockAdaptCondition[b]);
            // Blocks 1..4 go by command 64 and blocks 5..8 by 65, four bits each, with the group's
            // first block highest. For example, conditions 1, 2, 3, 4 give 0x1234.
            bits |= field(d_.BlockAdaptCondition[b], 15) << (12 - 4 * i);
        }
        if (any)
            send(cmdAdaptConditions + group, bits);
        for (int i = 0; i < 4; ++i)
            take(o_.OldAdaptCondition[4 * group + 1 + i], d_.BlockAdaptCondition[4 * group + 1 + i]);
    }
    for (int b = 1; b <= 6; ++b) {
        if (Differs(o_.OldAdaptThreshold[b], d_.BlockAdaptThreshold[b]))
            send(cmdAdaptThreshold + b, d_.BlockAdaptThreshold[b]);
        take(o_.OldAdaptThreshold[b], d_.BlockAdaptThreshold[b]);
    }
}

void Walk::adaptRates()
{
    for (int b = 1; b <= 6; ++b) {
        if (Differs(o_.OldBlockMu[b], d_.BlockMu[b]) || Differs(o_.OldBlockShortCode[b], d_.BlockShortCode[b])) {
            const bool adapting = d_.BlockAdapt[b] != 0 && m_.AdaptEnabled != 0;
            // The short code goes in bits 11..15 and the rate in bits 0..10; the rate is sent as 0
            // when the block does not adapt or adaptation is off overall.
            send(cmdBlockAdaptRate + b,
                 field(d_.BlockShortCode[b], 31) << 11 | (adapting ? field(d_.BlockMu[b], 2047) : 0));
        }
        take(o_.OldBlockMu[b], d_.BlockMu[b]);
        take(o_.OldBlockShortCode[b], d_.BlockShortCode[b]);
    }
}

void Walk::routing()
{
    for (int b = 1; b <= 8; ++b) {
        if (Differs(o_.OldInputCode[b], d_.BlockInputCode[b]) || Differs(o_.OldOwnCode[b], d_.BlockOwnCode[b]) ||
            Differs(o_.OldInput2Code[b], d_.BlockInput2Code[b]))
            send(cmdBlockRouting + b, field(d_.BlockInputCode[b], 31) * 1024 + field(d_.BlockOwnCode[b], 31) * 32 +
                                          field(d_.BlockInput2Code[b], 31));
        take(o_.OldInputCode[b], d_.BlockInputCode[b]);
        take(o_.OldOwnCode[b], d_.BlockOwnCode[b]);
        take(o_.OldInput2Code[b], d_.BlockInput2Code[b]);
    }
    const int16_t tap1 = m_.SpecSettings.trace1TapCode;
    const int16_t tap2 = m_.SpecSettings.trace2TapCode;
    // The equaliser input words also carry the analyser trace taps, so a change in any of the four
    // values resends both words.
    if (Differs(o_.OldEqInputCode[1], d_.EqInputCode[1]) || Differs(o_.OldEqInputCode[2], d_.EqInputCode[2]) ||
        Differs(o_.OldTrace1TapCode, tap1) || Differs(o_.OldTrace2TapCode, tap2)) {
        send(cmdEqInputAndTrace1, field(d_.EqInputCode[1], 31) * 1024 + field(tap1, 31));
        send(cmdEqInputAndTrace2, field(d_.EqInputCode[2], 31) * 1024 + field(tap2, 31));
    }
    take(o_.OldEqInputCode[1], d_.EqInputCode[1]);
    take(o_.OldEqInputCode[2], d_.EqInputCode[2]);
    take(o_.OldTrace1TapCode, tap1);
    take(o_.OldTrace2TapCode, tap2);
}

void Walk::outputRouting()
{
    const int16_t inputHpfOn = m_.InputHpfOn;
    const int16_t outputHpfOn = m_.OutputHpfOn;
    const int16_t swap = m_.ChannelSwap;
    // OldProcEnabled is compared here but recorded only in agc, later in the pass, so a processing
    // switch also resends the AGC word.
    if (Differs(o_.OldEqTapCode[1], d_.EqTapCode[1]) || Differs(o_.OldEqTapCode[2], d_.EqTapCode[2]) ||
        Differs(o_.OldProcEnabled, m_.ProcEnabled) || Differs(o_.OldInputHpfOn, inputHpfOn) ||
        Differs(o_.OldOutputHpfOn, outputHpfOn) || Differs(o_.OldChannelSwap, swap)) {
        // Bit 15 is set in Stereo Linked and bit 14 when the channels are swapped; the two
        // equaliser tap codes fill bits 5..9 and 0..4.
        int word = (m_.ChannelConfig == settings::cmStereoLinked ? 0x8000 : 0) | (swap == 1 ? 0x4000 : 0);
        word |= field(d_.EqTapCode[1], 31) << 5 | field(d_.EqTapCode[2], 31);
        send(cmdOutputRouting, word);
        // With processing on, the HPF switches take bits 15 and 14 and words 6 and 7 go out idle;
        // with processing off, only an idle HPF word is sent.
        if (m_.ProcEnabled != 0) {
            send(cmdHpfSwitches, flag(inputHpfOn) << 15 | flag(outputHpfOn) << 14 | kSwitchesIdle);
            send(cmdSwitchWord6, kSwitchesIdle);
            send(cmdSwitchWord7, kSwitchesIdle);
        } else {
            send(cmdHpfSwitches, kSwitchesIdle);
        }
    }
    take(o_.OldEqTapCode[1], d_.EqTapCode[1]);
    take(o_.OldEqTapCode[2], d_.EqTapCode[2]);
    take(o_.OldInputHpfOn, inputHpfOn);
    take(o_.OldOutputHpfOn, outputHpfOn);
    take(o_.OldChannelSwap, swap);
}

void Walk::hpfCutoffs()
{
    const int16_t input = m_.InputHpfCutoff;
    const int16_t output = m_.OutputHpfCutoff;
    // The two cutoffs are always resent together.
    if (Differs(o_.OldInputHpfCutoff, input) || Differs(o_.OldOutputHpfCutoff, output)) {
        send(cmdInputHpfCutoff, input);
        send(cmdOutputHpfCutoff, output);
    }
    take(o_.OldInputHpfCutoff, input);
    take(o_.OldOutputHpfCutoff, output);
}

void Walk::longValues()
{
    for (int i = 1; i <= 4; ++i) {
        const std::int32_t v = d_.LongDeviceValue[i];
        if (Differs(o_.OldLongDeviceValue[i], v)) {
            // Each 32-bit value is sent as two halves by commands 7 + 2i and 8 + 2i, so value 1
            // uses commands 9 and 10. For example, 70000 sends 1, then 4464.
            send(7 + 2 * i, v / 65536);
            send(8 + 2 * i, v % 65536);
        }
        take(o_.OldLongDeviceValue[i], v);
    }
}

void Walk::limiter()
{
    const int16_t on = m_.LimiterOn;
    const int16_t linked = LinkInUnit(m_.ChannelConfig, m_.LimiterLinked);
    const int16_t release = m_.LimiterRelease;
    if (Differs(o_.OldLimiterOn, on) || Differs(o_.OldLimiterLinked, linked) || Differs(o_.OldLimiterRelease, release))
        send(cmdLimiterSwitches, flag(on) << 15 | flag(linked) << 14 | (3 - field(release, 3)) << 12 | kSwitchesIdle);
    take(o_.OldLimiterOn, on);
    take(o_.OldLimiterLinked, linked);
    take(o_.OldLimiterRelease, release);
    sendChanged(o_.OldLimiterThreshold, m_.LimiterThreshold, cmdLimiterThreshold, limiterThresholdWord);
}

void Walk::extraStagesAndAdaptive()
{
    const auto& extra = c_.limits.ExtraDspStages;
    bool any = false;
    for (int b = 1; b <= 6; ++b)
        any = any || Differs(o_.OldExtraDspStages[b], extra[b]);
    if (any)
        send(cmdExtraDspStages, field(extra[1], 7) << 13 | field(extra[2], 7) << 10 | field(extra[3], 7) << 7 |
                                    field(extra[4], 7) << 4 | field(extra[5], 3) << 2 | field(extra[6], 3));
    for (int b = 1; b <= 6; ++b)
        take(o_.OldExtraDspStages[b], extra[b]);

    any = false;
    int bits = 0;
    for (int b = 1; b <= 8; ++b) {
        any = any || Differs(o_.OldBlockAdaptive[b], d_.BlockAdaptive[b]);
        // Same layout as the normalise word: block b at bit 8 - b.
        bits |= flag(d_.BlockAdaptive[b]) << (8 - b);
    }
    if (any)
        send(cmdAdaptiveBlocks, bits);
    for (int b = 1; b <= 8; ++b)
        take(o_.OldBlockAdaptive[b], d_.BlockAdaptive[b]);
}

void Walk::bandwidthChange()
{
    if (!Differs(o_.OldBandwidthIndex, m_.BandwidthIndex))
        return;
    // The unit restarts at the new rate with every block off, resized and cleared; the rest of
    // the pass switches the blocks on again and resends every design.
    const int16_t bandwidth = m_.BandwidthIndex;
    // The blocks are switched off before the rate changes and the resize.
    send(cmdBlockModes1To5, kAllBlocksOff);
    send(cmdBlockModes6To10, kAllBlocksOff);
    const int16_t left = m_.InputLevelPos[0];
    send(cmdRateAndInputLevel, rateAndLevel(left));
    take(o_.OldBandwidthIndex, bandwidth);
    take(o_.OldInputLevelPos[0], left);
    // Mask 255 marks every block emptied; the resize's outcome tells BlocksEmptied what the unit's
    // filters may still hold.
    BlocksEmptied(m_, 255, exchange(cmdResizeBlocks, 255), false);
    c_.senders.BroadbandFilterChanging(0);
    // That cleared both broadband stages: a clear asked for them is done.
    SolutionsCleared(m_, d_, 3, exchange(cmdBroadbandClear, 255));
    // Cleared so that resize() does not resize again in this pass.
    for (int b = 1; b <= 6; ++b)
        d_.LengthChanged[b] = 0;
    // Every program-designed stage's block gets a fresh design.
    designEmptiedBlocks([](int) { return true; });
    unsetModesAndDesigns();
    // Makes analyzer() send the run word again at the end of the pass.
    o_.OldAnalyzerRun.reset();
}

void Walk::resize()
{
    int bits = 0;
    bool any = false;
    for (int b = 1; b <= 6; ++b) {
        any = any || d_.LengthChanged[b] != 0;
        // Uses the same bit layout as bandwidthChange's mask. For example, blocks 1 and 3 give
        // 0x80 | 0x20 = 0xA0.
        bits |= flag(d_.LengthChanged[b]) << (8 - b);
    }
    if (!any)
        return;
    send(cmdBlockModes1To5, kAllBlocksOff);
    send(cmdBlockModes6To10, kAllBlocksOff);
    BlocksEmptied(m_, bits, exchange(cmdResizeBlocks, bits), true);
    designEmptiedBlocks([bits](int b) { return (bits >> (8 - b) & 1) != 0; });
    for (int b = 1; b <= 6; ++b)
        d_.LengthChanged[b] = 0;
    unsetModesAndDesigns();
}

// A resize empties a block: a program-designed stage's block without a design in this pass gets
// one from the stage's data, so that it ends the pass running the filter its window shows.
void Walk::designEmptiedBlocks(const std::function<bool(int block)>& emptied)
{
    const int16_t config = m_.ChannelConfig;
    for (int s = 1; s <= 6; ++s) {
        if (!emptied(BlockOfStage(config, s)))
            continue;
        // In Stereo Linked the left stage's block carries the taps of both channels.
        const int stage = config == settings::cmStereoLinked && s > 3 ? s - 3 : s;
        const int block = BlockOfStage(config, stage);
        // A block whose taps are already pending, or a stage that is not PC-designed, is left
        // alone.
        if (d_.CoefsPending[block] != 0 || !IsPcDesignedType(m_.StageType[stage]))
            continue;
        // Set to -1, as a full pass does for every stage.
        d_.BuildRequested[stage] = -1;
        SynthesizeStageCoefs(m_, c_.limits, d_, stage, block);
    }
}

void Walk::broadbandClear()
{
    // Returns when neither stage is flagged -1.
    if (d_.BroadbandClear[1] != -1 && d_.BroadbandClear[2] != -1)
        return;
    for (int k = 1; k <= 2; ++k)
        if (d_.BroadbandClear[k] == -1)
            c_.senders.BroadbandFilterChanging(k);
    // flag(-1) is 1, so both stages flagged give 3 and stage 2 alone gives 2.
    const int bits = flag(d_.BroadbandClear[1]) | flag(d_.BroadbandClear[2]) << 1;
    SolutionsCleared(m_, d_, bits, exchange(cmdBroadbandClear, bits));
}

void Walk::inputLevels()
{
    // The left level shares command 0 with the rate code, so that word carries both.
    sendChanged(o_.OldInputLevelPos[0], m_.InputLevelPos[0], cmdRateAndInputLevel,
                [this](int16_t left) { return rateAndLevel(left); });
    sendChanged(o_.OldInputLevelPos[1], m_.InputLevelPos[1], cmdInputLevelRight,
                [](int16_t right) { return field(right, 255); });
}

// Any other equaliser type runs as FIR.
int eqBlockMode(int eqType)
{
    if (eqType == settings::eqDualParametric)
        return bmParametric;
    if (eqType == settings::eqCompressorExpander)
        return bmCompressor;
    return bmFir;
}

void Walk::blockModes()
{
    bool any = false;
    int word = 0;
    for (int b = 1; b <= 5; ++b) {
        any = any || Differs(o_.OldBlockMode[b], d_.BlockMode[b]);
        // Block 1 takes bits 12..14 and block 5 takes bits 0..2.
        word |= field(d_.BlockMode[b], 7) << (3 * (5 - b));
    }
    if (any) {
        send(cmdBlockModes1To5, word);
        for (int b = 1; b <= 5; ++b)
            take(o_.OldBlockMode[b], d_.BlockMode[b]);
        // A mode change unsets the designs of blocks 1..6 so onboardDesigns resends them.
        unsetDesigns(6);
    }

    // Blocks 9 and 10 take their modes from the equaliser types on every pass; Mono switches block
    // 10 off.
    d_.BlockMode[9] = static_cast<int16_t>(eqBlockMode(m_.EqType[1]));
    d_.BlockMode[10] =
        static_cast<int16_t>(m_.ChannelConfig == settings::cmMono ? bmOff : eqBlockMode(m_.EqType[2]));
    if (Differs(o_.OldBlockMode[6], d_.BlockMode[6]) || Differs(o_.OldBlockMode[9], d_.BlockMode[9]) ||
        Differs(o_.OldBlockMode[10], d_.BlockMode[10])) {
        // Block 6 takes bits 12..14 and blocks 9 and 10 take bits 3..5 and 0..2; blocks 7 and 8
        // have no field here.
        send(cmdBlockModes6To10,
             field(d_.BlockMode[6], 7) << 12 | field(d_.BlockMode[9], 7) << 3 | field(d_.BlockMode[10], 7));
        for (int b : {6, 9, 10})
            take(o_.OldBlockMode[b], d_.BlockMode[b]);
        unsetDesigns(10);
    }
}

bool Walk::blockDesignValuesChanged(int b)
{
    bool any = false;
    auto check = [&](auto& shadow, auto value) {
        // Every field is compared and takes its value even after an earlier difference, so the
        // next pass compares against this one.
        any = Differs(shadow, value) || any;
        take(shadow, value);
    };
    for (int k = 0; k <= 19; ++k)
        check(o_.OldGraphicGains(b, k), m_.BlockGraphicGains(b, k));
    for (int s = 0; s <= 3; ++s) {
        check(o_.OldParCenter(b, s), m_.BlockParCenter(b, s));
        check(o_.OldParQ(b, s), m_.BlockParQ(b, s));
        check(o_.OldParBoost(b, s), m_.BlockParBoost(b, s));
        check(o_.OldParActive(b, s), m_.BlockParActive(b, s));
    }
    check(o_.OldCompThresh[b], m_.BlockCompThresh[b]);
    check(o_.OldLimitThresh[b], m_.BlockLimitThresh[b]);
    check(o_.OldCompRatio[b], m_.BlockCompRatio[b]);
    check(o_.OldExpRatio[b], m_.BlockExpRatio[b]);
    check(o_.OldAttack[b], m_.BlockAttack[b]);
    check(o_.OldRelease[b], m_.BlockRelease[b]);
    check(o_.OldParInputAtten[b], m_.BlockParInputAtten[b]);
    return any;
}

void Walk::onboardDesigns()
{
    for (int b = 1; b <= 10; ++b) {
        const bool valuesChanged = blockDesignValuesChanged(b);
        const bool designChanged = Differs(o_.OldBlockAlgorithm[b], d_.BlockAlgorithm[b]) ||
                                   Differs(o_.OldDesignWord1[b], d_.DesignWord1[b]) ||
                                   Differs(o_.OldDesignWord2[b], d_.DesignWord2[b]) ||
                                   Differs(o_.OldDesignWord3[b], d_.DesignWord3[b]) ||
                                   Differs(o_.OldDesignWord4[b], d_.DesignWord4[b]);
        // A design is synthesized only for a block with an algorithm. The shadows are taken either
        // way, so choosing an algorithm later shows up as a change.
        if ((valuesChanged || designChanged) && d_.BlockAlgorithm[b] != odNone)
            c_.senders.SynthesizeOnboard(b);
        take(o_.OldBlockAlgorithm[b], d_.BlockAlgorithm[b]);
        take(o_.OldDesignWord1[b], d_.DesignWord1[b]);
        take(o_.OldDesignWord2[b], d_.DesignWord2[b]);
        take(o_.OldDesignWord3[b], d_.DesignWord3[b]);
        take(o_.OldDesignWord4[b], d_.DesignWord4[b]);
    }
}

void Walk::amounts()
{
    for (int b = 1; b <= 8; ++b) {
        if (Differs(o_.OldBlockAmount[b], d_.BlockAmount[b]))
            send(cmdBlockAmount + b, d_.BlockAmount[b]);
        take(o_.OldBlockAmount[b], d_.BlockAmount[b]);
    }
}

void Walk::pcTaps()
{
    for (int b = 1; b <= 6; ++b) {
        if (d_.CoefsPending[b] == 0)
            continue;
        // The pending flag is cleared once the taps have been handed to the sender.
        c_.senders.SendFilterCoefficients(b, GeneralTaps);
        d_.CoefsPending[b] = 0;
    }
}

void Walk::equalisers()
{
    for (int e = 1; e <= 2; ++e) {
        if (d_.EqChanged[e] != -1)
            continue;
        d_.EqChanged[e] = 0; // an edit made while the stage's packets wait flags it again
        // The stage's design code is part of what later passes compare, so it is set here.
        d_.BlockAlgorithm[8 + e] = static_cast<int16_t>(EqDesignCode(m_.EqType[e]));
        c_.senders.ConfigureEqStage(e, m_.EqType[e]);
    }
}

void Walk::agc()
{
    const int16_t maxGain = m_.AgcMaxGain;
    if (Differs(o_.OldAgcMaxGain, maxGain)) {
        send(cmdAgcMaxGain, agcMaxGainCode(maxGain));
        take(o_.OldAgcMaxGain, maxGain);
        o_.OldAgcLinked.reset(); // the switch word carries the gain code too
    }
    const int16_t procEnabled = m_.ProcEnabled;
    const int16_t on = m_.AgcOn;
    const int16_t linked = LinkInUnit(m_.ChannelConfig, m_.AgcLinked);
    const int16_t release = m_.AgcRelease;
    if (Differs(o_.OldProcEnabled, procEnabled) || Differs(o_.OldAgcOn, on) || Differs(o_.OldAgcLinked, linked) ||
        Differs(o_.OldAgcRelease, release)) {
        // AGC on is sent only while processing is enabled. Release sits in bits 12..13 uninverted,
        // unlike the limiter's, and the gain code fills the low bits.
        const int switchedOn = procEnabled != 0 ? flag(on) : 0;
        send(cmdAgcSwitches, switchedOn << 15 | flag(linked) << 14 | field(release, 3) << 12 |
                                 agcMaxGainCode(maxGain));
    }
    take(o_.OldProcEnabled, procEnabled);
    take(o_.OldAgcOn, on);
    take(o_.OldAgcLinked, linked);
    take(o_.OldAgcRelease, release);
}

void Walk::analyzer()
{
    settings::AnalyzerSettings& analyser = m_.SpecSettings;
    if (Differs(o_.OldAveragesExp, analyser.averagesExp) || Differs(o_.OldAveragerMode, analyser.averagerMode)) {
        // An unknown averager is set to avgNone in the model itself, not only in the word.
        if (analyser.averagerMode != settings::avgExponential && analyser.averagerMode != settings::avgPeakHold)
            analyser.averagerMode = settings::avgNone;
        const int16_t averages = analyser.averagesExp;
        const int16_t averager = analyser.averagerMode;
        // The 4-bit count goes in both bytes. For example, 3 gives 0x0303, and exponential
        // averaging then adds 0x1010 for 0x1313.
        int word = field(averages, 15) * 257;
        if (averager == settings::avgExponential)
            word += 0x1010;
        else if (averager == settings::avgPeakHold)
            word += 0x4040;
        send(cmdAnalyzerAveraging, word);
        take(o_.OldAveragesExp, averages);
        take(o_.OldAveragerMode, averager);
    }
    const int16_t run = analyser.run;
    const bool clear = analyser.clearAverager != 0;
    // A clear is one-shot, dropped from the model before sending. Clear adds 0x4040 and stopped
    // adds 0x8080, so stopping while clearing sends 0xC0C0.
    if (Differs(o_.OldAnalyzerRun, run) || clear) {
        analyser.clearAverager = 0;
        send(cmdAnalyzerRunClear, (clear ? 0x4040 : 0) + (run == 0 ? 0x8080 : 0));
        take(o_.OldAnalyzerRun, run);
    }
    sendChanged(o_.OldTrace2Gain, analyser.trace2Gain, cmdAnalyzerGain2, analyzerGainWord);
    sendChanged(o_.OldTrace1Gain, analyser.trace1Gain, cmdAnalyzerGain1, analyzerGainWord);
}

} // namespace

void SendDeviceConfig(SendContext& ctx, int mode)
{
    // A box that a failed transfer raises waits with the pass half sent.
    const device::ConfigurationUnderWay underWay;
    // The guard lasts through the walk and UnitAdapting, which runs after every command of the
    // pass has been issued.
    Walk(ctx).run(mode);
    UnitAdapting(ctx);
}

void InvalidateDeviceShadow(DeviceState& dev, DeviceShadow& old)
{
    // The routing tables are constants here, so there is nothing to set up again.
    FlagAllStagesChanged(dev);
    for (int s = 1; s <= 6; ++s) {
        dev.BuildRequested[s] = 0;
        old.OldStageType[s].reset();
        old.OldBlockAdapt[s].reset();
        old.OldAdaptThreshold[s].reset();
        old.OldBlockDelay[s].reset();
        old.OldBlockLengthCode[s].reset();
        old.OldBlockMu[s].reset();
        old.OldBlockShortCode[s].reset();
        old.OldExtraDspStages[s].reset();
    }
    for (int b = 1; b <= 10; ++b) {
        old.OldBlockAlgorithm[b].reset();
        old.OldDesignWord1[b].reset();
        old.OldDesignWord2[b].reset();
        old.OldDesignWord3[b].reset();
        old.OldDesignWord4[b].reset();
        old.OldBlockMode[b].reset();
        unsetRow(old.OldParCenter, b);
        unsetRow(old.OldParQ, b);
        unsetRow(old.OldParBoost, b);
        unsetRow(old.OldParActive, b);
        old.OldParInputAtten[b].reset();
        old.OldCompThresh[b].reset();
        old.OldLimitThresh[b].reset();
        old.OldAttack[b].reset();
        old.OldRelease[b].reset();
        old.OldCompRatio[b].reset();
        old.OldExpRatio[b].reset();
    }
    for (int e = 1; e <= 2; ++e) {
        dev.EqChanged[e] = -1;
        unsetRow(old.OldGraphicGains, 8 + e);
        old.OldEqInputCode[e].reset();
        old.OldBlockLengthCode[8 + e].reset();
        old.OldBlockMode[8 + e].reset();
    }
    for (int b = 1; b <= 6; ++b)
        unsetRow(old.OldGraphicGains, b);
    for (int b = 1; b <= 8; ++b) {
        old.OldBlockAdaptive[b].reset();
        old.OldOwnCode[b].reset();
        old.OldInputCode[b].reset();
        old.OldInput2Code[b].reset();
        old.OldAdaptCondition[b].reset();
        old.OldAutoNormalize[b].reset();
        old.OldBlockAmount[b].reset();
        old.OldBlockGain[b].reset();
    }
    for (int k = 1; k <= 2; ++k) {
        dev.BroadbandChanged[k] = -1;
        settings::InvalidateBbData(old.OldBroadbandData[k]);
        settings::InvalidateAsifSettings(old.OldAsif[k]);
    }
    unsetAll(old.OldLongDeviceValue);
    for (Sent<int16_t>* s :
         {&old.OldAnalyzerRun, &old.OldAveragesExp, &old.OldAveragerMode, &old.OldTrace1TapCode,
          &old.OldTrace2TapCode, &old.OldTrace1Gain, &old.OldTrace2Gain, &old.OldLimiterOn, &old.OldLimiterLinked,
          &old.OldLimiterRelease, &old.OldLimiterThreshold, &old.OldAgcOn, &old.OldAgcLinked, &old.OldAgcRelease,
          &old.OldAgcMaxGain, &old.OldInputHpfOn, &old.OldOutputHpfOn, &old.OldInputHpfCutoff,
          &old.OldOutputHpfCutoff, &old.OldBandwidthIndex, &old.OldProcEnabled, &old.OldChannelSwap,
          &old.OldLevelControlMode})
        s->reset();
    unsetAll(old.OldEqTapCode);
    unsetAll(old.OldInputLevelPos);
}

std::int16_t& RefreshCountdown()
{
    // A single counter shared by every caller, zero when first used; run clears it before its
    // first command.
    static std::int16_t countdown = 0;
    return countdown;
}

} // namespace config
