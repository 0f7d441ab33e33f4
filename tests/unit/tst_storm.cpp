// A storm of random user commands on every window of the program, interleaved with the page
// area's four events in random order and number, on the fakes. After each step the main window
// shows only texts the program can write, no window exists twice, the main window is there
// unless its close box took it, and the program ends exactly when its last visible window goes.
//
// Seeded: QUENZAR1_STORM_SEED replays a storm (a fixed seed otherwise), QUENZAR1_STORM_STEPS
// sets its length. A failure names the seed, the step and the steps before it.
#include "about/frmabout.h"
#include "app/project.h"
#include "host/forms/forms.h"
#include "host/registry/registry_memory.h"
#include "info_windows/frmlinks.h"
#include "info_windows/frmmurmilo.h"
#include "info_windows/frmmurmilo2.h"
#include "main_window/frmmain.h"
#include "tests/fakes/fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

constexpr quint32 DefaultSeed = 0x5eed0008;
constexpr int DefaultSteps = 10000;

const QStringList WindowNames = {"frmMain", "frmAbout", "frmLinks", "frmMurmilo", "frmMurmilo2"};

const QStringList Captions
    = {"--==[ Quenzar1 ]==--", "--==[ Quenzar1 Internet Explorer ]==-", "Insert CrapMode Here"};

// Every status text the program writes that does not quote the address box.
const QStringList FixedStatuses = {
    "Quenzar1. Ready for Input.",
    "Going Back...",
    "Going Forward...",
    "Refreshing Page...",
    "Retrieving Home Page...",
    "Retrieving Search Page...",
    "Launching Pr0n Mode...",
    "Stopping URL Load...",
    "Clearing Browser Window...",
    "Clearing Text Box...",
    "Clear Complete!",
    "Document Complete",
    "Launching AllAdvantage Mode...",
    "--==[ Quenzar1 AllAdvantage Mode ]==--",
    "Launching Crap Mode...",
};

const QStringList ToolbarKeys = {
    "keyBack", "keyForward", "keyReload", "keyHome", "keySearch", "keyPron", "keyStop", "keyClear"};

// Keys no button has: near misses of real ones, and nothing at all.
const QStringList UnknownKeys = {"", "keyback", "KEYSTOP", "keyStop ", "Back", "keyPr0n", "key"};

const QStringList BrowserCalls
    = {"Navigate", "GoBack", "GoForward", "GoHome", "GoSearch", "Refresh", "Refresh2", "Stop"};

const QStringList Events
    = {"DownloadBegin", "NavigateComplete2", "DownloadComplete", "DocumentComplete"};

// A text for the report: quoted, control characters escaped, long ones cut.
QString quoted(const QString &text)
{
    QString out;
    for (QChar c : text.left(120)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QString("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    if (text.size() > 120)
        out += QString("... (%1 characters)").arg(text.size());
    return '"' + out + '"';
}

// The offscreen platform says for every raise and resize that it cannot do them: thousands of
// lines in a storm, which would hide what matters.
QtMessageHandler qtHandler = nullptr;

void dropPlatformNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith("This plugin does not support"))
        return;
    qtHandler(type, context, message);
}

} // namespace

class tst_Storm : public fakes::WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storm();

private:
    struct Command
    {
        QString name;
        std::function<bool()> available;
        std::function<void()> run;
        bool endsProgram = false; // Exit: the program ends with windows still shown
        // How often it comes up beside the others: what ends the program or closes the main
        // window comes up less, so that the windows live long enough to gather state.
        int weight = 5;
    };

    void start();
    void buildCommands();
    QString typedAddress();
    void raiseEvents();
    void scriptRegistry();
    // statusBefore: the status before a command; null after events, which raiseEvents checked.
    QString check(const QString &statusBefore);

    frmMain *main() const { return m_runtime ? m_runtime->instance<frmMain>() : nullptr; }
    template<typename T> T *shown() const
    {
        T *form = m_runtime->instance<T>();
        return form && form->isVisible() ? form : nullptr;
    }
    bool anyShown() const;
    quint32 pick(quint32 n) { return m_random.bounded(n); }
    bool chance(quint32 inN) { return m_random.bounded(inN) == 0; }

    std::unique_ptr<host::MemoryRegistry> m_registry;
    QRandomGenerator m_random;
    QList<Command> m_commands;
    bool m_mainExpected = true;
    // What the last step found wrong in its own right (a wrong status after an event, a wrong
    // call to the page area).
    QString m_stepFault;
};

