#ifndef TUTORIALAGENTS_H
#define TUTORIALAGENTS_H

class ArenaScene;

// The agents that the tutorial's pages place in their arenas.
namespace TutorialAgents {

// The four agents of the group and practice pages, always in the same square
// around the arena's centre.
void addSquare(ArenaScene *arena);

} // namespace TutorialAgents

#endif
