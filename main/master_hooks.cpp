/*
 * Gives every caller of Hooks() the same single process-wide hook set.
 */
#include "main/master_hooks.h"

namespace master {

MasterHooks& Hooks()
{
    // Built on the first call and kept until the program ends.
    static MasterHooks hooks;
    return hooks;
}

} // namespace master
