// What the unit runs after a user's change of a stage's type, of the bandwidth, and after a
// multiple notch or slot Destroy: the values and taps its window shows, the same as a Save and
// Open of the setup sends, and no block left empty by a later resize.
#include "config_windows_fixture.h"

#include "common/message_box.h"
#include "config/configure_device.h"
#include "panels/fixed/multiband_panels.h"
#include "settings/setup_file.h"
#include "support/test_support.h"

#include <QComboBox>
#include <QTest>
#include <algorithm>
#include <map>

namespace {

using maintest::TapDownloads;
using maintest::tapDownloadsOf;
using paneltest::ConfigWindowsTest;
using unitsim::TraceEntry;

// The parameter blocks the unit was last sent for its own designs, by block: the packets before
// each synthesis command (192), whose value names the block in its top bits.
std::map<int, std::string> designsOf(const std::vector<TraceEntry>& trace)
{
    std::map<int, std::string> out;
    std::string run;
    for (const TraceEntry& e : trace) {
        if (e.dir != TraceEntry::Dir::In || !e.checksumOk)
            continue;
        if (e.kind == TraceEntry::Kind::Packet) {
            run += e.bytes;
        } else if (e.kind == TraceEntry::Kind::Command) {
            if (e.command == 192)
                out[e.value / 4096 + 1] = run;
            run.clear();
        }
    }
    return out;
}

// The entries after the first command frame with this command and value.
std::vector<TraceEntry> after(const std::vector<TraceEntry>& trace, int command, int value)
{
    auto it = std::find_if(trace.begin(), trace.end(), [&](const TraceEntry& e) {
        return e.dir == TraceEntry::Dir::In && e.kind == TraceEntry::Kind::Command && e.command == command &&
               e.value == value;
    });
    return it == trace.end() ? std::vector<TraceEntry>{} : std::vector<TraceEntry>(it + 1, trace.end());
}

std::vector<int> commitsOf(int firstBlock, bool linked)
{
    std::vector<int> out;
    for (int block = firstBlock; block <= firstBlock + (linked ? 1 : 0); ++block)
        for (int g = 0; g < 4; ++g)
            out.push_back((block - 1) * 4096 + g);
    return out;
}

std::vector<int32_t> heldTaps(const unitsim::SimulatedUnit& unit, int block)
{
    const std::vector<int32_t> all = unit.coefficients(block);
    return {all.begin(), all.begin() + 1024};
}

class DesignsAfterChanges : public ConfigWindowsTest {
protected:
    master::MasterControl* w = nullptr;
    settings::ConfigModel& m = settings::Model();

    void SetUp() override
    {
        ConfigWindowsTest::SetUp();
        w = &startWithWindows(true);
        settle();
    }

    // The model as given, configured as Open configures it and settled; the trace then starts empty.
    void configure(int16_t channels, int16_t bandwidth, int16_t stages, const std::function<void()>& stageValues)
    {
        m.ChannelConfig = channels;
        m.BandwidthIndex = bandwidth;
        m.NumFilters = stages;
        for (int s = 1; s <= 6; ++s) {
            m.StageType[s] = settings::ftLowpass;
            m.StageActive[s] = 1;
        }
        stageValues();
        config::ConfigureDevice(true);
        settle();
    }

    // Everything the unit received until the pending changes are sent; the trace then starts empty.
    std::vector<TraceEntry> sentBySettling()
    {
        settleTicks();
        unit->waitIdle(std::chrono::seconds(10));
        std::vector<TraceEntry> trace = unit->trace();
        unit->clearTrace();
        return trace;
    }

