#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>

// What the bare view and the driver share, so that both measure their moments the same way and
// speak the same line protocol to the run script.
namespace bench {

// Milliseconds since the launch, on CLOCK_MONOTONIC (Python's time.monotonic_ns() reads the same
// clock). The run script passes the launch time in BENCH_LAUNCH_NS, taken just before it starts
// the program; run by hand, without it, the time counts from the program's static
// initialisation.
double sinceLaunch();

// One line on stdout, flushed at once: the run script reads the moments as they happen.
void report(const QString &line);
// "phase NAME MS": a moment of the start-up, for the run script's breakdown of it.
void phase(const char *name);

struct Options
{
    QUrl first;
    QUrl second; // alternated with first in the navigations after the first load
    int navigations = 0; // after the first load
    QList<int> marks; // after these navigations, pause for the run script
    int gapMs = 20; // from the end of one load (or the window shown) to the next timed start
    int stepLimitMs = 30000; // one load may take this long, a pause or the end wait twice that
    int totalLimitMs = 900000;

    // Parses "[--navigations N] [--mark K]... [--gap MS] URL [URL2]"; prints the usage and
    // exits on a mistake.
    static Options parse(const QStringList &arguments);
};

// The application, which reports the end of the first expose of a window: Qt widgets paint and
// flush an exposed window inside the handling of its Expose event, so the moment after it is the
// moment the window's first picture is on screen. The window is followed by its widget: a page
// view inside makes Qt replace the widget's native window with an OpenGL one at first show.
class Application : public QApplication
{
public:
    using QApplication::QApplication;

    void whenShown(QWidget *window, std::function<void()> shown);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_shown;
};

// Drives the loads the options ask for and reports them: "shown MS", "go MS" (the first load's
// timed start) and "loaded MS" from the launch, then "nav I MS" for each navigation (from its go to
// its end), "mark I" where the run script may measure (it answers "continue"), and "done" once the
// last load ended, after which the program ends when stdin closes or says "quit". Every wait is
// bounded: a load that never ends, a run script that never answers or the whole run overrunning end
// the program with "timeout".
class Sequence : public QObject
{
    Q_OBJECT

public:
    // prepare: whatever precedes the timed part (typing the address); go: the timed start.
    using Prepare = std::function<void(const QUrl &url)>;
    using Go = std::function<void()>;

    Sequence(const Options &options, Prepare prepare, Go go, QObject *parent = nullptr);

    // The window is on screen: reports it and starts the first load.
    void shown();
    // The program's end of the current load.
    void finished();

private:
    enum class Waiting { Nothing, Load, Continue, Quit };

    void start();
    void go();
    void afterLoad();
    void waitFor(Waiting what, int limitMs);
    void readCommands();
    void command(const QByteArray &line);
    void timedOut();

    Options m_options;
    Prepare m_prepare;
    Go m_startLoad;
    QTimer m_go;
    int m_index = 0; // 0: the first load; then the navigation's number
    QElapsedTimer m_loadClock;
    Waiting m_waiting = Waiting::Nothing;
    QTimer m_stepLimit;
    QTimer m_totalLimit;
    QSocketNotifier m_stdin;
    QByteArray m_pending;
    bool m_stdinClosed = false;
};

} // namespace bench
