// The main window read back against its design: settings, controls, toolbar, menus and the
// state it starts in.
#include "host/forms/commandbutton.h"
#include "host/forms/design.h"
#include "host/forms/forms.h"
#include "host/forms/toolbar.h"
#include "main_window/frmmain.h"
#include "tests/fakes/fixture.h"
#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

using host::design::designRect;
namespace x11 = testsupport::x11;
using testsupport::Timeout;

namespace {

// Counts a widget's paint events, and remembers the count when a release reached it.
class Paints : public QObject
{
public:
    explicit Paints(QWidget *widget) { widget->installEventFilter(this); }

    int count = 0;
    int atRelease = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease)
            atRelease = count;
        return false;
    }
};

// The inside of the button's face, as the X server shows it and as the button draws itself now.
QImage face(const QImage &image)
{
    return image.copy(image.rect().adjusted(5, 5, -5, -5));
}

} // namespace

class tst_frmMain : public fakes::WindowTest
{
    Q_OBJECT

private slots:
    void init()
    {
        startProgram();
        m_form = m_runtime->Show<frmMain>();
        QVERIFY(QTest::qWaitForWindowExposed(m_form, Timeout));
    }

    void cleanup() { endProgram(); }

    void startsAsDesigned()
    {
        QVERIFY(m_form->isMaximized());
        QCOMPARE(m_form->Caption(), QString("--==[ Quenzar1 ]==--"));
        QCOMPARE(m_form->StatusBar2->SimpleText(), QString("Quenzar1. Ready for Input."));
        QCOMPARE(m_form->Text1->text(), QString("http://"));
        QVERIFY(!m_form->windowIcon().isNull());
        // No page is loaded at start.
        QVERIFY(m_services->browser()->log.isEmpty());
    }

