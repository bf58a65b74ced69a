// Construction of the main window: controls, places, looks, menus and the wiring of handlers.
#include "main/master_control.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/level_bar.h"
#include "common/widgets/numeric_box.h"
#include "common/widgets/slider.h"
#include "config/level_conversions.h"
#include "main/app_version.h"
#include "main/master_geometry.h"
#include "main/pictures.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <stdexcept>
#include <string>

namespace master {

// Finds a control's place by a linear search of MasterGeometry. The first entry with a matching
// name wins, so a later duplicate is never reached. A name with no entry throws std::out_of_range,
// which leaves the MasterControl constructor through whichever build step asked.
const TwipsPlace& masterPlace(std::string_view name)
{
    for (const TwipsPlace& p : MasterGeometry)
        if (p.name == name)
            return p;
    // The message carries the name, so a gap in the table shows which control asked for it.
    throw std::out_of_range("no place for control " + std::string(name));
}

namespace {

// Background of the window and of its buttons, set in applyLook.
const QColor Silver(192, 192, 192);
// Caption colour of every group box title, filled into the style sheet in applyLook.
const QColor FrameCaption(0, 0, 192);    // &H00C00000&
// Drop-down lists and the communications text share this background, both through their palettes
// and through the style sheet.
const QColor ListBackground(192, 192, 255);  // &H00FFC0C0&

// The size is set in pixels rather than points, so each font keeps the same pixel height whatever
// the screen's dots-per-inch setting.
QFont pixelFont(const char* family, int pixels, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Main window font (bold 8.25 pt), frame captions (9.75 pt), lists (narrow 8.25 pt), small texts (6.75 pt).
QFont windowFont() { return pixelFont("Liberation Sans", 11, true); }
QFont topFrameFont() { return pixelFont("Liberation Sans", 13, true); }
QFont listFont() { return pixelFont("Liberation Sans Narrow", 11, false); }
QFont smallFont() { return pixelFont("Liberation Sans", 9, false); }

// Builds names such as "sldrLevel(0)" for the members of an indexed set. Unless a table name is
// given, that name is both the object name and the key for masterPlace.
QString indexed(const char* name, long index)
{
    return QString("%1(%2)").arg(name).arg(index);
}

// Names the widget and sets its geometry from the place table, relative to its parent. tableName
// lets a set share one entry: every "btnFilterActive(n)" takes the place "btnFilterActive", each
// inside its own stage frame. Returns the widget it was given, so calls can chain.
template <class W> W* placed(W* widget, const QString& name, std::string_view tableName = {})
{
    widget->setObjectName(name);
    const std::string key = tableName.empty() ? name.toStdString() : std::string(tableName);
    widget->setGeometry(masterPlace(key).pixels());
    return widget;
}

// topLevel picks the larger caption font for frames standing on the client area, and the window
// font for frames nested inside another frame.
QGroupBox* frame(QWidget* parent, const QString& name, const QString& caption, bool topLevel,
                 std::string_view tableName = {})
{
    auto* box = placed(new QGroupBox(caption, parent), name, tableName);
    box->setFont(topLevel ? topFrameFont() : windowFont());
    return box;
}

QLabel* label(QWidget* parent, const QString& name, const QString& caption, Qt::Alignment align = Qt::AlignCenter)
{
    auto* l = placed(new QLabel(caption, parent), name);
    l->setAlignment(align);
    return l;
}

// The list is not editable. Its background goes into both the Base and Button roles; the style
// sheet in applyLook paints it flat in the same colour as well.
QComboBox* dropDownList(QWidget* parent, const QString& name, std::string_view tableName)
{
    auto* list = placed(new QComboBox(parent), name, tableName);
    list->setFont(listFont());
    list->setEditable(false);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, ListBackground);
    pal.setColor(QPalette::Button, ListBackground);
    list->setPalette(pal);
    return list;
}

// Unlike placed, the place's size goes to setCaption together with the caption, and only the
// top-left corner is moved. toggle selects styleToggle, otherwise style 0. The object name is
// still set, so the start-up test clicker can find the button by it.
common::GraphicButton* button(QWidget* parent, const QString& name, const QString& caption, bool toggle,
                              std::string_view tableName = {})
{
    auto* b = new common::GraphicButton(parent);
    b->setObjectName(name);
    b->setStyle(toggle ? common::GraphicButton::styleToggle : 0);
    const QRect r = masterPlace(tableName.empty() ? name.toStdString() : std::string(tableName)).pixels();
    b->setFont(windowFont());
    b->setCaption(caption, r.size());
    b->move(r.topLeft());
    return b;
}

// All four meters, two per frame, start from these same orientation, colour, marker and value
// settings; the values pass through unchanged.
common::LevelBar* levelBar(QWidget* parent, const char* name)
{
    auto* bar = placed(new common::LevelBar(parent), name);
    bar->setOrientation(0);
    bar->setBackColor(0x404040);
    bar->setNumMarkers(1);
    bar->setMarkerStyle(5);
    bar->setMarkerWidth(2);
    bar->setValue(-2);
    return bar;
}

// Scale label captions by index; 0..14 beside the input meters, 15..29 beside the output meters.
constexpr const char* ScaleCaptions[30] = {
    "-66", "-57", "-48", "OL", "+3", "0", "-3", "-6", "-9", "-12", "-15", "-18", "-24", "-30", "-39",
    "-39", "-30", "-24", "-18", "-15", "-12", "-9", "-6", "-3", "0", "+3", "OL", "-48", "-57", "-66",
};

// The level a scale label stands for; "OL" is the top of the meter.
double scaleLevelDb(const char* caption)
{
    // "OL" counts as 3.6 dB, above "+3", so its label stands highest. Every other caption is
    // parsed by std::stod: "-12" gives -12.0 and "+3" gives 3.0.
    const std::string text = caption;
    return text == "OL" ? 3.6 : std::stod(text);
}

} // namespace

// Order matters. buildMenus and applyLook need the client area, and connectHandlers connects to
// every widget and action the build steps create. The picture list is drawn before pbxInfoPic,
// which exists since buildControls, shows its first picture. Both timers are configured here but
// not started.
MasterControl::MasterControl() : QMainWindow(nullptr)
{
    setObjectName("MasterControl");
    setWindowTitle("Brimvale Master Control Panel");
    // Only a title, the system menu, minimize and close are asked for, so the window gets no
    // maximize button; this fits the fixed size set in applyLook.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(windowFont());
    buildControls();
    buildMenus();
    applyLook();
    connectHandlers();

    tmrBargraph.setObjectName("tmrBargraph");
    // PreciseTimer keeps the meters' 50 ms tick close to 50 ms rather than allowing the coarser
    // timing of the default timer type.
    tmrBargraph.setInterval(50);
    tmrBargraph.setTimerType(Qt::PreciseTimer);
    tmrIcon.setObjectName("tmrIcon");
    tmrIcon.setInterval(100);
    imglstInfoPics = drawInfoPictures();
    pbxInfoPic->setPixmap(imglstInfoPics.front());
}

void MasterControl::buildControls()
{
    // Every section is a child of this area, whose fixed size comes from MasterClientWidth and
    // MasterClientHeight through twipsToPixels. With the size constraint in applyLook, the window
    // wraps it and the menu bar.
    auto* client = new QWidget(this);
    client->setObjectName("clientArea");
    client->setFixedSize(twipsToPixels(MasterClientWidth), twipsToPixels(MasterClientHeight));
    setCentralWidget(client);

    fraInput = frame(client, "fraInput", "Input Levels", true);
    // From here on, the input frame's events pass through this window's eventFilter before the
    // frame sees them.
    fraInput->installEventFilter(this);
    buildInputSection();

    fraConfig = frame(client, "fraConfig", "Configuration", true);
    Label1 = label(fraConfig, "Label1", "System Bandwidth");
    cmbBandwidth = dropDownList(fraConfig, "cmbBandwidth", "cmbBandwidth");
    Label2 = label(fraConfig, "Label2", "Input Mode");
    cmbConfig = dropDownList(fraConfig, "cmbConfig", "cmbConfig");

    // Each logo is drawn to the size its place gave the label, so the picture fills it exactly.
    Image2 = placed(new QLabel(client), "Image2");
    Image2->setPixmap(drawMakerLogo(Image2->size()));
    Image3 = placed(new QLabel(client), "Image3");
    Image3->setPixmap(drawProductLogo(Image3->size()));
    // The logos open the maker's web page.
    for (QLabel* logo : {Image2, Image3}) {
        logo->setToolTip(AppMakerUrl);
        logo->setCursor(Qt::PointingHandCursor);
    }

    // Processing and Adaptation stay down or up as toggles; Clear All is a plain push button.
    btnProcEnabled = button(client, "btnProcEnabled", "Processing", true);
    btnAdaptEnabled = button(client, "btnAdaptEnabled", "Adaptation", true);
    btnClearAll = button(client, "btnClearAll", "Clear All Filters", false);

    fraVisualization = frame(client, "fraVisualization", "Visualization", true);
    btnCoeffDisplay = button(fraVisualization, "btnCoeffDisplay", "Coefficient Display", true);
    btnSpecAnalyzer = button(fraVisualization, "btnSpecAnalyzer", "Spectrum Analyzer", true);

    Frame1 = frame(client, "Frame1", "General Filter Stages", true);
    fraBroadbandStages = frame(client, "fraBroadbandStages", "Broadband Filter Stage", true);
    fraEqualizerStages = frame(client, "fraEqualizerStages", "Equalizer Stage", true);
    buildStageFrames();

    fraOutput = frame(client, "fraOutput", "Output Levels", true);
    buildOutputSection();

    Frame6 = frame(client, "Frame6", "Communications", true);
    // Auto-fill with a black Window colour paints black wherever the picture does not cover the
    // label.
    pbxInfoPic = placed(new QLabel(Frame6), "pbxInfoPic");
    pbxInfoPic->setAutoFillBackground(true);
    QPalette black = pbxInfoPic->palette();
    black.setColor(QPalette::Window, Qt::black);
    pbxInfoPic->setPalette(black);
    txtComInfo = placed(new QPlainTextEdit(Frame6), "txtComInfo");
    // Read-only, without focus and without scroll bars, the box only shows status: the user cannot
    // edit it or tab into it.
    txtComInfo->setReadOnly(true);
    // Narrow, so that "Connected COM 1 115200 Baud" keeps to its line.
    txtComInfo->setFont(pixelFont("Liberation Sans Narrow", 9, false));
    txtComInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtComInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtComInfo->setFocusPolicy(Qt::NoFocus);
    QPalette info = txtComInfo->palette();
    info.setColor(QPalette::Base, ListBackground);
    txtComInfo->setPalette(info);
}

void MasterControl::buildInputSection()
{
    // Everything in the input section is a child of fraInput, so the table places are relative to
    // that frame.
    lblLeftIn = label(fraInput, "lblLeftIn", "Left");
    lblRightIn = label(fraInput, "lblRightIn", "Right");
    lbInputLeft = levelBar(fraInput, "lbInputLeft");
    lbInputRight = levelBar(fraInput, "lbInputRight");
    lblSwap = label(fraInput, "lblSwap", "(Swap)");
    // "OL" stands right under it: a smaller caption at the top of its place, a pixel higher,
    // keeps the two apart.
    lblSwap->setFont(pixelFont("Liberation Sans", 9, true));
    lblSwap->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblSwap->move(lblSwap->pos() - QPoint(0, 1));
    QPalette red = lblSwap->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblSwap->setPalette(red);
    lblSwap->hide();

    for (int i = 0; i <= 1; ++i) {
        // The slider runs from 0 to 300; an arrow key moves it by 1 and a page key by 10.
        auto* slider = placed(new common::Slider(Qt::Vertical, fraInput), indexed("sldrLevel", i));
        slider->setPositionMin(0);
        slider->setPositionMax(300);
        slider->setKeyArrowStepSize(1);
        slider->setKeyPageStepSize(10);
        sldrLevel[i] = slider;
        // The box starts at "-48.0", which fits its five-character limit. Each lambda captures i
        // by value, so commit runs txtGain_LostFocus for the box's own channel, and levelShown is
        // asked for that channel's text.
        auto* box = placed(new common::NumericBox(fraInput), indexed("txtGain", i));
        box->setText("-48.0");
        box->setAlignment(Qt::AlignCenter);
        box->setMaxLength(5);
        connect(box, &common::NumericBox::commit, this, [this, i] { txtGain_LostFocus(i); });
        box->setStoredText([this, i] { return levelShown(i); });
        txtGain[i] = box;
        btnZeroInputLevel[i] = button(fraInput, indexed("btnZeroInputLevel", i), "0 dB", false);
    }
    lblGain = label(fraInput, "lblGain", "dB");

    // The limiter and input HPF frames are nested in fraInput, so they take the smaller window
    // font.
    fraLimiter = frame(fraInput, "fraLimiter", "Limiter", false);
    btnLimiter = button(fraLimiter, "btnLimiter", "On", true);
    btnLimiterConfig = button(fraLimiter, "btnLimiterConfig", "Config", false);
    fraIHPF = frame(fraInput, "fraIHPF", "Input HPF", false);
    btnIhpf = button(fraIHPF, "btnIhpf", "On", true);
    btnIhpfConfig = button(fraIHPF, "btnIhpfConfig", "Config", false);
}

void MasterControl::buildOutputSection()
{
    lblLeftOut = label(fraOutput, "lblLeftOut", "Left");
    lblRightOut = label(fraOutput, "lblRightOut", "Right");
    lbOutputLeft = levelBar(fraOutput, "lbOutputLeft");
    lbOutputRight = levelBar(fraOutput, "lbOutputRight");

    // The scale labels stand at the meter positions of their levels.
    for (int i = 0; i <= 29; ++i) {
        // Labels 0..14 go into fraInput and 15..29 into fraOutput, each placed on its own strip.
        // With the strip's top t and height h, y = t + (h - 1) * (100 - p) / 100 - 5 for bar
        // position p. So p = 100 centres the label on the strip's top row and p = 0 on its bottom
        // row. For h = 201 and p = 50, y = t + 95.
        QWidget* parent = i < 15 ? fraInput : fraOutput;
        const QRect scale = masterPlace(i < 15 ? "inputScale" : "outputScale").pixels();
        auto* l = new QLabel(ScaleCaptions[i], parent);
        l->setObjectName(indexed("LeftBarGraphLabel", i));
        l->setAlignment(Qt::AlignCenter);
        l->setFont(pixelFont("Liberation Sans", 10, true));
        const int height = 11;
        // Positions below 0 are raised to 0, so a level under the meter's bottom still gets its
        // label on the strip.
        const int position = std::max(0, int(config::DbToBarPosition(scaleLevelDb(ScaleCaptions[i]))));
        const int y = scale.top() + (scale.height() - 1) * (100 - position) / 100 - height / 2;
        l->setGeometry(scale.left(), y, scale.width(), height);
        LeftBarGraphLabel[i] = l;
    }

    // The output HPF and AGC frames are nested in fraOutput, like the limiter and input HPF frames
    // in fraInput.
    fraOhpf = frame(fraOutput, "fraOhpf", "Output HPF", false);
    btnOhpf = button(fraOhpf, "btnOhpf", "On", true);
    btnOhpfConfig = button(fraOhpf, "btnOhpfConfig", "Config", false);
    fraAgc = frame(fraOutput, "fraAgc", "AGC", false);
    btnAgc = button(fraAgc, "btnAgc", "On", true);
    btnAgcConfig = button(fraAgc, "btnAgcConfig", "Config", false);
}

void MasterControl::buildStageFrames()
{
    Label3 = label(Frame1, "Label3", "Number of General Filter Stages", Qt::AlignLeft | Qt::AlignVCenter);
    // The group, owned by the window, makes the six options exclusive and gives them ids 0..5,
    // while their captions read 1..6.
    auto* group = new QButtonGroup(this);
    for (int i = 0; i <= 5; ++i) {
        optNumFilters[i] = placed(new QRadioButton(QString::number(i + 1), Frame1), indexed("optNumFilters", i));
        group->addButton(optNumFilters[i], i);
    }
    // The stage arrays are used from index 1 to 6. Each frame has a place of its own, while its
    // list and buttons share one table entry per kind, relative to that frame.
    for (int n = 1; n <= 6; ++n) {
        QGroupBox* f = frame(Frame1, indexed("fraStage", n), QString("Filter %1").arg(n), false);
        fraStage[n] = f;
        cmbFilter[n] = dropDownList(f, indexed("cmbFilter", n), "cmbFilter");
        btnFilterActive[n] = button(f, indexed("btnFilterActive", n), "Active", true, "btnFilterActive");
        btnFilterConfig[n] = button(f, indexed("btnFilterConfig", n), "Config", false, "btnFilterConfig");
        btnFilterAdapt[n] = button(f, indexed("btnFilterAdapt", n), "Adapt", true, "btnFilterAdapt");
        btnFilterClear[n] = button(f, indexed("btnFilterClear", n), "Clear", false, "btnFilterClear");
    }
    // Both warning labels are small and red, and start hidden.
    for (int i = 0; i <= 1; ++i) {
        auto* l = label(Frame1, indexed("lblOversizeFilters", i), "Oversized Filters");
        l->setFont(smallFont());
        QPalette red = l->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        l->setPalette(red);
        l->hide();
        lblOversizeFilters[i] = l;
    }
    // Broadband and equalizer stages are indexed 1 and 2, with the same shared-place scheme as the
    // general stages.
    for (int n = 1; n <= 2; ++n) {
        QGroupBox* b = frame(fraBroadbandStages, indexed("fraBroadband", n), "Filter", false);
        fraBroadband[n] = b;
        cmbBroadband[n] = dropDownList(b, indexed("cmbBroadband", n), "cmbBroadband");
        btnBroadbandActive[n] = button(b, indexed("btnBroadbandActive", n), "Active", true, "btnBroadbandActive");
        btnBroadbandConfig[n] = button(b, indexed("btnBroadbandConfig", n), "Config", false, "btnBroadbandConfig");

        QGroupBox* e = frame(fraEqualizerStages, indexed("fraEq", n), "Equalizer", false);
        fraEq[n] = e;
        cmbEq[n] = dropDownList(e, indexed("cmbEq", n), "cmbEq");
        btnEqActive[n] = button(e, indexed("btnEqActive", n), "Active", true, "btnEqActive");
        btnEqConfig[n] = button(e, indexed("btnEqConfig", n), "Config", false, "btnEqConfig");
    }
    // Only the first equalizer's Config button gets this tooltip.
    btnEqConfig[1]->setToolTip("Click to configure equalizer settings");
}

void MasterControl::buildMenus()
{
    QMenuBar* bar = menuBar();
    // Every menu entry goes through this lambda. It adds the action, names it, and gives it a
    // shortcut; the default empty sequence means no shortcut.
    auto entry = [this](QMenu* menu, const QString& name, const QString& caption, QKeySequence shortcut = {}) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setShortcut(shortcut);
        // A command acts on what the boxes show. Connected before the entry's own handler, wherever
        // that is connected, so it runs first, for a click and for the shortcut alike.
        connect(a, &QAction::triggered, this, &common::CommitPendingEdits);
        return a;
    };

