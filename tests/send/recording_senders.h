// A stand-in for the link that records what the configuration walk hands to it, in order, on
// which the unit acknowledges everything.
#pragma once

#include "config/config_senders.h"

#include <algorithm>
#include <string>
#include <vector>

namespace sendtest {

inline std::string cmd(int command, int value) { return std::to_string(command) + ":" + std::to_string(value); }

class RecordingSenders : public config::ConfigSenders {
public:
    std::vector<std::string> log;
    std::vector<int> filtersChanging;  // the broadband slots told, in order (0: both)

    bool IssueCommand(int command, std::uint16_t value) override
    {
        log.push_back(cmd(command, value));
        return true;
    }
    void SynthesizeOnboard(int block) override { log.push_back("SYN" + std::to_string(block)); }
    void ConfigureEqStage(int slot, int type) override
    {
        log.push_back("EQ" + std::to_string(slot) + "/" + std::to_string(type));
    }
    void SendFilterCoefficients(int block, int count) override
    {
        log.push_back("COEF" + std::to_string(block) + "/" + std::to_string(count));
    }
    void UploadSpecSubValues(int slot) override { log.push_back("BB" + std::to_string(slot)); }
    bool UploadAsifValues(int slot, bool withSolution) override
    {
        log.push_back("ASIF" + std::to_string(slot) + (withSolution ? "+solution" : ""));
        return true;
    }
    void BroadbandFilterChanging(int slot) override { filtersChanging.push_back(slot); }

    std::vector<std::string> takeLog()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

// Index of the first entry, or -1.
inline int indexOf(const std::vector<std::string>& log, const std::string& entry)
{
    auto it = std::find(log.begin(), log.end(), entry);
    return it == log.end() ? -1 : static_cast<int>(it - log.begin());
}

// True when the entries appear in the log one right after the other.
inline bool containsRun(const std::vector<std::string>& log, const std::vector<std::string>& run)
{
    return std::search(log.begin(), log.end(), run.begin(), run.end()) != log.end();
}

inline bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

inline int countPrefix(const std::vector<std::string>& log, const std::string& prefix)
{
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& e) { return startsWith(e, prefix); }));
}

} // namespace sendtest
