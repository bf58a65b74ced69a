// The program's help: the HTML help file beside the executable, shown in one window at the
// place of a help context (1 Overview, 101 Fast Start Instructions). Links to the web go to the
// browser through OpenWithShell.
#pragma once

#include "common/object_registry.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QTextBrowser;
class QUrl;

namespace master {

inline constexpr int HelpContextOverview = 1;
inline constexpr int HelpContextFastStart = 101;
inline constexpr const char* HelpFileName = "brimvalex-help.html";

class HelpViewer : public QWidget {
    Q_OBJECT

public:
    // file: the help file to show (the one beside the program unless given).
    explicit HelpViewer(const QString& file = helpFilePath(), QWidget* parent = nullptr);

    // Shows the help file at the place of the context.
    void showContext(int context);
    QTextBrowser* browser() const { return browser_; }

    // The help file beside the program.
    static QString helpFilePath();
    // The anchor of a context in the help file ("" for the top).
    static QString anchorOf(int context);

private:
    void load();
    void linkClicked(const QUrl& url);

    common::LiveObject registration_{"HelpViewer"};
    QString file_;
    QTextBrowser* browser_;
    bool loaded_ = false;
};

// The one help window of the program, created at the first call, shown at the context.
HelpViewer* ShowHelp(int context);

} // namespace master
