// Records and codes that cross the support library's C interface, in the 16-bit Windows layout.
// Shared by libbrimvalex.so and the program (no Qt).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace support {

// Port set-up record passed to SetCommState16, in the 16-bit Windows layout (28 bytes, little-endian).
struct CommState16 {
    std::uint8_t Id;         // port id; must equal the id OpenComm returned
    std::uint8_t pad1;
    std::uint16_t BaudRate;  // 0xF000 stands for 115200, any other value is the rate itself
    std::uint8_t ByteSize;
    std::uint8_t Parity;     // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t StopBits;   // 0 one, 1 one and a half, 2 two
    std::uint8_t pad2;
    std::int16_t RlsTimeOut;
    std::int16_t CtsTimeOut;
    std::int16_t DsrTimeOut;
    std::uint16_t Flags;     // mode bits, see the CommFlag values
    std::uint8_t XonChar;
    std::uint8_t XoffChar;
    std::int16_t XonLim;
    std::int16_t XoffLim;
    std::uint8_t PeChar;
    std::uint8_t EofChar;
    std::uint8_t EvtChar;
    std::uint8_t pad3;
    std::int16_t TxDelay;
};

// Bits of CommState16::Flags that the library reads; the others are ignored.
enum CommFlag : std::uint16_t {
    flagParityCheck = 1u << 2,
    flagCtsOutFlow = 1u << 3,
    flagDsrOutFlow = 1u << 4,
    flagDtrOff = 1u << 7,
    flagXonOutput = 1u << 8,
    flagXonInput = 1u << 9,
    flagErrorChar = 1u << 10,
    flagDiscardNull = 1u << 11,
    flagDtrHandshake = 1u << 13, // only when flagDtrOff is clear
    flagRtsOff = 1u << 14,
};

// Port status record filled by GetCommError (6 bytes).
struct CommStatus16 {
    std::uint8_t status;     // bit 0: transmission held by CTS
    std::uint8_t pad;        // not written
    std::uint16_t cbInQue;   // bytes waiting to be read (low 16 bits)
    std::uint16_t cbOutQue;  // bytes waiting to be sent (low 16 bits)
};

static_assert(std::endian::native == std::endian::little, "the records are little-endian");
static_assert(sizeof(CommState16) == 28);
static_assert(offsetof(CommState16, BaudRate) == 2 && offsetof(CommState16, ByteSize) == 4);
static_assert(offsetof(CommState16, RlsTimeOut) == 8 && offsetof(CommState16, Flags) == 14);
static_assert(offsetof(CommState16, XonChar) == 16 && offsetof(CommState16, XonLim) == 18);
static_assert(offsetof(CommState16, XoffLim) == 20 && offsetof(CommState16, PeChar) == 22);
static_assert(offsetof(CommState16, EvtChar) == 24 && offsetof(CommState16, TxDelay) == 26);
static_assert(sizeof(CommStatus16) == 6 && offsetof(CommStatus16, cbInQue) == 2);
static_assert(offsetof(CommStatus16, cbOutQue) == 4);

// Window of CalculateIFFT.
enum FirWindow : std::int16_t { fwHamming = 0, fwHann = 1, fwBlackman = 2 };

// Results of the port functions.
constexpr std::int16_t commOpenFailed = -10;     // OpenComm: the port cannot be opened
constexpr std::int16_t commQueuesRefused = -5;   // OpenComm: queue sizes refused
constexpr std::int16_t commBadRequest = 1024;    // FlushComm, GetCommError: wrong id, queue or device gone
constexpr std::int16_t commTxPurgeFailed = 256;  // FlushComm(id, 0)
constexpr std::int16_t commRxPurgeFailed = 1;    // FlushComm(id, 1)

// Error bits of GetCommError.
enum CommError : std::uint16_t {
    commErrorInputOverflow = 0x0001,
    commErrorOverrun = 0x0002,
    commErrorParity = 0x0004,
    commErrorFrame = 0x0008,
    commErrorBreak = 0x0010,
};

// Size of CalculateIFFT's work array: two planes of 4096 values.
constexpr std::size_t ifftPlaneSize = 4096;
// Coefficient array filled by DownloadCoefs: 32 groups of 256.
constexpr std::size_t coefArraySize = 8192;

} // namespace support
