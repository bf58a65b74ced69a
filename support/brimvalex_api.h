// The C interface of libbrimvalex.so: its 13 exported functions.
// The program never links the library: it binds these names at run time (device/support_binding.h).
#pragma once

#include "support/comm_records.h"

#define BRIMVALEX_EXPORT __attribute__((visibility("default")))

extern "C" {

// Serial port: one port for the whole process. Ids are the low 8 bits of the open descriptor.
BRIMVALEX_EXPORT std::int16_t OpenComm(const char* name, std::int16_t inQueue, std::int16_t outQueue);
BRIMVALEX_EXPORT std::int16_t ReadComm(std::int16_t id, std::uint8_t* buffer, std::int16_t count);
BRIMVALEX_EXPORT std::int16_t WriteComm(std::int16_t id, const std::uint8_t* buffer, std::int16_t count);
BRIMVALEX_EXPORT std::int16_t CloseComm(std::int16_t id);
BRIMVALEX_EXPORT std::int16_t FlushComm(std::int16_t id, std::int16_t queue);
BRIMVALEX_EXPORT std::int16_t GetCommError(std::int16_t id, support::CommStatus16* status);
BRIMVALEX_EXPORT std::int16_t SetCommState16(const support::CommState16* state);

// Clock in hundredths of a second (32-bit, compare readings by unsigned subtraction).
BRIMVALEX_EXPORT std::uint32_t WaitHundredths(std::int16_t hundredths);

// Windowed FIR design from a gain per bin; data is two planes of 4096 floats.
BRIMVALEX_EXPORT std::int16_t CalculateIFFT(std::int16_t taps, std::int16_t window, float* data);

BRIMVALEX_EXPORT std::int16_t MinMax(std::int16_t value, std::int16_t low, std::int16_t high);
BRIMVALEX_EXPORT void CopyDataToBytes(void* destination, const void* source, std::int32_t count);
BRIMVALEX_EXPORT void CopyData(void* destination, std::int32_t destinationOffset, const void* source,
                               std::int32_t sourceOffset, std::int32_t count);
// Reads one coefficient group reply from the port into coefs (8192 values); 0, or -1 when incomplete.
BRIMVALEX_EXPORT std::int16_t DownloadCoefs(std::int16_t id, std::int32_t* coefs);

} // extern "C"
