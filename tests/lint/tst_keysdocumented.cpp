// Every key of the page area (host/pagerules/pagekeys.h) is named in the manual page's KEYBOARD
// section and in the help pages, as its key sequence's portable text ("Ctrl+L", "Shift+F3"): a
// key added to the table and forgotten in either fails here.
#include "host/pagerules/pagekeys.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

QString read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The manual page's KEYBOARD section as it reads: roff's requests and font changes taken out,
// its minus sign a minus.
QString manualKeyboard()
{
    const QString page = read(QStringLiteral(QUENZAR1_SOURCE_DIR "/packaging/quenzar1.1"));
    const qsizetype from = page.indexOf(QLatin1String("\n.SH KEYBOARD"));
    if (from < 0)
        return QString();
    const qsizetype to = page.indexOf(QLatin1String("\n.SH "), from + 1);
    QString section = page.mid(from, to < 0 ? -1 : to - from);
    section.replace(QRegularExpression(QStringLiteral(R"(\\f[BIRP])")), QString());
    section.replace(QLatin1String("\\-"), QLatin1String("-"));
    section.replace(
        QRegularExpression(QStringLiteral(R"(^\.[A-Z]+ ?)"), QRegularExpression::MultilineOption),
        QString());
    // .BR and .IR alternate their words' fonts: the quotes only join words.
    section.remove(QLatin1Char('"'));
    return section;
}

// The text of the help pages, without their markup.
QString helpText()
{
    QString all;
    const QDir help(QStringLiteral(QUENZAR1_SOURCE_DIR "/help"));
    for (const QString &name : help.entryList({QStringLiteral("*.html")}, QDir::Files))
        all += read(help.filePath(name)) + QLatin1Char('\n');
    // Inline markup joins its words ("<kbd>Alt</kbd>+<kbd>S</kbd>"), a cell or a paragraph
    // ends them.
    all.remove(QRegularExpression(QStringLiteral("</?(a|code|em|kbd|small|span|strong)\\b[^>]*>")));
    all.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    all.replace(QLatin1String("&lt;"), QLatin1String("<"));
    all.replace(QLatin1String("&gt;"), QLatin1String(">"));
    all.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    all.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return all;
}

// Whether the text names the key as a whole: "F3" is not named by "Shift+F3", nor "Ctrl+F" by
// "Ctrl+F5".
bool names(const QString &text, const QString &key)
{
    const QRegularExpression whole(
        QStringLiteral("(?<![\\w+])%1(?!\\w)").arg(QRegularExpression::escape(key)));
    return whole.match(text).hasMatch();
}

} // namespace

class tst_KeysDocumented : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!manualKeyboard().isEmpty(), "the manual page has no KEYBOARD section");
        QVERIFY(!helpText().isEmpty());
    }

    void pageKey_data()
    {
        QTest::addColumn<QString>("key");
        for (const host::PageKey &key : host::pageKeys()) {
            for (const QKeySequence &sequence : key.keys) {
                const QString name = sequence.toString(QKeySequence::PortableText);
                QTest::newRow(qPrintable(name)) << name;
            }
        }
    }

    void pageKey()
    {
        QFETCH(QString, key);
        QVERIFY2(names(manualKeyboard(), key),
            qPrintable(
                QStringLiteral("the manual page's KEYBOARD section does not name %1").arg(key)));
        QVERIFY2(
            names(helpText(), key), qPrintable(QStringLiteral("no help page names %1").arg(key)));
    }
};

QTEST_APPLESS_MAIN(tst_KeysDocumented)
#include "tst_keysdocumented.moc"
