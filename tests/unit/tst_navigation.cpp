#include "host/navigation.h"

#include <QTest>

using host::Navigation;
using Kind = Navigation::Output::Kind;

// The page area's state machine on its own: each row feeds it the commands and the engine's
// reports of one story, in order, and compares the events it answers with. The engine's side of
// each story is what Qt WebEngine 6.4 was measured to report (the end-to-end tests check that it
// still does).
//
// Steps, separated by ";" (an address starting with "/" stands for http://h/...):
//   cmd U          a command hands the engine a load of U (Navigate, Back, Home, ...)
//   own T          a page of ours stands for the text T (T may be empty)
//   reload H L U   a reload with history (H 0/1), the engine loading (L 0/1), the page at U
//   stop L         Stop with the engine loading (L 0/1)
//   req U          the engine asks to navigate the main frame to U; "redirect U" for a
//                  redirect, "frame U" for a subframe
//   start U        loadingChanged(LoadStarted, U)
//   ok U, failed U, stopped U      loadingChanged with that final status
//   url U          urlChanged(U) while the engine loads; "doc-url U" while it does not
//   crash U        the renderer died with the page at U; "exit U" for a normal end
//   settled        the event loop's turn after a renderer's death
//   refused        the user refused the certificate of the open load's site
//   stay           the user chose to stay on the page that asked whether to leave it
// Events: begin, nav U, done, doc U, crash-page T, refused-page T.
class tst_Navigation : public QObject
{
    Q_OBJECT

private slots:
    void stories_data();
    void stories();
    void ownPagesKept();
    void pageToRecover_data();
    void pageToRecover();
    void awaitingEngine_data();
    void awaitingEngine();

private:
    static QUrl url(const QString &token);
    static QString text(const QString &token);
    static QStringList run(Navigation &navigation, const QString &steps);
};

QUrl tst_Navigation::url(const QString &token)
{
    return token == QLatin1String("-") ? QUrl() : QUrl(text(token));
}

QString tst_Navigation::text(const QString &token)
{
    if (token.startsWith(QLatin1Char('/')))
        return QStringLiteral("http://h") + token;
    return token == QLatin1String("-") ? QString() : token;
}

QStringList tst_Navigation::run(Navigation &navigation, const QString &steps)
{
    QStringList events;
    for (const QString &rawStep : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = rawStep.trimmed().split(QLatin1Char(' '));
        const QString &op = w[0];
        const QString arg = w.size() > 1 ? w.last() : QString();
        if (op == QLatin1String("cmd"))
            navigation.commandStarted(url(arg));
        else if (op == QLatin1String("own"))
            navigation.ownPageStarted(text(arg));
        else if (op == QLatin1String("reload"))
            navigation.reloadStarted(
                w[1] == QLatin1String("1"), w[2] == QLatin1String("1"), url(arg));
        else if (op == QLatin1String("stop"))
            navigation.stop(arg == QLatin1String("1"));
        else if (op == QLatin1String("req"))
            navigation.navigationRequested(url(arg), false, true);
        else if (op == QLatin1String("redirect"))
            navigation.navigationRequested(url(arg), true, true);
        else if (op == QLatin1String("frame"))
            navigation.navigationRequested(url(arg), false, false);
        else if (op == QLatin1String("start"))
            navigation.loadStarted(url(arg));
        else if (op == QLatin1String("ok"))
            navigation.loadEnded(Navigation::LoadStatus::Succeeded, url(arg));
        else if (op == QLatin1String("failed"))
            navigation.loadEnded(Navigation::LoadStatus::Failed, url(arg));
        else if (op == QLatin1String("stopped"))
            navigation.loadEnded(Navigation::LoadStatus::Stopped, url(arg));
        else if (op == QLatin1String("url"))
            navigation.urlChanged(url(arg), true);
        else if (op == QLatin1String("doc-url"))
            navigation.urlChanged(url(arg), false);
        else if (op == QLatin1String("crash"))
            navigation.renderProcessTerminated(true, url(arg));
        else if (op == QLatin1String("exit"))
            navigation.renderProcessTerminated(false, url(arg));
        else if (op == QLatin1String("settled"))
            navigation.renderProcessTerminationSettled();
        else if (op == QLatin1String("refused"))
            navigation.certificateRefused();
        else if (op == QLatin1String("stay"))
            navigation.leaveRefused();
        else
            qFatal("unknown step %s", qPrintable(rawStep));

        for (const Navigation::Output &output : navigation.takeOutputs()) {
            switch (output.kind) {
            case Kind::DownloadBegin:
                events << QStringLiteral("begin");
                break;
            case Kind::NavigateComplete2:
                events << QStringLiteral("nav ") + output.text;
                break;
            case Kind::DownloadComplete:
                events << QStringLiteral("done");
                break;
            case Kind::DocumentComplete:
                events << QStringLiteral("doc ") + output.text;
                break;
            case Kind::ShowStoppedPage:
                events << QStringLiteral("crash-page ") + output.text;
                break;
            case Kind::ShowRefusedPage:
                events << QStringLiteral("refused-page ") + output.text;
                break;
            }
        }
    }
    return events;
}