void tst_Storm::initTestCase()
{
    qtHandler = qInstallMessageHandler(dropPlatformNotices);
}

void tst_Storm::init()
{
    startProgram();
    m_registry = std::make_unique<host::MemoryRegistry>();
    m_services->registryImpl = m_registry.get();
    start();
}

void tst_Storm::cleanup()
{
    endProgram();
}

// The program as it starts: every window described, the main window shown.
void tst_Storm::start()
{
    restartRuntime();
    m_runtime->Show(forms::frmMain);
    m_mainExpected = true;
}

bool tst_Storm::anyShown() const
{
    for (const QString &name : WindowNames) {
        host::Form *form = loaded(name);
        if (form && form->isVisible())
            return true;
    }
    return false;
}

// What a user might type: addresses, nothing, unicode of every direction, control characters
// and NULs inside the text, and now and then something long.
QString tst_Storm::typedAddress()
{
    static const QStringList texts = {
        "http://",
        "",
        " ",
        "http://127.0.0.1/",
        "example.org",
        "javascript:alert(1)",
        "file:///nonexistent",
        "foo://bar",
        QString::fromUtf8("http://\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.example/"), // Hebrew, RTL
        QString::fromUtf8("\xf0\x9f\x98\x80 \xf0\x9f\x8c\x8d"), // emoji (surrogate pairs)
        QString::fromUtf8("e\xcc\x81\xcc\x81\xcc\x81"), // combining marks
        QString::fromUtf8("\xe2\x80\xae"
                          "gro.elpmaxe"), // right-to-left override
        QString("a") + QChar(0) + QString("b"),
        QString("\t\r\n\x1b[0m\x7f"),
    };
    QString text = texts.at(int(pick(quint32(texts.size()))));
    if (chance(4))
        text += texts.at(int(pick(quint32(texts.size()))));
    if (chance(50))
        text = QString(int(pick(40000)), QChar(u'x'));
    if (chance(6)) {
        for (int i = int(pick(6)); i >= 0; --i)
            text.insert(int(pick(quint32(text.size() + 1))), QChar(char16_t(pick(0x20))));
    }
    return text;
}

// The About window's System Info finds the tool under either key, under one and not the other,
// or not at all, and Shell may not start it.
void tst_Storm::scriptRegistry()
{
    m_registry = std::make_unique<host::MemoryRegistry>();
    m_services->registryImpl = m_registry.get();
    const std::string tool = chance(2) ? "C:\\msinfo32.exe" : "";
    if (chance(2))
        m_registry->setValue(host::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
            "PATH", host::REG_SZ, tool + '\0');
    if (chance(2))
        m_registry->setValue(host::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location",
            "MSINFO", host::REG_SZ, std::string("C:\\tools") + '\0');
    m_services->unstartable
        = chance(2) ? QStringList {QString::fromStdString(tool)} : QStringList();
    m_services->existingFiles = chance(2) ? QStringList {"C:\\tools\\MSINFO32.EXE"} : QStringList();
}