    mnuFile = bar->addMenu("&File");
    mnuFile->setObjectName("mnuFile");
    mnuNew = entry(mnuFile, "mnuNew", "&New Filter Configuration");
    mnuSave = entry(mnuFile, "mnuSave", "&Save Setup File", QKeySequence("Ctrl+S"));
    mnuOpen = entry(mnuFile, "mnuOpen", "&Open Setup File", QKeySequence("Ctrl+O"));
    mnuFile->addSeparator();
    mnuViewDescription = entry(mnuFile, "mnuViewDescription", "&Edit File Description");
    mnuWorkingFolder = entry(mnuFile, "mnuWorkingFolder", "Edit &Working Folder");
    mnuFile->addSeparator();
    mnuExit = entry(mnuFile, "mnuExit", "E&xit");

    mnuSettings = bar->addMenu("Setti&ngs");
    mnuSettings->setObjectName("mnuSettings");
    mnuConnect = entry(mnuSettings, "mnuConnect", "&Connect to Brimvale");
    mnuDisconnect = entry(mnuSettings, "mnuDisconnect", "&Disconnect from Brimvale");
    // Disconnect starts disabled; only Connect is offered at start.
    mnuDisconnect->setEnabled(false);
    mnuSettings->addSeparator();
    QMenu* connectSettings = mnuSettings->addMenu("Connect &Settings");
    connectSettings->setObjectName("mnuLocalConnectSettings");
    QMenu* comPort = connectSettings->addMenu("&Com Port");
    comPort->setObjectName("mnuComPort");
    // COM1..COM9 sit at indexes 1..9. The entries are checkable but not in an exclusive action
    // group, so checking one does not clear the others by itself.
    for (int n = 1; n <= 9; ++n) {
        mnuComSelect[n] = entry(comPort, indexed("mnuComSelect", n), QString("COM%1").arg(n));
        mnuComSelect[n]->setCheckable(true);
    }
    QMenu* baud = connectSettings->addMenu("&Baud Rate");
    baud->setObjectName("mnuBaudRate");
    // Baud entries sit at indexes 0..4, in the order of these captions.
    const char* rates[5] = {"9600 baud", "14400 baud", "19200 baud", "38400 baud", "115200 baud"};
    for (int i = 0; i <= 4; ++i) {
        mnuBaudSelect[i] = entry(baud, indexed("mnuBaudSelect", i), rates[i]);
        mnuBaudSelect[i]->setCheckable(true);
    }
    mnuSettings->addSeparator();
    mnuLevelControls = entry(mnuSettings, "mnuLevelControls", "&Enable Software Input Level Controls");
    mnuLevelControls->setCheckable(true);
    mnuChannelSwap = entry(mnuSettings, "mnuChannelSwap", "S&wap Digital Input Channels");
    mnuChannelSwap->setCheckable(true);

