#include "panels/fixed/config_window.h"
#include "panels/fixed/master_state.h"

namespace panels {

// The main window keeps the current slots; every window reads them there.
int16_t& CurrentSlot(SlotKind kind)
{
    master::MasterState& st = master::State();
    switch (kind) {
    case SlotKind::Equaliser:
        return st.CurrentEq;
    case SlotKind::Broadband:
        return st.CurrentBroadband;
    case SlotKind::General:
        break;
    }
    return st.CurrentStage;
}

} // namespace panels