void tst_Storm::buildCommands()
{
    const auto mainShown = [this] {
        return main() != nullptr;
    };
    m_commands.clear();

    // Every item of the main window's menus; the boxes and the file dialog answer as scripted.
    const QStringList items = {"BrowserWindowMnu", "OpenPageMnu", "CrapModeMnu", "ExitMnu",
        "ZeffoMnu", "RefreshPageMnu", "SkinsMnu", "ForwardMnu", "BackMnu", "ReloadMnu", "HomeMnu",
        "SearchMnu", "CoolLinksMnu", "HelpMnu", "MemberServicesMnu", "PluginsMnu", "AboutMnu"};
    for (const QString &item : items) {
        m_commands << Command {"menu " + item, mainShown,
            [this, item] {
                if (item == "CrapModeMnu")
                    m_services->msgBoxAnswers.push_back(chance(2) ? host::vbYes : host::vbNo);
                if (item == "OpenPageMnu") {
                    m_services->dialogAnswers.push_back(chance(2)
                            ? std::optional<QString>()
                            : std::optional<QString>("/home/user/page " + typedAddress()));
                }
                main()->findChild<QAction *>(item)->trigger();
            },
            item == "ExitMnu", item == "ExitMnu" ? 1 : 5};
    }
    for (const QString &key : ToolbarKeys) {
        m_commands << Command {"toolbar " + key, mainShown, [this, key] {
                                   main()->Toolbar1->buttonWidget(key)->click();
                               }};
    }
    m_commands << Command {
        "toolbar, a key no button has", mainShown, [this] {
            frmMain *form = main();
            const QString key = UnknownKeys.at(int(pick(UnknownKeys.size())));
            const QString status = form->StatusBar2->SimpleText();
            const QStringList log = m_services->browser()->log;
            emit form->Toolbar1->ButtonClick({key, "caption", "tip", key});
            if (form->StatusBar2->SimpleText() != status || m_services->browser()->log != log)
                m_stepFault = "the unknown key " + quoted(key) + " did something";
        }};
    m_commands << Command {"GO!", mainShown, [this] {
                               frmMain *form = main();
                               form->Text1->setText(typedAddress());
                               form->Command1->click();
                               const QString wanted = "Navigate(" + form->Text1->text() + ")";
                               const QStringList &log = m_services->browser()->log;
                               if (log.isEmpty() || log.constLast() != wanted)
                                   m_stepFault = "GO! with the box " + quoted(form->Text1->text())
                                       + " called " + quoted(log.value(log.size() - 1));
                           }};
    m_commands << Command {
        "type into the box", mainShown, [this] {
            // Key by key, so only what a keyboard types.
            static const QStringList pieces = {"a", "b.c", "/", ":", " ", "http", "%20"};
            QTest::keyClicks(main()->Text1, pieces.at(int(pick(pieces.size()))));
        }};
    m_commands << Command {"AllAdvantage", mainShown, [this] {
                               main()->Command2->click();
                           }};
    m_commands << Command {"close frmMain", mainShown,
        [this] {
            main()->close();
            m_mainExpected = false;
        },
        false, 1};

    m_commands << Command {"About: OK", [this] { return shown<frmAbout>(); },
        [this] {
            shown<frmAbout>()->cmdOK->click();
        }};
    m_commands << Command {"About: Escape", [this] { return shown<frmAbout>(); },
        [this] {
            QTest::keyClick(shown<frmAbout>(), Qt::Key_Escape);
        }};
    m_commands << Command {"About: System Info", [this] { return shown<frmAbout>(); },
        [this] {
            scriptRegistry();
            shown<frmAbout>()->cmdSysInfo->click();
        }};
    m_commands << Command {"Cool Links: a link", [this] { return shown<frmLinks>(); },
        [this] {
            QTest::mouseClick(shown<frmLinks>()->Label1, Qt::LeftButton);
        }};
    m_commands << Command {"Murmilo: Next", [this] { return shown<frmMurmilo>(); },
        [this] {
            shown<frmMurmilo>()->Command1->click();
        }};
    m_commands << Command {"Murmilo: Cancel", [this] { return shown<frmMurmilo>(); },
        [this] {
            shown<frmMurmilo>()->Command2->click();
            m_mainExpected = true;
        }};
    m_commands << Command {"Murmilo2: OK", [this] { return shown<frmMurmilo2>(); },
        [this] {
            shown<frmMurmilo2>()->Command1->click();
            m_mainExpected = true;
        }};
    for (const QString &name : WindowNames.mid(1)) {
        m_commands << Command {"close " + name,
            [this, name] {
                host::Form *form = loaded(name);
                return form && form->isVisible();
            },
            [this, name] {
                loaded(name)->close();
            }};
    }
}

// A burst of the page area's events in any order and number, each checked as it arrives: the
// status quotes the address box as it stands then.
void tst_Storm::raiseEvents()
{
    fakes::FakeWebBrowser *browser = m_services->browser();
    for (int i = int(pick(4)); i >= 0; --i) {
        const QString event = Events.at(int(pick(Events.size())));
        if (chance(8))
            main()->Text1->setText(typedAddress());
        browser->raise(event);
        const QString box = main()->Text1->text();
        QString wanted = QStringLiteral("Document Complete");
        if (event == "DownloadBegin")
            wanted = "Contacting " + box + "...";
        else if (event == "NavigateComplete2")
            wanted = box + " Contacted. Waiting for reply...";
        if (main()->StatusBar2->SimpleText() != wanted) {
            m_stepFault = event + " wrote " + quoted(main()->StatusBar2->SimpleText())
                + " for the box " + quoted(box);
            return;
        }
    }
}

