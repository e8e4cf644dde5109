#include "platform/stdout_sink.h"

#include <cstdint>
#include <cstring>

#include "platform/stdout_writer.h"

namespace {

// The step and the cut-in of the latest line; none before the first.
bool ANY_LINE = false;
std::uint32_t LAST_STEPNO = 0;
std::uint32_t LAST_CUTIN_BITS = 0;

} // namespace

void WRITE_STDOUT_LINE(void *CONTEXT, const char *TEXT, std::size_t LENGTH)
{
    const TSLIP_GENERATOR &G = *static_cast<const TSLIP_GENERATOR *>(CONTEXT);
    const std::uint32_t STEPNO = static_cast<std::uint32_t>(G.STEPNO);
    std::uint32_t CUTIN_BITS = 0;
    std::memcpy(&CUTIN_BITS, &G.CUTIN_TIMESTAMP, sizeof CUTIN_BITS);

    // Consecutive lines come from one step or the next (the counter wraps).
    const bool NEW_WINDOW = !ANY_LINE || STEPNO - LAST_STEPNO > 1U || CUTIN_BITS != LAST_CUTIN_BITS;
    ANY_LINE = true;
    LAST_STEPNO = STEPNO;
    LAST_CUTIN_BITS = CUTIN_BITS;
    WRITE_STDOUT(TEXT, LENGTH, NEW_WINDOW);
}
