// The polled requests of the poll tick and the status frames they bring back. A request is sent
// on one tick and collected on a later one, without waiting; one request is outstanding at a time.
#pragma once

#include "common/indexed_array.h"
#include "device/link_state.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace device {

using CoefArray = common::IndexedArray<int32_t, 0, CoefBufferSize - 1>;
using TraceArray = common::IndexedArray<uint8_t, 0, 512>;
using LastTapArray = common::IndexedArray<int16_t, 1, 6>;  // per general stage: filter length - 1

// Reply lengths the requests wait for.
constexpr int16_t EqDataReplySize = 8;
constexpr int16_t BargraphReplySize = 46;
constexpr int16_t CoefReplySize = 815;
constexpr int16_t SpectrumReplySize = 558;
constexpr int16_t AsifSpectrumReplySize = 562;
constexpr int StatusFrameEnd = 45;  // tag and status frame: the part of a reply read first

void RequestEQData();
void RequestBargraphData();
// True while connected. group is the group counter the caller keeps; it starts again at 0 past
// the stage's last tap. Each group read into coefficients sets read to the stage and bandwidth.
bool RequestCoefData(int16_t stage, const LastTapArray& lastTaps, int16_t& group, CoefArray& coefficients,
                     std::optional<ReadOrigin>& read);
void RequestSpectrumData();
void RequestAsifSpectrumData();

// The ASIF filter trace of broadband slot 1..2 asked with a dB range and read at once, with the
// poll's own request and reading, once the outstanding poll is complete. None without a link,
// beside a unit known silent, or without a whole reply. The kept trace is left as it was.
std::optional<AsifFilterTrace> ReadAsifTrace(int16_t slot, int16_t range);
// The filter of broadband slot 1..2 (0: of both) may change from now on: its kept trace is
// dropped, and the reply to a trace request asked before is not kept.
void DropAsifTrace(int16_t slot);

// True while the port is open but the unit has stopped answering the polls: what the windows
// show of its data is then stale.
bool UnitSilent();
// True while what the windows hold of the unit's data was read earlier: without a link, or beside
// a silent unit.
bool UnitDataStale();
// The note every plot and printed page of that data carries while it was read earlier, saying why;
// none while the unit answers. The main window's status box says NoReplyText of a silent unit too.
inline constexpr const char* NoReplyText = "No reply from the unit";
inline constexpr const char* NotConnectedText = "Not connected: data read earlier";
std::optional<std::string> StaleDataNote();

// What a display's data is, said in its own words: the data (as in "no spectrum read") and what it
// is taken from (as in "read from another signal").
struct DataNames {
    const char* data;
    const char* source;
};
// How a display shows data it holds as read from read, while it shows shown: drawn with its
// readouts only when read from the same source at the same bandwidth. Drawn, the note is the
// stale note; not drawn, it says why: nothing read, or read from another source or at another
// bandwidth (while the unit answers: waiting for its data).
struct DataAsShown {
    bool drawn = false;
    std::optional<std::string> note;
};
DataAsShown ShowData(const std::optional<ReadOrigin>& read, const ReadOrigin& shown, const DataNames& names);
// The unit is taken for silent from now on, until its next reply: its levels fall to their floor.
void MarkUnitSilent();
// What the unit last said of its levels no longer holds: every meter, lamp and overload flag falls
// to its floor until the next reply. For a silent unit and for a link closed.
void FloorLevels();

// Decodes the 42-byte status frame behind the tag into Status() (reply: at least 45 characters).
void ParseStatusFrame(const std::string& reply);
int16_t ReadSpectrumBlock(TraceArray& bytes);
int16_t ReadAsifSpectrumBlock(float& peak, TraceArray& bytes);

// The full configuration run when status bit 9 changes at bandwidth index 4 (ConfigureDevice).
// Installed by the device configuration; until then nothing runs. Returns the previous one.
using ConfigureDeviceFn = std::function<void(bool adaptiveFit)>;
ConfigureDeviceFn setConfigureDevice(ConfigureDeviceFn fn);

} // namespace device
