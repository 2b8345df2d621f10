#ifndef STUDYRUN_H
#define STUDYRUN_H

#include <QString>
#include <QTime>
#include <QUrl>

#include <functional>
#include <memory>

class MyLogger;
class UninstallerLauncher;

// One participant's run through the study: consent, the drawn conditions, the
// study's windows one after another, and the closing message.
class StudyRun
{
public:
    StudyRun();
    ~StudyRun();

    // Seams for tests: the time-of-day reading that seeds the run and names
    // the log's start, and the uninstaller launcher (not owned).
    void setClock(std::function<QTime()> clock);
    void setUninstallerLauncher(UninstallerLauncher *launcher);
    // Where the log is uploaded; the study server the program was built for
    // unless a test points it elsewhere.
    void setUploadUrl(const QUrl &url);
    // Where the log's line times come from (see MyLogger::setTimeSource).
    void setLogTimeSource(std::function<qint64()> source);

    // Runs the whole study modally; returns the process exit code (always 0).
    int exec();

    // The study log, or null when consent was refused.
    MyLogger *log() const;

    static QString closingMessage();

private:
    std::function<QTime()> clock;
    std::unique_ptr<UninstallerLauncher> defaultLauncher;
    UninstallerLauncher *launcher;
    QUrl uploadUrl;
    std::function<qint64()> logTimeSource;
    std::unique_ptr<MyLogger> studyLog;
};

#endif
