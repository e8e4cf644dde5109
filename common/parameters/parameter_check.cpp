#include "parameter_check.h"

#include "located_message.h"
#include "unit_check.h"
#include "number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Parameters as the library will see them, in the shortest form of the float.
std::string number_text(double value) { return shortest(static_cast<float>(value)); }

std::string rounded_text(double value)
{
    char buffer[64];  // one number always fits
    (void)std::snprintf(buffer, sizeof buffer, "%.4g", value);
    return buffer;
}

class Judge {
public:
    explicit Judge(const GeneratorParameters &p) : p_(p) {}
    double operator()(int channel) const { return p_.at(channel); }
    void error(int channel, std::string why) { findings.push_back({Severity::Error, channel, std::move(why)}); }
    void warning(int channel, std::string why) { findings.push_back({Severity::Warning, channel, std::move(why)}); }
    std::vector<Finding> findings;

private:
    const GeneratorParameters &p_;
};

void check_lag(Judge &judge, int channel, const char *lag)
{
    const double tau = judge(channel);
    if (tau == 0.0) {
        judge.error(channel, std::string("the ") + lag + " lag divides by 2 x tau + dt, which is zero on every call before the "
                    "first time step; the NaN that gives never leaves the lag");
    } else if (tau < 0.0) {
        judge.error(channel, std::string("a negative time constant makes the ") + lag +
                    " lag unstable and divides by zero when the step is 2 x |tau|");
    }
}

void check_negative_limit(Judge &judge, int channel, const char *what)
{
    if (judge(channel) < 0.0) {
        judge.error(channel, std::string("a negative ") + what + " turns the limited torque against the slip "
                    "(and divides by zero at zero torque)");
    }
}

// The slip range where the torque follows the straight line: up to the larger
// of the two limits, in units of rated slip, on both sides of synchronous.
// The curve is the library's own, from its float coefficients.
void check_loss_curve(Judge &judge, const LatchedRatings &latched)
{
    const double p1 = judge(GENERATOR_IN_P_LOSS_1);
    const double p2 = judge(GENERATOR_IN_P_LOSS_2);
    const double p3 = judge(GENERATOR_IN_P_LOSS_3);
    const double a = latched.loss_a;
    const double b = latched.loss_b;
    const double c = latched.loss_c;
    const char *points = "(loss_1..3 = ";
    if (!std::isfinite(a) || !std::isfinite(b)) {
        judge.error(std::fabs(p2) > std::fabs(p3) ? GENERATOR_IN_P_LOSS_2 : GENERATOR_IN_P_LOSS_3,
                    "the loss curve's coefficients overflow a 32-bit float " + std::string(points) + number_text(p1) + ", " +
                        number_text(p2) + ", " + number_text(p3) + ")");
        return;
    }
    const double reach = std::max(judge(GENERATOR_IN_M_KIP), judge(GENERATOR_IN_M_SOFTSTART));
    if (!(reach >= 0.0)) {
        return;
    }
    auto loss = [&](double s) { return (a * s + b) * s + c; };
    std::vector<double> candidates = {-reach, 0.0, reach};
    if (a > 0.0 && std::fabs(-b / (2.0 * a)) <= reach) {
        candidates.push_back(-b / (2.0 * a));
    }
    double worst_slip = 0.0;
    for (double s : candidates) {
        if (loss(s) < loss(worst_slip)) {
            worst_slip = s;
        }
    }
    const double worst = loss(worst_slip);
    if (worst >= 0.0) {
        return;
    }
    // Each key gives the curve one point: loss_1 at zero slip, loss_2 +
    // loss_1 / 2 at half and loss_3 at rated slip. A point below zero names
    // its key. With all three at or above zero, a curve that bends down
    // (A < 0) has too high a loss at half rated slip for the other two: loss_2.
    // One that bends up and still dips below zero does so on the side of
    // the point it falls away from.
    int wrong = 0;
    if (p1 < 0.0) {
        wrong = GENERATOR_IN_P_LOSS_1;
    } else if (p3 < 0.0) {
        wrong = GENERATOR_IN_P_LOSS_3;
    } else if (p2 + p1 / 2.0 < 0.0 || a < 0.0) {
        wrong = GENERATOR_IN_P_LOSS_2;
    } else {
        wrong = worst_slip < 0.5 ? GENERATOR_IN_P_LOSS_1 : GENERATOR_IN_P_LOSS_3;
    }
    judge.error(wrong, "the loss curve falls to " + rounded_text(worst) + " of rated power at " + rounded_text(worst_slip) +
                           " x rated slip, inside the +/-" + number_text(reach) + " x rated slip the torque limits allow " +
                           points + number_text(p1) + ", " + number_text(p2) + ", " + number_text(p3) +
                           "): the generator would deliver more than its shaft gives");
}

