/*
 * Places the four coloured robots at the corners of a square, 300 units on a side, centred on the
 * coordinate origin.
 */
#include "tutorialagents.h"

#include "arena/arenascene.h"

namespace TutorialAgents {

void addSquare(ArenaScene *arena)
{
    arena->addRobot(QStringLiteral("blue"), -150, -150);
    arena->addRobot(QStringLiteral("red"), 150, 150);
    arena->addRobot(QStringLiteral("yellow"), -150, 150);
    arena->addRobot(QStringLiteral("green"), 150, -150);
}

} // namespace TutorialAgents