    // The setup saved and opened again as Open does; what the unit then received.
    std::vector<TraceEntry> saveAndOpen()
    {
        testsupport::TempDir folder;
        const std::string setup = (folder / "changed.jvx").string();
        EXPECT_TRUE(settings::SaveSetupFile(setup, 0));
        unit->clearTrace();
        EXPECT_TRUE(settings::LoadSetupFile(setup, 0));
        config::ConfigureDevice(true);
        return sentBySettling();
    }
};

// A type chosen in the list loads its window hidden before the send, so the comb keeps its
// frequency at or below its notch limit from the first pass: at 12000 Hz a fresh stage's delay 5
// (2400 Hz) under the 100 Hz limit becomes 12000 / 100 = 120, an inverse comb's 1010 Hz limit
// the comb's 1000, and an inverse comb fundamental of 2000 Hz (delay 6) over a 100 Hz limit
// delay 120 again. Opening the window afterwards changes nothing, and Save and Open send the
// same designs.
TEST_F(DesignsAfterChanges, ATypeChangeSendsWhatTheWindowAllows)
{
    struct Case {
        const char* what;
        int16_t from, to;
        int16_t delay, limit;  // stage 1's comb values before the change
        int16_t word1, word2;  // the comb's design words after it; 0: not a comb
        int16_t size = 300;    // stage 1's 1-Ch Adaptive size: 2048 takes two DSP stages
    };
    const Case cases[] = {
        {"Comb from a fresh stage", settings::ftLowpass, settings::ftComb, 5, 100, 120, 100},
        {"Inverse Comb 1010 Hz to Comb", settings::ftInverseComb, settings::ftComb, 100, 1010, 100, 1000},
        {"Inverse Comb 2000 Hz over 100 Hz to Comb", settings::ftInverseComb, settings::ftComb, 6, 100, 120, 100},
        {"Notch", settings::ftLowpass, settings::ftNotch, 5, 100, 0, 0},
        {"Tri-Parametric", settings::ftLowpass, settings::ftTriParametric, 5, 100, 0, 0},
        // The freed DSP stage refits the unit: its full send carries the comb's rules too.
        {"Comb after an oversized 1-Ch Adaptive", settings::ftOneChAdaptive, settings::ftComb, 5, 100, 120, 100, 2048},
    };
    for (int16_t channels : {settings::cmMono, settings::cmStereoLinked}) {
        const bool linked = channels == settings::cmStereoLinked;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (linked ? ", Linked" : ", Mono"));
            configure(channels, 1, 1, [&] {
                m.StageType[1] = c.from;
                m.OneChFilterSize[1] = c.size;
                m.CombDelay[1] = c.delay;
                m.CombLimit[1] = c.limit;
                m.CombDepth[1] = 10;
                m.CombHarmonics[1] = settings::hsAll;
            });
            ASSERT_EQ(m.CombLimit[1], c.limit);
            unit->clearTrace();

            w->cmbFilter[1]->setCurrentIndex(c.to);
            const std::map<int, std::string> changed = designsOf(sentBySettling());
            ASSERT_EQ(changed.count(1), 1u);
            if (linked) {
                EXPECT_EQ(changed.count(2), 1u);
            }
            if (c.word1 != 0) {
                for (int block = 1; block <= (linked ? 2 : 1); ++block) {
                    EXPECT_EQ(config::Device().DesignWord1[block], c.word1) << block;
                    EXPECT_EQ(config::Device().DesignWord2[block], c.word2) << block;
                }
            }

            whileOpen(w->btnFilterConfig[1], [](panels::ConfigWindow&) {});
            EXPECT_EQ(settle(), std::vector<std::string>{});

            const std::map<int, std::string> opened = designsOf(saveAndOpen());
            EXPECT_TRUE(opened == changed) << "the parameter blocks after Save and Open differ";
        }
    }
    EXPECT_TRUE(shown.empty());
}