// The ratings as the library forms them in 32-bit floats: finite values in
// double may overflow, and distinct speeds may round to one.
void check_latched(Judge &judge, const LatchedRatings &latched)
{
    if (!std::isfinite(latched.rated_power_w)) {
        judge.error(GENERATOR_IN_RATED_POWER, "in watts, as the library takes it, it overflows a 32-bit float");
        return;
    }
    const double sync = judge(GENERATOR_IN_SYNC_SPEED);
    if (sync > 0.0 && judge(GENERATOR_IN_RATED_SPEED) > sync && latched.rated_slip <= 0.0F) {
        judge.error(GENERATOR_IN_RATED_SPEED, "rounds to the synchronous speed when the library converts both to rad/s as "
                    "32-bit floats (" + number_text(latched.rated_speed_rad_s) + " rad/s): the rated slip is then zero and "
                    "the slip line divides by it");
        return;
    }
    // Only where the rated power and the speeds are themselves sound: a zero
    // synchronous speed or rated power has its own error, and the torque it
    // gives says nothing more.
    if (sync > 0.0 && judge(GENERATOR_IN_RATED_POWER) > 0.0 && latched.rated_slip > 0.0F &&
        !(std::isfinite(latched.rated_torque_nm) && latched.rated_torque_nm > 0.0F)) {
        judge.error(GENERATOR_IN_RATED_POWER, "the rated torque the library derives from it, " +
                    number_text(latched.rated_torque_nm) + " N m, is no finite positive 32-bit float");
    }
}

} // namespace

std::vector<Finding> check_parameters(const GeneratorParameters &parameters)
{
    Judge judge(parameters);
    bool all_finite = true;
    for (const auto &entry : generator_parameter_channels()) {
        if (!std::isfinite(judge(entry.channel))) {
            judge.error(entry.channel, "not a finite number (as a 32-bit float)");
            all_finite = false;
        }
    }
    if (!all_finite) {
        return judge.findings;
    }

    if (judge(GENERATOR_IN_RATED_POWER) <= 0.0) {
        judge.error(GENERATOR_IN_RATED_POWER, "must be positive: rated torque and every per-unit value scale with it");
    }
    const double sync = judge(GENERATOR_IN_SYNC_SPEED);
    if (sync <= 0.0) {
        judge.error(GENERATOR_IN_SYNC_SPEED, "must be positive: the slip divides by the synchronous speed on every call");
    } else if (judge(GENERATOR_IN_RATED_SPEED) <= sync) {
        judge.error(GENERATOR_IN_RATED_SPEED, "must be above the synchronous speed " + number_text(sync) +
                    " rpm: the rated slip is then zero or negative and the slip line divides by it");
    }
    check_lag(judge, GENERATOR_IN_TAU, "torque");
    check_lag(judge, GENERATOR_IN_BRAKE_TAU, "brake");
    check_negative_limit(judge, GENERATOR_IN_M_SOFTSTART, "soft-start limit");
    check_negative_limit(judge, GENERATOR_IN_M_KIP, "pull-out limit");
    check_negative_limit(judge, GENERATOR_IN_BRAKE_TORQUE, "brake torque");
    if (judge(GENERATOR_IN_T_SOFTSTART) < 0.0) {
        judge.warning(GENERATOR_IN_T_SOFTSTART, "a negative window never opens: there is no soft start");
    }
    if (judge(GENERATOR_IN_M_KIP) == 0.0) {
        judge.warning(GENERATOR_IN_M_KIP, "zero pull-out limit: the generator gives no torque after the soft start");
    }
    if (judge(GENERATOR_IN_M_SOFTSTART) > judge(GENERATOR_IN_M_KIP) && judge(GENERATOR_IN_M_KIP) >= 0.0) {
        judge.warning(GENERATOR_IN_M_SOFTSTART, "above the pull-out limit " + number_text(judge(GENERATOR_IN_M_KIP)) +
                      ": inside the window only the soft-start limit applies, so the torque can exceed pull-out");
    }
    if (judge(GENERATOR_IN_GEARBOX_RATIO) <= 0.0) {
        judge.error(GENERATOR_IN_GEARBOX_RATIO, "must be positive: it turns the shaft speed into generator speed");
    }
    const double threshold = judge(GENERATOR_IN_BRAKE_RPMLOW);
    if (threshold == 0.0) {
        judge.error(GENERATOR_IN_BRAKE_RPMLOW, "zero threshold: the brake's low-speed branch divides by it at standstill");
    } else if (threshold < 0.0) {
        judge.error(GENERATOR_IN_BRAKE_RPMLOW, "must be positive: it is the speed below which the brake torque falls to zero");
    }
    const LatchedRatings latched = latched_ratings(parameters);
    check_latched(judge, latched);
    check_loss_curve(judge, latched);
    check_units(parameters, latched, judge.findings);

    std::stable_sort(judge.findings.begin(), judge.findings.end(),
                     [](const Finding &x, const Finding &y) { return x.channel < y.channel; });
    return judge.findings;
}

std::string describe_finding(const GeneratorParameters &parameters, const Finding &finding)
{
    const ParameterChannel *entry = find_parameter_channel(finding.channel);
    const std::string head = std::string(finding.severity == Severity::Error ? "error: " : "warning: ") + entry->key +
                             " (channel " + std::to_string(entry->channel) + ") = " +
                             number_text(parameters.at(finding.channel)) + " " + entry->unit;
    return located_message(parameters.file, parameters.line_of(finding.channel), "", head + ": " + finding.why);
}

bool has_errors(const std::vector<Finding> &findings)
{
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding &f) { return f.severity == Severity::Error; });
}
