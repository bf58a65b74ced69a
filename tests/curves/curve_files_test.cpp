// Store, Recall and the "Previous Filter Settings" files of the four curve editors: the
// round trip of each kind's file, a cancelled recall, and the curve kept before New, Edit and
// Normalize.
#include "curve_fixture.h"

#include "panels/curves/custom_curve_editors.h"
#include "panels/curves/edge_drop.h"
#include "settings/dialogs/mem_select.h"

#include <fstream>

namespace {

using curvetest::CurveFixture;
using panels::CurveEditor;
using settings::dialogs::MemSelect;

std::vector<float> readValues(const std::filesystem::path& file)
{
    // One float per line, parsed with std::stof; a missing file gives an empty vector, so a file
    // that was not written fails the comparisons below.
    std::ifstream in(file);
    std::vector<float> values;
    std::string line;
    while (std::getline(in, line))
        values.push_back(std::stof(line));
    return values;
}

// One curve editor: its object name, file extension, last point index, the row in the model, how
// to open it and what a recall must leave; stored is n + 1 except for the .scc file, which holds n
// + 2.
struct Kind {
    const char* name;
    const char* ext;
    int16_t n;
    int stored;  // values in the file
    float* (*row)();
    // Sets up the slot and opens the editor (through the main window or as the opening window does).
    std::function<void(CurveFixture&, master::MasterControl&)> open;
    // After a recall: what it marks or sends.
    std::function<void(CurveFixture&)> afterRecall;
};

class CurveFiles : public CurveFixture {
protected:
    // Stores or recalls name through "Select Memory" as the user does; "" cancels with Escape.
    static void memory(common::GraphicButton* button, const std::string& name)
    {
        // Clicks the editor's Store or Recall button, then answers the Select Memory dialog passed
        // to the second function.
        withMemSelect([button] { QTest::mouseClick(button, Qt::LeftButton); },
                      [&name](MemSelect& d) {
                          if (name.empty())
                              QTest::keyClick(&d, Qt::Key_Escape);
                          else
                              enterName(d, QString::fromStdString(name));
                      });
    }

    // Runs body in the editor of the kind.
    void inEditor(const Kind& k, const std::function<void(CurveEditor&)>& body)
    {
        whileOpen<CurveEditor>([&] { k.open(*this, *window); }, body);
    }
};

// Each kind opens its editor on slot 1, stage 3 or broadband 2, the same slot whose row its getter
// returns.
const Kind kinds[] = {
    {"CtlHiRes", ".hrf", 459, 460, [] { return &settings::Model().HiResCurve(1, 0); },
     [](CurveFixture&, master::MasterControl& w) {
         w.cmbFilter[1]->setCurrentIndex(settings::ftHiResGraphic);
         w.btnFilterConfig[1]->Click();
     },
     [](CurveFixture&) { EXPECT_EQ(config::Device().BuildRequested[1], 0); }},
    {"CtlEDGE", ".edf", 114, 115, [] { return &settings::Model().SpectralCurve(1, 0); },
     [](CurveFixture&, master::MasterControl& w) {
         w.cmbEq[1]->setCurrentIndex(settings::eqSpectralGraphic);
         w.btnEqConfig[1]->Click();
     },
     [](CurveFixture&) { EXPECT_EQ(config::Device().EqChanged[1], 0); }},
    {"CtlCustomCurve", ".scc", 459, 461, [] { return &settings::Model().SifCustomCurve(3, 0); },
     [](CurveFixture&, master::MasterControl& w) {
         master::State().CurrentStage = 3;
         panels::ShowSifCustomCurve(&w);
     },
     [](CurveFixture&) {
         EXPECT_EQ(config::Device().StageChanged[3], 0);
         EXPECT_EQ(config::RefreshCountdown(), 0);
     }},
    {"CtlBbCustomCurve", ".acc", 459, 460, [] { return &settings::Model().AsifCustomCurve(2, 0); },
     [](CurveFixture&, master::MasterControl& w) {
         master::State().CurrentBroadband = 2;
         panels::ShowAsifCustomCurve(&w);
     },
     [](CurveFixture&) {
         // A recall in the ASIF editor leaves broadband 2 marked -1 and the refresh countdown at
         // 5, while the other kinds leave their marks at 0.
         EXPECT_EQ(config::Device().BroadbandChanged[2], -1);
         EXPECT_EQ(config::RefreshCountdown(), 5);
     }},
};

TEST_F(CurveFiles, StoreAndRecallRoundTrips)
{
    startWithUnit();
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        float* row = k.row();
        inEditor(k, [&](CurveEditor& w) {
            EXPECT_EQ(w.objectName().toStdString(), k.name);
            // A pattern repeating every 200 points, 0 down to -49.75, so each stored value can be
            // told apart.
            for (int i = 0; i <= 460 && i <= k.stored; ++i)
                row[i] = -0.25f * static_cast<float>(i % 200);
            const std::vector<float> stored(row, row + k.stored);
            memory(w.btnStore, "rt");
            EXPECT_EQ(readValues(folder.path() / (std::string("rt") + k.ext)), stored);

            // A cancelled recall must leave points 0..n + 1 at -9, mark nothing and send nothing;
            // settling and clearing first keep earlier marks from counting.
            for (int i = 0; i <= k.n + 1; ++i)
                row[i] = -9.0f;
            const std::vector<float> changed(row, row + k.n + 2);
            settle();
            clearMarksAndCountdown();
            memory(w.btnRecall, "");
            EXPECT_EQ(std::vector<float>(row, row + k.n + 2), changed);
            EXPECT_TRUE(nothingMarked());
            EXPECT_EQ(sent(), std::vector<std::string>{});

            // The recall enters the name with the extension, while the store entered it without.
            memory(w.btnRecall, std::string("rt") + k.ext);
            for (int i = 0; i < k.stored; ++i)
                ASSERT_EQ(row[i], stored[i]) << i;
            // The point after the file's last one is untouched (the ASIF curve's 460).
            if (k.stored == k.n + 1) {
                EXPECT_EQ(row[k.stored], -9.0f);
            }
            k.afterRecall(*this);
        });
        settle();
    }
}

