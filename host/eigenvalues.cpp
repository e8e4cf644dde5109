#include "eigenvalues.h"

#include <algorithm>
#include <cmath>

namespace {

using Complex = std::complex<double>;

// Rows and columns scaled by powers of two until their norms match, so that
// states in radians and states in newton metres weigh alike in the sums
// below. A similarity: the eigenvalues do not change.
Matrix balanced(Matrix a)
{
    const std::size_t n = a.size();
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < n; ++i) {
            double row = 0.0;
            double col = 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                if (j != i) {
                    row += std::fabs(a[i][j]);
                    col += std::fabs(a[j][i]);
                }
            }
            if (row == 0.0 || col == 0.0) {
                continue;
            }
            double f = 1.0;
            const double total = row + col;
            while (col < row / 2.0) {
                col *= 2.0;
                row /= 2.0;
                f *= 2.0;
            }
            while (col > row * 2.0) {
                col /= 2.0;
                row *= 2.0;
                f /= 2.0;
            }
            if (row + col < 0.95 * total) {
                changed = true;
                for (std::size_t j = 0; j < n; ++j) {
                    a[i][j] /= f;
                    a[j][i] *= f;
                }
            }
        }
    }
    return a;
}

// Coefficients c[0..n] of det(s I - A) = s^n + c[1] s^(n-1) + ... + c[n]
// (Faddeev-LeVerrier).
std::vector<long double> characteristic_polynomial(const Matrix &a)
{
    const std::size_t n = a.size();
    std::vector<long double> c(n + 1, 0.0L);
    c[0] = 1.0L;
    std::vector<std::vector<long double>> m(n, std::vector<long double>(n, 0.0L));  // M_0 = 0
    for (std::size_t k = 1; k <= n; ++k) {
        // M_k = A M_(k-1) + c_(k-1) I;  c_k = -trace(A M_k) / k
        std::vector<std::vector<long double>> next(n, std::vector<long double>(n, 0.0L));
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                long double sum = 0.0L;
                for (std::size_t l = 0; l < n; ++l) {
                    sum += static_cast<long double>(a[i][l]) * m[l][j];
                }
                next[i][j] = sum + (i == j ? c[k - 1] : 0.0L);
            }
        }
        long double trace = 0.0L;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t l = 0; l < n; ++l) {
                trace += static_cast<long double>(a[i][l]) * next[l][i];
            }
        }
        c[k] = -trace / static_cast<long double>(k);
        m = next;
    }
    return c;
}

std::complex<long double> evaluate(const std::vector<long double> &c, std::complex<long double> s,
                                   std::complex<long double> &slope)
{
    std::complex<long double> p = c[0];
    slope = 0.0L;
    for (std::size_t k = 1; k < c.size(); ++k) {
        slope = slope * s + p;
        p = p * s + c[k];
    }
    return p;
}

// All roots at once (Aberth), then each polished by Newton's method on the
// polynomial itself.
std::vector<Complex> roots(const std::vector<long double> &c)
{
    const std::size_t n = c.size() - 1;
    double bound = 0.0;  // every root lies within 1 + max |c_k|
    for (std::size_t k = 1; k <= n; ++k) {
        bound = std::max(bound, std::pow(static_cast<double>(std::fabs(c[k])), 1.0 / static_cast<double>(k)));
    }
    bound = 2.0 * bound + 1e-300;
    std::vector<std::complex<long double>> z(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double angle = 2.0 * std::acos(-1.0) * (static_cast<double>(k) + 0.25) / static_cast<double>(n) + 0.4;
        z[k] = std::polar(static_cast<long double>(bound), static_cast<long double>(angle));
    }
    for (int iteration = 0; iteration < 500; ++iteration) {
        long double largest_step = 0.0L;
        for (std::size_t k = 0; k < n; ++k) {
            std::complex<long double> slope;
            const std::complex<long double> p = evaluate(c, z[k], slope);
            if (p == std::complex<long double>(0.0L)) {
                continue;
            }
            const std::complex<long double> ratio = p / slope;
            std::complex<long double> repulsion = 0.0L;
            for (std::size_t j = 0; j < n; ++j) {
                if (j != k) {
                    repulsion += 1.0L / (z[k] - z[j]);
                }
            }
            const std::complex<long double> step = ratio / (1.0L - ratio * repulsion);
            z[k] -= step;
            largest_step = std::max(largest_step, std::abs(step) / std::max(1.0L, std::abs(z[k])));
        }
        if (largest_step < 1e-18L) {
            break;
        }
    }
    std::vector<Complex> result;
    for (std::complex<long double> r : z) {
        for (int polish = 0; polish < 3; ++polish) {
            std::complex<long double> slope;
            const std::complex<long double> p = evaluate(c, r, slope);
            if (slope == std::complex<long double>(0.0L)) {
                break;
            }
            r -= p / slope;
        }
        result.emplace_back(static_cast<double>(r.real()), static_cast<double>(r.imag()));
    }
    return result;
}