void tst_Navigation::stories_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("events");

    const QString loadA = QStringLiteral("cmd /a; req /a; start /a; url /a; ok /a;");
    const QString eventsA = QStringLiteral("begin; nav http://h/a; done; doc http://h/a;");

    // A command's load, as the engine reports it.
    QTest::newRow("typed page") << loadA << eventsA;
    QTest::newRow("error page") << "cmd /a; req /a; start /a; url /a; failed /a"
                                << "begin; nav http://h/a; done; doc http://h/a";
    QTest::newRow("server redirect") << "cmd /r; req /r; start /r; redirect /a; url /a; ok /a"
                                     << "begin; nav http://h/a; done; doc http://h/a";
    QTest::newRow("about:blank, not announced by a request")
        << "cmd about:blank; start about:blank; url about:blank; ok about:blank"
        << "begin; nav about:blank; done; doc about:blank";
    QTest::newRow("the end reports a trailing slash the command lacked")
        << "cmd http://h; req http://h/; start http://h/; url http://h/; ok http://h/"
        << "begin; nav http://h/; done; doc http://h/";
    QTest::newRow("no content (204): stopped before any commit")
        << "cmd /n; req /n; start /n; stopped /n"
        << "begin; done";
    QTest::newRow("a subframe's navigation is no navigation") << loadA + "frame /f" << eventsA;

    // Loads the page starts itself.
    QTest::newRow("link") << "req /b; start /b; url /b; ok /b"
                          << "begin; nav http://h/b; done; doc http://h/b";
    QTest::newRow("client redirect after the commit is a navigation of its own")
        << "req /a; start /a; url /a; redirect /b; url /b; ok /b"
        << "begin; nav http://h/a; done; begin; nav http://h/b; done; doc http://h/b";
    QTest::newRow("a load start nobody announced")
        << "start about:blank; url about:blank; ok about:blank"
        << "begin; nav about:blank; done; doc about:blank";
    QTest::newRow("an address change while loading with no load open")
        << "url /a; ok /a"
        << "begin; nav http://h/a; done; doc http://h/a";
    QTest::newRow("an external scheme: announced, started, stopped")
        << "req mailto:x; start mailto:x; stopped mailto:x"
        << "begin; done";

    // Same-document navigations raise all four at once.
    QTest::newRow("fragment") << loadA + "doc-url /a#f"
                              << eventsA + "begin; nav http://h/a#f; done; doc http://h/a#f";
    QTest::newRow("pushState while loading, after the commit, is part of the load")
        << "cmd /a; req /a; start /a; url /a; url /a#x; ok /a#x" << eventsA.chopped(1) + "#x;";
    QTest::newRow("the page on show changes its fragment while another load is pending")
        << loadA + "cmd /b; req /b; start /b; url /a#f; url /b; ok /b"
        << eventsA + "begin; nav http://h/b; done; doc http://h/b";

    // Replaced loads.
    QTest::newRow("a command replaces a pending command's load")
        << "cmd /a; req /a; start /a; cmd /b; req /b; url /b; ok /b"
        << "begin; done; begin; nav http://h/b; done; doc http://h/b";
    QTest::newRow("a link replaces a pending link; the old one's late stop is ignored")
        << "req /a; start /a; req /b; stopped /a; start /b; url /b; ok /b"
        << "begin; done; begin; nav http://h/b; done; doc http://h/b";
    QTest::newRow("a command replaces a committed load")
        << "cmd /a; req /a; start /a; url /a; cmd /b; req /b; url /b; ok /b"
        << "begin; nav http://h/a; done; begin; nav http://h/b; done; doc http://h/b";

    // Stop.
    QTest::newRow("stop before the response; the engine's late stop is ignored")
        << "cmd /a; req /a; start /a; stop 1; stopped /a"
        << "begin; done";
    QTest::newRow("stop after the commit") << "cmd /a; req /a; start /a; url /a; stop 1; stopped /a"
                                           << "begin; nav http://h/a; done";
    QTest::newRow("stop before the engine said anything") << "cmd /a; stop 0"
                                                          << "begin; done";
    QTest::newRow("stop with nothing loading does nothing") << loadA + "stop 0" << eventsA;

    // Stay on a page's "leave this page?": the engine reports nothing of the navigation it drops.
    QTest::newRow("stay ends the command's load before the engine announced it")
        << loadA + "cmd /b; stay" << eventsA + "begin; done";
    QTest::newRow("stay ends a link's load") << loadA + "req /b; stay" << eventsA + "begin; done";
    QTest::newRow("stay after several commands ends the last one, once")
        << loadA + "cmd /b; cmd /c; cmd /d; stay; stay"
        << eventsA + "begin; done; begin; done; begin; done";
    QTest::newRow("a stay that comes after the commit changes nothing")
        << loadA + "cmd /b; req /b; start /b; url /b; stay; ok /b"
        << eventsA + "begin; nav http://h/b; done; doc http://h/b";
    QTest::newRow("stay with nothing loading does nothing") << loadA + "stay" << eventsA;
    QTest::newRow("the dropped load's late end is ignored, the next load goes on")
        << loadA + "cmd /b; stay; stopped /b; cmd /c; req /c; start /c; url /c; ok /c"
        << eventsA + "begin; done; begin; nav http://h/c; done; doc http://h/c";

    // Reloads: the engine emits no address change for them.
    QTest::newRow("reload the page on show")
        << loadA + "reload 1 0 /a; req /a; start /a; ok /a"
        << eventsA + "begin; nav http://h/a; done; doc http://h/a";
    QTest::newRow("reload with nothing ever loaded does nothing") << "reload 0 0 -"
                                                                  << "";
    QTest::newRow("reload while a load is open reloads that load")
        << "req /a; start /a; reload 0 1 -; req /a; ok /a"
        << "begin; done; begin; nav http://h/a; done; doc http://h/a";

    // Pages of ours for texts the engine cannot load, reported as the text.
    const QString ownPage = QStringLiteral("own http://; start data:,1; url data:,1; ok data:,1;");
    const QString ownEvents = QStringLiteral("begin; nav http://; done; doc http://;");
    QTest::newRow("own page") << ownPage << ownEvents;
    QTest::newRow("own page for an empty text") << "own -; start data:,1; url data:,1; ok data:,1"
                                                << "begin; nav ; done; doc ";
    QTest::newRow("back to an own page reports its text again")
        << ownPage + loadA + "cmd data:,1; start data:,1; url data:,1; ok data:,1"
        << ownEvents + eventsA + "begin; nav http://; done; doc http://";

    // The renderer dies.
    QTest::newRow("renderer dies during a load: our page finishes it")
        << "cmd /a; req /a; start /a; url /a; crash /a; failed /a; settled; "
           "start data:,c; url data:,c; ok data:,c"
        << "begin; nav http://h/a; crash-page http://h/a; done; doc http://h/a";
    QTest::newRow("renderer dies before the commit")
        << "cmd /a; req /a; start /a; crash /a; failed /a; settled; "
           "start data:,c; url data:,c; ok data:,c"
        << "begin; crash-page http://h/a; nav http://h/a; done; doc http://h/a";
    QTest::newRow("renderer dies while nothing loads: a navigation of its own")
        << loadA + "crash /a; settled; start data:,c; url data:,c; ok data:,c"
        << eventsA + "begin; crash-page http://h/a; nav http://h/a; done; doc http://h/a";
    QTest::newRow("renderer dies on an own page: the crash page keeps its text")
        << "own junk; start data:,1; crash -; settled; url data:,c; ok data:,c"
        << "begin; crash-page junk; nav junk; done; doc junk";
    QTest::newRow("stopped before the crash page was due: it is not shown")
        << loadA + "crash /a; stop 0; settled" << eventsA + "begin; done";
    QTest::newRow("a new command before the crash page was due: it is not shown")
        << loadA + "crash /a; cmd /b; settled; req /b; url /b; ok /b"
        << eventsA + "begin; done; begin; nav http://h/b; done; doc http://h/b";
    QTest::newRow("a renderer that ends normally changes nothing")
        << loadA + "exit /a; settled" << eventsA;

    // A certificate refused: the engine fails the load with an error page of its own; ours
    // takes the place of its end.
    QTest::newRow("refused certificate: our page ends the load")
        << "cmd /s; req /s; start /s; refused; url /s; failed /s; "
           "req data:,r; url data:,r; ok data:,r"
        << "begin; nav http://h/s; refused-page http://h/s; done; doc http://h/s";
    QTest::newRow("refused before the engine's error page commits")
        << "cmd /s; req /s; refused; start /s; failed /s; start data:,r; url data:,r; ok data:,r"
        << "begin; refused-page http://h/s; nav http://h/s; done; doc http://h/s";
    QTest::newRow("the next load after a refusal is a load like any other")
        << "cmd /s; req /s; start /s; refused; url /s; failed /s; "
           "req data:,r; url data:,r; ok data:,r; cmd /a; req /a; start /a; url /a; failed /a"
        << "begin; nav http://h/s; refused-page http://h/s; done; doc http://h/s; "
           "begin; nav http://h/a; done; doc http://h/a";
    QTest::newRow("a refusal with nothing loading changes nothing") << loadA + "refused" << eventsA;
}

