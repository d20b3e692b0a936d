// A host executable that the host-facts test places where the code page
// cannot name it: prints the path it runs from, then the name and version
// that the After Effects host object learns of it, one a line.
#include "aex_plugins/aex_host_interface.h"
#include "framework/host_facts.h"

#include <cstdio>
#include <memory>
#include <string>

#include <fcntl.h>
#include <io.h>

int main()
{
    // The UTF-8 bytes as they are, line ends included.
    _setmode(_fileno(stdout), _O_BINARY);
    vx1::aex_host_interface host{std::weak_ptr<vx1::icomponent_v1>()};
    const vx1::tVersion version = host.get_host_version();
    std::printf("%s\n%s\n%d.%d.%d.%d\n", vx1::executable_path().c_str(), host.get_host_name().c_str(),
                version.major, version.minor, version.patch, version.build);
    return 0;
}
