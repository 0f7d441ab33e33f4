#pragma once

#include <QHash>
#include <QString>
#include <QUrl>
#include <deque>
#include <optional>
#include <vector>

namespace host {

// The page area's event state machine: its commands and what the page engine reports, fed in as
// plain values, answered with the four events of host/webbrowser.h (and the pages of the page
// area's own that the adapter must show). It knows nothing of the engine; the adapter in
// host/browser/ turns the engine's signals into these calls. See navigation.cpp for the rules
// and the engine's behaviour they rest on.
class Navigation
{
public:
    struct Output
    {
        enum class Kind {
            DownloadBegin,
            NavigateComplete2, // text: the address reported
            DownloadComplete,
            DocumentComplete, // text: the address reported
            ShowStoppedPage, // text: the address of the page whose renderer died
            ShowRefusedPage, // text: the address whose certificate was refused
        };
        Kind kind;
        QString text;

        bool operator==(const Output &other) const
        {
            return kind == other.kind && text == other.text;
        }
    };

    enum class LoadStatus { Stopped, Succeeded, Failed };

    // ---- Commands --------------------------------------------------------------------------

    // A command is about to hand the engine a load that should arrive at expectedUrl
    // (Navigate, GoBack, GoForward, GoHome, GoSearch).
    void commandStarted(const QUrl &expectedUrl);
    // A page of the control's own is about to be shown for a text the engine cannot load; its
    // events report the text, not the page's data: address.
    void ownPageStarted(const QString &shownAs);
    // A reload: the address to report, or nothing when there is nothing to reload (nothing was
    // ever loaded and nothing loads), in which case the command does nothing.
    std::optional<QUrl> reloadStarted(bool hasHistory, bool engineLoading, const QUrl &pageUrl);
    // Stop: false when nothing loads, and the command then does nothing.
    bool stop(bool engineLoading);

    // ---- The engine's reports --------------------------------------------------------------

    void navigationRequested(const QUrl &url, bool isRedirect, bool isMainFrame);
    void loadStarted(const QUrl &url);
    void loadEnded(LoadStatus status, const QUrl &url);
    void urlChanged(const QUrl &url, bool engineLoading);
    void renderProcessTerminated(bool abnormal, const QUrl &pageUrl);
    // The certificate of the site the open load goes to was refused: the engine fails the load,
    // and when it ends a page of ours takes its place and says why (ShowRefusedPage), reported
    // under the load's address, as the load's own end.
    void certificateRefused();
    // The event loop's next turn after an abnormal termination: the dead page's own end has
    // been reported by then, and the stopped-working page can take its place.
    void renderProcessTerminationSettled();
    // The user chose to stay on the page that asked whether to leave it: the navigation it
    // asked about does not happen, and the engine reports nothing more of it.
    void leaveRefused();

    // What the calls since the last take decided, in order.
    std::vector<Output> takeOutputs();

    // A load is open: DownloadBegin raised, DownloadComplete not yet.
    bool isOpen() const { return m_phase != Phase::Idle; }
    // The engine was handed a load (a command's, or a page of ours) that it has not announced
    // yet. It does within milliseconds, unless it cannot start the process the page needs.
    bool awaitingEngine() const { return m_phase == Phase::AwaitingEngine; }
    // A load is open that has not committed yet.
    bool awaitingCommit() const { return isOpen() && !committed(); }

    // While the stopped-working page stands for a page whose renderer died: that page, which a
    // reload loads again (the page of ours itself has nothing to reload).
    std::optional<QUrl> pageToRecover() const { return m_recover; }

    // The own pages remembered by their data: address, so that Back and Forward to one report
    // the text it stands for; the oldest go when there are more than this.
    static constexpr int OwnPagesKept = 100;

private:
    // Where the open load stands, as the engine has reported it so far.
    enum class Phase {
        Idle, // no load open
        AwaitingEngine, // begun by a command of ours; the engine has not announced it yet
        Announced, // announced by a navigation request; its loadStarted is still due
        Started, // loading, not committed
        Committed, // NavigateComplete2 raised
    };

    // Whether NavigateComplete2 was raised for the open load. A page of ours that takes over a
    // committed load whose renderer died goes through the phases again, but is not reported
    // as committing a second time.
    bool committed() const { return m_phase == Phase::Committed || m_takenOverCommitted; }

    void begin(const QUrl &url);
    // A page of ours takes the open load's place (its renderer died, its certificate was
    // refused): the engine's further reports of the old load are ignored until ours is announced.
    void takeOver(const QString &address);
    void commit(const QUrl &url);
    void close();
    void complete(const QUrl &url);
    void finish();
    QString reported(const QUrl &url) const;
    void post(Output::Kind kind, const QString &text = QString());

    Phase m_phase = Phase::Idle;
    bool m_takenOverCommitted = false; // see committed()
    QUrl m_loadUrl; // the open load's address as the engine knows it (after redirects)
    QUrl m_shownUrl; // the address of the document on show
    std::optional<QString> m_shownAs; // what the events report for a page of ours
    QHash<QString, QString> m_ownPages; // data: URLs of pages of ours -> what they stand for
    std::deque<QString> m_ownPageOrder; // their keys, oldest first
    quint64 m_generation = 0; // counts loads, so a late page of ours never lands on a later one
    std::optional<std::pair<quint64, QString>> m_stoppedPageDue; // generation, address
    std::optional<QUrl> m_recover; // the page whose renderer died, while our page stands for it
    std::optional<quint64> m_refused; // the generation whose certificate was refused
    std::vector<Output> m_outputs;
};

} // namespace host
