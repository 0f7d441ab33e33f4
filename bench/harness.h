#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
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
    int stepLimitMs = 30000; // one load may take this long, a pause twice that
    int endLimitMs = 60000; // from "done" to the run script's "quit"
    int totalLimitMs = 900000;
    // Instead of the loads: wait for a key the run script types into the focused line edit
    // and report the moment its character is on the screen.
    bool echo = false;

    // Parses "[--navigations N] [--mark K]... [--gap MS] [--end-limit MS] [--echo] URL [URL2]";
    // prints the usage and exits on a mistake.
    static Options parse(const QStringList &arguments);
};

// The application, which reports the end of the first expose of a window: Qt widgets paint and
// flush an exposed window inside the handling of its Expose event, so the moment after it is the
// moment the window's first picture is on screen. The window is followed by its widget: a page
// view inside makes Qt replace the widget's native window with an OpenGL one at first show.
//
// It also sees a line edit's first picture with a new text on the screen: the picture is drawn
// and flushed inside the handling of the window's update request, so once a paint of the line
// edit with a text other than the one it had is done and the event loop is back at its top, the
// character is on the screen.
class Application : public QApplication
{
public:
    using QApplication::QApplication;

    void whenShown(QWidget *window, std::function<void()> shown);
    void whenEchoed(QLineEdit *field, std::function<void()> echoed);
    bool notify(QObject *receiver, QEvent *event) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_shown;
    QPointer<QLineEdit> m_field;
    QString m_fieldText;
    bool m_fieldDrawn = false;
    std::function<void()> m_echoed;
    int m_depth = 0;
};

// Drives the loads the options ask for and reports them: "shown MS", "go MS" (the first load's
// timed start) and "loaded MS" from the launch, then "nav I MS" for each navigation (from its go to
// its end), "mark I" where the run script may measure (it answers "continue"), and "done" once the
// last load ended, after which the program ends when stdin closes or says "quit". With --echo it
// reports "shown MS", then "echo MS" once the key's character is drawn, and "done". Every wait is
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
    // The typed key's character is on the screen (--echo).
    void echoed();

private:
    enum class Waiting { Nothing, Load, Echo, Continue, Quit };

    void start();
    void prepare();
    void go();
    void afterLoad();
    void end();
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
    bool m_prepared = false; // the next load's address is in
    QTimer m_stepLimit;
    QTimer m_totalLimit;
    QSocketNotifier m_stdin;
    QByteArray m_pending;
    bool m_stdinClosed = false;
};

} // namespace bench
