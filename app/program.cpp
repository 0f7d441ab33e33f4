#include "app/program.h"

#include "app/project.h"
#include "app/startup.h"
#include "window_names/formnames.h"

Program::Program(const QString &appPath)
    : m_registry(host::createSystemRegistry())
    , m_services(appPath, *m_registry)
    , m_browser(startup::browserSettings(appPath), m_dialogs)
    , m_runtime(m_services, m_browser, projectIdentity())
{
    describeProject(m_runtime);
}

Program::~Program() = default;

void Program::start()
{
    m_runtime.run([this] { m_runtime.Show(forms::frmMain); });
}
