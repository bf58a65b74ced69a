/*
 * Holds the single MasterState, created on the first call.
 */
#include "panels/fixed/master_state.h"

namespace master {

MasterState& State()
{
    static MasterState state;
    return state;
}

} // namespace master
