/*
 * Puts a classical curve through a machine's rated point, evaluates it at a slip and compares
 * another torque with it, with no state between the calls.
 */
#include "classical_curve.h"

#include <cmath>

std::optional<ClassicalCurve> classical_curve_through(double rated_slip, double rated_torque_nm, double pullout_torque_pu)
{
    const double p = pullout_torque_pu;
    // The comparisons are negated so that a NaN argument fails them too and gives no curve.
    if (!(p >= 1.0) || !std::isfinite(p) || !(rated_slip > 0.0) || !std::isfinite(rated_slip) ||
        !(rated_torque_nm > 0.0) || !std::isfinite(rated_torque_nm)) {
        return std::nullopt;
    }
    return ClassicalCurve{p * rated_torque_nm, rated_slip * (p + std::sqrt(p * p - 1.0))};
}

double classical_torque_nm(const ClassicalCurve &curve, double slip)
{
    // The second quotient below would divide by zero here.
    if (slip == 0.0) {
        return 0.0;
    }
    return 2.0 * curve.pullout_torque_nm / (slip / curve.pullout_slip + curve.pullout_slip / slip);
}

double relative_difference(double line_torque_nm, double classical_torque_nm)
{
    if (classical_torque_nm == 0.0) {
        return NAN;
    }
    return (line_torque_nm - classical_torque_nm) / classical_torque_nm;
}
