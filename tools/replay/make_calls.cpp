// make_calls: writes the call-sequence file that the replay program runs on
// every build (see call_file.h for its records).
//
// First the worked examples with their listed values, then a few hundred
// sequences drawn from a fixed seed: shaft speeds ramping through
// synchronous speed, repeated calls within a step, time going back, switch
// values on the rounding edges, the brake on and off, non-finite channels and
// zero divisors. The same program always writes the same file; the file is
// kept in the repository and a test checks that it is current.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "harness/reference_parameters.h"
#include "harness/splitmix64.h"

namespace {

struct Call {
    float time;
    float azimuth;
    float omega;
    float onoff;
    float brake;
    const char *out1 = nullptr;  // listed values; null when the call has none
    const char *out2 = nullptr;
    const char *line = nullptr;  // quoted field, none or *
};

std::uint32_t bits(float value)
{
    std::uint32_t b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

float from_bits(std::uint32_t b)
{
    float value;
    std::memcpy(&value, &b, sizeof value);
    return value;
}

void write_parameters(const char *kind, Parameters p)
{
    std::printf("%s", kind);
    for (int k = 0; k < static_cast<int>(Parameters::COUNT); ++k) {
        std::printf(" %08x", static_cast<unsigned>(bits(p.value(static_cast<std::size_t>(k)))));
    }
    std::printf("\n");
}

void write_call(const Call &c)
{
    std::printf("call %08x %08x %08x %08x %08x\n", static_cast<unsigned>(bits(c.time)),
                static_cast<unsigned>(bits(c.azimuth)), static_cast<unsigned>(bits(c.omega)),
                static_cast<unsigned>(bits(c.onoff)), static_cast<unsigned>(bits(c.brake)));
    if (c.out1 != nullptr) {
        std::printf("expect %s %s %s\n", c.out1, c.out2, c.line);
    }
}

void write_sequence(const std::string &name, const Parameters &first, const Parameters *later,
                    const std::vector<Call> &calls)
{
    std::printf("sequence %s\n", name.c_str());
    write_parameters("first", first);
    if (later != nullptr) {
        write_parameters("later", *later);
    }
    for (const Call &c : calls) {
        write_call(c);
    }
    std::printf("end\n");
}

// ---------------------------------------------------------------- examples

constexpr const char *LIMIT_LINE = "\" 6.303166016E+03\"";

Call listed(float time, float omega, float onoff, const char *out1, const char *out2,
            const char *line, float brake = 0.0F)
{
    Call c = {time, 0.0F, omega, onoff, brake};
    c.out1 = out1;
    c.out2 = out2;
    c.line = line;
    return c;
}

Call unlisted(float time, float omega, float onoff)
{
    return Call{time, 0.0F, omega, onoff, 0.0F};
}

Parameters reference(float t_softstart)
{
    Parameters p;
    p.t_softstart = t_softstart;
    return p;
}

void write_examples()
{
    std::printf("# The worked examples, on the reference parameter set.\n");
    write_sequence("example-first-call-latches", reference(0.0F), nullptr,
                   {listed(0.02F, 15.865F, 1, "-126027.8", "1999.431", "none")});
    write_sequence("example-soft-start-limited", reference(1.0F), nullptr,
                   {listed(0.02F, 15.95F, 1, "-63031.66", "1005.355", LIMIT_LINE),
                    listed(0.04F, 15.95F, 1, "-63031.66", "1005.355", LIMIT_LINE)});
    write_sequence("example-soft-start-not-limited", reference(1.0F), nullptr,
                   {listed(0.02F, 15.72F, 1, "-9659.500", "151.8473", LIMIT_LINE)});
    write_sequence("example-pull-out-then-motoring", reference(0.0F), nullptr,
                   {listed(0.02F, 16.2F, 1, "-315158.3", "5105.564", "none"),
                    listed(0.04F, 15.2F, 1, "-210105.5", "3193.604", "none")});
    write_sequence("example-repeated-calls-at-time-0", reference(0.0F), nullptr,
                   {listed(0.0F, 15.95F, 1, "-194244.4", "3098.198", "none"),
                    listed(0.0F, 15.95F, 1, "0", "0", "none"),
                    listed(0.02F, 15.95F, 1, "-64748.12", "1032.732", "none")});
    write_sequence("example-repeated-calls-at-0.02", reference(0.0F), nullptr,
                   {listed(0.02F, 15.95F, 1, "-194244.4", "3098.198", "none"),
                    listed(0.02F, 15.95F, 1, "-32374.06", "516.3662", "none"),
                    listed(0.04F, 15.95F, 1, "-86330.82", "1376.977", "none")});
    Parameters lossy = reference(0.0F);
    lossy.p_loss[0] = 0.01F;
    lossy.p_loss[1] = 0.02F;
    lossy.p_loss[2] = 0.03F;
    write_sequence("example-losses", lossy, nullptr,
                   {listed(0.02F, 15.865F, 1, "-126027.8", "1939.431", "none")});
    // Every cut-in starts the torque lag from rest.
    write_sequence("example-switch-off-and-new-cut-in", reference(0.0F), nullptr,
                   {listed(0.02F, 16.2F, 1, "-315158.3", "5105.564", "none"),
                    listed(0.04F, 16.2F, 0, "0", "0", "none"),
                    listed(0.06F, 15.72F, 1, "-1609.917", "25.30789", "none")});
    write_sequence("example-new-cut-in-soft-starts", reference(1.0F), nullptr,
                   {unlisted(0.02F, 16.2F, 1), unlisted(2.04F, 16.2F, 1), unlisted(2.06F, 16.2F, 0),
                    listed(2.08F, 15.95F, 1, "-10505.27", "167.5590", LIMIT_LINE),
                    listed(2.10F, 15.95F, 1, "-28014.05", "446.8242", LIMIT_LINE)});
    write_sequence("example-time-going-back", reference(0.2F), nullptr,
                   {listed(0.02F, 15.95F, 1, "-63031.66", "1005.355", LIMIT_LINE),
                    listed(0.40F, 15.95F, 1, "-166908.4", "2662.189", "none"),
                    listed(0.10F, 15.95F, 1, "-63031.66", "1005.355", LIMIT_LINE)});
    // The brake's full torque applies above the threshold in magnitude.
    write_sequence("example-shaft-brake", reference(0.0F), nullptr,
                   {listed(0.02F, 0.05F, 0, "-4502.261", "0", "none", 1.0F),
                    listed(0.04F, 0.05F, 0, "-13078.00", "0", "none", 1.0F),
                    listed(0.06F, 15.9F, 0, "-25339.26", "0", "none", 1.0F),
                    listed(0.08F, -0.5F, 0, "-22926.00", "0", "none", 1.0F),
                    listed(0.10F, 15.9F, 0, "-11738.04", "0", "none", 1.5F),
                    listed(0.12F, 15.9F, 0, "-19624.66", "0", "none", 0.6F)});
    // The line is written on calls k = 1..51 of host times k * 0.02 as
    // floats, and not from k = 52 on.
    std::vector<Call> window;
    for (int k = 1; k <= 55; ++k) {
        window.push_back(listed(static_cast<float>(k * 0.02), 15.95F, 1, "*", "*", k <= 51 ? LIMIT_LINE : "none"));
    }
    write_sequence("example-soft-start-window-boundary", reference(1.0F), nullptr, window);
    // The line prints the unrounded product of the limit.
    Parameters lower_limit = reference(1.0F);
    lower_limit.m_softstart = 0.3F;
    write_sequence("example-line-shows-unrounded-limit", lower_limit, nullptr,
                   {listed(0.02F, 15.95F, 1, "*", "*", "\" 3.781899760E+03\"")});
}

// ------------------------------------------------------- drawn sequences

using Draw = SplitMix64;

const float INF = std::numeric_limits<float>::infinity();

// NaNs of both signs, with and without payload, quiet and signalling.
float any_nan(Draw &d)
{
    const std::uint32_t patterns[] = {0x7fc00000U, 0xffc00000U, 0x7fa00001U, 0xffc12345U, 0x7f800001U};
    return from_bits(d.pick(patterns));
}

float non_finite(Draw &d)
{
    const int kind = static_cast<int>(d.next() % 3U);
    return kind == 0 ? INF : kind == 1 ? -INF : any_nan(d);
}

// Switch values on and around the rounding edges.
float switch_value(Draw &d, bool on)
{
    const float on_values[] = {1.0F, 1.0F, 1.0F, 0.6F, 1.4F, 1.5F, 2.5F, -1.0F, 0.50000006F, -2.5F};
    const float off_values[] = {0.0F, 0.0F, 0.5F, -0.5F, 0.49999997F, 4294967296.0F, -0.0F};
    if (d.chance(0.03)) {
        return non_finite(d);  // no integer form: off
    }
    return on ? d.pick(on_values) : d.pick(off_values);
}

// The brake is engaged only by a value that rounds to exactly 1.
float brake_value(Draw &d, bool engaged)
{
    const float engaged_values[] = {1.0F, 1.0F, 0.6F, 1.4F, 4294967297.0F};
    const float released_values[] = {0.0F, 0.0F, 0.0F, 0.5F, 1.5F, 2.0F, -1.0F, 2.5F};
    if (d.chance(0.02)) {
        return non_finite(d);
    }
    return engaged ? d.pick(engaged_values) : d.pick(released_values);
}

// The sequence's comment line names each kind of case it holds once.
void add_trait(std::string &traits, const char *trait)
{
    if (traits.find(std::string(" ") + trait) == std::string::npos) {
        traits += std::string(" ") + trait;
    }
}

Parameters drawn_parameters(Draw &d, std::string &traits)
{
    Parameters p;
    const float powers[] = {2000.0F, 500.0F, 3600.0F, 1.0F, 6150.0F};
    const float sync_rpms[] = {1500.0F, 1000.0F, 750.0F, 1800.0F, 1200.0F};
    const float rated_slips[] = {0.01F, 0.005F, 0.02F, 0.0125F};
    const float taus[] = {0.05F, 0.02F, 0.5F, 0.0F, 0.1F};
    const float softstarts[] = {0.0F, 0.1F, 0.5F, 1.0F, 3.0F, 0.25F};
    const float soft_limits[] = {0.5F, 0.3F, 1.2F, 0.0F, 3.0F};
    const float pull_outs[] = {2.5F, 1.5F, 0.8F, 3.1F};
    const float gearboxes[] = {10.0F, 1.0F, 80.0F, 97.3F, 35.5F};
    const float brake_torques[] = {1.5F, 0.8F, 2.0F, 0.0F};
    const float brake_taus[] = {0.2F, 0.05F, 1.0F, 0.01F};
    const float thresholds[] = {0.1F, 0.5F, 0.02F, 1.0F};
    p.rated_power_kw = d.pick(powers);
    p.sync_rpm = d.pick(sync_rpms);
    p.rated_rpm = static_cast<float>(static_cast<double>(p.sync_rpm) * (1.0 + static_cast<double>(d.pick(rated_slips))));
    p.tau = d.pick(taus);
    p.t_softstart = d.pick(softstarts);
    p.m_softstart = d.pick(soft_limits);
    p.m_kip = d.pick(pull_outs);
    if (d.chance(0.6)) {
        for (float &loss : p.p_loss) {
            loss = static_cast<float>(d.between(0.0, 0.05));
        }
    }
    p.gearbox_ratio = d.pick(gearboxes);
    p.brake_torque = d.pick(brake_torques);
    p.brake_tau = d.pick(brake_taus);
    p.brake_rpmlow = d.pick(thresholds);

    if (d.chance(0.12)) {
        const int kind = static_cast<int>(d.next() % 5U);
        if (kind == 0) {
            p.sync_rpm = 0.0F;
            add_trait(traits, "zero-sync-speed");
        } else if (kind == 1) {
            p.rated_rpm = p.sync_rpm;
            add_trait(traits, "zero-rated-slip");
        } else if (kind == 2) {
            p.brake_rpmlow = 0.0F;
            add_trait(traits, "zero-brake-threshold");
        } else if (kind == 3) {
            p.brake_tau = 0.0F;
            p.tau = 0.0F;
            add_trait(traits, "zero-lag-constants");
        } else {
            p.rated_rpm = 0.0F;
            add_trait(traits, "zero-rated-speed");
        }
    }
    if (d.chance(0.08)) {
        *p.field(static_cast<std::size_t>(d.next() % Parameters::COUNT)) = non_finite(d);
        add_trait(traits, "non-finite-parameter");
    }
    return p;
}

std::vector<Call> drawn_calls(Draw &d, const Parameters &p, std::string &traits)
{
    const double steps[] = {0.01, 0.02, 0.05, 0.1};
    const double starts[] = {0.0, 0.02, -0.1, 1.5, 0.0};
    const double h = d.pick(steps);
    const double start = d.pick(starts);
    const int count = 8 + static_cast<int>(d.next() % 53U);

    // Shaft speed: a ramp in slip through synchronous speed, up or down,
    // sometimes dropping into reverse for the brake's low-speed branch.
    const double sync_generator = 2.0 * (p.sync_rpm > 0.0F ? static_cast<double>(p.sync_rpm) : 1500.0) * 3.14159265359 / 60.0;
    const double ratio = std::isfinite(p.gearbox_ratio) && p.gearbox_ratio != 0.0F ? static_cast<double>(p.gearbox_ratio) : 10.0;
    const double sync_shaft = sync_generator / ratio;
    double slip_from = d.between(-0.03, 0.0);
    double slip_to = d.between(0.005, 0.05);
    if (d.chance(0.3)) {
        std::swap(slip_from, slip_to);
        add_trait(traits, "ramp-down");
    }
    if (d.chance(0.15)) {
        slip_from = -1.02;
        add_trait(traits, "from-reverse");
    }

    bool on = d.chance(0.85);
    bool engaged = d.chance(0.2);
    const double rates[] = {0.0, 0.02, 0.05, 0.1};
    const double switch_rate = d.pick(rates);
    const double brake_rate = d.pick(rates);
    std::vector<Call> calls;
    int step = 0;
    for (int n = 0; n < count; ++n) {
        const double fraction = count > 1 ? static_cast<double>(n) / (count - 1) : 0.0;
        const double slip = slip_from + (slip_to - slip_from) * fraction;
        if (d.chance(switch_rate)) {
            on = !on;
        }
        if (d.chance(brake_rate)) {
            engaged = !engaged;
        }
        // Mostly a new step; sometimes a repeat of the latest one, sometimes
        // a call back in time.
        int call_step = step;
        if (n == 0 || !d.chance(0.15)) {
            call_step = ++step;
            if (n == 0 && d.chance(0.2)) {
                call_step = step = 0;
            }
        }
        if (n > 2 && d.chance(0.05)) {
            call_step = step - 1 - static_cast<int>(d.next() % 4U);
            add_trait(traits, "time-back");
        }
        Call c = {};
        c.time = static_cast<float>(start + call_step * h);
        c.azimuth = d.chance(0.05) ? any_nan(d) : static_cast<float>(d.between(0.0, 6.283185307179586));
        c.omega = static_cast<float>(sync_shaft * (1.0 + slip));
        c.onoff = switch_value(d, on);
        c.brake = brake_value(d, engaged);
        if (d.chance(0.025)) {
            (d.chance(0.5) ? c.time : c.omega) = non_finite(d);
            add_trait(traits, "non-finite-channel");
        }
        calls.push_back(c);
    }
    return calls;
}

void write_drawn(int count)
{
    std::printf("# Drawn sequences, fixed seed.\n");
    Draw d(0x47454E4552415452ULL);
    for (int n = 1; n <= count; ++n) {
        std::string traits;
        const Parameters first = drawn_parameters(d, traits);
        Parameters later = first;
        const bool later_differs = d.chance(0.3);
        if (later_differs) {
            // Parameters passed after the first call must make no difference.
            for (int k = 0; k < static_cast<int>(Parameters::COUNT); ++k) {
                *later.field(static_cast<std::size_t>(k)) = static_cast<float>(d.between(-100.0, 100.0));
            }
            add_trait(traits, "later-parameters-differ");
        }
        const std::vector<Call> calls = drawn_calls(d, first, traits);
        if (!traits.empty()) {
            std::printf("#%s\n", traits.c_str());
        }
        char name[32];
        std::snprintf(name, sizeof name, "drawn-%03d", n);
        write_sequence(name, first, later_differs ? &later : nullptr, calls);
    }
}

} // namespace

int main()
{
    std::printf("# GENERATOR call sequences, written by tools/replay/make_calls.cpp: do not edit.\n");
    std::printf("# Channel values are 32-bit float patterns in hexadecimal; see tools/replay/call_file.h.\n");
    write_examples();
    write_drawn(300);
    return 0;
}
