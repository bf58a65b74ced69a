// FrmCoeffDisp: its Print button.
#include "analysis/frm_coeff_disp.h"

namespace analysis {

// The printed page comes with the printing; until then the button does nothing.
void FrmCoeffDisp::btnPrint_Click() {}

} // namespace analysis
