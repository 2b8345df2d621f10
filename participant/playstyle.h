#ifndef PLAYSTYLE_H
#define PLAYSTYLE_H

#include <QPoint>
#include <QRandomGenerator>

// How a person's play differs from the exact and instant play of the tests:
// the time taken to decide before each click, the scatter of the clicks
// around the point aimed at, and the clicks that go astray and are put right.
// The three parameters are fixed per participant; every draw from them comes
// from the participant's own generator, so the same seed plays the same way.
class PlayStyle
{
public:
    struct Parameters
    {
        // Median time before a click, ms; each pause is log-normal around it.
        double decisionMs = 1000.0;
        // Spread of the pauses, as the standard deviation of their logarithm.
        double decisionSpread = 0.5;
        // Standard deviation of a click's distance from its aim along each
        // axis, in pixels of the view.
        double scatterPixels = 1.0;
        // Chance that a click goes astray altogether: a left click well
        // beside the robot aimed at, a right click far from the point meant.
        double misclickRate = 0.03;
    };

    PlayStyle(const Parameters &parameters, quint64 seed);

    // A participant's parameters, drawn from the ranges the simulated
    // studies use (see docs/report.md).
    static Parameters draw(QRandomGenerator &generator);

    const Parameters &parameters() const { return fixedParameters; }

    // The pause before the next click, whole milliseconds.
    int decisionTime();
    // Where a click aimed at the pixel lands.
    QPoint scatter(const QPoint &aim);
    // Whether the next click goes astray.
    bool misclicks();
    // How far astray, in pixels, in a random direction.
    QPoint astray(double minimum, double maximum);

    // Clicks gone astray so far.
    int misclicksMade() const { return misclickCount; }

private:
    double normal();

    Parameters fixedParameters;
    QRandomGenerator randomSource;
    int misclickCount = 0;
};

#endif
