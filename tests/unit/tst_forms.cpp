// The forms runtime: shared instances, their lifecycle, the services' defaults and the default
// error handling every event handler runs inside.
#include "host/error.h"
#include "host/forms/design.h"
#include "host/forms/forms.h"
#include "host/forms/statusbar.h"
#include "tests/fakes/fixture.h"
#include "tests/support/timeout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>

using testsupport::Timeout;

namespace {

// Counts Form_Load runs over both registered forms, so a test can tell a reused instance from a
// newly loaded one. init() sets it back to 0 before each test and data row.
int g_loads = 0;

constexpr host::FormName frmOne {"frmOne"};
constexpr host::FormName frmTwo {"frmTwo"};

class TestForm : public host::Form
{
public:
    // Sizes and positions are in twips, 15 to a pixel: a client area of 3000 x 1500 comes out as
    // 200 x 100 pixels, and the place 3375, 2520 as 225, 168.
    static host::FormDesign makeDesign(
        const QString &name, host::FormDesign::StartUpPosition position)
    {
        host::FormDesign d;
        d.name = name;
        d.caption = "Design caption";
        d.clientWidth = 3000;
        d.clientHeight = 1500;
        d.startUpPosition = position;
        d.left = 3375;
        d.top = 2520;
        d.borderStyle = host::FormDesign::BorderStyle::FixedToolWindow;
        return d;
    }

    TestForm(
        host::Runtime &runtime, const QString &name, host::FormDesign::StartUpPosition position)
        : Form(runtime, makeDesign(name, position))
        , button(new QPushButton("Fail", client()))
    {
        // Connected through handle() and not a plain connect(), so the exception is dealt with by
        // the form's default error handling; an exception must not escape from a slot into Qt's
        // event code. The count goes up before the throw, so it shows that the handler ran even
        // though it never finishes.
        handle(button, &QPushButton::clicked, [this] {
            ++clicks;
            throw host::Error("The disk is full.");
        });
    }

    // The caption set here differs from the design's, so reading it back shows that loading ran,
    // and that it ran again after an unload.
    void Form_Load() override
    {
        ++g_loads;
        setCaption("Loaded caption");
    }

    QPushButton *button;
    int clicks = 0;
};

} // namespace

class tst_Forms : public fakes::WindowTest
{
    Q_OBJECT

private slots:
    void init()
    {
        g_loads = 0;
        startProgram(Windows::None);
        for (const host::FormName &name : {frmOne, frmTwo}) {
            // The lambda holds its own copy of the name, because it is called at the first Show,
            // long after the loop variable is gone. Registering alone creates no form.
            m_runtime->registerForm(name, [name](host::Runtime &r) {
                return new TestForm(r, name.toString(), host::FormDesign::StartUpPosition::Manual);
            });
        }
    }

    void cleanup() { endProgram(); }

    void showCreatesOneSharedInstance()
    {
        host::Form *first = m_runtime->Show(frmOne);
        host::Form *second = m_runtime->Show(frmOne);
        QCOMPARE(first, second);
        QCOMPARE(g_loads, 1);
        QCOMPARE(first->Caption(), QString("Loaded caption"));
        QVERIFY(first->isVisible());
        QCOMPARE(m_runtime->instance(frmOne), first);
        // frmTwo is registered but has not been shown, so it has no instance yet.
        QCOMPARE(m_runtime->instance(frmTwo), nullptr);
    }

    void manualPositionPlacesTheWindow()
    {
        host::Form *form = m_runtime->Show(frmOne);
        QCOMPARE(form->geometry().topLeft(), QPoint(3375 / 15, 2520 / 15));
        QCOMPARE(form->client()->size(), QSize(200, 100));
    }

