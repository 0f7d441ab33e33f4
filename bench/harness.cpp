#include "bench/harness.h"

#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace bench {

namespace {

qint64 monotonicNs()
{
    // CLOCK_MONOTONIC in libstdc++, as in Python's time.monotonic_ns().
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

[[noreturn]] void usage(const QString &mistake)
{
    std::fprintf(stderr,
        "%s\nusage: %s [--navigations N] [--mark K]... [--gap MS] [--end-limit MS] [--echo]\n"
        "       URL [URL2]\n"
        "  Loads URL once the window is shown, then makes N navigations alternating\n"
        "  URL2 and URL, and prints its moments (see bench/harness.h). --echo: waits\n"
        "  for a typed key's character on the screen instead.\n",
        qPrintable(mistake), qPrintable(QCoreApplication::applicationName()));
    std::exit(64);
}

int number(const QStringList &arguments, int &i)
{
    bool ok = false;
    const int n = i + 1 < arguments.size() ? arguments.at(++i).toInt(&ok) : 0;
    if (!ok || n < 0)
        usage(QStringLiteral("%1 needs a number").arg(arguments.at(i)));
    return n;
}

// Taken before main() runs.
const qint64 launchNs = [] {
    bool ok = false;
    const qint64 given = qEnvironmentVariable("BENCH_LAUNCH_NS").toLongLong(&ok);
    return ok ? given : monotonicNs();
}();

} // namespace

double sinceLaunch()
{
    return double(monotonicNs() - launchNs) / 1e6;
}

void report(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void phase(const char *name)
{
    report(QStringLiteral("phase %1 %2").arg(QLatin1String(name)).arg(sinceLaunch(), 0, 'f', 1));
}

Options Options::parse(const QStringList &arguments)
{
    Options o;
    QStringList urls;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--navigations"))
            o.navigations = number(arguments, i);
        else if (a == QLatin1String("--mark"))
            o.marks << number(arguments, i);
        else if (a == QLatin1String("--gap"))
            o.gapMs = number(arguments, i);
        else if (a == QLatin1String("--end-limit"))
            o.endLimitMs = number(arguments, i);
        else if (a == QLatin1String("--echo"))
            o.echo = true;
        else if (a.startsWith(QLatin1String("--")))
            usage(QStringLiteral("unknown option %1").arg(a));
        else
            urls << a;
    }
    if (urls.isEmpty() || urls.size() > 2)
        usage(QStringLiteral("one or two URLs, please"));
    o.first = QUrl(urls.at(0));
    o.second = QUrl(urls.value(1, urls.at(0)));
    if (!o.first.isValid() || !o.second.isValid())
        usage(QStringLiteral("not a URL"));
    return o;
}

void Application::whenShown(QWidget *window, std::function<void()> shown)
{
    m_window = window;
    m_shown = std::move(shown);
}

void Application::whenEchoed(QLineEdit *field, std::function<void()> echoed)
{
    m_field = field;
    m_fieldText = field->text();
    m_fieldDrawn = false;
    m_echoed = std::move(echoed);
    field->installEventFilter(this);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // The event may be gone after dispatch when it was posted; its type is read before.
    const bool expose = event->type() == QEvent::Expose;
    ++m_depth;
    const bool result = QApplication::notify(receiver, event);
    --m_depth;
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    if (expose && handle && receiver == handle && handle->isExposed() && m_shown) {
        const auto shown = std::move(m_shown);
        m_shown = nullptr;
        shown();
    }
    if (m_depth == 0 && m_fieldDrawn && m_echoed) {
        const auto echoed = std::move(m_echoed);
        m_echoed = nullptr;
        echoed();
    }
    return result;
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    if (m_field && watched == m_field && event->type() == QEvent::Paint
        && m_field->text() != m_fieldText)
        m_fieldDrawn = true;
    return QApplication::eventFilter(watched, event);
}

Sequence::Sequence(const Options &options, Prepare prepare, Go go, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_prepare(std::move(prepare))
    , m_startLoad(std::move(go))
    , m_stdin(STDIN_FILENO, QSocketNotifier::Read)
{
    m_go.setSingleShot(true);
    // A coarse timer may fire 5% early: 15 ms before a click due 300 ms after the window shows.
    m_go.setTimerType(Qt::PreciseTimer);
    connect(&m_go, &QTimer::timeout, this, &Sequence::go);
    m_stepLimit.setSingleShot(true);
    connect(&m_stepLimit, &QTimer::timeout, this, &Sequence::timedOut);
    m_totalLimit.setSingleShot(true);
    connect(&m_totalLimit, &QTimer::timeout, this, &Sequence::timedOut);
    m_totalLimit.start(m_options.totalLimitMs);
    connect(&m_stdin, &QSocketNotifier::activated, this, &Sequence::readCommands);
}

void Sequence::shown()
{
    report(QStringLiteral("shown %1").arg(sinceLaunch(), 0, 'f', 1));
    if (m_options.echo) {
        waitFor(Waiting::Echo, m_options.stepLimitMs);
        return;
    }
    // The first click is due a gap after this moment, as a user's click would come: one that
    // comes while the program is still busy (starting its engine) waits for it, and no longer.
    m_go.start(m_options.gapMs);
    // The address goes in out of the expose handling, as a user's first input would.
    QTimer::singleShot(0, this, &Sequence::prepare);
}

void Sequence::echoed()
{
    if (m_waiting != Waiting::Echo)
        return;
    m_stepLimit.stop();
    m_waiting = Waiting::Nothing;
    report(QStringLiteral("echo %1").arg(sinceLaunch(), 0, 'f', 1));
    end();
}

void Sequence::start()
{
    // The next address goes in first and the timed start follows a gap later, as a user types
    // and then clicks: whatever the typing left to repaint is done before the click. The gap is
    // counted from before the typing, so a short typing does not move the click.
    m_go.start(m_options.gapMs);
    prepare();
}

void Sequence::prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    m_prepare(m_index % 2 == 1 ? m_options.second : m_options.first);
}

void Sequence::go()
{
    prepare(); // a click due before the event loop came to the typing
    m_prepared = false;
    m_waiting = Waiting::Load;
    m_stepLimit.start(m_options.stepLimitMs);
    if (m_index == 0)
        report(QStringLiteral("go %1").arg(sinceLaunch(), 0, 'f', 1));
    m_loadClock.start();
    m_startLoad();
}

void Sequence::finished()
{
    if (m_waiting != Waiting::Load)
        return;
    const qint64 ns = m_loadClock.nsecsElapsed();
    m_waiting = Waiting::Nothing;
    m_stepLimit.stop();
    if (m_index == 0)
        report(QStringLiteral("loaded %1").arg(sinceLaunch(), 0, 'f', 1));
    else
        report(QStringLiteral("nav %1 %2").arg(m_index).arg(double(ns) / 1e6, 0, 'f', 2));
    if (m_options.marks.contains(m_index) && !m_stdinClosed) {
        report(QStringLiteral("mark %1").arg(m_index));
        waitFor(Waiting::Continue, 2 * m_options.stepLimitMs);
    } else {
        afterLoad();
    }
}

void Sequence::afterLoad()
{
    if (m_index < m_options.navigations) {
        ++m_index;
        // Out of the signal that ended the load.
        QTimer::singleShot(0, this, &Sequence::start);
    } else {
        end();
    }
}

void Sequence::end()
{
    report(QStringLiteral("done"));
    if (m_stdinClosed)
        command("quit");
    else
        waitFor(Waiting::Quit, m_options.endLimitMs);
}

void Sequence::waitFor(Waiting what, int limitMs)
{
    m_waiting = what;
    m_stepLimit.start(limitMs);
}

void Sequence::readCommands()
{
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        // Closed: the run script has what it wanted, is gone, or never meant to answer (run by
        // hand from /dev/null): the program goes on without pauses and ends once done.
        m_stdin.setEnabled(false);
        m_stdinClosed = true;
        if (m_waiting == Waiting::Quit)
            command("quit");
        else if (m_waiting == Waiting::Continue)
            command("continue");
        return;
    }
    m_pending.append(buffer, n);
    for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QByteArray line = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        command(line);
    }
}

void Sequence::command(const QByteArray &line)
{
    if (line == "quit") {
        m_stepLimit.stop();
        m_totalLimit.stop();
        QCoreApplication::exit(0);
    } else if (line == "continue" && m_waiting == Waiting::Continue) {
        m_stepLimit.stop();
        m_waiting = Waiting::Nothing;
        afterLoad();
    }
}

void Sequence::timedOut()
{
    report(QStringLiteral("timeout %1").arg(m_index));
    QCoreApplication::exit(2);
}

} // namespace bench