    mnuStandAlone = bar->addMenu("S&tand-Alone");
    mnuStandAlone->setObjectName("mnuStandAlone");
    // Memories sit at indexes 0..9, with captions "Memory 1" to "Memory 10". The tenth takes its
    // mnemonic on the 0, since "&1" already belongs to Memory 1.
    for (int i = 0; i <= 9; ++i)
        mnuMemorySelect[i] = entry(mnuStandAlone, indexed("mnuMemorySelect", i),
                                   i < 9 ? QString("Memory &%1").arg(i + 1) : QString("Memory 1&0"));

    mnuReportGenerator = bar->addMenu("&Report-Generator");
    mnuReportGenerator->setObjectName("mnuReportGenerator");
    // The report entries wait for the setup report.
    mnuPrintReport = entry(mnuReportGenerator, "mnuPrintReport", "Print Report To &Printer", QKeySequence("Ctrl+P"));
    mnuFileReport = entry(mnuReportGenerator, "mnuFileReport", "Save Report To &File", QKeySequence("Ctrl+F"));
    mnuAppendFileReport = entry(mnuReportGenerator, "mnuAppendFileReport", "&Append Report To File");
    for (QAction* report : {mnuPrintReport, mnuFileReport, mnuAppendFileReport})
        report->setEnabled(false);
    // This entry and the Help menu's print-screen entry run the same handler, as connectMenus
    // shows.
    mnuPrintScreen = entry(mnuReportGenerator, "mnuPrintScreen", "&How To Print Screens");

