#ifndef RUNREPLAY_H
#define RUNREPLAY_H

#include "report/replayedrun.h"

class ArenaMaps;
#include "report/verifiedrun.h"

// Plays a run again with the arena model itself, on its stepped clock: each
// arena is built as its page built it (its groups drawn from the run's
// generator where the arena took it up), the participant's move commands are
// given to the robots at their logged times, and the arena's clock runs from
// its start: every robot steps every 50 ms, every target checks every 100 ms,
// and the arena's own tick removes and replaces the achieved groups.
//
// A command logged at the very millisecond of a step could have come before
// or after it. The program steps its arenas on a timer and handles the mouse
// between timer events, and a step whose time has come is due before any
// later event: the replay gives such a command after the step (StepFirst).
// The other order can be asked for to measure what the choice changes.
class RunReplay
{
public:
    enum class AtStep { StepFirst, CommandFirst };

    // A group the log reports achieved is looked for this long after its
    // arena stopped, so that a replay a little late still says by how much.
    static constexpr int Grace = 1000;

    // How far a group's achievement in the replay may lie from the log's
    // before the replay flags it: what the program's timers explain. The
    // replay steps every robot on the arena's 50 ms beat and achieves groups
    // on its 100 ms tick. Builds that ran a timer in every robot (50 ms) and
    // every target (100 ms) beside the arena's tick achieved a group when
    // each had come round at its own phase, up to 250 ms after the replay,
    // and later where a busy event loop fired them late; on real timers they
    // lagged the replay by up to 352 ms. Today's one clock an arena keeps
    // within about 160 ms. docs/report.md gives the runs.
    static constexpr int ToleranceMs = 500;

    // With maps, the arenas take their map pictures and walls from there.
    static ReplayedRun replay(const VerifiedRun &run, AtStep atStep = AtStep::StepFirst,
                              ArenaMaps *maps = nullptr);
};

#endif
