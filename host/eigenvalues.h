#pragma once
// Eigenvalues of a small real matrix (the drivetrain's state matrix has at
// most four states): the characteristic polynomial of the balanced matrix,
// its roots found together and polished one by one.
#include <complex>
#include <vector>

using Matrix = std::vector<std::vector<double>>;  // rows

// All n eigenvalues, complex pairs exact conjugates, sorted by imaginary part
// then real part. An empty matrix has none.
std::vector<std::complex<double>> eigenvalues(const Matrix &a);

// An eigenvector for an eigenvalue of `a` (inverse iteration), scaled to a
// largest component of 1.
std::vector<std::complex<double>> eigenvector(const Matrix &a, std::complex<double> eigenvalue);
