#include "studyrandom.h"

namespace {
// One sequence per thread: the program draws on its one thread, and a
// report that reads logs on several threads takes up each log's sequence on
// the thread that reads it.
thread_local quint32 current = 1;
} // namespace

void StudyRandom::seed(quint32 seed)
{
    current = seed;
}

int StudyRandom::next()
{
    current = current * 214013u + 2531011u;
    return int((current >> 16) & 0x7fff);
}

quint32 StudyRandom::state()
{
    return current;
}

int StudyRandom::choiceOf(int value, int parts)
{
    return int(qint64(value) * parts / (Max + 1));
}

int StudyRandom::choose(int parts)
{
    return choiceOf(next(), parts);
}
