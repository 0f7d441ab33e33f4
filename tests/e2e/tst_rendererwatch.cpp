// The renderer watch on the real engine: a page that stops answering is noticed while the user
// acts on it or a load waits, the user is asked whether to stop it, and Yes kills its renderer so
// that the page area's own page takes its place. The watch's times are cut to a few hundred
// milliseconds here; what it does is the same at the program's.
#include "host/browser/qtwebbrowser.h"
#include "host/browser/rendererwatch.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/pagearea.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using testsupport::HttpServer;
using testsupport::PageArea;

class tst_RendererWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aPageThatStopsAnsweringCanBeStopped_data();
    void aPageThatStopsAnsweringCanBeStopped();

private:
    static constexpr host::browser::RendererWatch::Times Quick {500, 100};
    static constexpr int Timeout = PageArea::Timeout;

    HttpServer m_server;
    std::unique_ptr<PageArea> m_area;
};

void tst_RendererWatch::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.setPage("/busy.html", "Busy",
        "<button id=it onclick='for (;;) {}' "
        "style='display:block;width:300px;height:120px'>hang</button>");
}

void tst_RendererWatch::init()
{
    host::browser::BrowserContext::Settings settings;
    settings.rendererWatch = Quick;
    m_area = std::make_unique<PageArea>(settings);
    QVERIFY(m_area->ready());
}

void tst_RendererWatch::cleanup()
{
    m_area.reset();
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_RendererWatch::aPageThatStopsAnsweringCanBeStopped_data()
{
    QTest::addColumn<bool>("viaHang"); // chrome://hang, else a script's busy loop on a click
    QTest::newRow("a busy loop") << false;
    QTest::newRow("chrome://hang") << true;
}

void tst_RendererWatch::aPageThatStopsAnsweringCanBeStopped()
{
    QFETCH(bool, viaHang);
    QVERIFY(m_area->load(m_server.url("/busy.html"), "Busy"));
    m_area->dialogs.yesNoAnswers = {false, true}; // wait once, then stop it
    if (viaHang) {
        m_area->browser->Navigate("chrome://hang");
    } else {
        QVERIFY(m_area->click("it"));
        QTest::keyClick(m_area->input(), Qt::Key_Space);
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_area->dialogs.asked.size() >= 2, 4 * Quick.unansweredMs + Timeout);
    for (const QString &question : m_area->dialogs.asked)
        QVERIFY2(question.startsWith("yesno Page not answering|"), qPrintable(question));
    QTRY_COMPARE_WITH_TIMEOUT(m_area->title(), QString("This page stopped working"), Timeout);
    // The site loads again.
    QVERIFY(m_area->load(m_server.url("/busy.html"), "Busy"));
}

QUENZAR1_E2E_MAIN(tst_RendererWatch)
#include "tst_rendererwatch.moc"
