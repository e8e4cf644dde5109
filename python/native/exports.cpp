// The C face of the package's native half, called through ctypes.
#include "call_context.h"
#include "first_non_finite.h"
#include "global/global.h"
#include "parameter_table.h"
#include "stdout_route.h"

#include <cstring>
#include <new>

#define GSC_EXPORT extern "C" __attribute__((visibility("default")))

GSC_EXPORT int gsc_route_stdout(void *dl_handle)
{
    return route_stdout(dl_handle);
}

GSC_EXPORT CallContext *gsc_open(generator_slip_fn entry, float *input, float *output, double overspeed_factor)
{
    return new (std::nothrow) CallContext(entry, input, output, overspeed_factor);
}

GSC_EXPORT void gsc_close(CallContext *context)
{
    delete context;
}

GSC_EXPORT int gsc_step(CallContext *context)
{
    return context->step();
}

GSC_EXPORT long long gsc_calls(const CallContext *context)
{
    return context->calls();
}

GSC_EXPORT long gsc_run(CallContext *context, long count, const float *time_s, const float *shaft_speed_rad_s,
                        const float *generator_switch, const float *brake_switch, float *torque_nm, float *power_kw,
                        std::uint8_t *wrote, std::uint8_t *broken, RangeTotals *totals)
{
    return context->run(count, time_s, shaft_speed_rad_s, generator_switch, brake_switch, torque_nm, power_kw, wrote,
                        broken, *totals);
}

// The index of an array's first value that is not finite, `count` if none:
// run's arrays are judged here, before any call, as step judges its values.
GSC_EXPORT long gsc_first_non_finite(const float *values, long count)
{
    return first_non_finite(values, count);
}

GSC_EXPORT std::size_t gsc_captured_size(const CallContext *context)
{
    return const_cast<CallContext *>(context)->capture().size();
}

GSC_EXPORT std::size_t gsc_captured_lost(const CallContext *context)
{
    return const_cast<CallContext *>(context)->capture().lost();
}

// Copies up to `length` captured bytes from `offset` on; returns how many.
GSC_EXPORT std::size_t gsc_captured_copy(const CallContext *context, std::size_t offset, char *target,
                                         std::size_t length)
{
    const LineCapture &capture = const_cast<CallContext *>(context)->capture();
    if (offset >= capture.size()) {
        return 0;
    }
    const std::size_t n = capture.size() - offset < length ? capture.size() - offset : length;
    std::memcpy(target, capture.data() + offset, n);
    return n;
}

// The range rules as the package names them, for a single rule bit.
GSC_EXPORT const char *gsc_range_rule_key(std::uint32_t rule)
{
    return range_rule_key(rule);
}

GSC_EXPORT double gsc_default_overspeed_factor()
{
    return DEFAULT_OVERSPEED_FACTOR;
}

// The C++ parameter table, row by row, so that the package's own copy can be
// held to it: 0 and the row's fields for an index in the table, 1 past it.
GSC_EXPORT int gsc_parameter(std::size_t index, const char **key, int *channel, const char **unit,
                             const char **meaning)
{
    const auto &table = generator_parameter_channels();
    if (index >= table.size()) {
        return 1;
    }
    *key = table[index].key;
    *channel = table[index].channel;
    *unit = table[index].unit;
    *meaning = table[index].meaning;
    return 0;
}

// The model's own pi, with which it converts rpm to rad/s.
GSC_EXPORT double gsc_model_pi()
{
    return PI;
}
