#ifndef CONTROLMETHODS_H
#define CONTROLMETHODS_H

// How the participant selects robots with the left button, and how a group of
// selected robots moves when sent with the right one. A run draws one of each;
// the log names them by their numbers. The tutorial's picture arenas, in which
// nothing is selected or moved, have both off.
enum class SelectionMethod {
    Off = -1,
    Click = 1, // each click on a robot adds it to the selection
    Box = 2,   // a box dragged with the left button selects what it touches
};

enum class MovementMethod {
    Off = -1,
    Formation = 1,   // the robots gather in a fixed formation around the click
    Translation = 2, // the group keeps its shape, its robot nearest the click on it
};

#endif
