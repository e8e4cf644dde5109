#pragma once
// The classical torque-slip curve of an induction machine (Kloss's formula),
// drawn beside the model's straight slip line so that an engineer sees where
// the line is a fair picture of a real machine:
//
//   T(s) = 2 T_k / (s / s_k + s_k / s)
//
// with T_k the pull-out torque and s_k the pull-out slip chosen so that the
// curve passes through the slip line's rated point (rated slip, rated
// torque): with p = T_k / T_rated, s_k = s_rated (p + sqrt(p^2 - 1)), the
// root on which the rated point lies on the stable branch.
#include <optional>

struct ClassicalCurve {
    double pullout_torque_nm;
    double pullout_slip;
};

// Beyond this relative difference between the slip line and the classical
// curve the picture marks the slip: the line no longer stands for a machine.
constexpr double CLASSICAL_CURVE_TOLERANCE = 0.05;

// None when the pull-out torque is below rated torque (p < 1) or the rating
// is not a positive finite number: no classical curve passes through both.
std::optional<ClassicalCurve> classical_curve_through(double rated_slip, double rated_torque_nm, double pullout_torque_pu);

// The torque at `slip`, of the slip's sign (zero at zero slip).
double classical_torque_nm(const ClassicalCurve &curve, double slip);

// (line - classical) / classical; NaN where the classical torque is zero.
double relative_difference(double line_torque_nm, double classical_torque_nm);
