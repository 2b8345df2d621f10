/*
 * Runs a batch of uploads with a bounded number in flight and sums up the outcome. run starts up
 * to inFlight HttpExchange objects and then spins a local QEventLoop. The finished handler of each
 * exchange stores that exchange's status, body and time at the log's own index, then either sends
 * the next unsent log or, once every log is answered, quits the loop. The per-upload times then
 * give nearest-rank percentiles for the median, p99 and slowest upload. The Result methods only
 * read fields that run filled. studyLikeLog builds its text from the index alone.
 */
#include "uploadload.h"

#include "support/httpexchange.h"

#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

double percentile(std::vector<double> sorted, double share)
{
    if (sorted.empty())
        return 0;
    std::sort(sorted.begin(), sorted.end());
    const size_t rank = size_t(std::ceil(share * double(sorted.size())));
    return sorted[std::min(sorted.size(), std::max<size_t>(rank, 1)) - 1];
}

} // namespace

int UploadLoad::Result::count(int status) const
{
    return int(std::count(statuses.cbegin(), statuses.cend(), status));
}

int UploadLoad::Result::failures() const
{
    return int(statuses.size()) - count(200);
}

double UploadLoad::Result::perSecond() const
{
    // A zero duration yields 0 rather than a division by zero.
    return seconds > 0 ? statuses.size() / seconds : 0;
}

QString UploadLoad::Result::summary() const
{
    QString text = QString::asprintf(
        "%d uploads in %.2f s: %.1f per second, median %.0f ms, p99 %.0f ms, slowest %.0f ms, "
        "%d failed",
        int(statuses.size()), seconds, perSecond(), median, p99, slowest, failures());
    // QMap keeps the other statuses in ascending order, so unanswered uploads (status 0) are
    // listed first.
    QMap<int, int> others;
    for (int status : statuses) {
        if (status != 200)
            ++others[status];
    }
    for (auto it = others.cbegin(); it != others.cend(); ++it)
        text += QString::asprintf(" (%d x status %d)", it.value(), it.key());
    return text;
}

UploadLoad::Result UploadLoad::run(quint16 port, const QList<QByteArray> &logs, int inFlight,
                                   int timeout)
{
    Result result;
    // The lists are sized up front so that each handler writes only its own index, whatever order
    // the answers arrive in.
    result.statuses.fill(0, logs.size());
    result.bodies.resize(logs.size());
    std::vector<double> times(size_t(logs.size()), 0);
    std::vector<std::unique_ptr<HttpExchange>> exchanges(size_t(logs.size()));

    QEventLoop loop;
    QElapsedTimer clock;
    int next = 0;
    int answered = 0;
    // The lambda is held in a std::function so that the finished handler can call it again; it
    // captures the locals by reference, and they all outlive the loop.
    std::function<void()> sendNext = [&] {
        const int index = next++;
        HttpExchange::Request request;
        request.body = HttpExchange::formBody(logs[index]);
        exchanges[size_t(index)] = std::make_unique<HttpExchange>(port, request, timeout);
        HttpExchange *exchange = exchanges[size_t(index)].get();
        // index and exchange are captured by value because this handler runs long after the
        // sendNext call that made it has returned.
        QObject::connect(exchange, &HttpExchange::finished, &loop, [&, index, exchange] {
            result.statuses[index] = exchange->reply().status;
            result.bodies[index] = exchange->reply().body;
            times[size_t(index)] = double(exchange->reply().milliseconds);
            ++answered;
            // Each answer frees a slot for the next unsent log; only when nothing is left to send
            // does the count of answers decide whether to quit.
            if (next < logs.size())
                sendNext();
            else if (answered == logs.size())
                loop.quit();
        });
        exchange->start();
    };

    clock.start();
    // Clamped so that fewer logs than inFlight never index past the end.
    for (int i = 0; i < std::min(inFlight, int(logs.size())); ++i)
        sendNext();
    // With no logs, answered == 0 == size, so the loop is skipped and every figure stays 0.
    if (answered < logs.size())
        loop.exec();
    result.seconds = clock.nsecsElapsed() / 1e9;
    result.median = percentile(times, 0.5);
    result.p99 = percentile(times, 0.99);
    result.slowest = percentile(times, 1.0);
    // Deleted only now: an exchange must not go while its signal is handled.
    exchanges.clear();
    return result;
}

// The header reads the index as milliseconds: index 3723004 gives 01:02:03.004. The selection
// method alternates with index % 2, and the movement method changes every two indexes.
QByteArray UploadLoad::studyLikeLog(int index, int bytes)
{
    QByteArray log = QString::asprintf("Started at %02d:%02d:%02d.%03d\n", (index / 3600000) % 24,
                                       (index / 60000) % 60, (index / 1000) % 60, index % 1000)
                         .toLatin1();
    log += "0 : Chose map type rooms.png\n0 : Selection method " +
           QByteArray::number(index % 2 + 1) + ", movement method " +
           QByteArray::number(index / 2 % 2 + 1) + "\n";
    // Lines are appended until the size reaches bytes, so the log overshoots by up to one line
    // plus the closing line.
    for (int line = 0; log.size() < bytes; ++line) {
        log += QByteArray::number(100 * line + index % 97) + " : Left Mouse Down at Position: (" +
               QByteArray::number(index % 2500 - 1250) + ", " +
               QByteArray::number(line * 7 % 2500 - 1250) + ")\n";
    }
    return log + "999999 : Survey is concluded.\n";
}
