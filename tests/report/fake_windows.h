// The report's windows as a test sets them: the main window's texts, values and visible frames,
// and hidden windows whose every control reads as its own name unless the test says otherwise.
#pragma once

#include "analysis/report/report_windows.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace reporttest {

struct FakeControls : analysis::ControlReader {
    std::map<std::string, std::string> texts;  // unset: the control's name
    std::map<std::string, int32_t> values;     // unset: 0
    std::set<std::string> hidden;
    std::set<std::string> missing;

    void check(const std::string& name) const
    {
        if (missing.count(name))
            throw analysis::ReportReadError("no control " + name);
    }
    std::string Text(const std::string& name) override
    {
        check(name);
        auto it = texts.find(name);
        return it == texts.end() ? name : it->second;
    }
    int32_t Value(const std::string& name) override
    {
        check(name);
        auto it = values.find(name);
        return it == values.end() ? 0 : it->second;
    }
    bool Visible(const std::string& name) override
    {
        check(name);
        return !hidden.count(name);
    }
};

struct Opened {
    std::string windowClass;
    analysis::ReportSlot kind;
    int slot;
};

struct FakeWindows : analysis::ReportWindows {
    FakeControls main;
    FakeControls window;  // what every hidden window shows
    std::set<std::string> absent;  // window classes the program lacks
    std::vector<Opened> opened;
    int open = 0;  // windows not yet released
    bool analyserShown = false;

    struct Reader : analysis::ControlReader {
        FakeWindows& w;
        explicit Reader(FakeWindows& windows) : w(windows) { ++w.open; }
        ~Reader() override { --w.open; }
        std::string Text(const std::string& n) override { return w.window.Text(n); }
        int32_t Value(const std::string& n) override { return w.window.Value(n); }
        bool Visible(const std::string& n) override { return w.window.Visible(n); }
    };

    analysis::ControlReader& Main() override { return main; }
    std::unique_ptr<analysis::ControlReader> Open(const std::string& windowClass, analysis::ReportSlot kind,
                                                  int slot) override
    {
        opened.push_back({windowClass, kind, slot});
        if (absent.count(windowClass))
            throw analysis::ReportReadError("no window " + windowClass);
        return std::make_unique<Reader>(*this);
    }
    bool AnalyserShown() override { return analyserShown; }
};

// Lines of a report text, without their CR LF; a text not ending in CR LF loses its tail.
inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    return out;
}

} // namespace reporttest
