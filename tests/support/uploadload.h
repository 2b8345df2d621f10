#ifndef UPLOADLOAD_H
#define UPLOADLOAD_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Many study logs uploaded at once to the study server, each over its own
// connection, as the programs of participants who finish at the same moment
// would send them: a fixed number in flight, the next one sent as soon as
// one is answered.
class UploadLoad
{
public:
    struct Result
    {
        // The answers in the order of the logs; status 0 where none came.
        QList<int> statuses;
        QList<QByteArray> bodies;
        // Time from the first request to the last answer, and per upload
        // (from connecting to the answer), in milliseconds.
        double seconds = 0;
        double median = 0;
        double p99 = 0;
        double slowest = 0;

        int count(int status) const;
        // Uploads not answered with 200.
        int failures() const;
        double perSecond() const;
        // One line: count, uploads per second, median, p99, slowest, and
        // every status other than 200 with its count.
        QString summary() const;
    };

    static Result run(quint16 port, const QList<QByteArray> &logs, int inFlight,
                      int timeout = 60000);

    // A log shaped like a participant's, about `bytes` long, different for
    // every index.
    static QByteArray studyLikeLog(int index, int bytes = 20000);
};

#endif
