// Message boxes as core code asks for them. The ui installs a sink that shows a QMessageBox;
// tests install a fake that records what was shown and answers as the test chose.
#pragma once

#include <functional>
#include <string>

namespace common {

// Button sets and icons, combinable as flags.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// Answers.
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

using MessageSink = std::function<int(const std::string& prompt, int style, const std::string& title)>;

// Shows a message through the installed sink. Without a sink (no ui) the message goes to
// standard error and the first button of the set is the answer.
int MsgBox(const std::string& prompt, int style = vbOKOnly, const std::string& title = {});

// Installs a sink and returns the previous one.
MessageSink setMessageSink(MessageSink sink);

// The application title used in the link's messages and captions.
const std::string& AppTitle();

} // namespace common
