/*
 * Shows the HTML help file in a top-level window holding one QTextBrowser. The file is loaded
 * lazily at the first showContext, which then jumps to the context's anchor or to the top.
 * linkClicked handles every link itself: web links go to OpenWithShell, fragments in the help file
 * move the browser, and other links are ignored. ShowHelp keeps a single viewer in a QPointer and
 * makes a new one after the old window has been closed and deleted.
 */
#include "main/help_viewer.h"

#include "main/open_with_shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace master {

HelpViewer::HelpViewer(const QString& file, QWidget* parent) : QWidget(parent, Qt::Window), file_(file)
{
    setObjectName("HelpViewer");
    setWindowTitle("Brimvale Help");
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("txtHelp");
    // Links are ours to follow: places in the file here, web pages in the browser.
    browser_->setOpenLinks(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::linkClicked);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(640, 560);
}

QString HelpViewer::helpFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(HelpFileName);
}

QString HelpViewer::anchorOf(int context)
{
    // An unknown context gives "", which showContext takes as the top of the file.
    switch (context) {
    case HelpContextOverview: return "overview";
    case HelpContextFastStart: return "fast-start";
    default: return {};
    }
}

void HelpViewer::load()
{
    if (loaded_)
        return;
    // The flag is set before the file is looked for, so a missing file is reported once and not
    // looked for again.
    loaded_ = true;
    const QString& path = file_;
    // When the file is missing, only a message is set and the browser's source stays empty.
    if (!QFile::exists(path)) {
        browser_->setHtml(QString("<h2>Help is not available</h2><p>The help file %1 was not found.</p>")
                              .arg(path.toHtmlEscaped()));
        return;
    }
    browser_->setSource(QUrl::fromLocalFile(path));
}

void HelpViewer::showContext(int context)
{
    load();
    const QString anchor = anchorOf(context);
    if (anchor.isEmpty())
        browser_->moveCursor(QTextCursor::Start);
    else if (!browser_->source().isEmpty()) {
        QUrl at = QUrl::fromLocalFile(file_);
        at.setFragment(anchor);
        browser_->setSource(at);
    }
}

void HelpViewer::linkClicked(const QUrl& url)
{
    if (url.scheme() == "http" || url.scheme() == "https") {
        OpenWithShell(url.toString().toStdString());
        return;
    }
    // Only places in the help file itself.
    if (url.isLocalFile() && QDir::cleanPath(url.toLocalFile()) != QDir::cleanPath(file_))
        return;
    // A link to the help file with no fragment changes nothing.
    if (!url.fragment().isEmpty()) {
        QUrl at = QUrl::fromLocalFile(file_);
        at.setFragment(url.fragment());
        browser_->setSource(at);
    }
}

HelpViewer* ShowHelp(int context)
{
    // The QPointer becomes null once the window closes and is deleted, and the next call then
    // creates a fresh viewer.
    static QPointer<HelpViewer> viewer;
    if (!viewer) {
        viewer = new HelpViewer;
        viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    viewer->showContext(context);
    // Raising and activating brings a viewer that is already open in front of the program's other
    // windows.
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

} // namespace master
