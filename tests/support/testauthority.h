#ifndef TESTAUTHORITY_H
#define TESTAUTHORITY_H

#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A certificate authority of the tests' own, made with openssl in a
// temporary folder, and the server certificates it signs. No system trusts
// it: only a test that hands its certificate to the upload window does.
class TestAuthority
{
public:
    enum class Validity {
        Current, // since yesterday, for a week
        Expired, // for a day, which ended yesterday
    };

    struct Issued
    {
        QString certificateFile;
        QString keyFile;
    };

    explicit TestAuthority(const QString &name = QStringLiteral("Veltrano test authority"));

    TestAuthority(const TestAuthority &) = delete;
    TestAuthority &operator=(const TestAuthority &) = delete;

    bool isValid() const;
    // Why the authority or its last certificate could not be made.
    QString error() const;
    QSslCertificate certificate() const;

    // A server certificate for the given subject alternative names, in
    // openssl's notation ("DNS:localhost", "IP:127.0.0.1"); empty files on
    // failure.
    Issued issue(const QStringList &names, Validity validity = Validity::Current);

    static QString opensslProgram();

private:
    bool openssl(const QStringList &arguments);

    QTemporaryDir dir;
    QString failure;
    QSslCertificate own;
    int issued = 0;
};

#endif
