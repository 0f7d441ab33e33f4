// The program writes nothing the user did not ask for. It runs here under a HOME, TMPDIR and
// runtime folder of its own, browses (a page, a page window, a download the user saves), opens
// and closes the real file dialog, and then nothing may be left under HOME or TMPDIR: no shader
// caches, no dialog history, no profile folders, no download folder.
#include "app/project.h"
#include "app/startup.h"
#include "host/forms/forms.h"
#include "host/qt/browsercontext.h"
#include "host/qt/engine.h"
#include "host/qt/qtwebbrowser.h"
#include "main_window/frmmain.h"
#include "tests/support/httpserver.h"
#include "tests/support/scriptedservices.h"
#include "window_names/formnames.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The folders of this run, made before anything of Qt starts.
QString g_root;

QString folder(const char *name)
{
    return g_root + QLatin1Char('/') + QLatin1String(name);
}

QStringList written(const QString &where)
{
    QStringList files;
    QDirIterator it(where, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(g_root.size());
    files.sort();
    return files;
}

} // namespace

class tst_NoWrites : public QObject
{
    Q_OBJECT

private slots:
    void browsingWritesNothing()
    {
        testsupport::HttpServer server;
        QVERIFY(server.listen());
        server.setPage("/one.html", "One",
            "<a id=it href='/two.html' target='_blank' style='display:block;width:300px;"
            "height:100px'>two</a>");
        server.setPage("/two.html", "Two", "<p>two</p>");
        testsupport::HttpServer::Response file;
        file.contentType = "application/zip";
        file.body = "a file the user saves";
        server.setResponse("/file.zip", file);

        testsupport::ScriptedDialogs dialogs;
        const QString chosen = folder("chosen") + "/file.zip";
        dialogs.saveAnswers.push_back(chosen);
        auto services = std::make_unique<testsupport::ScriptedServices>(
            QStringLiteral(QUENZAR1_APP_DIR), startup::browserSettings(QUENZAR1_APP_DIR), dialogs);
        auto runtime = std::make_unique<host::Runtime>(*services, projectIdentity());
        describeProject(*runtime);
        auto *form = runtime->Show<frmMain>();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // The engine's view comes once the window's first picture is on the screen.
        QWebEngineView *view = nullptr;
        QTRY_VERIFY(view = form->WebBrowser1->findChild<QWebEngineView *>());

        // Browse: a page typed into the address box, a page window it opens, a file downloaded.
        form->Text1->setText(server.url("/one.html").toString());
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QString("One"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!view->page()->isLoading(), 30000);
        QVariantList box;
        view->page()->runJavaScript("(function () { const r = document.getElementById('it')"
                                    ".getBoundingClientRect(); return [r.left, r.top, r.width, "
                                    "r.height]; })()",
            [&](const QVariant &value) { box = value.toList(); });
        QTRY_COMPARE_WITH_TIMEOUT(box.size(), 4, 30000);
        QTest::mouseClick(view->focusProxy(), Qt::LeftButton, Qt::NoModifier,
            QPoint(int(box[0].toDouble() + box[2].toDouble() / 2),
                int(box[1].toDouble() + box[3].toDouble() / 2)));
        QTRY_COMPARE_WITH_TIMEOUT(services->browserContext().pageWindows().size(), 1, 30000);
        view->page()->download(server.url("/file.zip"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(chosen), 30000);

        // The real file dialog of Open Local URL, closed again as soon as it is up.
        QTimer::singleShot(0, this, [] {
            if (QWidget *dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        form->OpenPageMnu->trigger();

        runtime.reset();
        services.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY2(written(folder("home")).isEmpty(), qPrintable(written(folder("home")).join(", ")));
        QVERIFY2(written(folder("tmp")).isEmpty(), qPrintable(written(folder("tmp")).join(", ")));
    }
};

int main(int argc, char *argv[])
{
    // Before Qt or the engine look at the environment.
    QByteArray root = QDir::tempPath().toLocal8Bit() + "/quenzar1-nowrites-XXXXXX";
    if (!mkdtemp(root.data()))
        return 2;
    g_root = QString::fromLocal8Bit(root);
    for (const char *name : {"home", "tmp", "runtime", "chosen"})
        QDir().mkpath(folder(name));
    QFile::setPermissions(folder("runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", folder("home").toLocal8Bit());
    qputenv("TMPDIR", folder("tmp").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", folder("runtime").toLocal8Bit());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        qunsetenv(name);

    int failed = 0;
    {
        host::qt::prepareEngine();
        QApplication app(argc, argv);
        startup::setUpApplication();
        tst_NoWrites test;
        failed = QTest::qExec(&test, argc, argv);
    }
    // And nothing at the end either, once the application and its engine are gone.
    const QStringList late = written(folder("home")) + written(folder("tmp"));
    if (!late.isEmpty()) {
        std::fprintf(stderr, "FAIL!  : written at exit: %s\n", qPrintable(late.join(", ")));
        ++failed;
    }
    QDir(g_root).removeRecursively();
    return failed;
}

#include "tst_nowrites.moc"
