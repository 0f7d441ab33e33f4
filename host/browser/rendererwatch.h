#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>

QT_BEGIN_NAMESPACE
class QTimer;
class QWebEnginePage;
class QWidget;
QT_END_NAMESPACE

namespace host::browser {

class BrowserDialogs;

// A watch on a page's renderer while the user acts on the page or a load waits: it probes the
// renderer with a script, and when a probe stays unanswered too long it asks the user whether to
// stop the page, and kills the renderer on Yes (the page area's crash page and its recovery take
// over).
class RendererWatch : public QObject
{
    Q_OBJECT

public:
    struct Times
    {
        int unansweredMs = 5000; // a probe unanswered this long: ask
        int probeMs = 1000; // between probes
    };

    // loadOpen: whether the page area has a load open, which keeps the watch going.
    RendererWatch(QWebEnginePage *page, BrowserDialogs &dialogs, QWidget *owner, const Times &times,
        std::function<bool()> loadOpen);

    // Watches from now on, for as long as the renderer answers and something waits.
    void start();
    // Input to widget counts as the user acting on the page.
    void watchInputTo(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void probe();
    void probeAnswered(quint64 probe);

    QWebEnginePage *m_page;
    BrowserDialogs &m_dialogs;
    QWidget *m_owner;
    Times m_times;
    std::function<bool()> m_loadOpen;
    QTimer *m_timer;
    quint64 m_probe = 0; // the last probe sent
    quint64 m_answered = 0; // the last probe answered
    QElapsedTimer m_unanswered; // since the oldest probe still unanswered
    bool m_asking = false;
};

} // namespace host::browser
