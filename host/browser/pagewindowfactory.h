#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QWebEnginePage;
QT_END_NAMESPACE

namespace host::browser {

// Where a page's request for a new window goes: a window of the page area's own, whose page
// the engine loads the new window's address into.
class PageWindowFactory
{
public:
    virtual ~PageWindowFactory() = default;
    virtual QWebEnginePage *openPageWindow() = 0;
};

} // namespace host::browser
