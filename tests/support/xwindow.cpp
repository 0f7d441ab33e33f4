#include "tests/support/xwindow.h"

#include <QProcess>
#include <QRegularExpression>

namespace testsupport::x11 {

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit)
        qWarning("%s did not finish", qPrintable(program));
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// "NAME=a, b, c": the value after the first '=', split at the commas; nothing when the window
// has no such property ("NAME:  not found.").
QStringList items(WId window, const char *property, const char *format)
{
    const QString out = run(QStringLiteral("xprop"),
        {QStringLiteral("-id"), QString::number(window), QStringLiteral("-notype"),
            QStringLiteral("-f"), QString::fromLatin1(property), QString::fromLatin1(format),
            QStringLiteral("=$0+\n"), QString::fromLatin1(property)});
    const int equals = out.indexOf(QLatin1Char('='));
    if (equals < 0)
        return {};
    QStringList values = out.mid(equals + 1).trimmed().split(QLatin1Char(','));
    for (QString &value : values)
        value = value.trimmed();
    values.removeAll(QString());
    return values;
}

int field(const QString &text, const char *name)
{
    const QRegularExpression pattern(
        QStringLiteral("%1:\\s+(-?\\d+)").arg(QRegularExpression::escape(QLatin1String(name))));
    return pattern.match(text).captured(1).toInt();
}

} // namespace

QList<quint32> cardinals(WId window, const char *property)
{
    QList<quint32> values;
    for (const QString &item : items(window, property, "32c"))
        values << item.toUInt(nullptr, 0);
    return values;
}

QStringList atoms(WId window, const char *property)
{
    return items(window, property, "32a");
}

WId activeWindow()
{
    const QString out = run(QStringLiteral("xprop"),
        {QStringLiteral("-root"), QStringLiteral("-notype"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    const QRegularExpressionMatch id
        = QRegularExpression(QStringLiteral("window id # (0x[0-9a-fA-F]+)")).match(out);
    return id.hasMatch() ? id.captured(1).toULongLong(nullptr, 16) : 0;
}

QList<WId> stacking()
{
    QList<WId> windows;
    const QString out = run(QStringLiteral("xprop"),
        {QStringLiteral("-root"), QStringLiteral("-notype"),
            QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto match = id.globalMatch(out); match.hasNext();)
        windows << match.next().captured(0).toULongLong(nullptr, 16);
    return windows;
}

QRect clientGeometry(WId window)
{
    const QString out
        = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    return QRect(field(out, "Absolute upper-left X"), field(out, "Absolute upper-left Y"),
        field(out, "Width"), field(out, "Height"));
}

QRect frameGeometry(WId window)
{
    // left, right, top, bottom
    const QList<quint32> extents = cardinals(window, "_NET_FRAME_EXTENTS");
    const QRect client = clientGeometry(window);
    if (extents.size() != 4)
        return client;
    return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

void key(const QString &keys)
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

void click(const QPoint &onScreen)
{
    // --sync waits for the pointer to move, for good when it is already there: a step aside
    // first.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(onScreen.x() + 1),
            QString::number(onScreen.y()), QStringLiteral("mousemove"), QStringLiteral("--sync"),
            QString::number(onScreen.x()), QString::number(onScreen.y()), QStringLiteral("click"),
            QStringLiteral("1")});
}

bool windowManagerRunning()
{
    return run(QStringLiteral("xprop"),
        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QLatin1String("window id"));
}

} // namespace testsupport::x11
