/*
 * Turns one participant's fixed parameters into random pauses, click offsets and stray clicks.
 * Every draw except those in draw comes from the one generator seeded at construction. The order
 * in which decisionTime, scatter, misclicks and astray are called therefore decides which numbers
 * each of them gets. draw fills a fresh set of parameters from a generator the caller passes in.
 */
#include "playstyle.h"

#include <QtMath>

#include <cmath>

PlayStyle::PlayStyle(const Parameters &parameters, quint64 seed)
    : fixedParameters(parameters), randomSource(seed)
{
}

PlayStyle::Parameters PlayStyle::draw(QRandomGenerator &generator)
{
    const auto uniform = [&generator](double low, double high) {
        return low + (high - low) * generator.generateDouble();
    };
    Parameters parameters;
    // Medians from quick to deliberate players, evenly on a log scale.
    parameters.decisionMs = std::exp(uniform(std::log(500.0), std::log(2000.0)));
    parameters.decisionSpread = uniform(0.3, 0.6);
    parameters.scatterPixels = uniform(0.5, 2.0);
    parameters.misclickRate = uniform(0.0, 0.08);
    return parameters;
}

double PlayStyle::normal()
{
    // Box-Muller, from two uniform draws in (0, 1].
    const double u = 1.0 - randomSource.generateDouble();
    const double v = randomSource.generateDouble();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * v);
}

int PlayStyle::decisionTime()
{
    const double ms =
        fixedParameters.decisionMs * std::exp(fixedParameters.decisionSpread * normal());
    return qBound(50, qRound(ms), 30000);
}

QPoint PlayStyle::scatter(const QPoint &aim)
{
    const double dx = fixedParameters.scatterPixels * normal();
    const double dy = fixedParameters.scatterPixels * normal();
    return aim + QPoint(qRound(dx), qRound(dy));
}

bool PlayStyle::misclicks()
{
    const bool astray = randomSource.generateDouble() < fixedParameters.misclickRate;
    // The bool counts as 1 or 0.
    misclickCount += astray;
    return astray;
}

QPoint PlayStyle::astray(double minimum, double maximum)
{
    const double distance = minimum + (maximum - minimum) * randomSource.generateDouble();
    const double angle = 2.0 * M_PI * randomSource.generateDouble();
    return QPoint(qRound(distance * std::cos(angle)), qRound(distance * std::sin(angle)));
}
