#include "playstyle.h"

#include <QtMath>

#include <cmath>

PlayStyle::PlayStyle(const Parameters &parameters, quint64 seed)
    : m_parameters(parameters), m_generator(seed)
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
    const double u = 1.0 - m_generator.generateDouble();
    const double v = m_generator.generateDouble();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * v);
}

int PlayStyle::decisionTime()
{
    const double ms = m_parameters.decisionMs * std::exp(m_parameters.decisionSpread * normal());
    return qBound(50, qRound(ms), 30000);
}

QPoint PlayStyle::scatter(const QPoint &aim)
{
    const double dx = m_parameters.scatterPixels * normal();
    const double dy = m_parameters.scatterPixels * normal();
    return aim + QPoint(qRound(dx), qRound(dy));
}

bool PlayStyle::misclicks()
{
    const bool astray = m_generator.generateDouble() < m_parameters.misclickRate;
    m_misclicks += astray;
    return astray;
}

QPoint PlayStyle::astray(double minimum, double maximum)
{
    const double distance = minimum + (maximum - minimum) * m_generator.generateDouble();
    const double angle = 2.0 * M_PI * m_generator.generateDouble();
    return QPoint(qRound(distance * std::cos(angle)), qRound(distance * std::sin(angle)));
}
