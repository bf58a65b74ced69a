// While a full configuration (with its recompute of the stages) or a transfer with the unit is
// under way, the model or the unit stands half way. Every event loop that runs meanwhile (a box,
// a dialog, the pause between recomputed stages) must leave it so: the poll tick only polls, and
// the status-bit reaction and the desktop's session save wait for the end.
#pragma once

namespace device {

// Marks the work under way for the life of the object; scopes nest.
class ConfigurationUnderWay {
public:
    ConfigurationUnderWay();
    ~ConfigurationUnderWay();
    ConfigurationUnderWay(const ConfigurationUnderWay&) = delete;
    ConfigurationUnderWay& operator=(const ConfigurationUnderWay&) = delete;
};

bool ConfigurationIsUnderWay();

} // namespace device