void tst_Navigation::stories()
{
    QFETCH(QString, steps);
    QFETCH(QString, events);
    Navigation navigation;
    QStringList expected;
    for (const QString &event : events.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // "nav " and "doc " with an empty text keep their space.
        const QString trimmed = event.trimmed();
        expected << (trimmed == QLatin1String("nav") || trimmed == QLatin1String("doc")
                ? trimmed + QLatin1Char(' ')
                : trimmed);
    }
    QCOMPARE(run(navigation, steps), expected);
}

// Back and Forward to one of our pages report the text it stood for while the machine still
// remembers it; the oldest are forgotten first, and then report their data: address.
void tst_Navigation::ownPagesKept()
{
    Navigation navigation;
    const int shown = Navigation::OwnPagesKept + 1;
    for (int i = 0; i < shown; ++i) {
        const QString data = QStringLiteral("data:,%1").arg(i);
        run(navigation, QStringLiteral("own text%1; start %2; url %2; ok %2").arg(i).arg(data));
    }
    const auto back = [&](int i) {
        const QString data = QStringLiteral("data:,%1").arg(i);
        return run(navigation, QStringLiteral("cmd %1; start %1; url %1; ok %1").arg(data)).last();
    };
    QCOMPARE(back(0), QStringLiteral("doc data:,0"));
    QCOMPARE(back(1), QStringLiteral("doc text1"));
    QCOMPARE(back(shown - 1), QStringLiteral("doc text%1").arg(shown - 1));
}

