#ifndef STUDYRANDOM_H
#define STUDYRANDOM_H

#include <QtGlobal>

// The run's one random sequence. Every random choice of a run (its conditions,
// the tutorial's and the test's target groups) comes from here, in program
// order, so a run's draws follow from its seed alone.
//
// The generator is the linear congruential one of the Windows C runtime's
// rand(): range 0..32767, the same sequence for the same seed on every platform.
namespace StudyRandom {

constexpr int Max = 32767;

void seed(quint32 seed);
int next();
// Where the sequence stands: seeding with it goes on from here, so a reader
// of a log can take up the run's sequence at any arena.
quint32 state();

// Which of `parts` choices a drawn value stands for: the range split into
// `parts` ranges as equal as possible, the lowest range giving 0.
int choiceOf(int value, int parts);
// One draw, as a choice among `parts`.
int choose(int parts);

} // namespace StudyRandom

#endif