// What must hold after every step.
QString tst_Storm::check(const QString &statusBefore)
{
    for (const QString &name : WindowNames) {
        QList<QWidget *> found;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == name)
                found << w;
        }
        host::Form *form = loaded(name);
        if (found.size() > 1)
            return QString("%1 windows named %2").arg(found.size()).arg(name);
        if (form && found.value(0) != form)
            return name + " is loaded but is not the window of that name";
        if (!form && !found.isEmpty())
            return name + " was unloaded but its window is still there";
    }

    frmMain *form = main();
    if (bool(form) != m_mainExpected)
        return m_mainExpected ? "frmMain is gone" : "frmMain came back by itself";
    if (!form)
        return QString();
    if (!form->isVisible())
        return "frmMain is loaded but hidden";
    if (!Captions.contains(form->Caption()))
        return "the caption is " + quoted(form->Caption());
    const QString status = form->StatusBar2->SimpleText();
    if (!statusBefore.isNull() && status != statusBefore && !FixedStatuses.contains(status))
        return "a command wrote the status " + quoted(status);
    return QString();
}

void tst_Storm::storm()
{
    bool ok = false;
    quint32 seed = qEnvironmentVariable("QUENZAR1_STORM_SEED").toUInt(&ok, 0);
    if (!ok)
        seed = DefaultSeed;
    int steps = qEnvironmentVariableIntValue("QUENZAR1_STORM_STEPS", &ok);
    if (!ok || steps <= 0)
        steps = DefaultSteps;
    m_random.seed(seed);
    buildCommands();

    QStringList recent; // the last steps, for the report
    int events = 0, restarts = 0, mainClosed = 0;
    QElapsedTimer clock;
    clock.start();
    for (int step = 0; step < steps; ++step) {
        m_stepFault.clear();
        QString statusBefore = main() ? main()->StatusBar2->SimpleText() : QString("");
        const int endsBefore = m_services->ends;
        if (fakes::FakeWebBrowser *browser = m_services->browser(); browser && chance(4)) {
            // Some of the page area's calls are refused for a while.
            browser->refuse.clear();
            for (const QString &call : BrowserCalls) {
                if (chance(4))
                    browser->refuse << call;
            }
        }

        QString what;
        bool endsProgram = false;
        if (main() && chance(3)) {
            what = "events";
            statusBefore = QString();
            raiseEvents();
            ++events;
        } else {
            QList<const Command *> open;
            quint32 weights = 0;
            for (const Command &c : m_commands) {
                if (c.available()) {
                    open << &c;
                    weights += quint32(c.weight);
                }
            }
            QVERIFY2(!open.isEmpty(), "no window to give a command to");
            const Command *c = nullptr;
            quint32 at = pick(weights);
            for (const Command *candidate : open) {
                if (at < quint32(candidate->weight)) {
                    c = candidate;
                    break;
                }
                at -= quint32(candidate->weight);
            }
            what = c->name;
            endsProgram = c->endsProgram;
            mainClosed += what == "close frmMain";
            c->run();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        recent << QString("%1 %2").arg(step).arg(what);
        if (recent.size() > 12)
            recent.removeFirst();
        const auto fail = [&](const QString &fault) {
            return QString("seed 0x%1 (QUENZAR1_STORM_SEED=0x%1 replays it), step %2: %3\n"
                           "steps up to it:\n  %4")
                .arg(seed, 0, 16)
                .arg(step)
                .arg(fault, recent.join("\n  "));
        };

        const bool ended = m_services->ends != endsBefore;
        if (m_services->ends > endsBefore + 1)
            QFAIL(qPrintable(fail("the program was ended twice")));
        if (endsProgram && !ended)
            QFAIL(qPrintable(fail("Exit left the program running")));
        if (ended && !endsProgram && anyShown())
            QFAIL(qPrintable(fail("the program ended with a window still shown")));
        if (!ended && !anyShown())
            QFAIL(qPrintable(fail("no window is shown, yet the program goes on")));
        if (!m_stepFault.isEmpty())
            QFAIL(qPrintable(fail(m_stepFault)));
        if (!ended) {
            const QString fault = check(statusBefore);
            if (!fault.isEmpty())
                QFAIL(qPrintable(fail(fault)));
            continue;
        }
        // The program ended: it starts again as anyone would start it.
        ++restarts;
        start();
    }
    qInfo("storm: seed 0x%x, %d steps (%d event bursts, frmMain closed %d times, %d restarts) "
          "in %lld ms",
        seed, steps, events, mainClosed, restarts, clock.elapsed());
}

QTEST_MAIN(tst_Storm)
#include "tst_storm.moc"