// New, Edit (also without a drop) and Normalize keep the curve as it was in "Previous Filter
// Settings" in the working folder.
TEST_F(CurveFiles, PreviousFilterSettingsBeforeEveryChange)
{
    startWithUnit();
    struct Step {
        const char* what;
        std::function<void(CurveEditor&)> act;
    };
    auto edit = [](int option) {
        return [option](CurveEditor& w) {
            // The answer to the drop dialog is arranged before Edit is clicked, which opens it; it
            // picks the given option and confirms with OK.
            answerNext<panels::EDGEDrop>([option](panels::EDGEDrop& d) {
                d.optDropSelect[option]->click();
                QTest::mouseClick(d.btnOK, Qt::LeftButton);
            });
            QTest::mouseClick(w.btnEdit, Qt::LeftButton);
        };
    };
    const Step steps[] = {
        {"New", [](CurveEditor& w) { QTest::mouseClick(w.btnNew, Qt::LeftButton); }},
        {"Edit 0dB", edit(0)},
        {"Edit 20dB", edit(4)},
        {"Normalize", [](CurveEditor& w) { QTest::mouseClick(w.btnNormalize, Qt::LeftButton); }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        float* row = k.row();
        const std::filesystem::path previous = folder.path() / (std::string("Previous Filter Settings") + k.ext);
        inEditor(k, [&](CurveEditor& w) {
            for (const Step& s : steps) {
                SCOPED_TRACE(s.what);
                // Each step starts from the same curve, -10 down to -29.5, whose largest value -10
                // leaves Normalize something to raise.
                for (int i = 0; i <= k.n; ++i)
                    row[i] = -10.0f - 0.5f * static_cast<float>(i % 40);
                const std::vector<float> before(row, row + k.stored);
                // Removed so that the comparison shows this step wrote the file with the curve
                // from before the step.
                std::filesystem::remove(previous);
                s.act(w);
                EXPECT_EQ(readValues(previous), before);
                if (std::string(s.what) == "Edit 0dB") {
                    EXPECT_EQ(std::vector<float>(row, row + k.stored), before);
                }
                // New and Edit leave a drawing open; Abort brings the curve back, so it matches
                // before for every step except Normalize, which raised it by 10 dB.
                if (w.drawing().Drawing)
                    QTest::mouseClick(w.btnAbort, Qt::LeftButton);
                EXPECT_EQ(std::vector<float>(row, row + k.n + 1) == std::vector<float>(before.begin(), before.begin() + k.n + 1),
                          std::string(s.what) != "Normalize");
            }
        });
        settle();
    }
}

} // namespace
