// A scripted stand-in for the support library's port and clock, and a recording main window.
// Time is in hundredths and moves only when the link rests (Nap) or pauses.
#pragma once

#include "common/message_box.h"
#include "device/device_comm.h"
#include "device/link_port.h"
#include "device/link_state.h"
#include "device/main_window_services.h"
#include "device/polls.h"
#include "settings/config_model.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace linktest {

class FakePort : public device::LinkPort {
public:
    struct Arrival {
        uint32_t at;
        std::string bytes;
    };
    struct Write {
        uint32_t at;
        std::string bytes;
    };

    // Called after every write; typically schedules the unit's answer with arrive().
    std::function<void(FakePort&, const std::string& written)> onWrite;

    uint32_t now = 1000;
    int16_t openResult = 7;
    int openError = 0;  // the system error a failed open leaves
    int16_t stateResult = 0;
    int16_t errorBits = 0;             // reported by every GetCommError while set
    std::vector<Write> writes;
    std::vector<std::string> opened;   // names
    std::vector<int> queueSizes;
    std::vector<support::CommState16> states;
    int closes = 0;
    int purges = 0;

    void arrive(uint32_t delay, const std::string& bytes) { pending_.push_back({now + delay, bytes}); }
    std::size_t queued()
    {
        deliver();
        return queue_.size();
    }
    // Command numbers of the frames written, in order ("P" marks a data packet).
    std::vector<int> commands() const
    {
        std::vector<int> out;
        for (const Write& w : writes)
            out.push_back(w.bytes.size() == 7 ? static_cast<uint8_t>(w.bytes[3]) : -1);
        return out;
    }

    int OpenError() const override { return openError; }
    int16_t OpenComm(const char* name, int16_t inQueue, int16_t outQueue) override
    {
        opened.push_back(name);
        queueSizes.push_back(inQueue);
        queueSizes.push_back(outQueue);
        return openResult;
    }
    int16_t ReadComm(int16_t, uint8_t* buffer, int16_t count) override
    {
        deliver();
        int16_t n = 0;
        while (n < count && !queue_.empty()) {
            buffer[n++] = static_cast<uint8_t>(queue_.front());
            queue_.pop_front();
        }
        return n;
    }
    int16_t WriteComm(int16_t, const uint8_t* buffer, int16_t count) override
    {
        std::string bytes(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(count));
        writes.push_back({now, bytes});
        if (onWrite)
            onWrite(*this, bytes);
        return count;
    }
    int16_t CloseComm(int16_t) override
    {
        ++closes;
        return 0;
    }
    int16_t FlushComm(int16_t, int16_t queue) override
    {
        if (queue == 1) {
            deliver();
            queue_.clear();
            ++purges;
        }
        return 0;
    }
    int16_t GetCommError(int16_t, support::CommStatus16* status) override
    {
        deliver();
        if (errorBits == support::commBadRequest)
            return errorBits;
        status->cbInQue = static_cast<uint16_t>(queue_.size());
        return errorBits;
    }
    int16_t SetCommState16(const support::CommState16* state) override
    {
        states.push_back(*state);
        return stateResult;
    }
    uint32_t Clock() override { return now; }
    void Nap() override { ++now; }

private:
    void deliver()
    {
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->at <= now) {
                queue_.insert(queue_.end(), it->bytes.begin(), it->bytes.end());
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::vector<Arrival> pending_;
    std::deque<char> queue_;
};

// Records what the link asked of the main window.
class RecordingMainWindow : public device::PlainMainWindowServices {
public:
    void hideDisplayWindows() override { ++hides; }
    int hides = 0;
};

struct Message {
    std::string prompt;
    int style;
    std::string title;
};

// Installs a fake port (or the one given), a recording main window and message sink, and fresh link state and
// model; restores everything afterwards.
class LinkFixture {
public:
    explicit LinkFixture(device::LinkPort* external = nullptr)
    {
        previousPort_ = device::setPort(external ? external : &port);
        previousWindow_ = device::setMainWindowServices(&window);
        previousSink_ = common::setMessageSink([this](const std::string& p, int s, const std::string& t) {
            messages.push_back({p, s, t});
            return answer;
        });
        device::Link() = {};
        device::Status() = {};
        savedModel_ = settings::Model();
        settings::Model().ComPort = 1;
        settings::Model().BaudIndex = 4;
    }
    ~LinkFixture()
    {
        device::Link() = {};
        device::Status() = {};
        settings::Model() = savedModel_;
        device::setConfigureDevice({});
        device::setPort(previousPort_);
        device::setMainWindowServices(previousWindow_);
        common::setMessageSink(previousSink_);
    }
    // Connected at once, as after InitComPort.
    void connect(int16_t baudIndex = 4)
    {
        auto& link = device::Link();
        link.Connected = -1;
        link.CommId = 7;
        link.BaudAllowance = device::BaudTimeAllowance(baudIndex);
    }

    FakePort port;
    RecordingMainWindow window;
    std::vector<Message> messages;
    int answer = common::vbOK;

private:
    device::LinkPort* previousPort_;
    device::MainWindowServices* previousWindow_;
    common::MessageSink previousSink_;
    settings::ConfigModel savedModel_;
};

// The unit's replies as bytes.
std::string statusReply(const char* tag, const std::vector<std::pair<int, int>>& bytes = {}, std::size_t size = 46);

} // namespace linktest
