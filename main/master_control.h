// The main window "MasterControl": the master control panel. Its load runs the program's
// start-up (settings, connection, firmware check, first full configuration), its unload the
// shut-down; while it lives it shows the processing chain as frames of lists and buttons, runs
// the 50 ms poll tick that carries all traffic with the unit, and shows levels and link status.
// Controls keep their control names as objectName ("cmbFilter(3)"); arrays keep their indexes.
#pragma once

#include "common/indexed_array.h"
#include "common/object_registry.h"
#include "common/widgets/key_repeat.h"
#include "device/configuration_under_way.h"
#include "main/master_hooks.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;

namespace common {
class GraphicButton;
class LevelBar;
class NumericBox;
class Slider;
} // namespace common

namespace master {

class FrmSplash;

template <class T, long Lo, long Hi> using Ctl = common::IndexedArray<T*, Lo, Hi>;

class MasterControl : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int InfoPictureCount = 19;

    MasterControl();
    ~MasterControl() override;

    // ---- start-up and shut-down ----
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    // The whole model, preferences included, to the program's settings file (shut-down and the
    // session manager's save request); a failure goes to standard error, and why gets its reason.
    bool SaveSettingsFile(std::string* why = nullptr);
    // The close at the end of a session: nobody is there to read a box, so a failed save is
    // told on standard error only.
    void CloseUnattended();
    void QueueRefresh(bool refresh);
    void CheckFirmwareVersion(bool check);
    void ShowSplash();
    void HideSplash();
    void Form_KeyDown(int keyCode, int shift);
    void mnuExit_Click();
    bool unloaded() const { return unloaded_; }

    // ---- poll tick and link status ----
    void tmrBargraph_Timer();
    void tmrIcon_Timer();
    // The status box's text of the link, rebuilt when the link's state changed.
    void ShowLinkState();
    void EnableMainTimer(bool isEnabled);
    bool mainTimerEnabled() const { return pollEnabled_; }
    const std::string& iconTag() const { return iconTag_; }
    void setIconTag(const std::string& tag) { iconTag_ = tag; }
    int infoPictureShown() const { return infoPicTag_; }
    // What a long wait of the link is for, in the splash while it shows, else in the status box;
    // an empty text: the wait is over.
    void ShowLinkWait(const QString& text);
    FrmSplash* splash() const;

    // ---- stage frames ----
    void ConfigMasterControl();
    void ConfigureStages();
    void ConfigureBlocks();
    void ConfigureFilterStageButtons(int stage);
    // The bandwidth and input-mode lists take the model's values without running their handlers.
    void ShowBandwidthAndConfig(int bandwidthIndex, int channelConfig);

    // ---- handlers (public so that other windows and tests can drive them) ----
    void cmbFilter_Click(int n);
    void cmbEq_Click(int n);
    void cmbBroadband_Click(int n);
    void cmbBandwidth_Click();
    void cmbConfig_Click();
    void optNumFilters_Click(int i);
    void btnFilterActive_Click(int n);
    void btnFilterAdapt_Click(int n);
    void btnFilterClear_Click(int n);
    void btnBroadbandActive_Click(int n);
    void btnEqActive_Click(int n);
    void btnLimiter_Click();
    void btnIhpf_Click();
    void btnOhpf_Click();
    void btnAgc_Click();
    void btnProcEnabled_Click();
    void btnAdaptEnabled_Click();
    void btnClearAll_Click();
    void sldrLevel_Change(int i);
    void txtGain_LostFocus(int i);
    // The level box text of the stored level.
    QString levelShown(int i) const;
    void btnZeroInputLevel_Click(int i);
    void mnuLevelControls_Click();
    void mnuConnect_Click();
    void mnuDisconnect_Click();
    void mnuComSelect_Click(int n);
    void mnuBaudSelect_Click(int n);
    void mnuChannelSwap_Click();
    void mnuNew_Click();
    void mnuSave_Click();
    void mnuOpen_Click();
    void mnuViewDescription_Click();
    void mnuWorkingFolder_Click();
    void mnuMemorySelect_Click(int index);
    void mnuPrintScreen_Click();
    void mnuHelpContents_Click();
    void mnuFastStart_Click();
    void mnuWebPage_Click();
    void mnuAbout_Click();
    void Image2_Click();
    void Image3_Click();

    // The display windows; null while the program has none.
    DisplayWindow* SpecDisplay() const { return specDisplay_.get(); }
    DisplayWindow* CoeffDisplay() const { return coeffDisplay_.get(); }

    // ---- controls ----
    QGroupBox* fraInput;
    QGroupBox* fraConfig;
    QLabel* Label1;
    QComboBox* cmbBandwidth;
    QLabel* Label2;
    QComboBox* cmbConfig;
    QLabel* Image2;
    QLabel* Image3;
    common::GraphicButton* btnProcEnabled;
    common::GraphicButton* btnAdaptEnabled;
    common::GraphicButton* btnClearAll;
    QGroupBox* fraVisualization;
    common::GraphicButton* btnCoeffDisplay;
    common::GraphicButton* btnSpecAnalyzer;
    QGroupBox* Frame1;
    QLabel* Label3;
    Ctl<QRadioButton, 0, 5> optNumFilters;
    Ctl<QLabel, 0, 1> lblOversizeFilters;
    Ctl<QGroupBox, 1, 6> fraStage;
    Ctl<QComboBox, 1, 6> cmbFilter;
    Ctl<common::GraphicButton, 1, 6> btnFilterActive;
    Ctl<common::GraphicButton, 1, 6> btnFilterConfig;
    Ctl<common::GraphicButton, 1, 6> btnFilterAdapt;
    Ctl<common::GraphicButton, 1, 6> btnFilterClear;
    QGroupBox* fraBroadbandStages;
    Ctl<QGroupBox, 1, 2> fraBroadband;
    Ctl<QComboBox, 1, 2> cmbBroadband;
    Ctl<common::GraphicButton, 1, 2> btnBroadbandActive;
    Ctl<common::GraphicButton, 1, 2> btnBroadbandConfig;
    QGroupBox* fraEqualizerStages;
    Ctl<QGroupBox, 1, 2> fraEq;
    Ctl<QComboBox, 1, 2> cmbEq;
    Ctl<common::GraphicButton, 1, 2> btnEqActive;
    Ctl<common::GraphicButton, 1, 2> btnEqConfig;
    QGroupBox* fraOutput;
    QGroupBox* Frame6;
    QLabel* pbxInfoPic;
    QPlainTextEdit* txtComInfo;