    mnuHelp = bar->addMenu("&Help");
    mnuHelp->setObjectName("mnuHelp");
    mnuHelpContents = entry(mnuHelp, "mnuHelpContents", "&Overview", QKeySequence("Ctrl+H"));
    mnuFastStart = entry(mnuHelp, "mnuFastStart", "&Fast Start Instructions");
    mnuHelpPrintScreen = entry(mnuHelp, "mnuHelpPrintScreen", "&How To Print Screens");
    mnuHelp->addSeparator();
    mnuWebPage = entry(mnuHelp, "mnuWebPage", "Kelvarin Website");
    mnuHelp->addSeparator();
    mnuAbout = entry(mnuHelp, "mnuAbout", "&About Master Control Program");
}

void MasterControl::applyLook()
{
    // Disabled text, window text and button text all turn the same grey, matching the disabled
    // colours in the style sheet.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Silver);
    pal.setColor(QPalette::Button, Silver);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
    setPalette(pal);
    setAutoFillBackground(true);
    // .arg fills %1 with the caption colour and %2 with the list colour, in that order. The
    // margin-top on QGroupBox leaves room above each border for its title.
    setStyleSheet(QString("QGroupBox { border: 1px solid #808080; border-radius: 2px; margin-top: 7px; }"
                          "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                          " left: 6px; padding: 0 2px; color: %1; }"
                          "QRadioButton:disabled, QLabel:disabled { color: #808080; }"
                          // With a border of its own the list is painted flat in its colour: the
                          // style's button gradient would make it almost white.
                          "QComboBox { background-color: %2; border: 1px solid #808080; padding: 0 2px; }"
                          "QComboBox:disabled { color: #808080; }")
                      .arg(FrameCaption.name(), ListBackground.name()));
    // SetFixedSize holds the window at its layout's size hint, so the user cannot resize it and it
    // follows the fixed client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void MasterControl::connectMenus()
{
    // Each entry's handler is a member-function pointer called through a lambda. It is connected
    // after the CommitPendingEdits connection made in buildMenus, so pending edits are committed
    // before it runs.
    const std::pair<QAction*, void (MasterControl::*)()> entries[] = {
        {mnuNew, &MasterControl::mnuNew_Click},
        {mnuSave, &MasterControl::mnuSave_Click},
        {mnuOpen, &MasterControl::mnuOpen_Click},
        {mnuViewDescription, &MasterControl::mnuViewDescription_Click},
        {mnuWorkingFolder, &MasterControl::mnuWorkingFolder_Click},
        {mnuExit, &MasterControl::mnuExit_Click},
        {mnuConnect, &MasterControl::mnuConnect_Click},
        {mnuDisconnect, &MasterControl::mnuDisconnect_Click},
        {mnuLevelControls, &MasterControl::mnuLevelControls_Click},
        {mnuChannelSwap, &MasterControl::mnuChannelSwap_Click},
        {mnuPrintScreen, &MasterControl::mnuPrintScreen_Click},
        {mnuHelpPrintScreen, &MasterControl::mnuPrintScreen_Click},
        {mnuHelpContents, &MasterControl::mnuHelpContents_Click},
        {mnuFastStart, &MasterControl::mnuFastStart_Click},
        {mnuWebPage, &MasterControl::mnuWebPage_Click},
        {mnuAbout, &MasterControl::mnuAbout_Click},
    };
    for (const auto& [action, handler] : entries)
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    // The loop ranges repeat those of buildMenus: COM 1..9, baud 0..4, memories 0..9.
    for (int n = 1; n <= 9; ++n)
        connect(mnuComSelect[n], &QAction::triggered, this, [this, n] { mnuComSelect_Click(n); });
    for (int i = 0; i <= 4; ++i)
        connect(mnuBaudSelect[i], &QAction::triggered, this, [this, i] { mnuBaudSelect_Click(i); });
    for (int i = 0; i <= 9; ++i)
        connect(mnuMemorySelect[i], &QAction::triggered, this, [this, i] { mnuMemorySelect_Click(i); });
}

