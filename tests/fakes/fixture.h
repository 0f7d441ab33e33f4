#pragma once

#include "host/forms/forms.h"
#include "tests/fakes/fakeservices.h"

#include <QObject>
#include <memory>

namespace fakes {

// What every window test starts from: fake services, and a runtime on them with the program's
// identity and, unless a test describes windows of its own, the program's windows. A test class
// derives from it, calls startProgram() in init() and endProgram() in cleanup().
class WindowTest : public QObject
{
    Q_OBJECT

protected:
    enum class Windows { Program, None };

    // New services and a runtime on them; the runtime of an earlier start goes first, with its
    // windows. The services of an earlier start are kept unless fresh ones are asked for.
    void startProgram(Windows windows = Windows::Program);
    void restartRuntime(Windows windows = Windows::Program);
    // Ends the runtime and its windows, and fails the test if any window is left behind.
    void endProgram();

    // A window of the program by the name a table row gives.
    static host::FormName named(const QString &name);
    host::Form *loaded(const QString &name) const { return m_runtime->instance(named(name)); }

    std::unique_ptr<FakeServices> m_services;
    std::unique_ptr<host::Runtime> m_runtime;
};

} // namespace fakes
