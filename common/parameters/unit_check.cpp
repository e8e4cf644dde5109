/*
 * Looks for values that are valid numbers but probably in the wrong unit, and where it can, shows
 * what the value would be in the likely one. It adds warnings only, so has_errors is unaffected.
 * check_parameters calls it after ruling out non-finite values but even when it has found errors,
 * which is why zero and negative inputs are guarded against here.
 */
#include "unit_check.h"

#include "number_text.h"

#include <cmath>
#include <cstdio>

namespace {

// Six significant digits, so a speed of 157.0796 reads as 157.08 in a message.
std::string text(double value)
{
    char buffer[64];  // one number always fits
    (void)std::snprintf(buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

// The pole-pair speed `rpm` is, if it is one: "1500 rpm (2 pole pairs at 50 Hz)".
std::string pole_pair_speed(double rpm)
{
    for (int pairs = 1; pairs <= MOST_POLE_PAIRS; ++pairs) {
        for (const int hz : {50, 60}) {
            // The first match wins, so the smaller number of pole pairs is named when two fit: 600
            // rpm is 5 pairs at 50 Hz before it is 6 at 60 Hz.
            const double speed = 60.0 * hz / pairs;
            if (std::fabs(rpm - speed) <= POLE_PAIR_SPEED_TOLERANCE * speed) {
                return text(speed) + " rpm (" + std::to_string(pairs) + " pole pair" + (pairs == 1 ? "" : "s") + " at " +
                       std::to_string(hz) + " Hz)";
            }
        }
    }
    return "";
}

} // namespace

void check_units(const GeneratorParameters &p, const LatchedRatings &latched, std::vector<Finding> &findings)
{
    const auto warn = [&findings](int channel, const std::string &why) { findings.push_back({Severity::Warning, channel, why}); };

    const double power = p.at(GENERATOR_IN_RATED_POWER);
    if (power > LARGEST_LIKELY_RATED_POWER_KW) {
        warn(GENERATOR_IN_RATED_POWER, "above " + text(LARGEST_LIKELY_RATED_POWER_KW / 1000.0) +
             " MW: is it in W? In kW that would be " + text(power / 1000.0) + " kW");
    }
    const double sync = p.at(GENERATOR_IN_SYNC_SPEED);
    if (sync > 0.0 && pole_pair_speed(sync).empty()) {
        // Reads the number as rad/s and converts it to rpm: 157.08 becomes about 1500, which is 2
        // pole pairs at 50 Hz. The question is added only if that gives a match.
        const std::string as_rad_s = pole_pair_speed(sync / RPM_TO_RAD_S);
        warn(GENERATOR_IN_SYNC_SPEED, "no 50 Hz or 60 Hz pole-pair speed (60 f / p rpm)" +
             (as_rad_s.empty() ? std::string("") : ": is it in rad/s? " + text(sync) + " rad/s is " + as_rad_s));
    }
    if (sync > 0.0 && latched.rated_slip > 0.1F) {  // a zero synchronous speed is an error of its own
        warn(GENERATOR_IN_RATED_SPEED, "a rated slip of " + text(100.0 * static_cast<double>(latched.rated_slip)) +
             " %, above 10 %: is the rated or the synchronous speed in another unit?");
    }
    const double ratio = p.at(GENERATOR_IN_GEARBOX_RATIO);
    // A ratio of 0.02 suggests 50. Zero and negative ratios have their own error, and the lower
    // bound keeps 1 / ratio finite in sign and meaning.
    if (ratio > 0.0 && ratio < 1.0) {
        warn(GENERATOR_IN_GEARBOX_RATIO, "below 1, the generator turns slower than the rotor: is it the inverse ratio? "
             "Generator over rotor speed would be " + text(1.0 / ratio));
    }
    const double pullout = p.at(GENERATOR_IN_M_KIP);
    // Zero is left out because check_parameters already warns of it.
    if (pullout > 0.0 && pullout < 1.0) {
        warn(GENERATOR_IN_M_KIP, "below 1: the generator could not hold its rated torque; it is per unit of rated torque, "
             "not a share of something else");
    }
    const double window = p.at(GENERATOR_IN_T_SOFTSTART);
    if (window > 60.0) {
        warn(GENERATOR_IN_T_SOFTSTART, "longer than a minute: is it in ms? In s that would be " + text(window / 1000.0) + " s");
    }
    const double threshold = p.at(GENERATOR_IN_BRAKE_RPMLOW);
    // Both must be positive: the ratio is a divisor, and a negative rated speed would put ordinary
    // thresholds above it.
    if (ratio > 0.0 && latched.rated_speed_rad_s > 0.0F) {
        const double rated_shaft = static_cast<double>(latched.rated_speed_rad_s) / ratio;
        // With 158 rad/s and a ratio of 50 the shaft's rated speed is 3.16 rad/s. A threshold of
        // 20 is above that, and read as rpm it would be 2.09 rad/s.
        if (threshold > rated_shaft) {
            warn(GENERATOR_IN_BRAKE_RPMLOW, "above the low-speed shaft's rated speed " + text(rated_shaft) +
                 " rad/s, so the brake never reaches full torque: is it in rpm? " + text(threshold) + " rpm is " +
                 text(threshold * RPM_TO_RAD_S) + " rad/s");
        }
    }
}
