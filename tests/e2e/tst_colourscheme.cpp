// Pages see the desktop's colour scheme: where the desktop's palette is dark (GTK's Adwaita-dark
// through Qt's GTK theme, a dark colour scheme of qt6ct) a page's prefers-color-scheme says dark
// and its form controls that allow it are dark; elsewhere both stay light. The page's own colours
// are never turned dark, and the windows keep the colours the desktop gives them. Each case is
// the program's start (this test again, as a process of its own) with the desktop's theme set as
// a user's session sets it, and a page that reports what it sees.
#include "app/project.h"
#include "app/startup.h"
#include "host/browser/browser.h"
#include "host/browser/engine.h"
#include "host/forms/forms.h"
#include "main_window/frmmain.h"
#include "tests/support/httpserver.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/scriptedservices.h"
#include "tests/support/timeout.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <cstdio>
#include <memory>

namespace {

// Set in the environment of a run of the program's start.
const char RunVariable[] = "QUENZAR1_COLOURSCHEME_RUN";
// The line of a run's output that carries what the page and the windows showed.
const char ReportMark[] = "colour scheme: ";

QString rgb(const QColor &colour)
{
    return QStringLiteral("rgb(%1, %2, %3)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue());
}

// A colour as CSS gives it: "rgb(59, 59, 59)".
QColor cssColour(const QString &text)
{
    const QStringList parts = text.mid(text.indexOf('(') + 1).chopped(1).split(',');
    return parts.size() >= 3 ? QColor(parts[0].toInt(), parts[1].toInt(), parts[2].toInt())
                             : QColor();
}

} // namespace

// One start of the program on the desktop it was given.
class OneRun : public QObject
{
    Q_OBJECT

private slots:
    void report();
};

void OneRun::report()
{
    testsupport::HttpServer server;
    QVERIFY(server.listen());
    // A page that lets its controls follow the colour scheme (color-scheme: light dark) beside
    // one that does not, on the page's own white.
    server.setPage("/scheme.html", "Scheme",
        "<style>body { margin: 0; background: white; } input { display: block; width: 200px; "
        "height: 40px; margin: 20px; border: none; }</style>"
        "<div style='color-scheme: light dark'><input id=follows></div><input id=light>");
    testsupport::ScriptedDialogs dialogs;
    auto services
        = std::make_unique<testsupport::ScriptedServices>(QStringLiteral(QUENZAR1_APP_DIR));
    auto browser = std::make_unique<host::browser::Browser>(
        startup::browserSettings(QUENZAR1_APP_DIR), dialogs);
    auto runtime = std::make_unique<host::Runtime>(*services, *browser, projectIdentity());
    describeProject(*runtime);
    auto *form = runtime->Show<frmMain>();
    QVERIFY(QTest::qWaitForWindowExposed(form, testsupport::Timeout));
    const QPalette windowBefore = form->palette();
    const QPalette addressBefore = form->Text1->palette();
    QWebEngineView *view = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        view = form->WebBrowser1->findChild<QWebEngineView *>(), testsupport::Timeout);
    form->Text1->setText(server.url("/scheme.html").toString());
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QString("Scheme"), testsupport::Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!view->page()->isLoading(), testsupport::Timeout);

    QVariantMap seen;
    view->page()->runJavaScript(R"((function () {
            const style = id => getComputedStyle(document.getElementById(id));
            return {dark: matchMedia('(prefers-color-scheme: dark)').matches,
                light: matchMedia('(prefers-color-scheme: light)').matches,
                follows: style('follows').backgroundColor, followsText: style('follows').color,
                stays: style('light').backgroundColor, page: getComputedStyle(document.body)
                    .backgroundColor};
        })())",
        [&](const QVariant &value) { seen = value.toMap(); });
    QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), testsupport::Timeout);
    // What is drawn: the controls' middles (20 px margins, 40 px high) and the page right of them.
    // The engine's first frames may still be on their way: drawn once the first control shows
    // the colour its style has.
    QColor follows;
    QTRY_VERIFY_WITH_TIMEOUT(rgb(follows = view->focusProxy()->grab().toImage().pixelColor(120, 40))
            == seen.value("follows").toString(),
        testsupport::Timeout);
    const QImage picture = view->focusProxy()->grab().toImage();
    seen.insert("followsDrawn", rgb(follows));
    seen.insert("staysDrawn", rgb(picture.pixelColor(120, 120)));
    seen.insert("pageDrawn", rgb(picture.pixelColor(400, 60)));
    seen.insert("windowColoursKept",
        form->palette() == windowBefore && form->Text1->palette() == addressBefore);
    seen.insert("window", QApplication::palette().color(QPalette::Window).name());
    std::printf("%s%s\n", ReportMark,
        QJsonDocument(QJsonObject::fromVariantMap(seen))
            .toJson(QJsonDocument::Compact)
            .constData());
    std::fflush(stdout);

    runtime.reset();
    browser.reset();
    services.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class tst_ColourScheme : public QObject
{
    Q_OBJECT

private slots:
    void pageSeesTheDesktopsScheme_data();
    void pageSeesTheDesktopsScheme();
};

