#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace host {

// What the engine tells of a certificate it would not trust, as plain facts.
struct CertificateFacts
{
    // The problem the engine found first; a certificate often has others besides.
    enum class Error { AuthorityInvalid, Revoked, NameInvalid, DateInvalid, Other };

    QString host; // the site's host name
    bool known = false; // the engine handed the certificate itself; the fields below are its
    QStringList alternativeNames; // the subject's alternative names
    QStringList commonNames;
    QDateTime effective;
    QDateTime expiry;
    bool selfSigned = false;
    int chainLength = 0;
    Error error = Error::Other;
    QString description; // the engine's own words for its problem
};

// Whether a certificate with these names is for host: by one of its alternative names or,
// without any, its common name; "*.example.org" names one level below example.org.
bool certificateNamesHost(
    const QStringList &alternativeNames, const QStringList &commonNames, const QString &host);

// What is wrong with the certificate, in sentences the user can act on, each problem named.
QString certificateProblems(const CertificateFacts &facts, const QDateTime &now);

} // namespace host
