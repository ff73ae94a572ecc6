// The reports that are not written yet: each returns to the menu at once.
#include "dlrlist/reports.h"

namespace dlr {

void vollist(Lister&, int) {}

}  // namespace dlr
