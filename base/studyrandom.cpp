#include "studyrandom.h"

namespace {
quint32 state = 1;
}

void StudyRandom::seed(quint32 seed)
{
    state = seed;
}

int StudyRandom::next()
{
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7fff);
}

int StudyRandom::choiceOf(int value, int parts)
{
    return int(qint64(value) * parts / (Max + 1));
}

int StudyRandom::choose(int parts)
{
    return choiceOf(next(), parts);
}
