"""Unit conversions the package shows results in.

The module converts rpm to rad/s as 2 x n x PI / 60 with PI to eleven
decimals, not the double closest to pi. This is the package's one copy of
that constant (Python cannot read the module's, and the package must work
where it has no native half); every conversion of the package, its tests
and examples goes through it, and a test holds it to the module's own, read
from the native half, so that the package's numbers line up with the
module's to the bit.
"""

MODULE_PI = 3.14159265359
RAD_S_PER_RPM = 2.0 * MODULE_PI / 60.0


def rpm_from_rad_s(speed_rad_s):
    return speed_rad_s / RAD_S_PER_RPM
