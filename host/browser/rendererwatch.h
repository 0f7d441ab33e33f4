#pragma once

#include <QElapsedTimer>
#include <QList>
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

// The watch on one renderer process, whatever windows show its pages (a page and the windows
// it opened share one): while the user acts on one of its pages or a load waits there, it
// probes the renderer with a script, and when a probe stays unanswered too long it asks the
// user, once, over the window the user acted in, whether to stop the page; Yes kills the
// renderer, and every page area that showed one of its pages shows its crash page. A question
// whose renderer answers again meanwhile goes away by itself. Nothing is probed or asked while a
// dialog or question of the page area is open for any window of the renderer's pages: the
// engine's work, the probe's answer with it, waits for it (a page's alert holds the renderer
// it shares with other windows).
class RendererWatch : public QObject
{
    Q_OBJECT

public:
    struct Times
    {
        int unansweredMs = 5000; // a probe unanswered this long: ask
        int probeMs = 1000; // between probes
    };
    // A page of the renderer, shown in owner (a page area); loadOpen: whether the page area has
    // a load open, which keeps the watch going.
    struct Page
    {
        QPointer<QWebEnginePage> page;
        QPointer<QWidget> owner;
        std::function<bool()> loadOpen;
    };

    RendererWatch(qint64 pid, BrowserDialogs &dialogs, const Times &times, QObject *parent);

    qint64 pid() const { return m_pid; }
    void add(const Page &page);
    void remove(const QWebEnginePage *page);
    bool isEmpty() const { return m_pages.isEmpty(); }

    // The user acted on page, or a load of it waits: probes the renderer once more, and watches
    // for as long as something waits or it does not answer.
    void start(QWebEnginePage *page);
    // The user acted on page: the engine drops what they do while a dialog of another window
    // holds the renderer, so that dialog comes to the front again, where they see why.
    void userActed(QWebEnginePage *page);
    bool isWatching() const;
    // The process ended (killed, crashed, or its last page went): nothing is left to ask about.
    void rendererGone();

private:
    void probe();
    bool askingFirst() const;
    bool anyLoadOpen() const;
    const Page *acted() const; // the page the user acted on last, or any page still there
    void ask(const Page &over);

    qint64 m_pid;
    BrowserDialogs &m_dialogs;
    Times m_times;
    QTimer *m_timer;
    QList<Page> m_pages;
    QPointer<QWebEnginePage> m_actedOn;
    quint64 m_probe = 0; // the last probe sent
    quint64 m_answered = 0; // the last probe answered
    QElapsedTimer m_unanswered; // since the oldest probe still unanswered, questions apart
    QPointer<QWidget> m_asking; // the window the question stands over, while it is open
    bool m_gone = false;
    bool m_probeDue = false; // started since the last probe
    // Since the user last acted on a page: the renderer may take up what they did after it
    // answered the probe that followed, so the watch goes on that long.
    QElapsedTimer m_sinceInput;
};

} // namespace host::browser