void MasterControl::connectHandlers()
{
    for (int n = 1; n <= 6; ++n) {
        // currentIndexChanged also fires when code changes a list's selection, so these handlers
        // run for programmatic changes as well as for the user's.
        connect(cmbFilter[n], &QComboBox::currentIndexChanged, this, [this, n] { cmbFilter_Click(n); });
        connect(btnFilterActive[n], &common::GraphicButton::clicked, this, [this, n] { btnFilterActive_Click(n); });
        connect(btnFilterAdapt[n], &common::GraphicButton::clicked, this, [this, n] { btnFilterAdapt_Click(n); });
        connect(btnFilterClear[n], &common::GraphicButton::clicked, this, [this, n] { btnFilterClear_Click(n); });
        // A Config click does nothing while no openConfigWindow hook is set; the hook gets the
        // stage kind and its index.
        connect(btnFilterConfig[n], &common::GraphicButton::clicked, this, [this, n] {
            if (Hooks().openConfigWindow)
                Hooks().openConfigWindow(*this, StageKind::General, n);
        });
    }
    for (int n = 1; n <= 2; ++n) {
        connect(cmbEq[n], &QComboBox::currentIndexChanged, this, [this, n] { cmbEq_Click(n); });
        connect(cmbBroadband[n], &QComboBox::currentIndexChanged, this, [this, n] { cmbBroadband_Click(n); });
        connect(btnBroadbandActive[n], &common::GraphicButton::clicked, this,
                [this, n] { btnBroadbandActive_Click(n); });
        connect(btnEqActive[n], &common::GraphicButton::clicked, this, [this, n] { btnEqActive_Click(n); });
        connect(btnBroadbandConfig[n], &common::GraphicButton::clicked, this, [this, n] {
            if (Hooks().openConfigWindow)
                Hooks().openConfigWindow(*this, StageKind::Broadband, n);
        });
        connect(btnEqConfig[n], &common::GraphicButton::clicked, this, [this, n] {
            if (Hooks().openConfigWindow)
                Hooks().openConfigWindow(*this, StageKind::Equalizer, n);
        });
    }
    connect(cmbBandwidth, &QComboBox::currentIndexChanged, this, [this] { cmbBandwidth_Click(); });
    connect(cmbConfig, &QComboBox::currentIndexChanged, this, [this] { cmbConfig_Click(); });
    for (int i = 0; i <= 5; ++i)
        connect(optNumFilters[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optNumFilters_Click(i);
        });

    connect(btnLimiter, &common::GraphicButton::clicked, this, [this] { btnLimiter_Click(); });
    connect(btnIhpf, &common::GraphicButton::clicked, this, [this] { btnIhpf_Click(); });
    connect(btnOhpf, &common::GraphicButton::clicked, this, [this] { btnOhpf_Click(); });
    connect(btnAgc, &common::GraphicButton::clicked, this, [this] { btnAgc_Click(); });
    connect(btnProcEnabled, &common::GraphicButton::clicked, this, [this] { btnProcEnabled_Click(); });
    connect(btnAdaptEnabled, &common::GraphicButton::clicked, this, [this] { btnAdaptEnabled_Click(); });
    connect(btnClearAll, &common::GraphicButton::clicked, this, [this] { btnClearAll_Click(); });
    const std::pair<common::GraphicButton*, SectionDialog> sections[] = {
        {btnLimiterConfig, SectionDialog::Limiter},
        {btnIhpfConfig, SectionDialog::InputHpf},
        {btnOhpfConfig, SectionDialog::OutputHpf},
        {btnAgcConfig, SectionDialog::Agc},
    };
    for (const auto& [b, dialog] : sections)
        connect(b, &common::GraphicButton::clicked, this, [this, dialog] {
            if (Hooks().openSectionDialog)
                Hooks().openSectionDialog(*this, dialog);
        });
    // The display hook gets 1 for the coefficient display or 2 for the spectrum analyzer, or 0
    // when the toggle's Value() reads off as the click is handled.
    connect(btnCoeffDisplay, &common::GraphicButton::clicked, this, [this] {
        if (Hooks().showDisplay)
            Hooks().showDisplay(*this, btnCoeffDisplay->Value() ? 1 : 0);
    });
    connect(btnSpecAnalyzer, &common::GraphicButton::clicked, this, [this] {
        if (Hooks().showDisplay)
            Hooks().showDisplay(*this, btnSpecAnalyzer->Value() ? 2 : 0);
    });

    for (int i = 0; i <= 1; ++i) {
        // Each slider's positionChanged and each 0 dB button reach the handler for their own
        // channel index.
        connect(sldrLevel[i], &common::Slider::positionChanged, this, [this, i] { sldrLevel_Change(i); });
        connect(btnZeroInputLevel[i], &common::GraphicButton::clicked, this, [this, i] { btnZeroInputLevel_Click(i); });
    }

    connectMenus();

    // The timers fire only once they are started elsewhere; these connections make a tick run the
    // meter and icon handlers.
    connect(&tmrBargraph, &QTimer::timeout, this, [this] { tmrBargraph_Timer(); });
    connect(&tmrIcon, &QTimer::timeout, this, [this] { tmrIcon_Timer(); });
}

} // namespace master
