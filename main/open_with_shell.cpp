/*
 * Checks a document string and hands only a valid http or https address with a host to a
 * replaceable opener, which starts out as QDesktopServices::openUrl.
 */
#include "main/open_with_shell.h"

#include <QDesktopServices>
#include <QUrl>
#include <exception>
#include <iostream>

namespace master {

namespace {

UrlOpener& opener()
{
    // A function-local static, so setUrlOpener can swap it; an empty opener makes OpenWithShell
    // return false.
    static UrlOpener open = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return open;
}

bool isWebAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty();
}

} // namespace

bool OpenWithShell(const std::string& document)
{
    if (document.empty())
        return true;
    // StrictMode makes malformed text invalid, so isWebAddress rejects it.
    const QUrl url(QString::fromStdString(document), QUrl::StrictMode);
    if (!isWebAddress(url))
        return false;
    try {
        return opener() && opener()(url);
    } catch (const std::exception& e) {
        std::cerr << "OpenWithShell: " << e.what() << '\n';
        return false;
    }
}

UrlOpener setUrlOpener(UrlOpener open)
{
    UrlOpener previous = std::move(opener());
    opener() = std::move(open);
    return previous;
}

} // namespace master