    void hideKeepsStateAndPlace()
    {
        host::Form *form = m_runtime->Show(frmOne);
        form->setCaption("Changed while shown");
        form->move(40, 60);
        // The position is read back instead of taken to be 40, 60, as a window manager may place
        // the window elsewhere.
        const QPoint place = form->pos();
        m_runtime->Hide(frmOne);
        QVERIFY(!form->isVisible());
        QCOMPARE(m_runtime->instance(frmOne), form);
        form->move(500, 500); // the system may move a hidden window; Show brings it back
        QCOMPARE(m_runtime->Show(frmOne), form);
        QCOMPARE(g_loads, 1);
        QCOMPARE(form->Caption(), QString("Changed while shown"));
        QCOMPARE(form->pos(), place);
    }

    void unloadAndCloseBoxLoadAnew_data()
    {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("Unload") << false;
        QTest::newRow("close box") << true;
    }

    void unloadAndCloseBoxLoadAnew()
    {
        QFETCH(bool, byCloseBox);
        m_runtime->Show(frmTwo); // keeps the program running
        QPointer<host::Form> form = m_runtime->Show(frmOne);
        form->setCaption("Changed while shown");
        QSignalSpy unloaded(m_runtime.get(), &host::Runtime::formUnloaded);
        if (byCloseBox)
            QVERIFY(form->close());
        else
            m_runtime->Unload(frmOne);
        QCOMPARE(unloaded.count(), 1);
        QCOMPARE(m_runtime->instance(frmOne), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), Timeout);
        host::Form *again = m_runtime->Show(frmOne);
        QCOMPARE(g_loads, 3);
        QCOMPARE(again->Caption(), QString("Loaded caption"));
        QCOMPARE(m_services->ends, 0);
    }

    // The program ends when its last visible window closes; hidden windows do not keep it. A
    // window the page area opened (a page's own window, a download) counts like a form.
    void endsWhenTheLastVisibleWindowCloses_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<int>("ends");
        QTest::newRow("other form shown") << "form shown" << 0;
        QTest::newRow("other form hidden") << "form hidden" << 1;
        QTest::newRow("a page window shown") << "page window shown" << 0;
        QTest::newRow("a page window hidden") << "page window hidden" << 1;
        QTest::newRow("nothing else") << "" << 1;
    }

    // The start of the row's text picks the kind of second window and its end says whether it is
    // visible. That window is in its final state before frmOne closes, because the runtime decides
    // at the close whether the program ends.
    void endsWhenTheLastVisibleWindowCloses()
    {
        QFETCH(QString, other);
        QFETCH(int, ends);
        m_runtime->Show(frmOne);
        std::unique_ptr<QWidget> pageWindow;
        if (other.startsWith("form"))
            m_runtime->Show(frmTwo);
        if (other == "form hidden")
            m_runtime->Hide(frmTwo);
        if (other.startsWith("page window")) {
            // A widget without a parent is a window of its own, and the runtime is never told of
            // it, so it has to be found among the application's windows.
            pageWindow = std::make_unique<QWidget>();
            pageWindow->setVisible(other.endsWith("shown"));
        }
        m_runtime->instance(frmOne)->close();
        QCOMPARE(m_services->ends, ends);
    }

    void showOfAnUnknownWindowRaises()
    {
        QVERIFY_THROWS_EXCEPTION(host::Error, m_runtime->Show(host::FormName("frmNone")));
    }

    void msgBoxTitleDefaultsToTheApplicationTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << QString() << "Quenzar1";
        QTest::newRow("given") << "Quenzar Notice"
                               << "Quenzar Notice";
    }

    void msgBoxTitleDefaultsToTheApplicationTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        m_services->msgBoxAnswers = {host::vbNo};
        QCOMPARE(m_runtime->MsgBox("Sure?", host::vbExclamation + host::vbYesNo, title),
            int(host::vbNo));
        QCOMPARE(m_services->msgBoxes.size(), 1);
        QCOMPARE(m_services->msgBoxes[0].title, shown);
        // 52 is vbExclamation (48) plus vbYesNo (4), passed on unchanged.
        QCOMPARE(m_services->msgBoxes[0].buttons, 52);
    }

    // An error no handler traps is shown once, titled with the application title, and the
    // program goes on: the next event is handled as usual.
    void untrappedErrorShowsOneBoxAndGoesOn()
    {
        // The cast holds because the factory registered in init() builds a TestForm for this name.
        auto *form = static_cast<TestForm *>(m_runtime->Show(frmOne));
        form->button->click();
        QCOMPARE(m_services->msgBoxes.size(), 1);
        QCOMPARE(m_services->msgBoxes[0].prompt, QString("The disk is full."));
        QCOMPARE(m_services->msgBoxes[0].title, QString("Quenzar1"));
        QCOMPARE(m_services->ends, 0);
        form->button->click();
        QCOMPARE(form->clicks, 2);
        QCOMPARE(m_services->msgBoxes.size(), 2);
    }

    // The pictures rendered at build time are the SVG pictures as the program would draw them:
    // every one of them, and another size falls back to the SVG.
    void renderedPicturesAreTheSvgPictures()
    {
        const QStringList rendered = QDir(":/rendered").entryList();
        QCOMPARE(rendered.size(), 15);
        for (const QString &png : rendered) {
            // The first group is greedy, so the size is what follows the last hyphen: "a-b-32.png"
            // gives the name "a-b" and the size 32.
            const QRegularExpressionMatch name
                = QRegularExpression("^(.+)-(\\d+)\\.png$").match(png);
            QVERIFY2(name.hasMatch(), qPrintable(png));
            QString svg;
            // The search does not stop at a match, so a name present in two folders would take the
            // later one.
            for (const char *folder : {"icons", "cursors", "toolbar", "pictures"}) {
                const QString candidate
                    = QStringLiteral(":/%1/%2.svg").arg(folder, name.captured(1));
                if (QFile::exists(candidate))
                    svg = candidate;
            }
            QVERIFY2(!svg.isEmpty(), qPrintable(png));
            const int size = name.captured(2).toInt();
            QImage drawn(size, size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, so it has to be cleared before the SVG is drawn
            // on it.
            drawn.fill(Qt::transparent);
            QPainter painter(&drawn);
            QSvgRenderer(svg).render(&painter);
            painter.end();
            // Both images need the same pixel format, since QImage compares images of different
            // formats as unequal.
            QCOMPARE(
                host::design::picture(svg, size).toImage().convertToFormat(drawn.format()), drawn);
        }
        QCOMPARE(host::design::picture(":/toolbar/keyBack.svg", 20).size(), QSize(20, 20));
    }

    // Texts that follow each other faster than the screen shows pictures are set, and told to a
    // screen reader, one by one; the line is drawn at most once a frame, with its last text.
    void statusLineDrawnOnceAFrame()
    {
        host::design::StatusBar bar(QStringLiteral("Ready"));
        bar.resize(400, 20);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar, Timeout));
        QTest::qWait(100);
        struct Pictures : QObject
        {
            QStringList texts;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    texts << static_cast<host::design::StatusBar *>(watched)->SimpleText();
                return false;
            }
        } pictures;
        bar.installEventFilter(&pictures);
        QStringList set;
        for (const char *text :
            {"Contacting a...", "a Contacted. Waiting for reply...", "Document Complete"}) {
            bar.setSimpleText(QString::fromLatin1(text));
            set << bar.SimpleText();
            QCoreApplication::processEvents(); // a turn of the event loop for each, as a load has
        }
        QCOMPARE(set.last(), QString("Document Complete"));
        QTRY_COMPARE_WITH_TIMEOUT(
            pictures.texts.value(pictures.texts.size() - 1), QString("Document Complete"), Timeout);
        QVERIFY2(!pictures.texts.contains("a Contacted. Waiting for reply..."),
            qPrintable(pictures.texts.join(" / ")));
    }

private:
};

QTEST_MAIN(tst_Forms)
#include "tst_forms.moc"
