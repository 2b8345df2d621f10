/*
 * Builds a throwaway certificate authority with openssl inside a temporary folder and signs server
 * certificates with it. The constructor writes a private configuration, an empty index and a
 * serial file, then makes the self-signed authority; issue() writes an extensions file, makes a
 * key and request, and has "openssl ca" sign it with chosen dates. Every openssl run goes through
 * openssl(), which runs in the folder and stores the output in failure when it fails. isValid()
 * depends on both the authority's certificate and the last error.
 */
#include "testauthority.h"

#include "support/hostprocess.h"

#include <QDateTime>
#include <QFile>

namespace {

// Both the authority's request and its signing of others, without the
// system's openssl.cnf, whose defaults differ between installations.
const char configuration[] = R"([ req ]
distinguished_name = subject
x509_extensions = authority
prompt = no

[ subject ]
CN = Veltrano test

[ authority ]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash

[ ca ]
default_ca = signing

[ signing ]
dir = .
database = $dir/index.txt
new_certs_dir = $dir
serial = $dir/serial
certificate = $dir/authority.pem
private_key = $dir/authority.key
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = none
email_in_dn = no

[ anything ]
commonName = supplied
)";

// Qt's yyyyMMddhhmmss on UTC time plus "Z": the form that openssl ca takes for -startdate and
// -enddate.
QString asn1Time(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMddhhmmss")) + QLatin1Char('Z');
}

} // namespace

TestAuthority::TestAuthority(const QString &name)
{
    if (!dir.isValid()) {
        failure = QStringLiteral("no temporary directory");
        return;
    }
    if (opensslProgram().isEmpty()) {
        failure = QStringLiteral("openssl is not installed (scripts/setup installs it)");
        return;
    }
    QFile config(dir.filePath(QStringLiteral("openssl.cnf")));
    QFile index(dir.filePath(QStringLiteral("index.txt")));
    QFile serial(dir.filePath(QStringLiteral("serial")));
    // openssl ca reads the serial file as hexadecimal, so the first certificate it signs gets
    // serial 1000 in hex.
    if (!config.open(QIODevice::WriteOnly) || config.write(configuration) < 0 ||
        !index.open(QIODevice::WriteOnly) || !serial.open(QIODevice::WriteOnly) ||
        serial.write("1000\n") < 0) {
        failure = QStringLiteral("could not write the authority's files");
        return;
    }
    // Closed before openssl runs, so it reads the complete files.
    config.close();
    index.close();
    serial.close();

    // A self-signed certificate with an unencrypted P-256 key, valid for 30 days; the
    // x509_extensions of the configuration make it a CA, and -subj replaces the configuration's
    // common name.
    const bool made = openssl(
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-config"),
         QStringLiteral("openssl.cnf"), QStringLiteral("-newkey"), QStringLiteral("ec"),
         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"),
         QStringLiteral("-nodes"), QStringLiteral("-subj"), "/CN=" + name, QStringLiteral("-days"),
         QStringLiteral("30"), QStringLiteral("-keyout"), QStringLiteral("authority.key"),
         QStringLiteral("-out"), QStringLiteral("authority.pem")});
    if (!made)
        return;
    const QList<QSslCertificate> read =
        QSslCertificate::fromPath(dir.filePath(QStringLiteral("authority.pem")));
    if (read.size() != 1 || read.first().isNull()) {
        failure = QStringLiteral("openssl made no readable certificate for the authority");
        return;
    }
    own = read.first();
}

bool TestAuthority::isValid() const
{
    // issue() sets failure when it fails and clears it when it starts, so a failed issue makes the
    // authority invalid until the next issue succeeds.
    return !own.isNull() && failure.isEmpty();
}

QString TestAuthority::error() const
{
    return failure;
}

QSslCertificate TestAuthority::certificate() const
{
    return own;
}

QString TestAuthority::opensslProgram()
{
    return HostProcess::find(QStringLiteral("openssl"));
}

TestAuthority::Issued TestAuthority::issue(const QStringList &names, Validity validity)
{
    // Without an authority there is nothing to sign with; failure keeps the constructor's reason.
    if (own.isNull())
        return {};
    failure.clear();
    // The counter numbers each certificate's files, server1, server2 and so on, so that no issue
    // overwrites another.
    const QString stem = QStringLiteral("server%1").arg(++issued);
    const QString extensions = stem + QStringLiteral(".ext");
    QFile file(dir.filePath(extensions));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("basicConstraints = critical, CA:false\n"
                   "keyUsage = critical, digitalSignature\n"
                   "extendedKeyUsage = serverAuth\n"
                   "subjectAltName = " +
                   names.join(QLatin1Char(',')).toUtf8() + '\n') < 0) {
        failure = QStringLiteral("could not write ") + extensions;
        return {};
    }
    file.close();

    // Dates around today in both cases, since the clock of the machine the
    // tests run on is the one that judges them.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Current runs from one day ago to seven days ahead; Expired from two days ago to one day ago.
    const QDateTime from = now.addDays(validity == Validity::Current ? -1 : -2);
    const QDateTime until = now.addDays(validity == Validity::Current ? 7 : -1);
    // The common name is the first name without its type: "DNS:localhost" gives "localhost".
    const QString subject = names.value(0).section(QLatin1Char(':'), 1);
    // Request first, then signing; && skips the signing when the request failed. With
    // copy_extensions = none, only the extensions file's entries reach the certificate.
    const bool made =
        openssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-config"),
                 QStringLiteral("openssl.cnf"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"),
                 QStringLiteral("-nodes"), QStringLiteral("-subj"), "/CN=" + subject,
                 QStringLiteral("-keyout"), stem + QStringLiteral(".key"), QStringLiteral("-out"),
                 stem + QStringLiteral(".csr")}) &&
        openssl({QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-notext"),
                 QStringLiteral("-config"), QStringLiteral("openssl.cnf"),
                 QStringLiteral("-startdate"), asn1Time(from), QStringLiteral("-enddate"),
                 asn1Time(until), QStringLiteral("-extfile"), extensions, QStringLiteral("-in"),
                 stem + QStringLiteral(".csr"), QStringLiteral("-out"),
                 stem + QStringLiteral(".pem")});
    if (!made)
        return {};
    return {dir.filePath(stem + QStringLiteral(".pem")),
            dir.filePath(stem + QStringLiteral(".key"))};
}

bool TestAuthority::openssl(const QStringList &arguments)
{
    // In the authority's folder, which its configuration names as ".".
    HostProcess process;
    process.setWorkingDirectory(dir.path());
    const QString output = dir.filePath(QStringLiteral("openssl.log"));
    QFile::remove(output);
    // A run that does not start, exits with an error or takes longer than 30 seconds counts as a
    // failure.
    if (!process.start(opensslProgram(), arguments, QProcessEnvironment::systemEnvironment(),
                       output) ||
        !process.waitForSuccess(30000)) {
        QFile messages(output);
        messages.open(QIODevice::ReadOnly);
        failure = QStringLiteral("openssl %1 failed: %2")
                      .arg(arguments.first(), QString::fromLocal8Bit(messages.readAll()));
        return false;
    }
    return true;
}
