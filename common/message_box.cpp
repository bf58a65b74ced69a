/*
 * Keeps one sink function in a function-local static. setMessageSink swaps it in, and MsgBox calls
 * it. With no sink installed, MsgBox prints to standard error and answers with the first button of
 * the style's set.
 */
#include "common/message_box.h"

#include <cstdio>
#include <utility>

namespace common {

namespace {
MessageSink& sink()
{
    static MessageSink s;
    return s;
}

// Only the low three bits choose the button set, so icon and default-button flags do not matter.
// vbYesNo | vbQuestion (36) gives vbYes.
int firstButton(int style)
{
    switch (style & 7) {
    case vbAbortRetryIgnore: return vbAbort;
    case vbYesNoCancel:
    case vbYesNo: return vbYes;
    case vbRetryCancel: return vbRetry;
    default: return vbOK;
    }
}
} // namespace

int MsgBox(const std::string& prompt, int style, const std::string& title)
{
    if (sink())
        return sink()(prompt, style, title);
    std::fprintf(stderr, "%s: %s\n", title.c_str(), prompt.c_str());
    return firstButton(style);
}

MessageSink setMessageSink(MessageSink s)
{
    return std::exchange(sink(), std::move(s));
}

const std::string& AppTitle()
{
    static const std::string title = "Brimvale";
    return title;
}

} // namespace common
