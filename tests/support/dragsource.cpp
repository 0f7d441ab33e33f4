// A program the tests drag from, as a user drags a file from a file manager or a link from
// another browser: XDND between two programs of the X server. Its window shows what it holds;
// a press of the left button moved in it starts a drag of the addresses it was given (as
// text/uri-list and as text). It prints "ready WINDOW" once its window is on the screen and
// "ended ACTION" when the drag is over, the action the target took (0 for none); it runs until
// it is ended.
//
//   quenzar1_dragsource [--at X,Y] ADDRESS...
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <cstdio>

namespace {

class Source : public QLabel
{
public:
    explicit Source(const QList<QUrl> &urls)
        : m_urls(urls)
    {
        QStringList names;
        for (const QUrl &url : urls)
            names << url.toString();
        setText(names.join('\n'));
        setWindowTitle(QStringLiteral("Drag source"));
        setMargin(20);
        setMinimumSize(300, 150);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { m_pressed = event->position().toPoint(); }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragging || !(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressed).manhattanLength()
                < QApplication::startDragDistance())
            return;
        m_dragging = true;
        auto *mime = new QMimeData;
        mime->setUrls(m_urls);
        QStringList text;
        for (const QUrl &url : std::as_const(m_urls))
            text << url.toString();
        mime->setText(text.join('\n'));
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        const Qt::DropAction action
            = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        // The drop's target asks for the data once the drag is over here: the program stays, as
        // a file manager does, until it is ended.
        std::printf("ended %d\n", int(action));
        std::fflush(stdout);
    }

private:
    QList<QUrl> m_urls;
    QPoint m_pressed;
    bool m_dragging = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    QPoint at(-1, -1);
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--at")) {
        const QStringList xy = arguments.at(1).split(',');
        at = QPoint(xy.value(0).toInt(), xy.value(1).toInt());
        arguments = arguments.mid(2);
    }
    QList<QUrl> urls;
    for (const QString &argument : std::as_const(arguments))
        urls << QUrl(argument);
    Source source(urls);
    if (at.x() >= 0)
        source.move(at);
    source.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &source, [&] {
        if (!source.windowHandle() || !source.windowHandle()->isExposed())
            return;
        poll.stop();
        std::printf("ready %llu\n", static_cast<unsigned long long>(source.winId()));
        std::fflush(stdout);
    });
    poll.start(20);
    return app.exec();
}
