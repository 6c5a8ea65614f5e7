// What both platform files keep of the fault seam and of the last error:
// the hook the tests set, and the reason of the last call that failed.
// Only src/os/ includes this.
#pragma once

#include <cstddef>

#include "os/os.h"

namespace os {

extern FaultHook hook;
extern int last_error;

// Asks the hook about a call: the errno value it is to fail with, and keeps
// it as the last error, or 0 when it is to go on.
int AskHook(Call call, Role role, std::size_t* bytes);

}  // namespace os
