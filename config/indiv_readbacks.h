// Lets the stores of adaptive and ASIF per-filter settings files read back from the unit.
#pragma once

namespace config {

// Installs the read-backs on the program's link. Without a link a store writes what the model
// holds: no coefficients, and the stage's own ASIF solution.
void InstallIndivReadbacks();

} // namespace config
