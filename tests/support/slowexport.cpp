/*
 * Holds a database read open for the test: start runs a PHP script that connects with the study
 * server's data source and credentials. The script begins a transaction, prints the count of
 * uploads and then blocks on its standard input. finish closes that input so the script counts
 * again, commits and exits. The destructor kills a reader still running.
 */
#include "slowexport.h"

#include "support/studyserver.h"

SlowExport::~SlowExport()
{
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();
        reader.waitForFinished(5000);
    }
}

int SlowExport::start(const StudyServer &server)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELTRANO_DSN"), server.dsn());
    environment.insert(QStringLiteral("VELTRANO_DB_USER"), server.options().user);
    environment.insert(QStringLiteral("VELTRANO_DB_PASSWORD"), server.options().password);
    reader.setProcessEnvironment(environment);
    reader.start(
        StudyServer::phpProgram(),
        {QStringLiteral("-r"),
         QStringLiteral("$db = new PDO(getenv('VELTRANO_DSN'), getenv('VELTRANO_DB_USER') ?: null,"
                        "              getenv('VELTRANO_DB_PASSWORD') ?: null);"
                        "$db->setAttribute(PDO::ATTR_ERRMODE, PDO::ERRMODE_EXCEPTION);"
                        "$db->beginTransaction();"
                        "echo $db->query('SELECT count(*) FROM uploads')->fetchColumn(), \"\\n\";"
                        "fgets(STDIN);"
                        "$db->query('SELECT count(*) FROM uploads')->fetchColumn();"
                        "$db->commit();")});
    if (!reader.waitForStarted(5000))
        return -1;
    // Waits for the whole first line, the count; -1 when no full line comes within 10 s of the
    // last output.
    while (!reader.canReadLine()) {
        if (!reader.waitForReadyRead(10000))
            return -1;
    }
    bool ok = false;
    const int count = reader.readLine().trimmed().toInt(&ok);
    return ok ? count : -1;
}

bool SlowExport::finish()
{
    // End of input ends the script's fgets; success needs a normal exit with code 0 within 10 s.
    reader.closeWriteChannel();
    return reader.waitForFinished(10000) && reader.exitStatus() == QProcess::NormalExit &&
           reader.exitCode() == 0;
}

QByteArray SlowExport::errors()
{
    return reader.readAllStandardError();
}
