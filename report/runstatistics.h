#ifndef RUNSTATISTICS_H
#define RUNSTATISTICS_H

#include <QList>

// The few statistics the report's tables and figures give over runs: a
// median, and a mean with its 95% interval from Student's t over the runs
// (each run one value, never its groups one by one).
namespace RunStatistics {

struct Mean
{
    int n = 0;
    double mean = -1;
    // Both -1 when there are fewer than two values.
    double low = -1;
    double high = -1;
};

double median(QList<double> values); // -1 for none
Mean mean(const QList<double> &values);
// The 97.5% quantile of Student's t with the degrees of freedom (1 or more).
double t975(int degreesOfFreedom);

} // namespace RunStatistics

#endif
