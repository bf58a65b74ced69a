// The support-library calls the device link makes, behind one interface so that tests can put a
// scripted port and a fake clock in their place. The default instance calls the library.
#pragma once

#include "support/comm_records.h"

#include <chrono>
#include <cstdint>

namespace device {

class LinkPort {
public:
    virtual ~LinkPort() = default;
    virtual int16_t OpenComm(const char* name, int16_t inQueue, int16_t outQueue) = 0;
    // The system error that made the last OpenComm fail; 0 when unknown.
    virtual int OpenError() const { return 0; }
    virtual int16_t ReadComm(int16_t id, uint8_t* buffer, int16_t count) = 0;
    virtual int16_t WriteComm(int16_t id, const uint8_t* buffer, int16_t count) = 0;
    virtual int16_t CloseComm(int16_t id) = 0;
    virtual int16_t FlushComm(int16_t id, int16_t queue) = 0;
    virtual int16_t GetCommError(int16_t id, support::CommStatus16* status) = 0;
    virtual int16_t SetCommState16(const support::CommState16* state) = 0;
    // Clock reading in hundredths of a second; compare readings as unsigned 32-bit differences.
    virtual uint32_t Clock() = 0;
    // A short rest between two looks at the receive queue (at most 1 ms).
    virtual void Nap() = 0;
    // Rests until input can have come: for atMost (never over 1 ms), ending early when a byte
    // arrives on an empty receive queue (queueEmpty) where the port can tell. By default one Nap().
    virtual void AwaitInput(int16_t id, bool queueEmpty, std::chrono::microseconds atMost);
};

// Forwards to libbrimvalex.so.
class LibraryLinkPort : public LinkPort {
public:
    int16_t OpenComm(const char* name, int16_t inQueue, int16_t outQueue) override;
    int OpenError() const override { return openError_; }
    int16_t ReadComm(int16_t id, uint8_t* buffer, int16_t count) override;
    int16_t WriteComm(int16_t id, const uint8_t* buffer, int16_t count) override;
    int16_t CloseComm(int16_t id) override;
    int16_t FlushComm(int16_t id, int16_t queue) override;
    int16_t GetCommError(int16_t id, support::CommStatus16* status) override;
    int16_t SetCommState16(const support::CommState16* state) override;
    uint32_t Clock() override;
    void Nap() override;
    // Blocks on the port's descriptor becoming readable, so a reply is seen as its bytes land.
    void AwaitInput(int16_t id, bool queueEmpty, std::chrono::microseconds atMost) override;

private:
    int descriptor_ = -1; // the library's descriptor behind the open id, or -1 when unknown
    int openError_ = 0;
};

LinkPort& Port();
// Installs a port (nullptr: the library again) and returns the previous one.
LinkPort* setPort(LinkPort* port);

// Waits n hundredths on the port's clock, resting between readings.
void Pause(int n);

} // namespace device