    common::LevelBar* lbInputLeft;
    common::LevelBar* lbInputRight;
    common::LevelBar* lbOutputLeft;
    common::LevelBar* lbOutputRight;
    QLabel* lblLeftIn;
    QLabel* lblRightIn;
    QLabel* lblSwap;
    QLabel* lblLeftOut;
    QLabel* lblRightOut;
    Ctl<QLabel, 0, 29> LeftBarGraphLabel;
    Ctl<common::NumericBox, 0, 1> txtGain;
    QLabel* lblGain;
    Ctl<common::Slider, 0, 1> sldrLevel;
    Ctl<common::GraphicButton, 0, 1> btnZeroInputLevel;
    QGroupBox* fraLimiter;
    common::GraphicButton* btnLimiter;
    common::GraphicButton* btnLimiterConfig;
    QGroupBox* fraIHPF;
    common::GraphicButton* btnIhpf;
    common::GraphicButton* btnIhpfConfig;
    QGroupBox* fraOhpf;
    common::GraphicButton* btnOhpf;
    common::GraphicButton* btnOhpfConfig;
    QGroupBox* fraAgc;
    common::GraphicButton* btnAgc;
    common::GraphicButton* btnAgcConfig;

    // ---- menus ----
    QMenu* mnuFile;
    QMenu* mnuSettings;
    QMenu* mnuStandAlone;
    QMenu* mnuReportGenerator;
    QMenu* mnuHelp;
    QAction* mnuNew;
    QAction* mnuSave;
    QAction* mnuOpen;
    QAction* mnuViewDescription;
    QAction* mnuWorkingFolder;
    QAction* mnuExit;
    QAction* mnuConnect;
    QAction* mnuDisconnect;
    Ctl<QAction, 1, 9> mnuComSelect;
    Ctl<QAction, 0, 4> mnuBaudSelect;
    QAction* mnuLevelControls;
    QAction* mnuChannelSwap;
    Ctl<QAction, 0, 9> mnuMemorySelect;
    QAction* mnuPrintReport;
    QAction* mnuFileReport;
    QAction* mnuAppendFileReport;
    QAction* mnuPrintScreen;
    QAction* mnuHelpContents;
    QAction* mnuFastStart;
    QAction* mnuHelpPrintScreen;
    QAction* mnuWebPage;
    QAction* mnuAbout;

    // ---- timers and pictures ----
    QTimer tmrBargraph;
    QTimer tmrIcon;
    std::vector<QPixmap> imglstInfoPics;

signals:
    // The shut-down has run; the program ends.
    void unloadedAll();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // construction (master_layout.cpp)
    void buildControls();
    void buildInputSection();
    void buildOutputSection();
    void buildStageFrames();
    void buildMenus();
    void connectMenus();
    void applyLook();
    void connectHandlers();

    // start-up and shut-down
    void ShutDownForms();
    // Before the link goes (exit, Disconnect, a port or baud change): an edit still waiting for
    // the poll tick goes out once; a unit that has fallen silent is not waited for.
    void SendPendingChanges();

    // poll tick
    void PollDevice();
    void UpdateLevelBars();
    void ShowOversizeWarning(bool visible);
    // True while any general stage holds extra DSP stages.
    static bool AnyStageOversized();

    // stage frames
    void LoadFilterTypeLists();
    void ConfigSystemControls();
    void ConfigStageSelectors();
    void ReconfigureSystem();
    void changeStagesInUse(int16_t mode, int16_t count);
    void EnableStageButtons(bool enabled);
    void EnableLevelControls(bool enabled);
    void setListIndexQuietly(QComboBox* list, int index);

    common::LiveObject registration_{"MasterControl"};
    std::unique_ptr<DisplayWindow> specDisplay_;
    std::unique_ptr<DisplayWindow> coeffDisplay_;
    QPointer<FrmSplash> SplashForm;
    bool RefreshPending = false;
    // From a setup's load until its full configuration the model stands half way.
    std::optional<device::ConfigurationUnderWay> loadNotConfigured_;
    int16_t UpdateKeyCount = 0;
    common::KeyRepeat keyRepeat_;  // a held shortcut acts once
    bool unloaded_ = false;
    bool unattended_ = false;  // closed by the end of the session

    // poll tick
    bool pollEnabled_ = false;
    bool switchedOffInTick_ = false;
    bool PollToggle = false;
    int16_t CoefBlockIndex = 0;

    // link status
    std::string iconTag_ = "1";
    std::string LastLinkState;
    int16_t shownComPort_ = 0;
    int16_t shownBaudIndex_ = -1;
    bool shownSilent_ = false;
    bool LinkIconAnimating = false;
    int infoPicTag_ = 1;
};

// The main window while it is loaded (null before its load and after its shut-down).
MasterControl* MasterForm();

} // namespace master
