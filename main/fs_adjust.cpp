#include "main/fs_adjust.h"

#include "common/widgets/form_placement.h"
#include "common/widgets/graphic_button.h"
#include "config/link_senders.h"
#include "main/dialog_parts.h"
#include "main/master_control.h"
#include "panels/adaptive/adaptive_panels.h"
#include "panels/fixed/master_state.h"
#include "panels/fixed/panel_look.h"
#include "settings/config_model.h"
#include "settings/dsp_limits.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace master {

namespace {

// The DSP stages of the stage's channel up to and including it: those it holds beyond its
// own (cur), those still free (free), and the last choice the channel can offer.
struct DspStageCount {
    int cur = 0;
    int free = 0;
    int last = 0;
};

DspStageCount countDspStages(int stage, int16_t channelConfig, const config::DspLimits& limits)
{
    const auto extra = [&](int i) { return std::max<int>(0, limits.ExtraDspStages[i]); };
    DspStageCount c;
    int used = 0;
    if (channelConfig == settings::cmMono) {
        for (int i = 1; i <= stage; ++i)
            used += extra(i) + 1;
        c.cur = extra(stage);
        c.free = 6 - used;
        c.last = 7;
    } else {
        // Stereo: the pair's left block holds the figure for both channels.
        const int p = stage <= 3 ? stage : stage - 3;
        for (int i = 1; i <= p; ++i)
            used += extra(2 * i - 1) + 1;
        c.cur = extra(2 * p - 1);
        c.free = 3 - used;
        c.last = 3;
    }
    c.cur = std::min(c.cur, c.last);
    return c;
}

int16_t& filterSizeOf(settings::ConfigModel& m, int stage)
{
    return m.StageType[stage] == settings::ftOneChAdaptive ? m.OneChFilterSize[stage] : m.RcFilterSize[stage];
}

} // namespace

FSAdjust::FSAdjust(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                        Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("FSAdjust");
    setWindowTitle("Adjust Maximum Filter Size");
    panels::applyPanelLook(this);
    auto* layout = new QVBoxLayout(this);
    choices_ = new QButtonGroup(this);
    for (int k = 0; k <= 7; ++k) {
        AdjustChoice[k] = new QRadioButton(this);
        AdjustChoice[k]->setObjectName(QString("AdjustChoice(%1)").arg(k));
        AdjustChoice[k]->hide();
        choices_->addButton(AdjustChoice[k], k);
        layout->addWidget(AdjustChoice[k]);
    }
    Label1 = new QLabel("Note: Increasing maximum size may cause subsequent stages to be reduced in size or dropped to "
                        "accommodate extra taps.",
                        this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    btnOK = dialogButton(this, "btnOK", "OK");
    btnCancel = dialogButton(this, "btnCancel", "Cancel");
    addButtonRow(layout, btnOK, btnCancel);
    setFixedWidth(340);
    connect(btnOK, &common::GraphicButton::clicked, this, &FSAdjust::btnOK_Click);
    connect(btnCancel, &common::GraphicButton::clicked, this, &QDialog::reject);
    Form_Load();
    setFixedHeight(sizeHint().height());
    common::CenterForm(this, owner ? owner : MasterForm());
}

void FSAdjust::Form_Load()
{
    const config::DspLimits& limits = config::Limits();
    for (int k = 0; k <= 7; ++k)
        sizes_[k] = static_cast<int16_t>((k + 1) * limits.MaxTapsPerDspStage);
    const DspStageCount c = countDspStages(State().CurrentStage, settings::Model().ChannelConfig, limits);
    const auto offer = [this](int k, const char* what) {
        AdjustChoice[k]->setText(QString("%1 %2 taps").arg(what).arg(sizes_[k]));
        AdjustChoice[k]->show();
    };
    for (int k = 0; k < c.cur; ++k)
        offer(k, "Reduce Maximum Size to");
    offer(c.cur, "Keep Maximum Size at");
    AdjustChoice[c.cur]->setChecked(true);
    loadedChoice_ = c.cur;
    for (int k = c.cur + 1; k <= c.last && k - c.cur <= c.free; ++k)
        offer(k, "Increase Maximum Size to");
}

void FSAdjust::btnOK_Click()
{
    MasterState& st = State();
    const int k = std::max(0, choices_->checkedId());
    const int16_t stage = st.CurrentStage;
    int16_t& size = filterSizeOf(settings::Model(), stage);
    const int16_t before = size;
    // Also for the unchanged choice: the filter then takes the full size of its DSP stages.
    size = sizes_[k];
    // The unit runs the length the window shows only once it is sent and the old filter cleared:
    // the clear is asked for first, so that no send carries the new size without it.
    if (sizes_[k] != before)
        panels::FilterSizeChanged(stage, true);
    if (k != loadedChoice_) {
        const int16_t mode = st.DisplayMode;
        // No display poll during the refit; the redraw moves CurrentStage.
        st.DisplayMode = 0;
        config::ConfigureDevice(true);
        st.DisplayMode = mode;
        st.CurrentStage = stage;
    }
    accept();
}

// Owned by the main window, it raised the main window over the adaptive window it was opened from.
void ShowFSAdjust(QWidget* owner)
{
    FSAdjust dialog(owner ? owner : MasterForm());
    dialog.exec();
}

} // namespace master
