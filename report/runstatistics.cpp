/*
 * Computes a median and a mean with its 95% confidence interval from Student's t, for which mean()
 * asks t975 with n−1 degrees of freedom.
 */
#include "runstatistics.h"

#include <QtMath>

#include <algorithm>

namespace RunStatistics {

// The values are taken by copy, so sorting leaves the caller's list alone. An even count averages
// the middle pair: {1, 4, 6, 9} gives 5.
double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Mean mean(const QList<double> &values)
{
    Mean result;
    result.n = int(values.size());
    if (values.isEmpty())
        return result;
    double sum = 0;
    for (double value : values)
        sum += value;
    result.mean = sum / result.n;
    if (result.n < 2)
        return result;
    double squares = 0;
    for (double value : values)
        squares += (value - result.mean) * (value - result.mean);
    // The half-width is t times the standard error, sqrt(s²/n). Two values use t975(1) = 12.706.
    const double halfWidth = t975(result.n - 1) * qSqrt(squares / (result.n - 1) / result.n);
    result.low = result.mean - halfWidth;
    result.high = result.mean + halfWidth;
    return result;
}

double t975(int degreesOfFreedom)
{
    // Exact to three decimals up to 30; beyond, the expansion of t in the
    // normal quantile, within 0.001 there.
    static const double table[] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306,
                                   2.262,  2.228, 2.201, 2.179, 2.160, 2.145, 2.131, 2.120,
                                   2.110,  2.101, 2.093, 2.086, 2.080, 2.074, 2.069, 2.064,
                                   2.060,  2.056, 2.052, 2.048, 2.045, 2.042};
    // Returns infinity for fewer than one degree of freedom.
    if (degreesOfFreedom < 1)
        return qInf();
    if (degreesOfFreedom <= 30)
        return table[degreesOfFreedom - 1];
    const double z = 1.959964;
    const double v = degreesOfFreedom;
    // The series in z and 1/v that the existing comment names, used above 30 degrees of freedom.
    return z + (z * z * z + z) / (4 * v) +
           (5 * qPow(z, 5) + 16 * qPow(z, 3) + 3 * z) / (96 * v * v);
}

} // namespace RunStatistics
