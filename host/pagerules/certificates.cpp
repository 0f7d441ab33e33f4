#include "host/pagerules/certificates.h"

#include <QLocale>

namespace host {

bool certificateNamesHost(
    const QStringList &alternativeNames, const QStringList &commonNames, const QString &host)
{
    const QStringList &names = alternativeNames.isEmpty() ? commonNames : alternativeNames;
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    for (const QString &name : names) {
        if (name.compare(host, Qt::CaseInsensitive) == 0)
            return true;
        if (name.startsWith(QLatin1String("*.")) && dot > 0
            && host.mid(dot).compare(name.mid(1), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString certificateProblems(const CertificateFacts &facts, const QDateTime &now)
{
    const auto date = [](const QDateTime &when) {
        return QLocale().toString(when.toLocalTime().date(), QLocale::LongFormat);
    };
    QStringList problems;
    if (facts.known
        && !certificateNamesHost(facts.alternativeNames, facts.commonNames, facts.host)) {
        problems << (facts.commonNames.isEmpty()
                ? QStringLiteral("The certificate is for another host name, not for %1.")
                      .arg(facts.host)
                : QStringLiteral("The certificate is for another host name (%1), not for %2.")
                      .arg(facts.commonNames.first(), facts.host));
    }
    if (facts.known && facts.expiry < now)
        problems << QStringLiteral("The certificate expired on %1.").arg(date(facts.expiry));
    else if (facts.known && facts.effective > now)
        problems << QStringLiteral("The certificate is not valid yet: not before %1.")
                        .arg(date(facts.effective));
    using Error = CertificateFacts::Error;
    switch (facts.error) {
    case Error::AuthorityInvalid:
        problems << (facts.chainLength == 1 && facts.selfSigned
                ? QStringLiteral(
                    "The certificate is self-signed: no certificate authority vouches for it.")
                : QStringLiteral("The certificate was issued by an authority this computer does "
                                 "not know: an unknown issuer."));
        break;
    case Error::Revoked:
        problems << QStringLiteral("The certificate was revoked by its issuer.");
        break;
    case Error::NameInvalid:
    case Error::DateInvalid:
        // Named above from the certificate itself, unless the engine saw what it does not show.
        if (problems.isEmpty())
            problems << facts.description;
        break;
    case Error::Other:
        problems << facts.description;
        break;
    }
    return problems.join(QLatin1Char(' '));
}

} // namespace host
