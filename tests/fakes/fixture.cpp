/*
 * Builds and tears down the runtime under test, always ending the old runtime before the services
 * it was built on are replaced or released.
 */
#include "tests/fakes/fixture.h"

#include "app/project.h"
#include "window_names/formnames.h"

#include <QApplication>
#include <QTest>

namespace fakes {

void WindowTest::startProgram(Windows windows)
{
    m_runtime.reset();
    m_services = std::make_unique<FakeServices>();
    restartRuntime(windows);
}

void WindowTest::restartRuntime(Windows windows)
{
    m_runtime.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_runtime = std::make_unique<host::Runtime>(*m_services, projectIdentity());
    if (windows == Windows::Program)
        describeProject(*m_runtime);
}

void WindowTest::endProgram()
{
    m_runtime.reset();
    m_services.reset();
    // Carries out pending deleteLater() calls now, as no event loop is sure to run here; otherwise
    // windows merely waiting for deletion would count as left behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(QApplication::topLevelWidgets().isEmpty(), "a window was left behind");
}

host::FormName WindowTest::named(const QString &name)
{
    for (const host::FormName &known : forms::all) {
        if (known.toString() == name)
            return known;
    }
    qFatal("the program has no window named %s", qPrintable(name));
}

} // namespace fakes
