#ifndef EVENTROWS_H
#define EVENTROWS_H

#include "base/studylogreader.h"

#include <QMetaType>

Q_DECLARE_METATYPE(StudyLogReader::Kind)

// A data table of event texts and the fields the log reader must read from
// each: the columns text, kind, name, number, value, position, points and
// robots. The reader's own test fills it with texts written by hand, the
// writers' test with what the writers give.
namespace EventRows {

void addColumns();
// Reads the current row's text and compares every field with the row's; a
// mismatch fails the running test (check QTest::currentTestFailed()).
// Coordinates are compared to their last bit and sign, not within
// QPointF's margin.
void verifyReadBack();

} // namespace EventRows

#endif
