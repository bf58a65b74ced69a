/*
 * Builds and runs the editing window of a limiter/compressor/expander stage: a transfer graph, six
 * up-down and box rows, a preset button and a live gain monitor, with CtlLCE and CtlLCE_EQ as its
 * general and equaliser forms. Every change goes through an up-down. A committed box, a drag on
 * the graph through lce::Drag and the preset each set an up-down, and that up-down's change
 * handler updates curve_, attack_ or release_, rewrites the box and redraws. DrawTransferCurve
 * also stores the curve into the settings model, so LoadControls keeps drawing suspended while it
 * fills the controls. Activated draws the graph and starts the timer that polls the device status
 * and moves the operating point.
 */
#include "panels/fixed/lce_panels.h"

#include <QGroupBox>
#include <QLabel>
#include <QValidator>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

#include "common/number_text.h"
#include "common/numeric.h"
#include "common/widgets/control_support.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/level_bar.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/picture_box.h"
#include "common/widgets/up_down.h"
#include "device/link_state.h"
#include "panels/fixed/master_state.h"
#include "panels/fixed/panel_look.h"

namespace panels {

namespace {

using lce::Grab;
using lce::GraphUnits;

constexpr int16_t ThreshMin = -90;
constexpr int16_t ThreshMax = 0;
constexpr float RatioMin = 1.0f;
constexpr float RatioMax = 100.0f;
constexpr int16_t AttackMin = 1;
constexpr int16_t AttackMax = 250;
constexpr int16_t ReleaseMin = 50;
constexpr int16_t ReleaseMax = 2000;
constexpr int MonitorPeriodMs = 50;
constexpr float GainGraphWidth = 320;

const QColor GraphBack(0, 0, 0);

QString integerText(int32_t v) { return QString::fromStdString(common::formatInteger(v)); }
QString ratioText(float r) { return QString::fromStdString(common::formatSingle(r)); }

// Limits what the user types into a box; text the window sets is never cut.
class TypedLength : public QValidator {
public:
    TypedLength(int length, QObject* parent) : QValidator(parent), length_(length) {}
    // Only the length is checked, and a longer text is refused whole. Each box therefore takes at
    // most the length its row passes: 3 for the thresholds and attack, 4 for the ratios and
    // release.
    State validate(QString& input, int&) const override { return input.size() <= length_ ? Acceptable : Invalid; }

private:
    int length_;
};

// A number rounded to the given decimals as its text shows it, read back; none when the
// rounded text is no single.
std::optional<float> roundedAsText(double x, int decimals)
{
    // The result equals what the box will show. For example, an up-down value of 25 gives 2.5,
    // formats as "2.5" and reads back as 2.5f, so the stored ratio and its text agree.
    return common::parseSingle(common::formatFixed(x, decimals));
}

// A value for a 32-bit up-down, or none when it does not fit (the up-down refuses it then).
std::optional<int32_t> upDownValue(double v)
{
    // Ties round to even, so 2.5 gives 2. The negated range test also rejects NaN, because every
    // comparison with NaN is false.
    const double r = common::roundEven(v);
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<int32_t>(r);
}

// The operating point: a small green circle over the graph.
class MarkerShape : public QWidget {
public:
    // Mouse events pass through the marker, so a press over it still reaches the graph below and
    // can grab the curve.
    explicit MarkerShape(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(common::toQColor(0x004000), 1));
        p.setBrush(common::toQColor(0x00FF00));
        // Insetting by half a pixel keeps the 1-pixel outline inside the widget's bounds.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// The geometry is given in twips and converted to pixels for the widget.
QLabel* label(QWidget* parent, const QString& text, QRect twips, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(common::twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    l->setAlignment(align);
    return l;
}

// Each bar carries two markers. ShowInputLevel and ShowOutputLevel set them on every timer tick.
common::LevelBar* levelBar(QWidget* parent, const char* name, int32_t orientation, int32_t markerWidth, QRect twips)
{
    auto* bar = new common::LevelBar(parent);
    bar->setObjectName(name);
    bar->setGeometry(common::twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    bar->setOrientation(orientation);
    bar->setBackColor(4210752);
    bar->setMidPoint(70);
    bar->setValue(0);
    bar->setNumMarkers(2);
    bar->setMarkerWidth(markerWidth);
    return bar;
}

QFont smallFont()
{
    QFont f = panelFont();
    f.setPixelSize(9);
    return f;
}

} // namespace

// Equaliser rows come from the Block arrays and general rows from the Lce arrays. StoreLceSettings
// writes through the returned elements into the model.
LceElements elementsOf(settings::ConfigModel& m, SlotKind kind, int row)
{
    if (kind == SlotKind::Equaliser) {
        return {m.BlockLimitThresh[row], m.BlockCompThresh[row], m.BlockCompRatio[row],
                m.BlockExpRatio[row],    m.BlockAttack[row],     m.BlockRelease[row]};
    }
    return {m.LceLimitThresh[row], m.LceCompThresh[row], m.LceCompRatio[row],
            m.LceExpRatio[row],    m.LceAttack[row],     m.LceRelease[row]};
}

// The timer is only created here. It does not start until Activated, after LoadControls has filled
// the controls.
LcePanel::LcePanel(const char* name, SlotKind kind, QWidget* parent)
    : ConfigWindow(name, "Limiter/Compressor/Expander", kind, QSize(9480, 6210), parent)
{
    buildGraph();
    buildParameterRows();
    connectParameterRows();

    btnDuzar = new common::GraphicButton(this);
    btnDuzar->setObjectName("btnDuzar");
    btnDuzar->setCaption("Preset", QSize(twipsToPixels(2160), twipsToPixels(405)));
    btnDuzar->move(twipsToPixels(6900), twipsToPixels(3000));
    connect(btnDuzar, &common::GraphicButton::clicked, this, &LcePanel::btnDuzar_Click);

    buildGainDisplay();
    placeButtons({6870, 5640}, {8520, 5640});

    tmrLCE = new QTimer(this);
    tmrLCE->setObjectName("tmrLCE");
    tmrLCE->setInterval(MonitorPeriodMs);
    connect(tmrLCE, &QTimer::timeout, this, &LcePanel::tmrLCE_Timer);
}

LcePanel::~LcePanel() = default;

// The rows are stacked by their top in twips. The expansion row alone places a "1 :" label between
// its caption and its up-down.
void LcePanel::buildParameterRows()
{
    std::tie(udExpRatio, txtExpRatio) = addPair(300, "Expansion Ratio:", "udExpRatio", "txtExpRatio", 4, "", true);
    std::tie(udCompRatio, txtCompRatio) = addPair(735, "Compression Ratio:", "udCompRatio", "txtCompRatio", 4, ": 1");
    std::tie(udLimitThresh, txtLimitThresh) =
        addPair(1170, "Limiting Threshold:", "udLimitThresh", "txtLimitThresh", 3, "dB");
    std::tie(udCompThresh, txtCompThresh) =
        addPair(1620, "Compression Threshold:", "udCompThresh", "txtCompThresh", 3, "dB");
    std::tie(udAttack, txtAttack) = addPair(2040, "Attack Time:", "udAttack", "txtAttack", 3, "ms");
    std::tie(udRelease, txtRelease) = addPair(2475, "Release Time:", "udRelease", "txtRelease", 4, "ms");

    // Design ranges, values and texts; Load replaces them.
    struct Design {
        common::UpDown* upDown;
        int32_t min, max, value;
        common::NumericBox* box;
        const char* text;
    };
    // The ratio up-downs count in tenths, so 10 to 1000 matches RatioMin to RatioMax (1.0 to
    // 100.0).
    for (const Design& d : {Design{udLimitThresh, ThreshMin, ThreshMax, -1, txtLimitThresh, "-70"},
                            Design{udCompThresh, ThreshMin, ThreshMax, -40, txtCompThresh, "-40"},
                            Design{udCompRatio, 10, 1000, 10, txtCompRatio, "1.0"},
                            Design{udExpRatio, 10, 1000, 10, txtExpRatio, "1.0"},
                            Design{udAttack, AttackMin, AttackMax, 1, txtAttack, "250"},
                            Design{udRelease, ReleaseMin, ReleaseMax, 50, txtRelease, "2000"}}) {
        d.upDown->setRange(d.min, d.max);
        d.upDown->setValue(d.value);
        d.box->setText(d.text);
    }
}

// The up-downs' change handlers keep the boxes in step; a box commits to its up-down.
void LcePanel::connectParameterRows()
{
    connect(udCompThresh, &common::UpDown::changed, this, &LcePanel::udCompThresh_Change);
    connect(udLimitThresh, &common::UpDown::changed, this, &LcePanel::udLimitThresh_Change);
    connect(udCompRatio, &common::UpDown::changed, this, &LcePanel::udCompRatio_Change);
    connect(udExpRatio, &common::UpDown::changed, this, &LcePanel::udExpRatio_Change);
    // Attack and release do not affect the curve, so these handlers store straight away instead of
    // going through DrawTransferCurve.
    connect(udAttack, &common::UpDown::changed, this, [this](int32_t v) {
        attack_ = static_cast<int16_t>(v);
        txtAttack->setText(integerText(attack_));
        StoreLceSettings();
    });
    connect(udRelease, &common::UpDown::changed, this, [this](int32_t v) {
        release_ = static_cast<int16_t>(v);
        txtRelease->setText(integerText(release_));
        StoreLceSettings();
    });

    // The bounds keep C <= L. The limiting threshold may go from C up to 0, and the compression
    // threshold from -90 up to L. The last argument is the current stored value, which is written
    // back into a rejected box.
    connect(txtLimitThresh, &common::NumericBox::commit, this,
            [this] { commitThreshold(txtLimitThresh, udLimitThresh, curve_.C, ThreshMax, curve_.L); });
    connect(txtCompThresh, &common::NumericBox::commit, this,
            [this] { commitThreshold(txtCompThresh, udCompThresh, ThreshMin, curve_.L, curve_.C); });
    connect(txtCompRatio, &common::NumericBox::commit, this, [this] { commitRatio(txtCompRatio, udCompRatio, curve_.R); });
    connect(txtExpRatio, &common::NumericBox::commit, this, [this] { commitRatio(txtExpRatio, udExpRatio, curve_.E); });
    connect(txtAttack, &common::NumericBox::commit, this, [this] { commitTime(txtAttack, udAttack, attack_); });
    connect(txtRelease, &common::NumericBox::commit, this, [this] { commitTime(txtRelease, udRelease, release_); });

    // A typed value that rounds to what is stored ("2.6" for 3 ms) changes nothing: the box then
    // shows the stored value, as the unit and the report have it.
    txtLimitThresh->setStoredText([this] { return integerText(curve_.L); });
    txtCompThresh->setStoredText([this] { return integerText(curve_.C); });
    txtCompRatio->setStoredText([this] { return ratioText(curve_.R); });
    txtExpRatio->setStoredText([this] { return ratioText(curve_.E); });
    txtAttack->setStoredText([this] { return integerText(attack_); });
    txtRelease->setStoredText([this] { return integerText(release_); });
}

std::pair<common::UpDown*, common::NumericBox*> LcePanel::addPair(int top, const QString& caption,
                                                                  const char* upDownName, const char* boxName,
                                                                  int maxLength, const QString& unit,
                                                                  bool unitBeforeUpDown)
{
    constexpr int upDownLeft = 8280;
    constexpr int boxLeft = 8520;
    constexpr int captionLeft = 6480;
    // With the "1 :" label at 7980 the caption must end at 7920. Otherwise it ends 60 twips left
    // of the up-down.
    const int captionRight = unitBeforeUpDown ? 7920 : upDownLeft - 60;
    QLabel* text = label(this, caption, {captionLeft, top, captionRight - captionLeft, 285}, Qt::AlignRight | Qt::AlignVCenter);
    QFont captionFont = panelFont();
    captionFont.setPixelSize(10);
    text->setFont(captionFont);
    if (unitBeforeUpDown) {
        label(this, "1 :", {7980, top, 285, 285}, Qt::AlignCenter);
    }
    auto* upDown = new common::UpDown(this);
    upDown->setObjectName(upDownName);
    upDown->setGeometry(common::twipsRect(upDownLeft, top, 240, 285));
    auto* box = new common::NumericBox(this);
    box->setObjectName(boxName);
    box->setGeometry(common::twipsRect(boxLeft, top, 555, 300));
    box->setValidator(new TypedLength(maxLength, box));
    applyBoxLook(box);
    if (!unit.isEmpty()) {
        label(this, unit, {9120, top, 345, 285});
    }
    return {upDown, box};
}

void LcePanel::buildGraph()
{
    pbGraph = new common::PictureBox(this);
    pbGraph->setObjectName("pbGraph");
    pbGraph->setGeometry(common::twipsRect(1200, 180, 5235, 5280));
    pbGraph->setBackColor(0x000000);
    pbGraph->setScaleLeft(0);
    pbGraph->setScaleTop(0);
    pbGraph->setScaleWidth(GraphUnits);
    pbGraph->setScaleHeight(GraphUnits);
    // A click on the graph takes the focus from a box, which makes the box commit before
    // pbGraph_MouseDown runs.
    pbGraph->setFocusPolicy(Qt::ClickFocus);
    pbGraph->Cls();
    // The filter notes, at each paint, which curve the graph now shows (see eventFilter).
    pbGraph->installEventFilter(this);
    connect(pbGraph, &common::PictureBox::mouseDown, this,
            [this](int16_t button, int16_t, float x, float y) { pbGraph_MouseDown(button, x, y); });
    connect(pbGraph, &common::PictureBox::mouseMove, this,
            [this](int16_t button, int16_t, float x, float y) { pbGraph_MouseMove(button, x, y); });
    connect(pbGraph, &common::PictureBox::mouseUp, this, [this](int16_t, int16_t, float, float) { pbGraph_MouseUp(); });

    shpDancingMarker = new MarkerShape(pbGraph);
    shpDancingMarker->setObjectName("shpDancingMarker");
    shpDancingMarker->resize(twipsToPixels(193), twipsToPixels(195));
    shpDancingMarker->hide();

    lbOutput = levelBar(this, "lbOutput", 0, 2, {210, 210, 270, 5265});
    lbInput = levelBar(this, "lbInput", 1, 1, {1200, 5790, 5220, 270});

    // Output axis down the left of the graph, input axis under it, 10 dB every 525 twips.
    const QFont small = smallFont();
    // The axes step 525 twips per 10 dB. Output 0 dB sits at the top. Input labels are centred on
    // 1200 + 525(k+1), so -90 dB lies one grid step in from the left edge, since input i dB lies
    // at 6000 + 60 i units.
    for (int k = 0; k <= 9; ++k) {
        label(this, QString("%1dB").arg(-10 * k), {540, 180 + 525 * k - 90, 615, 180}, Qt::AlignRight | Qt::AlignVCenter)
            ->setFont(small);
        label(this, QString("%1dB").arg(-90 + 10 * k), {1200 + 525 * (k + 1) - 300, 5475, 600, 180}, Qt::AlignCenter)
            ->setFont(small);
    }
    // The output axis ends at -100 dB at the bottom, which is y = 6000.
    label(this, "-100dB", {540, 5400, 615, 180}, Qt::AlignRight | Qt::AlignVCenter)->setFont(small);
    label(this, "Input Level", {3300, 6045, 1200, 165}, Qt::AlignCenter)->setFont(small);
    label(this, "Output Level", {0, 5610, 900, 165}, Qt::AlignLeft | Qt::AlignVCenter)->setFont(small);
}

void LcePanel::buildGainDisplay()
{
    auto* frame = new QGroupBox("Current Gain", this);
    frame->setGeometry(common::twipsRect(6840, 3600, 2295, 1815));

    lblLceGain = new QLabel("+90 dB", frame);
    lblLceGain->setObjectName("lblLceGain");
    lblLceGain->setGeometry(common::twipsRect(240, 810, 765, 285));
    lblLceGain->setAlignment(Qt::AlignCenter);
    lblLceGain->setFrameShape(QFrame::Box);
    lblLceGain->setAutoFillBackground(true);
    QPalette pal = lblLceGain->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, common::toQColor(0xFFC0C0));
    lblLceGain->setPalette(pal);

    pbGainGraph = new common::PictureBox(frame);
    pbGainGraph->setObjectName("pbGainGraph");
    pbGainGraph->setGeometry(common::twipsRect(1620, 240, 375, 1410));
    pbGainGraph->setBackColor(0x000000);
    pbGainGraph->setScaleLeft(0);
    pbGainGraph->setScaleTop(0);
    // The gain graph runs 0 to 180 vertically. ShowLceGain draws gain g at y = 90 - g, so +90 dB
    // is at the top, 0 dB at 90 and -90 dB at the bottom.
    pbGainGraph->setScaleWidth(GainGraphWidth);
    pbGainGraph->setScaleHeight(180);
    pbGainGraph->setToolTip("Input Level Bargraph");
    pbGainGraph->Cls();
    // The 0 dB mark lies over the drawing, so erasing a gain line never takes it away.
    auto* zero = new QFrame(pbGainGraph);
    zero->setAutoFillBackground(true);
    QPalette zp = zero->palette();
    zp.setColor(QPalette::Window, common::toQColor(0x404040));
    zero->setPalette(zp);
    // The 0 dB line is placed by converting user y = 90 to pixels and centring a 2-pixel strip on
    // it.
    zero->setGeometry(0, pbGainGraph->toPixel({0, 90}).toPoint().y() - 1, pbGainGraph->width(), 2);
    zero->setAttribute(Qt::WA_TransparentForMouseEvents);

    const QFont small = smallFont();
    label(frame, "+90 dB", {1080, 180, 540, 180}, Qt::AlignRight | Qt::AlignVCenter)->setFont(small);
    label(frame, "0 dB", {1080, 855, 540, 180}, Qt::AlignRight | Qt::AlignVCenter)->setFont(small);
    label(frame, "-90 dB", {1080, 1530, 540, 180}, Qt::AlignRight | Qt::AlignVCenter)->setFont(small);
    const char* boost[] = {"B", "O", "O", "S", "T"};
    for (int k = 0; k < 5; ++k) {
        label(frame, boost[k], {2040, 255 + 120 * k, 180, 135}, Qt::AlignCenter)->setFont(small);
    }
    const char* cut[] = {"C", "U", "T"};
    for (int k = 0; k < 3; ++k) {
        label(frame, cut[k], {2040, 1080 + 120 * k, 180, 135}, Qt::AlignCenter)->setFont(small);
    }
}

// ---- Load and store ----

void LcePanel::ReadLceSettings()
{
    // The values are taken as stored. ClampLceSettings brings them into range afterwards.
    const LceElements e = elementsOf(settings::Model(), slotKind(), lceRow());
    curve_ = {e.limitThresh, e.compThresh, e.compRatio, e.expRatio};
    attack_ = e.attack;
    release_ = e.release;
}

void LcePanel::ClampLceSettings()
{
    // The thresholds are held to -90..0 dB, attack to 1..250 ms and release to 50..2000 ms.
    common::ClampInteger(curve_.L, ThreshMin, ThreshMax);
    common::ClampInteger(curve_.C, ThreshMin, ThreshMax);
    common::ClampInteger(attack_, AttackMin, AttackMax);
    common::ClampInteger(release_, ReleaseMin, ReleaseMax);
    // A ratio that is no number (a damaged setup file) takes the lowest ratio.
    for (float* r : {&curve_.R, &curve_.E}) {
        if (std::isnan(*r)) {
            *r = RatioMin;
        }
        common::ClampSingle(*r, RatioMin, RatioMax);
    }
}

void LcePanel::StoreLceSettings()
{
    settings::ConfigModel& m = settings::Model();
    auto store = [&](int row) {
        const LceElements e = elementsOf(m, slotKind(), row);
        e.limitThresh = curve_.L;
        e.compThresh = curve_.C;
        e.compRatio = curve_.R;
        e.expRatio = curve_.E;
        e.attack = attack_;
        e.release = release_;
    };
    store(lceRow());
    // Stereo Linked: equaliser 1 drives both channels' blocks.
    if (slotKind() == SlotKind::Equaliser && m.ChannelConfig == settings::cmStereoLinked && slot() == 1) {
        // Row 10 is equaliser 2's row, because lceRow gives slot + 8.
        store(10);
    }
    Touch();
}

// Equaliser slots follow the general rows: equaliser 1 is row 9.
int LcePanel::lceRow() const { return slotKind() == SlotKind::Equaliser ? slot() + 8 : slot(); }

void LcePanel::LoadControls()
{
    // While drawing is suspended, DrawTransferCurve returns early, so the handlers raised below
    // neither redraw nor store the curve. The attack and release handlers still store.
    SuspendDrawing = true;
    SetGraphColors();
    grab_ = Grab::None;
    ReadLceSettings();
    ClampLceSettings();
    // Each value set raises the up-down's handler when it changes the value.
    txtLimitThresh->setText(integerText(curve_.L));
    udLimitThresh->setValue(curve_.L);
    txtCompThresh->setText(integerText(curve_.C));
    udCompThresh->setValue(curve_.C);
    txtCompRatio->setText(ratioText(curve_.R));
    // The up-down holds tenths, so a ratio of 4.0 becomes 40.
    udCompRatio->setValue(static_cast<int32_t>(common::roundEven(curve_.R * 10.0f)));
    txtExpRatio->setText(ratioText(curve_.E));
    udExpRatio->setValue(static_cast<int32_t>(common::roundEven(curve_.E * 10.0f)));
    txtAttack->setText(integerText(attack_));
    udAttack->setValue(attack_);
    txtRelease->setText(integerText(release_));
    udRelease->setValue(release_);
    SuspendDrawing = false;
}

void LcePanel::Activated()
{
    // Drawing here is the first draw after loading. DrawTransferCurve also stores the loaded,
    // clamped values.
    activated_ = true;
    DrawTransferCurve(0);
    DrawThresholdLines(0);
    tmrLCE->start();
    if (slotKind() == SlotKind::Equaliser) {
        master::State().EqLceMonitor = -1;
    }
}

void LcePanel::UnloadControls()
{
    // The timer stops before the monitor flag is cleared, so no further tick reads the device
    // after unloading.
    tmrLCE->stop();
    // Only an activated window switched the equaliser poll on.
    if (activated_ && slotKind() == SlotKind::Equaliser) {
        master::State().EqLceMonitor = 0;
    }
}

void LcePanel::mousePressEvent(QMouseEvent* event)
{
    // A click on the bare window takes the focus from a box, which commits it.
    pbGraph->setFocus(Qt::MouseFocusReason);
    ConfigWindow::mousePressEvent(event);
}

bool LcePanel::eventFilter(QObject* watched, QEvent* event)
{
    // renderedCurve_ changes when the image is redrawn, but the user only sees it once a paint
    // happens. paintedCurve_ is the curve actually on screen, which pbGraph_MouseDown hit-tests.
    if (watched == pbGraph && event->type() == QEvent::Paint) {
        paintedCurve_ = renderedCurve_;
    }
    return ConfigWindow::eventFilter(watched, event);
}

// ---- Up-down change handlers ----

void LcePanel::udCompThresh_Change()
{
    int32_t v = udCompThresh->Value();
    // This keeps C <= L by pushing the up-down back to L. For example, with L = -20 a step to -19
    // returns to -20.
    if (v > curve_.L) {
        udCompThresh->setValue(curve_.L);
        v = udCompThresh->Value();
    }
    if (v == curve_.C) {
        return;
    }
    curve_.C = static_cast<int16_t>(v);
    if (txtCompThresh->integer() != curve_.C) {
        txtCompThresh->setText(integerText(curve_.C));
    }
    DrawTransferCurve(0);
    DrawThresholdLines(grab_ == Grab::GrabCompLine ? 4 : 0);
}

void LcePanel::udLimitThresh_Change()
{
    int32_t v = udLimitThresh->Value();
    // This mirrors the compression handler: L cannot drop below C.
    if (v < curve_.C) {
        udLimitThresh->setValue(curve_.C);
        v = udLimitThresh->Value();
    }
    if (v == curve_.L) {
        return;
    }
    curve_.L = static_cast<int16_t>(v);
    if (txtLimitThresh->integer() != curve_.L) {
        txtLimitThresh->setText(integerText(curve_.L));
    }
    // Highlight 3 colours the limiting segment and 5 the limiting line while it is dragged (see
    // renderGraph).
    DrawTransferCurve(grab_ == Grab::GrabLimitSegment ? 3 : 0);
    DrawThresholdLines(grab_ == Grab::GrabLimitLine ? 5 : 0);
}

// The box shows the ratio as stored, in tenths: what is sent and reported.
void LcePanel::ratioChanged(common::UpDown* upDown, common::NumericBox* box, float& ratio)
{
    // For example, 25 tenths gives a ratio of 2.5. If the text does not read back, the ratio falls
    // to RatioMin.
    ratio = roundedAsText(upDown->Value() / 10.0, 1).value_or(RatioMin);
    box->setText(ratioText(ratio));
}

void LcePanel::udCompRatio_Change()
{
    ratioChanged(udCompRatio, txtCompRatio, curve_.R);
    DrawTransferCurve(grab_ == Grab::GrabCompSegNearC ? 2 : 0);
    DrawThresholdLines(0);
}

void LcePanel::udExpRatio_Change()
{
    ratioChanged(udExpRatio, txtExpRatio, curve_.E);
    DrawTransferCurve(grab_ == Grab::GrabExpSegLow ? 1 : 0);
    DrawThresholdLines(0);
}

// ---- Box commits: the value goes to the up-down, whose handler does the rest ----

void LcePanel::commitThreshold(common::NumericBox* box, common::UpDown* upDown, int16_t low, int16_t high, int16_t value)
{
    const std::optional<int16_t> v = box->integer();
    // A text that is no integer, lies outside [low, high] or is refused by the up-down puts the
    // stored value back. For example, with L = -20, typing -10 as the compression threshold
    // restores C.
    if (!v || *v > high || *v < low || !upDown->setValue(*v)) {
        box->setText(integerText(value));
    }
}

// An accepted ratio the up-down already holds raises no change: the box is rewritten here too.
void LcePanel::commitRatio(common::NumericBox* box, common::UpDown* upDown, const float& ratio)
{
    const std::optional<double> typed = box->number();
    const std::optional<float> tenth = typed ? roundedAsText(*typed, 1) : std::nullopt;
    // For example, "2.57" rounds to 2.6 and becomes up-down value 26. Text that is no number sets
    // nothing.
    const std::optional<int32_t> v = tenth ? upDownValue(static_cast<double>(*tenth) * 10) : std::nullopt;
    if (v) {
        upDown->setValue(*v);
    }
    // ratio refers to curve_.R or curve_.E, which the handler has already updated. The box
    // therefore shows the stored ratio whether the value was taken, refused or unchanged.
    box->setText(ratioText(ratio));
}

void LcePanel::commitTime(common::NumericBox* box, common::UpDown* upDown, int16_t value)
{
    const std::optional<double> typed = box->number();
    const std::optional<float> whole = typed ? roundedAsText(*typed, 0) : std::nullopt;
    const std::optional<int32_t> v = whole ? upDownValue(*whole) : std::nullopt;
    // For example, typing "2.6" gives 3 ms. A value the up-down refuses, such as 300 for attack,
    // restores the stored time.
    if (!v || !upDown->setValue(*v)) {
        box->setText(integerText(value));
    }
}

// The preset: no limiting or compression, expansion 1:2, fast attack.
void LcePanel::btnDuzar_Click()
{
    SuspendDrawing = true;
    // L first, so that C may follow it up to 0.
    udLimitThresh->setValue(0);
    udCompThresh->setValue(0);
    udCompRatio->setValue(10);
    udExpRatio->setValue(20);
    udAttack->setValue(1);
    udRelease->setValue(100);
    SuspendDrawing = false;
    // This is one draw after all six values are set, and it also stores the curve.
    DrawTransferCurve(0);
    DrawThresholdLines(0);
}

// ---- The transfer graph ----

void LcePanel::SetGraphColors()
{
    colours_.grid = common::toQColor(0xFF8080);
    colours_.curve = common::toQColor(0xE0E0E0);
    colours_.selectedSegment = common::toQColor(0x00FFFF);
    colours_.thresholdLine = common::toQColor(0x0000FF);
    colours_.selectedLine = common::toQColor(0x00FFFF);
    colours_.gainLine = common::toQColor(0x095FFF);
}

void LcePanel::DrawTransferCurve(int highlight)
{
    if (SuspendDrawing) {
        return;
    }
    // curveHighlight_ picks the segment drawn in the selected colour: 1 expansion, 2 compression,
    // 3 limiting.
    curveHighlight_ = highlight;
    points_ = lce::CalcTransferCurve(curve_);
    renderedCurve_ = curve_;
    renderGraph();
    // Storing happens here, so every curve change that is drawn reaches the settings model.
    StoreLceSettings();
}

void LcePanel::DrawThresholdLines(int highlight)
{
    if (SuspendDrawing) {
        return;
    }
    // The lines alone change nothing stored, so nothing is stored here. linesHighlight_ is 4 for
    // the compression line and 5 for the limiting line.
    linesHighlight_ = highlight;
    renderGraph();
}

namespace {

QPen graphPen(const QColor& colour, int width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour, width, style);
    pen.setCosmetic(true);  // widths in pixels of the picture
    return pen;
}

} // namespace

// The backing image is redrawn whole: grid, curve and both threshold lines.
void LcePanel::renderGraph()
{
    // Each redraw repaints the backing image from scratch, which also removes anything drawHeld
    // added.
    QPainter p(&pbGraph->image());
    p.fillRect(QRect(QPoint(0, 0), pbGraph->size()), GraphBack);
    p.setTransform(pbGraph->userToPixel());
    p.setPen(graphPen(colours_.grid, 1, Qt::DotLine));
    // There are nine dotted lines each way, every 600 units, which is 10 dB on either axis.
    for (int i = 1; i <= 9; ++i) {
        p.drawLine(QLineF(0, 600 * i, GraphUnits, 600 * i));
        p.drawLine(QLineF(600 * i, 0, 600 * i, GraphUnits));
    }
    const lce::TransferCurve& c = points_;
    const int h = curveHighlight_;
    // The segments run P0-P1 (limiting), P1-P2 (compression) and P2-P3 (expansion). P3's y may lie
    // far below the graph, and the painter clips it.
    p.setPen(graphPen(h == 3 ? colours_.selectedSegment : colours_.curve, 3));
    p.drawLine(QLineF(c.x0, c.y0, c.x1, c.y1));
    p.setPen(graphPen(h == 2 ? colours_.selectedSegment : colours_.curve, 3));
    p.drawLine(QLineF(c.x1, c.y1, c.x2, c.y2));
    p.setPen(graphPen(h == 1 ? colours_.selectedSegment : colours_.curve, 3));
    p.drawLine(QLineF(c.x2, c.y2, c.x3, c.y3));
    // With C = L the limiting line lies on top.
    p.setPen(graphPen(linesHighlight_ == 4 ? colours_.selectedLine : colours_.thresholdLine, 3));
    p.drawLine(QLineF(c.x2, 0, c.x2, GraphUnits));
    p.setPen(graphPen(linesHighlight_ == 5 ? colours_.selectedLine : colours_.thresholdLine, 3));
    p.drawLine(QLineF(c.x1, 0, c.x1, GraphUnits));
    pbGraph->update();
}

// The element a press holds, drawn over the graph.
void LcePanel::drawHeld()
{
    // This draws on top of the current image without re-rendering. The next renderGraph erases it.
    const lce::TransferCurve& c = points_;
    QLineF line;
    QColor colour = colours_.selectedLine;
    switch (grab_) {
    // Coinciding thresholds are both shown as the limiting line, which lies over the compression
    // line.
    case Grab::GrabBothThresholds:
    case Grab::GrabLimitLine: line = QLineF(c.x1, 0, c.x1, GraphUnits); break;
    case Grab::GrabLimitSegment: line = QLineF(c.x0, c.y0, c.x1, c.y1); break;
    case Grab::GrabCompLine: line = QLineF(c.x2, 0, c.x2, GraphUnits); break;
    case Grab::GrabCompSegNearC:
    case Grab::GrabCompSegNearL:
        line = QLineF(c.x1, c.y1, c.x2, c.y2);
        colour = colours_.selectedSegment;
        break;
    case Grab::GrabExpSegLow:
    case Grab::GrabExpSegHigh:
        line = QLineF(c.x2, c.y2, c.x3, c.y3);
        colour = colours_.selectedSegment;
        break;
    case Grab::None: return;
    }
    QPainter p(&pbGraph->image());
    p.setTransform(pbGraph->userToPixel());
    p.setPen(graphPen(colour, 3));
    p.drawLine(line);
    pbGraph->update();
}

void LcePanel::pbGraph_MouseDown(int16_t button, float x, float y)
{
    // The grab is cleared for any button, so a right press drops whatever a previous press held.
    grab_ = Grab::None;
    dragOffset_ = {};
    if (button != 1) {
        return;
    }
    // The press took the focus first: a box it left has committed and redrawn the curve, which
    // the user has not seen yet. He holds what he saw; where the commit moved it, it moves with
    // the mouse from where it now stands, so that the committed value changes only as much as
    // the pointer travels.
    const lce::CurveValues seen = paintedCurve_.value_or(curve_);
    // The press is hit-tested on the curve on screen. Without a paint since the last render, it
    // uses curve_.
    grab_ = lce::HitTest(seen, x, y);
    dragOffset_ = lce::PressOffset(grab_, seen, curve_, x, y);
    drawHeld();
}

void LcePanel::pbGraph_MouseMove(int16_t button, float x, float y)
{
    if (button != 1) {
        return;
    }
    // Drag may change grab_ through its reference when it parts coinciding lines. The value goes
    // to an up-down, whose handler clamps it, redraws with the highlight and stores.
    const lce::DragStep step = lce::Drag(grab_, curve_, x + dragOffset_.x, y + dragOffset_.y);
    switch (step.target) {
    case lce::DragTarget::LimitThresh: udLimitThresh->setValue(step.value); break;
    case lce::DragTarget::CompThresh: udCompThresh->setValue(step.value); break;
    case lce::DragTarget::CompRatio: udCompRatio->setValue(step.value); break;
    case lce::DragTarget::ExpRatio: udExpRatio->setValue(step.value); break;
    case lce::DragTarget::None: break;
    }
}

// A release, of any button and whether anything was held, redraws plainly and stores.
void LcePanel::pbGraph_MouseUp()
{
    // Clearing the grab first makes both draws use highlight 0.
    grab_ = Grab::None;
    dragOffset_ = {};
    DrawTransferCurve(0);
    DrawThresholdLines(0);
}

// ---- The live monitor ----

void LcePanel::tmrLCE_Timer()
{
    // The timer is stopped during the update and restarted after it, so the next tick comes one
    // period after this update ends.
    tmrLCE->stop();
    // Levels are read only when Connected is -1. Otherwise the defaults show -100 dB in and out
    // with 0 dB gain.
    const bool connected = device::Link().Connected == -1;
    if (connected) {
        const int block = lce::MonitoredBlock(slotKind() == SlotKind::Equaliser, slot(), settings::Model().ChannelConfig);
        levels_ = lce::DecodeLevelWord(device::Status().BlockLevelWord[block]);
    } else {
        levels_ = lce::LceLevels{};
    }
    ShowInputLevel();
    ShowOutputLevel();
    ShowLceGain();
    MoveOperatingPoint(device::Link().Connected != 0);
    tmrLCE->start();
}

void LcePanel::ShowInputLevel()
{
    // The bars count dB + 100, so -100 dB is 0 and 0 dB is 100. The markers show L and C on the
    // same scale.
    lbInput->setValue(common::saturateToInt32(levels_.InputLevelDb + 100));
    lbInput->setMarkerValue(curve_.L + 100, 1);
    lbInput->setMarkerValue(curve_.C + 100, 2);
}

void LcePanel::ShowOutputLevel()
{
    lbOutput->setValue(common::saturateToInt32(levels_.OutputLevelDb + 100));
    lbOutput->setMarkerValue(curve_.L + 100, 1);
    // Marker 2 shows the compression knee's output. For example, y2 = 1200 gives 100 - 20 = 80,
    // which is -20 dB.
    lbOutput->setMarkerValue(common::saturateToInt32(100 - points_.y2 / static_cast<double>(GraphUnits) * 100), 2);
}

void LcePanel::ShowLceGain()
{
    lblLceGain->setText(QString::fromStdString(lce::GainText(levels_.LceGainDb)));
    const int16_t y = static_cast<int16_t>(90 - common::saturateToInt16(levels_.LceGainDb));
    // For example, a gain of +6 dB gives y = 84. An unchanged y skips the repaint.
    if (y == LastGainY_) {
        return;
    }
    QPainter p(&pbGainGraph->image());
    p.setTransform(pbGainGraph->userToPixel());
    // The previous line is erased by drawing the background colour over it. The 0 dB mark is a
    // separate widget, so it survives.
    p.setPen(graphPen(GraphBack, 3));
    p.drawLine(QLineF(0, LastGainY_, GainGraphWidth, LastGainY_));
    p.setPen(graphPen(colours_.gainLine, 3));
    p.drawLine(QLineF(0, y, GainGraphWidth, y));
    LastGainY_ = y;
    pbGainGraph->update();
}

void LcePanel::MoveOperatingPoint(bool connected)
{
    shpDancingMarker->setVisible(connected);
    if (!connected) {
        return;
    }
    // std::max(1, ...) guards against dividing by zero while the graph still has no size.
    const double unitsPerPixelX = pbGraph->ScaleWidth() / std::max(1, pbGraph->width());
    const double unitsPerPixelY = pbGraph->ScaleHeight() / std::max(1, pbGraph->height());
    const double w = shpDancingMarker->width() * unitsPerPixelX;
    const double h = shpDancingMarker->height() * unitsPerPixelY;
    // The marker is centred on the operating point: input -20 dB gives x = 6000 - 1200 = 4800.
    const double left = levels_.InputLevelDb * 60 - w / 2 + GraphUnits;
    // The top is capped at 5900 so the marker stays on the graph when the output is very low. For
    // example, -100 dB would put it at 6000 - h/2.
    const double top = std::min(levels_.OutputLevelDb * -60 - h / 2, 5900.0);
    shpDancingMarker->move(pbGraph->toPixel(QPointF(left, top)).toPoint());
}

// The general stage window reads the Lce rows and monitors the block MonitoredBlock gives for its
// slot.
CtlLCE::CtlLCE(QWidget* parent) : LcePanel("CtlLCE", SlotKind::General, parent) {}

// The equaliser window reads the Block rows at slot + 8 and switches on the equaliser poll when
// activated.
CtlLCE_EQ::CtlLCE_EQ(QWidget* parent) : LcePanel("CtlLCE_EQ", SlotKind::Equaliser, parent) {}

} // namespace panels
