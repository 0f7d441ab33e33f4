#include "host/pagerules/filenames.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace host {

QString withTypeExtension(const QString &name, const QString &mimeType)
{
    if (!QFileInfo(name).suffix().isEmpty())
        return name;
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    if (!type.isValid() || type.isDefault() || type.preferredSuffix().isEmpty())
        return name;
    return name + QLatin1Char('.') + type.preferredSuffix();
}

QString fittedFileName(const QString &name, qsizetype room)
{
    if (QFile::encodeName(name).size() <= room)
        return name;
    QString suffix = QMimeDatabase().suffixForFileName(name);
    if (suffix.isEmpty())
        suffix = QFileInfo(name).suffix();
    QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    if (QFile::encodeName(extension).size() >= room)
        extension.clear();
    const QString stem = name.left(name.size() - extension.size());
    const qsizetype stemRoom = room - QFile::encodeName(extension).size();
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, stem);
    qsizetype end = 0;
    for (qsizetype next = characters.toNextBoundary(); next > 0;
         next = characters.toNextBoundary()) {
        if (QFile::encodeName(stem.left(next)).size() > stemRoom)
            break;
        end = next;
    }
    return stem.left(end) + extension;
}

QString savedPageFileName(const QString &title, const QString &extension)
{
    // What no file system of a desktop takes in a name, and what would make it a path.
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    QString name = title.trimmed();
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("page");
    return name + QLatin1Char('.') + extension;
}

QString unfinishedDownloadName(qint64 pid, quint64 tag)
{
    return QStringLiteral(".quenzar1-download-%1-%2").arg(pid).arg(tag, 16, 16, QLatin1Char('0'));
}

qint64 unfinishedDownloadOwner(const QString &fileName)
{
    static const QRegularExpression ours(QStringLiteral(
        "^\\.quenzar1-download-([1-9][0-9]{0,17})-[0-9a-f]{16}(\\.download|\\.part)?$"));
    const QRegularExpressionMatch match = ours.match(fileName);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

} // namespace host
