// DLRSCAN: catalogues disk images, block devices and folders.
#include <string>
#include <vector>

#include "common/platform/commandhost.h"
#include "common/platform/host.h"
#include "common/platform/startup.h"
#include "dlrscan/scan.h"

int main(int argc, char** argv) {
  // When answerinfo returns a status, the program ends with it before a host is made; without one,
  // the arguments after the program name go to scanmain.
  if (auto status = dlr::answerinfo(argc, argv, dlr::ScanUsage, {dlr::ScanTitle, dlr::ScanDate}))
    return *status;
  std::unique_ptr<dlr::CommandHost> host = dlr::makecommandhost();
  host->exitprogram(dlr::scanmain(*host, std::vector<std::string>(argv + 1, argv + argc)));
}