// While our stopped-working page stands for a page whose renderer died, a reload loads that
// page again; any other load takes its place.
void tst_Navigation::pageToRecover_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("recover"); // "" for none

    const QString crash = QStringLiteral(
        "cmd /a; req /a; start /a; url /a; ok /a; crash /a; settled; start data:,c; "
        "url data:,c; ok data:,c;");
    QTest::newRow("after a crash") << crash << "http://h/a";
    QTest::newRow("during a load: the page that was loading")
        << "cmd /a; req /a; start /a; url /a; ok /a; cmd /b; req /b; start /b; crash /a; "
           "settled"
        << "http://h/b";
    QTest::newRow("another load takes its place") << crash + "cmd /c"
                                                  << "";
    QTest::newRow("a link takes its place") << crash + "req /c"
                                            << "";
    QTest::newRow("no crash") << "cmd /a; req /a; start /a; url /a; ok /a"
                              << "";
    QTest::newRow("an own page has no address to load again")
        << "own junk; start data:,1; crash -; settled"
        << "";
}

void tst_Navigation::pageToRecover()
{
    QFETCH(QString, steps);
    QFETCH(QString, recover);
    Navigation navigation;
    run(navigation, steps);
    QCOMPARE(navigation.pageToRecover().value_or(QUrl()).toString(), recover);
}

// Whether the engine was handed a load it has not announced yet, which the page area watches: a
// load that needs a renderer that cannot start is never announced.
void tst_Navigation::awaitingEngine_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("awaiting");

    QTest::newRow("a command's load") << "cmd /a" << true;
    QTest::newRow("announced") << "cmd /a; req /a" << false;
    QTest::newRow("started unannounced") << "cmd /a; start /a" << false;
    QTest::newRow("a page of ours") << "own junk" << true;
    QTest::newRow("a reload") << "cmd /a; req /a; start /a; url /a; ok /a; reload 1 0 /a" << true;
    QTest::newRow("stopped") << "cmd /a; stop 0" << false;
    QTest::newRow("a link of the page") << "req /a" << false;
    QTest::newRow("the crash page, until it is announced")
        << "cmd /a; req /a; start /a; url /a; ok /a; crash /a; settled" << true;
    QTest::newRow("the crash page announced")
        << "cmd /a; req /a; start /a; url /a; ok /a; crash /a; settled; req data:,c" << false;
}

void tst_Navigation::awaitingEngine()
{
    QFETCH(QString, steps);
    QFETCH(bool, awaiting);
    Navigation navigation;
    run(navigation, steps);
    QCOMPARE(navigation.awaitingEngine(), awaiting);
}

QTEST_APPLESS_MAIN(tst_Navigation)
#include "tst_navigation.moc"
