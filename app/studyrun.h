#ifndef STUDYRUN_H
#define STUDYRUN_H

#include "base/studysettings.h"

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
    // What a run takes from outside. The defaults are the participant's
    // program; tests and veltrano-simulate replace some of them.
    struct Settings
    {
        // The time-of-day reading that seeds the run and names the log's
        // start.
        std::function<QTime()> clock = [] { return QTime::currentTime(); };
        // Starts the uninstaller when the participant asks for it at the end;
        // null: the real one. Not owned.
        UninstallerLauncher *launcher = nullptr;
        // Where the log is uploaded: the study server the program was built
        // for.
        QUrl uploadUrl = StudySettings::uploadUrl();
        // Where the log's line times come from (see MyLogger::setTimeSource);
        // empty: the milliseconds since the log was created.
        std::function<qint64()> logTimeSource;
    };

    StudyRun();
    explicit StudyRun(Settings runSettings);
    ~StudyRun();

    // Runs the whole study modally; returns the process exit code (always 0).
    int exec();

    // The study log, or null when consent was refused.
    MyLogger *log() const;

    static QString closingMessage();

private:
    Settings settings;
    std::unique_ptr<UninstallerLauncher> defaultLauncher;
    std::unique_ptr<MyLogger> studyLog;
};

#endif