void tst_ColourScheme::pageSeesTheDesktopsScheme_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<bool>("dark");
    // GTK_THEME is how GTK is told its theme and variant; qt6ct reads its colour scheme from its
    // configuration in the user's configuration folder.
    QTest::newRow("GTK, Adwaita dark") << "gtk3"
                                       << "Adwaita:dark" << true;
    QTest::newRow("GTK, Adwaita") << "gtk3"
                                  << "Adwaita" << false;
    QTest::newRow("qt6ct, a dark colour scheme") << "qt6ct"
                                                 << "darker" << true;
    QTest::newRow("qt6ct, a light colour scheme") << "qt6ct"
                                                  << "airy" << false;
    QTest::newRow("no desktop theme") << ""
                                      << "" << false;
}

void tst_ColourScheme::pageSeesTheDesktopsScheme()
{
    QFETCH(QString, theme);
    QFETCH(QString, variant);
    QFETCH(bool, dark);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "GTK_THEME"})
        environment.remove(name);
    environment.insert("XDG_CONFIG_HOME", folder.path());
    if (!theme.isEmpty()) {
        const QString plugin = QStringLiteral("%1/platformthemes/lib%2.so")
                                   .arg(QLibraryInfo::path(QLibraryInfo::PluginsPath),
                                       theme == "gtk3" ? "qgtk3" : theme);
        if (!QFileInfo::exists(plugin))
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/setup.sh test "
                                            "installs it)")
                                 .arg(plugin)));
        environment.insert("QT_QPA_PLATFORMTHEME", theme);
    }
    if (theme == "gtk3") {
        environment.insert("GTK_THEME", variant);
    } else if (theme == "qt6ct") {
        QVERIFY(QDir(folder.path()).mkdir("qt6ct"));
        QFile configuration(folder.path() + "/qt6ct/qt6ct.conf");
        QVERIFY(configuration.open(QIODevice::WriteOnly));
        configuration.write("[Appearance]\ncustom_palette=true\ncolor_scheme_path=/usr/share/"
                            "qt6ct/colors/"
            + variant.toUtf8() + ".conf\nstyle=Fusion\n");
    }
    environment.insert(RunVariable, "1");
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::SeparateChannels);
    run.start(QCoreApplication::applicationFilePath(), {"report"});
    QVERIFY2(run.waitForFinished(180000), "the run did not end");
    const QString output = QString::fromLocal8Bit(run.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
    QVariantMap seen;
    for (const QString &line : output.split('\n')) {
        if (line.startsWith(ReportMark))
            seen = QJsonDocument::fromJson(line.mid(int(strlen(ReportMark))).toUtf8())
                       .object()
                       .toVariantMap();
    }
    if (run.exitCode() != 0 || seen.isEmpty())
        std::fprintf(stderr, "The run's output:\n%s\n%s\n", qPrintable(output), qPrintable(errors));
    QVERIFY2(run.exitCode() == 0 && !seen.isEmpty(), "the run failed (its output is above)");
    qInfo("%s",
        qPrintable(
            QJsonDocument(QJsonObject::fromVariantMap(seen)).toJson(QJsonDocument::Compact)));

    // The premise: the desktop's palette is what the case gave it.
    const QColor window(seen.value("window").toString());
    QVERIFY2((window.lightness() < 128) == dark,
        qPrintable("the desktop's window colour is " + window.name()));

    QCOMPARE(seen.value("dark").toBool(), dark);
    QCOMPARE(seen.value("light").toBool(), !dark);
    // The control that allows it takes the scheme's colours, and is drawn so; the other control
    // and the page's own white stay as the page has them, never inverted.
    QCOMPARE(seen.value("followsDrawn"), seen.value("follows"));
    QCOMPARE(cssColour(seen.value("follows").toString()).lightness() < 128, dark);
    QCOMPARE(cssColour(seen.value("followsText").toString()).lightness() > 128, dark);
    for (const char *white : {"stays", "page", "staysDrawn", "pageDrawn"})
        QCOMPARE(seen.value(white).toString(), QString("rgb(255, 255, 255)"));
    // The windows keep the colours the desktop gave them.
    QVERIFY(seen.value("windowColoursKept").toBool());
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(RunVariable)) {
        // The program's own start, with nothing of this test before it.
        host::browser::prepareEngine();
        QApplication app(argc, argv);
        startup::setUpApplication();
        OneRun run;
        return QTest::qExec(&run, argc, argv);
    }
    QCoreApplication app(argc, argv);
    tst_ColourScheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_colourscheme.moc"
