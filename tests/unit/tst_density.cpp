// The windows on a screen of double density (run with QT_SCALE_FACTOR=2, and on an X server at
// 192 dpi): every control keeps its design place and size in device-independent pixels, as at
// 96 DPI, and the pictures and pointers are drawn with the screen's pixels, twice as many each
// way, not scaled up.
#include "host/forms/design.h"
#include "host/forms/forms.h"
#include "host/forms/statusbar.h"
#include "main_window/frmmain.h"
#include "tests/fakes/fixture.h"
#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <QToolButton>

namespace x11 = testsupport::x11;
using testsupport::Timeout;

namespace {

// The SVG drawn straight at the given number of device pixels, for a screen of that ratio.
QImage drawn(const QString &svg, int pixels, qreal ratio)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(svg).render(&painter);
    painter.end();
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

class tst_Density : public fakes::WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(qFuzzyCompare(qApp->devicePixelRatio(), 2.0),
            "runs at a device pixel ratio of 2 (QT_SCALE_FACTOR=2, or Xft.dpi 192)");
    }

    void init() { startProgram(); }
    void cleanup() { endProgram(); }

    // One window of each kind: the main window, a fixed dialog, a tool window, a plug-in page.
    void geometry_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("rect"); // at 96 DPI: twips / 15
        // clang-format off
        QTest::newRow("frmMain client")     << "frmMain"     << ""            << QRect(0, 0, 1018, 695);
        QTest::newRow("frmMain Toolbar1")   << "frmMain"     << "Toolbar1"    << QRect(0, 0, 1018, 74);
        QTest::newRow("frmMain Text1")      << "frmMain"     << "Text1"       << QRect(0, 72, 1017, 19);
        QTest::newRow("frmMain Command1")   << "frmMain"     << "Command1"    << QRect(992, 72, 33, 17);
        QTest::newRow("frmMain page area")  << "frmMain"     << "WebBrowser1" << QRect(0, 72, 1025, 617);
        QTest::newRow("frmMain StatusBar2") << "frmMain"     << "StatusBar2"  << QRect(0, 678, 1018, 17);
        QTest::newRow("frmAbout client")    << "frmAbout"    << ""            << QRect(0, 0, 382, 237);
        QTest::newRow("frmAbout picIcon")   << "frmAbout"    << "picIcon"     << QRect(16, 16, 36, 36);
        QTest::newRow("frmAbout rule")      << "frmAbout"    << "Line1(0)"    << QRect(7, 164, 370, 2);
        QTest::newRow("frmAbout cmdOK")     << "frmAbout"    << "cmdOK"       << QRect(283, 175, 84, 23);
        QTest::newRow("frmLinks client")    << "frmLinks"    << ""            << QRect(0, 0, 210, 133);
        QTest::newRow("frmLinks Label2")    << "frmLinks"    << "Label2"      << QRect(8, 56, 193, 73);
        QTest::newRow("frmMurmilo client")  << "frmMurmilo"  << ""            << QRect(0, 0, 313, 181);
        QTest::newRow("frmMurmilo picture") << "frmMurmilo"  << "Picture1"    << QRect(0, 0, 33, 33);
        QTest::newRow("frmMurmilo Command1")<< "frmMurmilo"  << "Command1"    << QRect(216, 136, 89, 33);
        QTest::newRow("frmMurmilo2 Label1") << "frmMurmilo2" << "Label1"      << QRect(16, 8, 281, 113);
        // clang-format on
    }

    void geometry()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QRect, rect);
        auto *form = m_runtime->Show(named(window));
        QVERIFY(form);
        QWidget *widget
            = control.isEmpty() ? form->client() : form->client()->findChild<QWidget *>(control);
        QVERIFY2(widget, qPrintable(control));
        if (control.isEmpty())
            QCOMPARE(widget->size(), rect.size());
        else
            QCOMPARE(widget->geometry(), rect);
    }

    // The toolbar's pictures as its buttons draw them: 64 device pixels for their 32, drawn
    // from the SVG at that size (a 32-pixel picture scaled up would differ from it).
    void toolbarPictures()
    {
        auto *form = static_cast<frmMain *>(m_runtime->Show(named("frmMain")));
        const QList<QToolButton *> buttons = form->Toolbar1->findChildren<QToolButton *>();
        QCOMPARE(buttons.size(), 8);
        for (QToolButton *button : buttons) {
            const QPixmap shown = button->icon().pixmap(button->iconSize(), 2.0);
            QCOMPARE(button->iconSize(), QSize(32, 32));
            QCOMPARE(shown.size(), QSize(64, 64));
            QCOMPARE(shown.devicePixelRatio(), 2.0);
            const QString svg = QStringLiteral(":/toolbar/%1.svg").arg(button->objectName());
            QVERIFY2(QFile::exists(svg), qPrintable(svg));
            QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                drawn(svg, 64, 2.0));
        }
    }

    // The texts as the controls measure them take the room they take at 96 DPI, so none is cut
    // off that is whole there: a density taken for a larger font (a 192-dpi screen read as
    // 192 logical dpi) would double them.
    void textsKeepTheirRoom_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *window : {"frmMain", "frmAbout", "frmLinks", "frmMurmilo", "frmMurmilo2"})
            QTest::newRow(window) << window;
    }

    void textsKeepTheirRoom()
    {
        QFETCH(QString, window);
        auto *form = m_runtime->Show(named(window));
        QVERIFY(QTest::qWaitForWindowExposed(form, Timeout));
        QImage at96(1, 1, QImage::Format_ARGB32);
        at96.setDotsPerMeterX(qRound(96 / 0.0254));
        at96.setDotsPerMeterY(qRound(96 / 0.0254));
        int texts = 0;
        for (QWidget *control : form->client()->findChildren<QWidget *>()) {
            QString text;
            bool wraps = false;
            if (auto *label = qobject_cast<QLabel *>(control)) {
                text = label->text();
                wraps = label->wordWrap();
            } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
                text = button->text();
            } else if (auto *bar = qobject_cast<host::design::StatusBar *>(control)) {
                text = bar->SimpleText();
            }
            if (text.isEmpty() || !control->isVisibleTo(form))
                continue;
            ++texts;
            const QRectF room(control->contentsRect());
            const auto need = [&](const QFontMetricsF &metrics) {
                return wraps ? metrics.boundingRect(room, Qt::TextWordWrap, text).size()
                             : QSizeF(metrics.horizontalAdvance(text), metrics.height());
            };
            const QSizeF here = need(QFontMetricsF(control->font(), control));
            const QSizeF there = need(QFontMetricsF(control->font(), &at96));
            QVERIFY2(
                qAbs(here.width() - there.width()) < 1 && qAbs(here.height() - there.height()) < 1,
                qPrintable(QStringLiteral("%1: %2x%3 here, %4x%5 at 96 DPI")
                               .arg(control->objectName())
                               .arg(here.width())
                               .arg(here.height())
                               .arg(there.width())
                               .arg(there.height())));
        }
        QVERIFY(texts > 0);
    }

    // The program's own pointers are drawn with the screen's pixels: twice as many each way.
    void pointerPictures_data()
    {
        QTest::addColumn<int>("pointer");
        QTest::newRow("pointing hand") << int(host::design::Pointer::PointingHand);
        QTest::newRow("closed hand") << int(host::design::Pointer::ClosedHand);
    }

    void pointerPictures()
    {
        QFETCH(int, pointer);
        const QCursor cursor = host::design::cursor(host::design::Pointer(pointer));
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.pixmap().size(), QSize(64, 64));
        QCOMPARE(cursor.pixmap().devicePixelRatio(), 2.0);
    }

    // The program's own pointers as the X server shows them over the controls: twice the pixels,
    // and the hot spot at the same place of the picture, so at twice its distance from the
    // corner (the fingertip, the middle of the closed hand).
    void pointers_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control"); // empty: the window's background
        QTest::addColumn<QPoint>("at"); // twips of the control, or of the background
        QTest::addColumn<QPoint>("hotSpot"); // on the 32-pixel picture
        // clang-format off
        QTest::newRow("Next")                << "frmMurmilo" << "Command1" << QPoint(600, 240)  << QPoint(12, 1);
        QTest::newRow("Cool Links Label1")   << "frmLinks"   << "Label1"   << QPoint(900, 120)  << QPoint(12, 1);
        QTest::newRow("Murmilo background")  << "frmMurmilo" << ""         << QPoint(4650, 2650) << QPoint(16, 14);
        QTest::newRow("Murmilo Label3")      << "frmMurmilo" << "Label3"   << QPoint(2000, 250) << QPoint(16, 14);
        // clang-format on
    }

    void pointers()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QPoint, at);
        QFETCH(QPoint, hotSpot);
        QVERIFY2(QGuiApplication::platformName() == "xcb" && x11::windowManagerRunning(),
            "runs on an X display with a window manager (support/desktop.sh)");
        auto *form = m_runtime->Show(named(window));
        QVERIFY(QTest::qWaitForWindowActive(form, Timeout));
        QWidget *widget
            = control.isEmpty() ? form->client() : form->client()->findChild<QWidget *>(control);
        QVERIFY2(widget, qPrintable(control));
        const QPoint local(
            host::design::twipsToPixels(at.x()), host::design::twipsToPixels(at.y()));
        QVERIFY(widget->rect().contains(local));
        // Where the window manager put the window, once it has framed it.
        QTRY_COMPARE_WITH_TIMEOUT(
            x11::cardinals(form->winId(), "_NET_FRAME_EXTENTS").size(), 4, Timeout);
        const QPoint onScreen = x11::clientGeometry(form->winId()).topLeft()
            + widget->mapTo(form, local) * form->devicePixelRatio();
        x11::movePointer(onScreen);
        QTRY_COMPARE_WITH_TIMEOUT(x11::pointerImage().size, QSize(64, 64), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(x11::pointerImage().hotSpot, hotSpot * 2, Timeout);
    }
};

QTEST_MAIN(tst_Density)
#include "tst_density.moc"
