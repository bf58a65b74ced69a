#include "panels/fixed/config_window.h"

namespace panels {

namespace {
int16_t currentStage = 1;
int16_t currentEq = 1;
int16_t currentBroadband = 1;
} // namespace

int16_t& CurrentSlot(SlotKind kind)
{
    switch (kind) {
    case SlotKind::Equaliser:
        return currentEq;
    case SlotKind::Broadband:
        return currentBroadband;
    case SlotKind::General:
        break;
    }
    return currentStage;
}

} // namespace panels