    // Controls in twips, measured from the client area or, for Command2 and Label2, from the
    // toolbar that holds them. The two docked bars are read at the design's client size.
    void controlGeometry_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("StatusBar2") << "StatusBar2" << QRect(0, 10170, 15270, 255);
        QTest::newRow("Command1") << "Command1" << QRect(14880, 1080, 495, 255);
        QTest::newRow("Combo1") << "Combo1" << QRect(9360, 0, 1455, 315);
        QTest::newRow("Text1") << "Text1" << QRect(0, 1080, 15255, 285);
        QTest::newRow("WebBrowser1") << "WebBrowser1" << QRect(0, 1080, 15375, 9255);
        QTest::newRow("Toolbar1") << "Toolbar1" << QRect(0, 0, 15270, 1110);
        QTest::newRow("Command2") << "Command2" << QRect(6600, 0, 2295, 1155);
        QTest::newRow("Label2") << "Label2" << QRect(6120, 3120, 9495, 255);
        QTest::newRow("StatusBar1") << "StatusBar1" << QRect(8880, 240, 6375, 735);
    }

    void controlGeometry()
    {
        QFETCH(QString, control);
        QFETCH(QRect, rect);
        m_form->showNormal();
        m_form->client()->resize(
            host::design::twipsToPixels(15270), host::design::twipsToPixels(10425));
        auto *widget = m_form->findChild<QWidget *>(control);
        QVERIFY(widget);
        QCOMPARE(designRect(widget), rect);
    }

    // Only the two docked bars follow the window's width; nothing else moves or stretches.
    void dockedBarsFollowTheWidth()
    {
        m_form->showNormal();
        m_form->client()->resize(
            host::design::twipsToPixels(19500), host::design::twipsToPixels(12000));
        QCOMPARE(designRect(m_form->Toolbar1), QRect(0, 0, 19500, 1110));
        QCOMPARE(designRect(m_form->StatusBar2), QRect(0, 12000 - 255, 19500, 255));
        QCOMPARE(designRect(m_form->WebBrowser1), QRect(0, 1080, 15375, 9255));
        QCOMPARE(designRect(m_form->Text1), QRect(0, 1080, 15255, 285));
    }

    void stackingOfOverlaps()
    {
        // A widget later among its siblings lies above an earlier one.
        const QObjectList order = m_form->client()->children();
        const auto above = [&](QWidget *upper, QWidget *lower) {
            return order.indexOf(upper) > order.indexOf(lower);
        };
        QVERIFY(above(m_form->Text1, m_form->Toolbar1));
        QVERIFY(above(m_form->Command1, m_form->Text1));
        QVERIFY(above(m_form->Text1, m_form->WebBrowser1));
        QVERIFY(above(m_form->StatusBar2, m_form->WebBrowser1));
        QVERIFY(above(m_form->StatusBar1, m_form->Toolbar1));
        // Command2 is cut by the toolbar's lower edge, Label2 lies wholly below it.
        QCOMPARE(m_form->Command2->parentWidget(), m_form->Toolbar1);
        QVERIFY(m_form->Command2->geometry().bottom() > m_form->Toolbar1->height());
        QVERIFY(m_form->Label2->geometry().top() > m_form->Toolbar1->height());
        QVERIFY(m_form->Label2->visibleRegion().isEmpty());
        QVERIFY(!m_form->Combo1->isVisible());
        QCOMPARE(m_form->Combo1->currentText(), QString("Combo1"));
        QCOMPARE(m_form->Label2->text(), QString("ff"));
    }

    void colours_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<uint>("value");
        QTest::newRow("Text1 back") << "Text1" << int(QPalette::Base) << 0x80000007u;
        QTest::newRow("Text1 text") << "Text1" << int(QPalette::Text) << 0x80000005u;
        QTest::newRow("GO! back") << "Command1" << int(QPalette::Button) << 0x80000000u;
    }

    void colours()
    {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(uint, value);
        auto *widget = m_form->findChild<QWidget *>(control);
        QVERIFY(widget);
        QCOMPARE(widget->palette().color(QPalette::ColorRole(role)), host::design::colour(value));
        if (role == QPalette::Base) {
            // And it is what the box shows where no text is.
            m_form->Text1->clear();
            const QImage shot = widget->grab().toImage();
            QCOMPARE(QColor(shot.pixel(shot.width() - 6, shot.height() / 2)),
                host::design::colour(value));
        }
    }

    // The window's background shows where no control stands; its colours are not handed down.
    void windowBackground()
    {
        m_form->showNormal();
        m_form->client()->resize(
            host::design::twipsToPixels(20000), host::design::twipsToPixels(12000));
        const QImage shot = m_form->client()->grab().toImage();
        const QPoint beyondPageArea(
            host::design::twipsToPixels(19000), host::design::twipsToPixels(11000));
        QCOMPARE(QColor(shot.pixel(beyondPageArea)), host::design::colour(0x80000012));
        QCOMPARE(m_form->Toolbar1->palette().color(QPalette::Window),
            QApplication::palette().color(QPalette::Window));
        QCOMPARE(m_form->StatusBar2->palette().color(QPalette::WindowText),
            QApplication::palette().color(QPalette::WindowText));
    }

    void pointersAndFonts()
    {
        QCOMPARE(m_form->client()->cursor().hotSpot(), QPoint(16, 14));
        QCOMPARE(m_form->Command1->cursor().hotSpot(), QPoint(12, 1));
        QCOMPARE(m_form->Text1->cursor().shape(), Qt::IBeamCursor);
        QVERIFY(!m_form->client()->cursor().pixmap().isNull());
        // The designer's face is not installed here: what is drawn is its substitute.
        const QFontInfo font(m_form->Command2->font());
        QVERIFY2(QStringList({"Liberation Sans", "DejaVu Sans"}).contains(font.family()),
            qPrintable(font.family()));
        QCOMPARE(font.pointSizeF(), 13.5);
        QCOMPARE(font.weight(), int(QFont::Normal));
        QCOMPARE(m_form->Command1->text(), QString("GO!"));
        QVERIFY(!m_form->Command1->isDefault() && !m_form->Command1->autoDefault());
        QCOMPARE(m_form->Command2->text(), QString("Lanch AllAdvantage Mode!"));
        QCOMPARE(m_form->Text1->toolTip(), QString("Address Bar"));
        QVERIFY(m_form->StatusBar1->SimpleText().contains("0.1"));
    }

    void tabOrder()
    {
        QStringList order;
        QWidget *first = m_form->Toolbar1->buttonWidget("keyBack");
        QWidget *w = first;
        do {
            if (w->isVisibleTo(m_form) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled())
                order << w->objectName();
            w = w->nextInFocusChain();
        } while (w != first);
        QCOMPARE(order,
            QStringList({"keyBack", "keyForward", "keyReload", "keyHome", "keySearch", "keyPron",
                "keyStop", "keyClear", "WebBrowser1", "Text1", "Command1", "Command2"}));
    }

    // What the mouse does on the window, done from the keyboard alone, starting where the
    // focus is when the window opens (the page area): the toolbar's buttons and GO! by Tab and
    // Space, the menus by F10 and the arrows.
    void keyboardAlone_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("GO! by Space") << "Tab Tab Space" << QStringList {"Navigate(http://)"};
        QTest::newRow("Back, after GO! and Lanch")
            << "Tab Tab Tab Tab Space" << QStringList {"GoBack"};
        QTest::newRow("Stop, backwards") << "Shift+Tab Shift+Tab Space" << QStringList {"Stop"};
        QTest::newRow("Refresh Page by F10") << "F10 Right Down Return" << QStringList {"Refresh"};
        QTest::newRow("Back by F10, leftwards")
            << "F10 Left Left Down Return" << QStringList {"GoBack"};
        QTest::newRow("F10 from the address box")
            << "Tab F10 Left Left Up Up Up Return" << QStringList {"GoHome"};
        QTest::newRow("F10 and Escape") << "F10 Down Escape Escape" << QStringList();
    }

    void keyboardAlone()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, calls);
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form, Timeout));
        QCOMPARE(QApplication::focusWidget(), m_form->WebBrowser1);
        for (const QString &key : keys.split(' ')) {
            const QKeyCombination k = QKeySequence(key)[0];
            QWidget *to = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                            : QApplication::focusWidget();
            QVERIFY2(to, qPrintable(key));
            QTest::keyClick(to, k.key(), k.keyboardModifiers());
        }
        QCOMPARE(m_services->browser()->log, calls);
        QVERIFY(!QApplication::activePopupWidget());
    }

    // GO! draws its release with the rest of the turn: the click's handler has started the
    // navigation before the button is painted up again, and then the screen shows it up. The
    // click and the key come through the X server.
    void goDrawsItsReleaseAfterTheClick_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("mouse") << false;
        QTest::newRow("Space") << true;
    }

    void goDrawsItsReleaseAfterTheClick()
    {
        QFETCH(bool, byKey);
        auto *go = m_form->Command1;
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form, Timeout));
        Paints paints(go);
        int paintsAtClick = -1;
        QStringList callsAtClick;
        QObject context;
        connect(go, &QAbstractButton::clicked, &context, [&] {
            paintsAtClick = paints.count;
            callsAtClick = m_services->browser()->log;
        });
        if (byKey) {
            go->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(go->hasFocus(), Timeout);
            x11::key("space");
        } else {
            x11::click(go->mapToGlobal(go->rect().center()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(paintsAtClick >= 0, Timeout);
        QVERIFY(paints.atRelease >= 0);
        QCOMPARE(paintsAtClick, paints.atRelease);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_services->browser()->log, QStringList {"Navigate(http://)"}, Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(paints.count > paintsAtClick, Timeout);
        QVERIFY(!go->isDown());
        const QPoint at = go->mapToGlobal(QPoint(0, 0));
        QTRY_COMPARE_WITH_TIMEOUT(
            face(go->screen()
                     ->grabWindow(0, at.x(), at.y(), go->width(), go->height())
                     .toImage()
                     .convertToFormat(QImage::Format_RGB32)),
            face(go->grab().toImage().convertToFormat(QImage::Format_RGB32)), Timeout);
    }

    void toolbarButtons()
    {
        const QStringList expected = {
            "Back|keyBack|Go back a page",
            "Forward|keyForward|Go forward a page",
            "Reload|keyReload|Reload the current page",
            "Home|keyHome|Go to the home page",
            "Search|keySearch|Go to the search page",
            "Pr0n|keyPron|Pr0n...",
            "Stop|keyStop|Stop loading current page",
            "Clear All|keyClear|Clear Address Box and Browser Window",
        };
        QStringList actual;
        int left = 0;
        for (const host::design::Button &b : m_form->Toolbar1->buttons()) {
            actual << b.Caption + "|" + b.Key + "|" + b.ToolTip;
            QCOMPARE(b.Image, b.Key);
            QToolButton *widget = m_form->Toolbar1->buttonWidget(b.Key);
            QCOMPARE(widget->text(), b.Caption);
            QCOMPARE(widget->toolTip(), b.ToolTip);
            QCOMPARE(widget->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QVERIFY(!widget->icon().pixmap(32).toImage().isNull());
            QCOMPARE(designRect(widget), QRect(left, 0, 825, 1020));
            left += 825;
        }
        QCOMPARE(actual, expected);
        QCOMPARE(left, 6600);
        // Each button shows its own picture, drawn (not blank), and no two buttons look alike.
        QList<QImage> shown;
        for (const host::design::Button &b : m_form->Toolbar1->buttons()) {
            const QImage image = m_form->Toolbar1->buttonWidget(b.Key)
                                     ->icon()
                                     .pixmap(32)
                                     .toImage()
                                     .convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(image,
                host::design::picture(":/toolbar/" + b.Key + ".svg")
                    .toImage()
                    .convertToFormat(QImage::Format_ARGB32));
            int drawn = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    drawn += qAlpha(image.pixel(x, y)) > 0;
            }
            QVERIFY2(drawn > 32, qPrintable(b.Key + " shows a blank picture"));
            for (const QImage &other : shown)
                QVERIFY2(image != other, qPrintable(b.Key + " looks like another button"));
            shown << image;
        }
    }

    void menuTree()
    {
        QStringList tree;
        std::function<void(const QList<QAction *> &, const QString &)> walk;
        walk = [&](const QList<QAction *> &actions, const QString &indent) {
            for (QAction *a : actions) {
                tree << indent + a->objectName() + " " + a->text();
                QVERIFY(a->isEnabled() && a->isVisible() && !a->isCheckable());
                QVERIFY(a->shortcut().isEmpty());
                if (a->menu())
                    walk(a->menu()->actions(), indent + "  ");
            }
        };
        walk(m_form->menuBar()->actions(), QString());
        const QStringList expected = {
            "FileMnu File",
            "  NewMnu New",
            "    BrowserWindowMnu Browser Window",
            "  OpenPageMnu Open Local URL",
            "  CrapModeMnu Crap Mode",
            "  ExitMnu Exit",
            "ViewMnu View",
            "  ZeffoMnu Zeffo!",
            "  RefreshPageMnu Refresh Page",
            "  SkinsMnu Skins...",
            "NavigateMnu Navigate",
            "  ForwardMnu Forward",
            "  BackMnu Back",
            "  ReloadMnu Reload",
            "  HomeMnu Home",
            "  SearchMnu Search",
            "  CoolLinksMnu Cool Links",
            "QuenzarMnu Quenzar",
            "  HelpMnu Help...",
            "  MemberServicesMnu Member Services",
            "  PluginsMnu Plugins",
            "  AboutMnu About",
        };
        QCOMPARE(tree, expected);
    }

    void commonDialogSettings()
    {
        QCOMPARE(m_form->CommonDialog1.DefaultExt, QString("html"));
        QCOMPARE(m_form->CommonDialog1.DialogTitle, QString("Open Local URL..."));
        QCOMPARE(m_form->CommonDialog1.Filter, QString("HTML Files | *.html"));
        QCOMPARE(m_form->CommonDialog1.InitDir, QString("\"C:\\\""));
        QCOMPARE(m_form->CommonDialog1.InitDir.size(), 5);
        QVERIFY(m_form->CommonDialog1.FileName.isEmpty());
    }

    void enterInTheAddressBoxStartsNothing()
    {
        m_form->Text1->setFocus();
        QTest::keyClick(m_form->Text1, Qt::Key_Return);
        QTest::keyClick(m_form->Text1, Qt::Key_Enter);
        QVERIFY(m_services->browser()->log.isEmpty());
        QCOMPARE(m_form->StatusBar2->SimpleText(), QString("Quenzar1. Ready for Input."));
    }

    void exitAndTheCloseBoxEndTheProgram_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Exit") << false;
        QTest::newRow("close box") << true;
    }

    void exitAndTheCloseBoxEndTheProgram()
    {
        QFETCH(bool, closeBox);
        if (closeBox)
            QVERIFY(m_form->close());
        else
            m_form->ExitMnu->trigger();
        QCOMPARE(m_services->ends, 1);
        QVERIFY(m_services->msgBoxes.isEmpty());
    }

    // Restored, the window keeps the design's size whatever edge or corner of its frame the user
    // drags through the window manager, while the button is held and after; the size the
    // window manager keeps for it is read back by maximizing and restoring it.
    void restoredBorderIsFixed_data()
    {
        QTest::addColumn<QString>("grip");
        QTest::addColumn<QPoint>("by");
        QTest::newRow("bottom-right corner outwards") << "bottom right" << QPoint(150, 100);
        QTest::newRow("bottom-right corner inwards") << "bottom right" << QPoint(-250, -200);
        QTest::newRow("bottom-left corner outwards") << "bottom left" << QPoint(-150, 100);
        QTest::newRow("bottom edge up") << "bottom" << QPoint(0, -200);
        QTest::newRow("right border outwards") << "right" << QPoint(160, 0);
        QTest::newRow("left border inwards") << "left" << QPoint(300, 0);
    }

    void restoredBorderIsFixed()
    {
        QFETCH(QString, grip);
        QFETCH(QPoint, by);
        maximizedOnDesktop();
        if (QTest::currentTestFailed())
            return;
        const WId id = m_form->winId();
        toggleMaximizedByTitleBar(false);
        if (QTest::currentTestFailed())
            return;
        const QRect frame = x11::frameGeometry(id);
        const QSize restored = x11::clientGeometry(id).size();
        QCOMPARE(restored, designSize());

        QPoint from;
        if (grip == "bottom right")
            from = frame.bottomRight() - QPoint(2, 2);
        else if (grip == "bottom left")
            from = frame.bottomLeft() + QPoint(2, -2);
        else if (grip == "bottom")
            from = QPoint(frame.center().x(), frame.bottom() - 1);
        else if (grip == "right")
            from = QPoint(frame.right(), frame.center().y());
        else
            from = QPoint(frame.left(), frame.center().y());
        QSize held;
        x11::drag(from, from + by, [&] { held = x11::clientGeometry(id).size(); });
        QCOMPARE(held, restored);
        QCOMPARE(x11::clientGeometry(id).size(), restored);

        toggleMaximizedByTitleBar(true);
        toggleMaximizedByTitleBar(false);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(x11::frameGeometry(id), frame);
        QTRY_COMPARE_WITH_TIMEOUT(m_form->geometry().size(), restored, Timeout);
    }

    // Maximized and restored by a double click on the title bar, and by the program: maximized it
    // fills the screen, restored it has the design's size, centred.
    void maximizeAndRestore()
    {
        maximizedOnDesktop();
        if (QTest::currentTestFailed())
            return;
        const WId id = m_form->winId();
        const QRect screen = m_form->screen()->availableGeometry();
        for (const bool byTitleBar : {true, false}) {
            if (byTitleBar)
                toggleMaximizedByTitleBar(false);
            else
                m_form->showNormal();
            QTRY_VERIFY_WITH_TIMEOUT(!maximizedOnServer(id), Timeout);
            QTRY_COMPARE_WITH_TIMEOUT(x11::clientGeometry(id).size(), designSize(), Timeout);
            // Centred a moment after it is first restored, once the frame's size is known.
            QTRY_VERIFY_WITH_TIMEOUT(
                (x11::frameGeometry(id).center() - screen.center()).manhattanLength() <= 2,
                Timeout);
            if (byTitleBar)
                toggleMaximizedByTitleBar(true);
            else
                m_form->showMaximized();
            QTRY_VERIFY_WITH_TIMEOUT(maximizedOnServer(id), Timeout);
            QTRY_COMPARE_WITH_TIMEOUT(x11::frameGeometry(id), screen, Timeout);
            QTRY_VERIFY_WITH_TIMEOUT(m_form->isMaximized(), Timeout);
        }
    }

    // The address box keeps one level of undo, as the design's text box does: Ctrl+Z takes back
    // the last edit and nothing before it. Typed, clicked and undone as the user does.
    void addressBoxUndoesOneEdit_data()
    {
        QTest::addColumn<QStringList>("keys"); // "type:text" types, anything else is a key
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("undone");
        QTest::newRow("typed after a move of the cursor")
            << QStringList {"ctrl+a", "type:abc", "Home", "type:x"} << "xabc"
            << "abc";
        QTest::newRow("deleted after typing")
            << QStringList {"End", "type:abc", "BackSpace", "BackSpace"} << "http://a"
            << "http://abc";
        QTest::newRow("typed over a selection, after typing")
            << QStringList {"End", "type:one", "shift+Home", "type:two"} << "two"
            << "http://one";
        QTest::newRow("pasted after typing")
            << QStringList {"ctrl+a", "type:abc", "ctrl+a", "ctrl+c", "End", "ctrl+v"} << "abcabc"
            << "abc";
    }

    void addressBoxUndoesOneEdit()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, edited);
        QFETCH(QString, undone);
        maximizedOnDesktop();
        if (QTest::currentTestFailed())
            return;
        clickOn(m_form->Text1);
        QTRY_VERIFY_WITH_TIMEOUT(m_form->Text1->hasFocus(), Timeout);
        for (const QString &key : keys) {
            if (key.startsWith("type:"))
                x11::type(key.mid(5));
            else
                x11::key(key);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_form->Text1->text(), edited, Timeout);
        x11::key("ctrl+z");
        QTRY_COMPARE_WITH_TIMEOUT(m_form->Text1->text(), undone, Timeout);
        QVERIFY(!m_form->Text1->isUndoAvailable());
        // A second Ctrl+Z has nothing left to take back; a key typed after it shows that the
        // box has had it.
        x11::key("ctrl+z");
        x11::key("End");
        x11::type("!");
        QTRY_COMPARE_WITH_TIMEOUT(m_form->Text1->text(), undone + "!", Timeout);
    }

    // However many addresses the user types and sends with GO!, the box holds one edit to undo:
    // its undo history does not grow with them.
    void undoHistoryStaysOneEdit()
    {
        maximizedOnDesktop();
        if (QTest::currentTestFailed())
            return;
        QStringList sent;
        for (int i = 1; i <= 4; ++i) {
            clickOn(m_form->Text1);
            QTRY_VERIFY_WITH_TIMEOUT(m_form->Text1->hasFocus(), Timeout);
            x11::key("ctrl+a");
            const QString address = QStringLiteral("http://site%1.example/").arg(i);
            x11::type(address);
            QTRY_COMPARE_WITH_TIMEOUT(m_form->Text1->text(), address, Timeout);
            clickOn(m_form->Command1);
            sent << "Navigate(" + address + ")";
            QTRY_COMPARE_WITH_TIMEOUT(m_services->browser()->log, sent, Timeout);
        }
        m_form->Text1->undo();
        QCOMPARE(m_form->Text1->text(), QString("http://site3.example/"));
        QVERIFY(!m_form->Text1->isUndoAvailable());
        m_form->Text1->undo();
        QCOMPARE(m_form->Text1->text(), QString("http://site3.example/"));
        m_form->Text1->redo();
        QCOMPARE(m_form->Text1->text(), QString("http://site4.example/"));
    }