// A real matrix has real roots and conjugate pairs: pair each root of
// positive imaginary part with the nearest one below, make the rest real.
std::vector<Complex> conjugate_pairs(std::vector<Complex> z)
{
    const double scale = [&] {
        double s = 0.0;
        for (const Complex &r : z) {
            s = std::max(s, std::abs(r));
        }
        return s;
    }();
    std::sort(z.begin(), z.end(), [](const Complex &a, const Complex &b) { return a.imag() > b.imag(); });
    std::vector<Complex> result;
    std::vector<bool> used(z.size(), false);
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (used[i]) {
            continue;
        }
        used[i] = true;
        if (z[i].imag() <= 1e-9 * scale) {
            result.emplace_back(z[i].real(), 0.0);
            continue;
        }
        std::size_t partner = i;
        double nearest = INFINITY;
        for (std::size_t j = i + 1; j < z.size(); ++j) {
            const double d = std::abs(z[j] - std::conj(z[i]));
            if (!used[j] && d < nearest) {
                nearest = d;
                partner = j;
            }
        }
        const Complex mean = partner == i ? z[i] : 0.5 * (z[i] + std::conj(z[partner]));
        if (partner != i) {
            used[partner] = true;
        }
        result.push_back(mean);
        result.push_back(std::conj(mean));
    }
    std::sort(result.begin(), result.end(), [](const Complex &a, const Complex &b) {
        return a.imag() != b.imag() ? a.imag() > b.imag() : a.real() > b.real();
    });
    return result;
}

} // namespace

std::vector<std::complex<double>> eigenvalues(const Matrix &a)
{
    if (a.empty()) {
        return {};
    }
    return conjugate_pairs(roots(characteristic_polynomial(balanced(a))));
}

std::vector<std::complex<double>> eigenvector(const Matrix &a, std::complex<double> eigenvalue)
{
    const std::size_t n = a.size();
    double scale = 1e-300;
    for (const auto &row : a) {
        for (const double x : row) {
            scale = std::max(scale, std::fabs(x));
        }
    }
    // Slightly off the eigenvalue, so that the shifted matrix can be solved;
    // two solves turn any start into the eigenvector.
    const Complex shift = eigenvalue + Complex(1e-9, 1e-9) * std::max(std::abs(eigenvalue), 1e-6 * scale);
    std::vector<Complex> x(n, Complex(1.0, 0.3));
    for (int iteration = 0; iteration < 3; ++iteration) {
        std::vector<std::vector<Complex>> m(n, std::vector<Complex>(n + 1));
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                m[i][j] = a[i][j] - (i == j ? shift : Complex(0.0));
            }
            m[i][n] = x[i];
        }
        for (std::size_t col = 0; col < n; ++col) {
            std::size_t pivot = col;
            for (std::size_t i = col + 1; i < n; ++i) {
                if (std::abs(m[i][col]) > std::abs(m[pivot][col])) {
                    pivot = i;
                }
            }
            std::swap(m[col], m[pivot]);
            if (m[col][col] == Complex(0.0)) {
                m[col][col] = 1e-300;
            }
            for (std::size_t i = col + 1; i < n; ++i) {
                const Complex f = m[i][col] / m[col][col];
                for (std::size_t j = col; j <= n; ++j) {
                    m[i][j] -= f * m[col][j];
                }
            }
        }
        for (std::size_t i = n; i-- > 0;) {
            Complex sum = m[i][n];
            for (std::size_t j = i + 1; j < n; ++j) {
                sum -= m[i][j] * x[j];
            }
            x[i] = sum / m[i][i];
        }
        Complex largest = 0.0;
        for (const Complex &v : x) {
            if (std::abs(v) > std::abs(largest)) {
                largest = v;
            }
        }
        std::transform(x.begin(), x.end(), x.begin(), [largest](const Complex &v) { return v / largest; });
    }
    return x;
}
