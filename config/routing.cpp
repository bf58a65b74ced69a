/*
 * Computes the 5-bit routing codes that the configuration walk sends. For each filter stage it
 * works out which points feed the stage's block and which code its output presents to the next
 * stage, then the equalisers' inputs and outputs, then the analyser traces. AssignStageRouting
 * chains stages through dev.StageTapCode, so stages must be assigned in order. AssignEqRouting
 * reads the tap codes of stages 7 and 8, so it must follow the broadband stages. TapPointCode
 * reads both tables and gives current codes only after both have been filled.
 */
#include "config/routing.h"

#include "config/stage_coefs.h"
#include "config/stage_mapping.h"

namespace config {

using namespace settings;

namespace {

int16_t outputCode(int block, int16_t processorOutput)
{
    // poNormal selects output A; any other value, including poRejected, selects output B.
    return processorOutput == poNormal ? OutCodeTableA[block] : OutCodeTableB[block];
}

} // namespace

bool IsStereo(int16_t channelConfig)
{
    return channelConfig == cmStereoLinked || channelConfig == cmStereoIndependent;
}

int16_t LinkInUnit(int16_t channelConfig, int16_t chosenLink)
{
    return IsStereo(channelConfig) ? chosenLink : int16_t{1};
}

int32_t ChannelFlag(const ConfigModel& m, int16_t secondChannel)
{
    if (!IsStereo(m.ChannelConfig))
        return 1;
    // In stereo the first channel (flag 0) gets 1 and the second gets 0; Mono always gets 1.
    return secondChannel == 0 ? 1 : 0;
}

void AssignStageRouting(const ConfigModel& m, DeviceState& dev, int stage, int block, int16_t type,
                        int16_t pair)
{
    int16_t p;
    // Stage 1 reads input 1, and every later stage reads the previous stage's tap code, which is
    // why assignment must go in stage order.
    if (stage == 1)
        p = InputCode1;
    else if (pair != 0 && stage == 4)
        p = InputCode2;  // the right channel starts from input 2
    else
        p = dev.StageTapCode[stage - 1];

    // A bypassed stage still gets its block routing; only its tap code passes the input on.
    const bool bypassed = m.StageActive[stage] == 0;
    if (IsUnitDesignedType(type)) {
        // A unit-designed block is fed through its first input only and presents output A.
        dev.BlockInputCode[block] = p;
        dev.StageTapCode[stage] = bypassed ? dev.BlockInputCode[block] : OutCodeTableA[block];
    } else if (IsPcDesignedType(type)) {
        // A PC-designed block is fed the same code on both inputs and presents output B.
        dev.BlockInputCode[block] = p;
        dev.BlockInput2Code[block] = p;
        dev.StageTapCode[stage] = bypassed ? dev.BlockInputCode[block] : OutCodeTableB[block];
    } else if (type == ftOneChAdaptive) {
        dev.BlockInputCode[block] = p;
        dev.BlockInput2Code[block] = p;
        // The adaptive block takes its own code from the table, and OneChProcOutput picks which
        // output the next stage sees.
        dev.BlockOwnCode[block] = OwnCodeTable[block];
        dev.StageTapCode[stage] =
            bypassed ? dev.BlockInputCode[block] : outputCode(block, m.OneChProcOutput[stage]);
    } else {
        // Reference canceller, and any type without a branch of its own.
        // The reference is the other channel's input, known from where the stage lies; the
        // stored flag is set only when the stage's window loads.
        const int16_t secondChannel = IsStereo(m.ChannelConfig) && stage >= 4 ? 1 : 0;
        const auto reference = static_cast<int16_t>(ChannelFlag(m, secondChannel));
        // With the delay on the input, the first input takes the block's own code and the own
        // field takes the reference. Otherwise the stage input comes first and the reference goes
        // to the second input.
        if (m.RcDelayChannel[stage] == dcInput) {
            dev.BlockInputCode[block] = OwnCodeTable[block];
            dev.BlockOwnCode[block] = reference;
            dev.BlockInput2Code[block] = p;
        } else {
            dev.BlockInputCode[block] = p;
            dev.BlockOwnCode[block] = OwnCodeTable[block];
            dev.BlockInput2Code[block] = reference;
        }
        // Bypass passes p rather than BlockInputCode, because in the dcInput case BlockInputCode
        // holds the block's own code.
        dev.StageTapCode[stage] = bypassed ? p : outputCode(block, m.RcProcOutput[stage]);
    }
}

void AssignEqRouting(const ConfigModel& m, DeviceState& dev)
{
    const bool stereo = IsStereo(m.ChannelConfig);
    dev.EqInputCode[1] = dev.StageTapCode[7];
    // In Mono both equalisers read stage 7's tap.
    dev.EqInputCode[2] = stereo ? dev.StageTapCode[8] : dev.StageTapCode[7];

    if (m.ChannelConfig == cmStereoIndependent) {
        dev.EqTapCode[1] = m.EqActive[1] != 0 ? EqOutputCode1 : dev.EqInputCode[1];
        dev.EqTapCode[2] = m.EqActive[2] != 0 ? EqOutputCode2 : dev.EqInputCode[2];
    } else if (m.ChannelConfig == cmStereoLinked) {
        // Equaliser 1's switch governs both channels.
        const bool active = m.EqActive[1] != 0;
        dev.EqTapCode[1] = active ? EqOutputCode1 : dev.EqInputCode[1];
        dev.EqTapCode[2] = active ? EqOutputCode2 : dev.EqInputCode[2];
    } else {
        // Mono: equaliser 2 is not used.
        const int16_t code = m.EqActive[1] != 0 ? EqOutputCode1 : dev.EqInputCode[1];
        dev.EqTapCode[1] = code;
        dev.EqTapCode[2] = code;
    }

    // Processing off overrides the choices above; in Mono, output 2 also takes input 1.
    if (m.ProcEnabled == 0) {
        // The outputs take the inputs directly.
        dev.EqTapCode[1] = InputCode1;
        dev.EqTapCode[2] = stereo ? InputCode2 : InputCode1;
    }
}

int16_t TapPointCode(const DeviceState& dev, int16_t source)
{
    switch (source) {
    case ssInput1: return InputCode1;
    case ssInput2: return InputCode2;
    case ssEqOutput1: return dev.EqTapCode[1];
    case ssEqOutput2: return dev.EqTapCode[2];
    case ssLineOutput1: return LineOutputCode1;
    case ssLineOutput2: return LineOutputCode2;
    default:
        // Stage and broadband sources map onto StageTapCode at index source - 5; any other unknown
        // value gives line output 1's code.
        if (source >= ssStageOutput1 && source <= ssBroadband2)
            return dev.StageTapCode[source - 5];
        return LineOutputCode1;
    }
}

void UpdateAnalyzerTapPoints(ConfigModel& m, const DeviceState& dev)
{
    m.SpecSettings.trace1TapCode = TapPointCode(dev, m.SpecSettings.trace1Source);
    m.SpecSettings.trace2TapCode = TapPointCode(dev, m.SpecSettings.trace2Source);
}

} // namespace config