private:
    void clickOn(QWidget *widget)
    {
        x11::click(x11::clientGeometry(m_form->winId()).topLeft()
            + widget->mapTo(m_form, widget->rect().center()));
    }

    // The client area the window has restored: the design's, below the menu bar.
    QSize designSize() const
    {
        return QSize(host::design::twipsToPixels(15270),
            host::design::twipsToPixels(10425) + m_form->menuBar()->height());
    }

    static bool maximizedOnServer(WId id)
    {
        const QStringList state = x11::atoms(id, "_NET_WM_STATE");
        return state.contains("_NET_WM_STATE_MAXIMIZED_VERT")
            && state.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
    }

    // The window as it starts, maximized on a desktop with a window manager.
    void maximizedOnDesktop()
    {
        QVERIFY2(QGuiApplication::platformName() == "xcb" && x11::windowManagerRunning(),
            "runs on an X display with a window manager (support/desktop.sh)");
        QVERIFY(QTest::qWaitForWindowActive(m_form, Timeout));
        QTRY_VERIFY_WITH_TIMEOUT(maximizedOnServer(m_form->winId()), Timeout);
    }

    // A double click on the middle of the title bar, and the state it leads to.
    void toggleMaximizedByTitleBar(bool maximized)
    {
        const WId id = m_form->winId();
        const QRect frame = x11::frameGeometry(id);
        const QList<quint32> extents = x11::cardinals(id, "_NET_FRAME_EXTENTS");
        QCOMPARE(extents.size(), 4);
        x11::doubleClick(QPoint(frame.center().x(), frame.top() + int(extents[2]) / 2));
        QTRY_COMPARE_WITH_TIMEOUT(maximizedOnServer(id), maximized, Timeout);
    }

    frmMain *m_form = nullptr;
};

QTEST_MAIN(tst_frmMain)
#include "tst_frmmain.moc"