// A bandwidth change resizes every block (89 = 255) and clears the program-designed stages'
// curves and tables; each such stage is designed from its cleared data in the same pass: its 64
// packets and four commits (and in Linked those of block 2) follow the resize, the same taps as
// Save and Open send. A flat hi-res or spectral inverse curve leaves taps that are not all zero.
TEST_F(DesignsAfterChanges, ABandwidthChangeDesignsTheClearedStages)
{
    struct Case {
        const char* what;
        int16_t type;
        bool flatTapsZero;  // every band out: the design buffer is all zeros
    };
    const Case cases[] = {
        {"Hi-Res Graphic", settings::ftHiResGraphic, false},
        {"Spectral Inverse", settings::ftSpectralInverse, false},
        {"Multiple Notch", settings::ftMultipleNotch, true},
        {"Multiple Slot", settings::ftMultipleSlot, true},
    };
    const std::vector<int32_t> stale(1024, 4321);
    for (int16_t channels : {settings::cmMono, settings::cmStereoLinked}) {
        const bool linked = channels == settings::cmStereoLinked;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (linked ? ", Linked" : ", Mono"));
            configure(channels, 5, 1, [&] {
                m.StageType[1] = c.type;
                m.MNotchFreq(1, 3) = 1000;
                m.MNotchWidth(1, 3) = 5;
                m.MSlotFreq(1, 7) = 500;
                m.MSlotWidth(1, 7) = 9;
                m.SifCurve(1, 40) = -20;
                m.HiResCurve(1, 40) = -20;
            });
            unit->setCoefficients(1, stale);
            unit->setCoefficients(2, stale);

            w->cmbBandwidth->setCurrentIndex(4);  // 16 kHz to 11 kHz
            const std::vector<TraceEntry> trace = sentBySettling();
            const std::vector<TraceEntry> resized = after(trace, 89, 255);
            ASSERT_FALSE(resized.empty());
            const TapDownloads designed = tapDownloadsOf(resized);
            EXPECT_EQ(designed.commits, commitsOf(1, linked));
            EXPECT_EQ(designed.packets.size(), 64u);
            const std::vector<int32_t> left = heldTaps(*unit, 1);
            EXPECT_EQ(left == std::vector<int32_t>(1024, 0), c.flatTapsZero);
            EXPECT_NE(left, stale);
            if (linked) {
                EXPECT_EQ(heldTaps(*unit, 2), left);
            }

            const TapDownloads opened = tapDownloadsOf(saveAndOpen());
            EXPECT_EQ(opened.commits, commitsOf(1, linked));
            EXPECT_TRUE(opened.packets == designed.packets);
            EXPECT_EQ(heldTaps(*unit, 1), left);
        }
    }
    EXPECT_TRUE(shown.empty());
}

// Destroy clears the stage first and then builds, so its one send resizes the stage's block(s)
// and then downloads the flat design into them; no later pass resizes them again. Stage 2 at
// 8 kHz: block 2 (89 bit 64) in Mono, blocks 3 and 4 (bits 32 + 16) in Linked.
TEST_F(DesignsAfterChanges, DestroyEndsWithTheFlatDesign)
{
    struct Case {
        const char* what;
        int16_t type;
        int16_t channels;
        int resizeBits;
        int firstBlock;
    };
    const Case cases[] = {
        {"Multiple Notch, Mono", settings::ftMultipleNotch, settings::cmMono, 64, 2},
        {"Multiple Slot, Mono", settings::ftMultipleSlot, settings::cmMono, 64, 2},
        {"Multiple Notch, Linked", settings::ftMultipleNotch, settings::cmStereoLinked, 32 | 16, 3},
        {"Multiple Slot, Linked", settings::ftMultipleSlot, settings::cmStereoLinked, 32 | 16, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool linked = c.channels == settings::cmStereoLinked;
        configure(c.channels, 3, 2, [&] {
            m.StageType[2] = c.type;
            m.MNotchFreq(2, 1) = m.MSlotFreq(2, 1) = 1000;
            m.MNotchWidth(2, 1) = m.MSlotWidth(2, 1) = 5;
        });
        answers["Multiple Notch Destroy"] = common::vbYes;
        std::vector<TraceEntry> destroyed;
        whileOpen(w->btnFilterConfig[2], [&](panels::ConfigWindow& cw) {
            unit->clearTrace();
            QTest::mouseClick(static_cast<panels::MultiBandPanel&>(cw).btnDestroy, Qt::LeftButton);
            // Sent during the click, not by a tick.
            unit->waitIdle(std::chrono::seconds(10));
            destroyed = unit->trace();
            unit->clearTrace();
        });
        const std::vector<TraceEntry> resized = after(destroyed, 89, c.resizeBits);
        ASSERT_FALSE(resized.empty()) << testing::PrintToString(sendtest::wire(destroyed));
        const TapDownloads designed = tapDownloadsOf(resized);
        EXPECT_EQ(designed.commits, commitsOf(c.firstBlock, linked));
        EXPECT_EQ(designed.packets.size(), 64u);
        // Nothing resizes the blocks afterwards.
        for (const std::string& frame : sendtest::wire(sentBySettling()))
            EXPECT_NE(frame.rfind("89:", 0), 0u) << frame;
        EXPECT_EQ(c.type == settings::ftMultipleNotch ? m.MNotchFreq(2, 1) : m.MSlotFreq(2, 1), 0);
        EXPECT_EQ(m.AdaptClearRequest[2], 0);
    }
}

} // namespace
