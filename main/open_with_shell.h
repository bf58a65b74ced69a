// Opens a web page in the user's browser. Only an http or https address with a host is handed
// on: the address is a setting, and a path or a program in it must never be started.
#pragma once

#include <functional>
#include <string>

class QUrl;

namespace master {

// "" gives true without opening anything; an address that is not http or https with a host
// gives false; otherwise the result of the opener.
bool OpenWithShell(const std::string& document);

// What opens an address (QDesktopServices::openUrl unless replaced); returns the previous one.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener setUrlOpener(UrlOpener opener);

} // namespace master
