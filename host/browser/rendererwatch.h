#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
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
// over). Probes count per renderer: a new one starts clean. No probe is sent and nothing is asked
// while a question of the page area is open for the page's window, since the engine's work,
// the probe's answer with it, waits for it.
class RendererWatch : public QObject
{
    Q_OBJECT

public:
    struct Times
    {
        int unansweredMs = 5000; // a probe unanswered this long: ask
        int probeMs = 1000; // between probes
    };

    // owner: the page area, for which the question is asked; loadOpen: whether it has a load
    // open, which keeps the watch going.
    RendererWatch(QWebEnginePage *page, BrowserDialogs &questions, QWidget *owner,
        const Times &times, std::function<bool()> loadOpen);

    // Probes the renderer once more, and watches for as long as something waits or it does not
    // answer: when the user acts on the page, or a load waits for it.
    void start();
    bool isWatching() const;

private:
    void probe();
    void newRenderer();
    bool askingFirst() const;

    QWebEnginePage *m_page;
    BrowserDialogs &m_questions;
    QWidget *m_owner;
    Times m_times;
    std::function<bool()> m_loadOpen;
    QTimer *m_timer;
    quint64 m_renderer = 0; // counts the renderers the page had
    quint64 m_probe = 0; // the last probe sent to this renderer
    quint64 m_answered = 0; // the last probe it answered
    QElapsedTimer m_unanswered; // since the oldest probe still unanswered, questions apart
    bool m_asking = false;
    bool m_probeDue = false; // started since the last probe
    // Since the user last acted on the page: the renderer may take up what they did after it
    // answered the probe that followed, so the watch goes on that long.
    QElapsedTimer m_sinceInput;
};

} // namespace host::browser
