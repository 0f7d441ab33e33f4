// The Cool Links window and the two plug-in pages: read back against their design, and the way
// the pages lead to each other and back to the main window, also after the main window closed.
#include "host/forms/design.h"
#include "host/forms/forms.h"
#include "host/forms/label.h"
#include "host/forms/line.h"
#include "info_windows/frmlinks.h"
#include "info_windows/frmmurmilo.h"
#include "info_windows/frmmurmilo2.h"
#include "main_window/frmmain.h"
#include "tests/fakes/fixture.h"
#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using host::design::colour;
using host::design::designRect;
using host::design::twipsToPixels;
using testsupport::Timeout;

namespace {

// The windows that lifecycle, inertControls and the closing loop of
// mainWindowClosedWhileAPageIsOpen walk through. That loop closes the shown ones in this order,
// frmMain first. frmAbout is not listed, so these walks do not see it.
const QStringList WindowNames = {"frmMain", "frmLinks", "frmMurmilo", "frmMurmilo2"};

// The pointer a widget shows, by the name the design gives it.
QString pointerName(const QWidget *widget)
{
    // A widget with no cursor of its own reports its parent's, so a control is also checked for
    // the pointer it takes over from the client area.
    const QCursor c = widget->cursor();
    if (c.shape() == Qt::ArrowCursor)
        return "arrow";
    // Bitmap cursors all have the same shape value, so only the hot spot tells the two hands
    // apart. Changing a hot spot in the design means changing it here too.
    if (c.shape() == Qt::BitmapCursor && !c.pixmap().isNull()) {
        if (c.hotSpot() == QPoint(12, 1))
            return "pointing hand";
        if (c.hotSpot() == QPoint(16, 14))
            return "closed hand";
    }
    // A cursor that fits none of the cases comes back as a readable description, so a failing
    // comparison shows what was found: a bitmap cursor with its hot spot at 3,4 gives "shape 24,
    // hot spot 3,4".
    return QString("shape %1, hot spot %2,%3")
        .arg(c.shape())
        .arg(c.hotSpot().x())
        .arg(c.hotSpot().y());
}

// Turns plain text into a pattern that matches this text and nothing longer. The match in
// controls() is a search, so without the anchors "Next" would also be found in "Next page";
// without the escaping, full stops and brackets would act as pattern signs.
QString exactly(const QString &text)
{
    return QRegularExpression::anchoredPattern(QRegularExpression::escape(text));
}

} // namespace

// A step that fails ends the test there; what follows would only report its consequences.
#define RUN(steps)                                                                                 \
    do {                                                                                           \
        run(steps);                                                                                \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

namespace x11 = testsupport::x11;

class tst_InfoWindows : public fakes::WindowTest
{
    Q_OBJECT

private slots:
    // A scheme in which every system colour differs from every other, so that a colour taken
    // from the wrong index shows.
    void initTestCase()
    {
        // Set once before any window exists, so the windows take their system colours from this
        // scheme.
        QPalette scheme;
        // Red alone keeps the roles apart, since it rises by 10 with each one: role 3 becomes (35,
        // 179, 69) and role 4 (45, 172, 72). NoRole is skipped because it marks the absence of a
        // role.
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            if (role != QPalette::NoRole)
                scheme.setColor(QPalette::ColorRole(role),
                    QColor(5 + 10 * role, 200 - 7 * role, 60 + 3 * role));
        }
        QApplication::setPalette(scheme);
    }

    void init()
    {
        startProgram();
        m_loads = std::make_unique<QSignalSpy>(m_runtime.get(), &host::Runtime::formLoaded);
        QVERIFY(QTest::qWaitForWindowActive(m_runtime->Show(forms::frmMain), Timeout));
    }

    void cleanup()
    {
        // The spy is let go before the program it listens to is ended.
        m_loads.reset();
        endProgram();
    }

    // One row per window. Sizes and points are in twips, 1440 to the inch: at 96 dots per inch, 15
    // twips make a pixel, and the 3150 by 1995 of frmLinks come to 210 by 133 pixels. Colours with
    // the top bit set name a system colour by its index.
    void windowSettings_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<uint>("back");
        // The point must stay clear of every control, or windowSettings() reads the control's
        // colour instead of the window's. On frmMurmilo the buttons end at 2040 + 495 = 2535
        // twips, so 2650 lies below them and still inside the height of 2715.
        QTest::addColumn<QPoint>("bare"); // twips of the client area that no control covers
        QTest::addColumn<QString>("pointer");
        // clang-format off
        QTest::newRow("frmLinks") << "CoolLinks" << "frmLinks" << "Cool Links" << QSize(3150, 1995)
            << false << 0x80000008u << QPoint(3100, 1960) << "arrow";
        QTest::newRow("frmMurmilo") << "Plugins" << "frmMurmilo" << "Quenzar Plug-ins: Murmilo" << QSize(4695, 2715)
            << true << 0x8000000Du << QPoint(4650, 2650) << "closed hand";
        QTest::newRow("frmMurmilo2") << "Plugins Next" << "frmMurmilo2" << "Quenzar Plugins: Murmilo (2)" << QSize(4680, 2610)
            << false << 0x80000007u << QPoint(120, 2500) << "arrow";
        // clang-format on
    }

    // Fixed tool windows: no taskbar button, no minimize or maximize box, not resizable.
    void windowSettings()
    {
        QFETCH(QString, steps);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QSize, client);
        QFETCH(bool, icon);
        QFETCH(uint, back);
        QFETCH(QPoint, bare);
        QFETCH(QString, pointer);
        RUN(steps);
        // loaded() gives null for a window that is not there, so the pointer is checked before its
        // first use.
        host::Form *form = loaded(window);
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->Caption(), caption);
        // Modeless and without an owner window.
        QVERIFY(!form->parentWidget());
        QCOMPARE(form->windowModality(), Qt::NonModal);
        const QSize pixels(twipsToPixels(client.width()), twipsToPixels(client.height()));
        QCOMPARE(form->client()->size(), pixels);
        // Equal smallest and largest sizes are what keeps the window from being resized.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        const Qt::WindowFlags flags = form->windowFlags();
        // The type has to be cut out with the mask and compared whole. The window types share
        // bits, so testing flags & Qt::Tool alone would also succeed for an ordinary window.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        // Icons cannot be compared directly; equal cache keys mean both share the same icon data.
        // The column tells whether the window shows the program's icon, so a row with false fails
        // if that icon turns up.
        QCOMPARE(form->windowIcon().cacheKey() == host::design::programIcon().cacheKey(), icon);
        // The grab draws the client area with its children, so this checks the colour that is
        // really painted and not just the one in the palette.
        const QImage shot = form->client()->grab().toImage();
        QCOMPARE(shot.pixelColor(twipsToPixels(bare.x()), twipsToPixels(bare.y())), colour(back));
        QCOMPARE(pointerName(form->client()), pointer);
    }

    // One row per control. The values must follow the order of the columns, since they are
    // streamed in one after another. Rectangles are in twips, and colours without the top bit are
    // written blue-green-red: 0x00FF0000 is pure blue. Points and weight are read only when a face
    // is given, hence the 0.0 and 0 beside an empty one.
    void controls_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text"); // a pattern
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<uint>("back");
        QTest::addColumn<uint>("fore"); // 0: none (the picture box)
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("face"); // empty: the window's default font
        QTest::addColumn<qreal>("points");
        QTest::addColumn<int>("weight");

        // Shared by the whole text of Label2: the escaped sentence must open the label, then one
        // more must follow with the messenger, a digit and the address at the very end. Excluding
        // "!" and "?" from the gaps keeps the match from running on into a further exclamation or
        // question.
        const QString links = "(Note: Make sure you have the latest edition for the latest links!)";
        // One sentence more, naming a messenger number and an address at example.org.
        const QString note = "^" + QRegularExpression::escape(links)
            + " [^!?]*instant.messenger[^!?]*\\d[^!?]* [\\w.-]+@example\\.org\\.$";
        // The bracketed part after the name is only required to hold at least ten characters
        // without inner brackets. All that follows is compared literally, with its punctuation as
        // it stands in the design.
        const QString description = "^Murmilo \\([^()]{10,}\\)"
            + QRegularExpression::escape(
                " is, well, will be a plug-in for Quenzar that will be able to stream audio and "
                "video from websites, as well as playing it from a local source, like, your hard "
                "drive!. Since this is still under production, it is not included in this version "
                "of Quenzar. Stay tuned!. As we develop it more, you will see more information put "
                "up here about how it's going!. Click 'OK' To return to the main menu!")
            + "$";
        const QString hint
            = "To find out more about this plugin, click the Next button. Otherwise, "
              "click Close.";

        // Fills the first four things a row needs (its name and three columns) and hands back the
        // row itself, so that the caller goes on streaming from the text column. It has to return
        // a reference for this.
        const auto row = [](const char *name, const char *steps, const char *window,
                             const char *control) -> QTestData & {
            return QTest::newRow(name) << steps << window << control;
        };
        // clang-format off
        row("links Label1", "CoolLinks", "frmLinks", "Label1") << exactly("Get Paid to use the internet")
            << QRect(120, 120, 2055, 255) << 0x80000012u << 0x00FF0000u << "pointing hand" << "" << 0.0 << 0;
        row("links Label3", "CoolLinks", "frmLinks", "Label3") << "^\\S.*\\S official homepage!$"
            << QRect(120, 360, 2775, 255) << 0x80000012u << 0x00FF0000u << "pointing hand" << "" << 0.0 << 0;
        row("links Label2", "CoolLinks", "frmLinks", "Label2") << note
            << QRect(120, 840, 2895, 1095) << 0x80000012u << 0x8000000Eu << "arrow" << "" << 0.0 << 0;
        // The picture box has no text, so its pattern is the empty one, and the 0 in the text
        // colour column makes controls() skip that comparison.
        row("page Picture1", "Plugins", "frmMurmilo", "Picture1") << "^$"
            << QRect(0, 0, 495, 495) << 0x8000000Fu << 0u << "arrow" << "" << 0.0 << 0;
        row("page Label1", "Plugins", "frmMurmilo", "Label1") << exactly("Murmilo")
            << QRect(480, 0, 2295, 495) << 0x8000000Du << 0x8000000Eu << "closed hand"
            << "MS Sans Serif" << 24.0 << 400;
        row("page Label2", "Plugins", "frmMurmilo", "Label2") << exactly("A Plugin for Quenzar")
            << QRect(2040, 480, 2655, 375) << 0x8000000Du << 0x8000000Eu << "closed hand"
            << "MS Sans Serif" << 13.5 << 400;
        row("page Label3", "Plugins", "frmMurmilo", "Label3") << exactly(hint)
            << QRect(240, 1200, 4215, 495) << 0x80000008u << 0x8000000Eu << "closed hand" << "" << 0.0 << 0;
        row("page Next", "Plugins", "frmMurmilo", "Command1") << exactly("Next")
            << QRect(3240, 2040, 1335, 495) << 0x00FF0000u << 0x80000012u << "pointing hand"
            << "Westminster" << 18.0 << 500;
        row("page Cancel", "Plugins", "frmMurmilo", "Command2") << exactly("Cancel")
            << QRect(1800, 2040, 1335, 495) << 0x00FF0000u << 0x80000012u << "pointing hand"
            << "Westminster" << 18.0 << 500;
        row("page 2 Label1", "Plugins Next", "frmMurmilo2", "Label1") << description
            << QRect(240, 120, 4215, 1695) << 0x80000007u << 0x8000000Eu << "arrow" << "" << 0.0 << 0;
        row("page 2 OK", "Plugins Next", "frmMurmilo2", "Command1") << exactly("OK")
            << QRect(3120, 1920, 1335, 495) << 0x00FF0000u << 0x80000012u << "pointing hand"
            << "Westminster" << 18.0 << 500;
        // clang-format on
    }

    void controls()
    {
        QFETCH(QString, steps);
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QRect, rect);
        QFETCH(uint, back);
        QFETCH(uint, fore);
        QFETCH(QString, pointer);
        QFETCH(QString, face);
        QFETCH(qreal, points);
        QFETCH(int, weight);
        RUN(steps);
        host::Form *form = loaded(window);
        QVERIFY(QTest::qWaitForWindowExposed(form, Timeout));
        auto *widget = form->client()->findChild<QWidget *>(control);
        QVERIFY(widget);
        QVERIFY(widget->isVisible());

        const QString shown = widget->property("text").toString();
        QVERIFY2(QRegularExpression(text).match(shown).hasMatch(), qPrintable(shown));
        QCOMPARE(designRect(widget), rect);
        QCOMPARE(pointerName(widget), pointer);

        auto *button = qobject_cast<QPushButton *>(widget);
        const QPalette palette = widget->palette();
        QCOMPARE(palette.color(button ? QPalette::Button : QPalette::Window), colour(back));
        if (fore)
            QCOMPARE(
                palette.color(button ? QPalette::ButtonText : QPalette::WindowText), colour(fore));
        QVERIFY(widget->autoFillBackground()); // opaque

        const QFont font = widget->font();
        if (face.isEmpty()) {
            QCOMPARE(font, form->client()->font());
        } else {
            QCOMPARE(font.family(), face);
            QCOMPARE(font.pointSizeF(), points);
            QCOMPARE(font.weight(), QFont::Weight(weight));
        }
        QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());

        if (auto *label = qobject_cast<host::design::Label *>(widget)) {
            QVERIFY(label->wordWrap());
            QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        }
        if (button) {
            // A graphical button shows its blue face; neither Enter nor Escape belongs to it.
            QVERIFY(!button->isDefault() && !button->autoDefault());
            const QImage shot = button->grab().toImage();
            int blue = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x)
                    blue += shot.pixelColor(x, y) == QColor(Qt::blue);
            }
            QVERIFY2(blue > shot.width() * shot.height() / 2, "the button face is not blue");
        }
    }

    // The music note stands at the picture box's top-left; the rule is 2 pixels of highlight
    // text from the page's left edge to 4680 twips.
    void pictureAndRule()
    {
        RUN("Plugins");
        auto *page = m_runtime->instance<frmMurmilo>();
        QVERIFY(QTest::qWaitForWindowExposed(page, Timeout));
        const QImage note = host::design::picture(":/pictures/music-note.svg").toImage();
        QCOMPARE(page->Picture1->pixmap().toImage(), note);
        QCOMPARE(page->Picture1->alignment(), Qt::AlignLeft | Qt::AlignTop);

        const host::design::Line *line = page->Line1;
        QCOMPARE(QList<int>({line->X1, line->Y1, line->X2, line->Y2}),
            QList<int>({0, 1080, 4680, 1080}));
        const QImage shot = page->client()->grab().toImage();
        const QColor rule = colour(0x8000000E);
        const auto ruled = [&](int x) {
            QList<int> rows;
            for (int y = twipsToPixels(900); y < twipsToPixels(1200); ++y) {
                if (shot.pixelColor(x, y) == rule)
                    rows << y;
            }
            return rows;
        };
        const int at = twipsToPixels(1080);
        const QList<int> twoRows = {at, at + 1};
        QCOMPARE(ruled(0), twoRows);
        QCOMPARE(ruled(twipsToPixels(2340)), twoRows);
        QCOMPARE(ruled(twipsToPixels(4680) - 1), twoRows);
        QCOMPARE(ruled(twipsToPixels(4680)), QList<int>());
    }

    // The order lists object names. frmLinks has only labels, which take no focus, so its list is
    // empty.
    void tabOrderAndFirstFocus_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("order");
        // clang-format off
        QTest::newRow("frmLinks takes no focus") << "CoolLinks" << "frmLinks" << QStringList();
        QTest::newRow("frmMurmilo") << "Plugins" << "frmMurmilo"
                                    << QStringList({"Picture1", "Command1", "Command2"});
        QTest::newRow("frmMurmilo2") << "Plugins Next" << "frmMurmilo2" << QStringList({"Command1"});
        // clang-format on
    }

    // The focus starts on the first control of the order and Tab goes round it.
    void tabOrderAndFirstFocus()
    {
        QFETCH(QString, steps);
        QFETCH(QString, window);
        QFETCH(QStringList, order);
        RUN(steps);
        host::Form *form = loaded(window);
        QVERIFY(QTest::qWaitForWindowActive(form, Timeout));
        const auto focused = [] {
            QWidget *w = QApplication::focusWidget();
            return w ? w->objectName() : QString();
        };
        QStringList seen;
        for (int i = 0; i <= order.size(); ++i) {
            seen << focused();
            QTest::keyClick(
                QApplication::focusWidget() ? QApplication::focusWidget() : form, Qt::Key_Tab);
        }
        if (order.isEmpty()) {
            QWidget *w = QApplication::focusWidget();
            QVERIFY2(!w || !form->isAncestorOf(w), qPrintable(focused()));
        } else {
            QCOMPARE(seen, order + QStringList({order.first()}));
        }
    }

    // Each window exists once, however often it is shown.
    void oneSharedInstance_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("frmLinks") << "frmLinks";
        QTest::newRow("frmMurmilo") << "frmMurmilo";
        QTest::newRow("frmMurmilo2") << "frmMurmilo2";
    }

    void oneSharedInstance()
    {
        QFETCH(QString, window);
        // The second Show must hand back the same window, and the load count proves that it was
        // not loaded again behind the same address.
        host::Form *first = m_runtime->Show(named(window));
        QCOMPARE(m_runtime->Show(named(window)), first);
        QCOMPARE(loads(window), 1);
        // Counts among all top-level windows of the application, so it also catches a copy that
        // exists but is not the one Show returns.
        int windows = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            windows += w->objectName() == window;
        QCOMPARE(windows, 1);
    }

    // "Hidden" means loaded but not visible. A window that was never loaded belongs in neither
    // list: after "Plugins Cancel", frmMurmilo is hidden while frmLinks and frmMurmilo2 must not
    // exist at all.
    void lifecycle_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        const QStringList main = {"frmMain"};
        const QStringList first = {"frmMain", "frmMurmilo"};
        const QStringList both = {"frmMain", "frmMurmilo", "frmMurmilo2"};
        // clang-format off
        QTest::newRow("Cool Links")            << "CoolLinks"                   << QStringList({"frmMain", "frmLinks"}) << QStringList();
        QTest::newRow("Cool Links twice")      << "CoolLinks Plugins CoolLinks" << first + QStringList("frmLinks") << QStringList();
        QTest::newRow("Plugins")               << "Plugins"                     << first << QStringList();
        QTest::newRow("Plugins twice")         << "Plugins Next Plugins"        << both << QStringList();
        QTest::newRow("Next leaves the first") << "Plugins Next"                << both << QStringList();
        QTest::newRow("Next twice")            << "Plugins Next Plugins Next"   << both << QStringList();
        QTest::newRow("Cancel")                << "Plugins Cancel"              << main << QStringList({"frmMurmilo"});
        QTest::newRow("OK hides only page 2")  << "Plugins Next OK"             << first << QStringList({"frmMurmilo2"});
        QTest::newRow("Cancel hides only 1")   << "Plugins Next Cancel"         << QStringList({"frmMain", "frmMurmilo2"}) << QStringList({"frmMurmilo"});
        QTest::newRow("Cancel then OK")        << "Plugins Next Cancel OK"      << main << QStringList({"frmMurmilo", "frmMurmilo2"});
        QTest::newRow("OK then Cancel")        << "Plugins Next OK Cancel"      << main << QStringList({"frmMurmilo", "frmMurmilo2"});
        QTest::newRow("Plugins after Cancel")  << "Plugins Cancel Plugins"      << first << QStringList();
        QTest::newRow("Next after OK")         << "Plugins Next OK Next"        << both << QStringList();
        // Another window is in front when the button is clicked: only Show brings frmMain forward.
        QTest::newRow("Cancel from behind")    << "Plugins Next CoolLinks Cancel" << QStringList({"frmMain", "frmLinks", "frmMurmilo2"}) << QStringList({"frmMurmilo"});
        QTest::newRow("OK from behind")        << "Plugins Next CoolLinks OK"     << first + QStringList("frmLinks") << QStringList({"frmMurmilo2"});
        // clang-format on
    }

    // Which windows are shown and which hidden after each order of clicks; every step brings
    // its window to the front (see run). No window is loaded twice, nothing ends the program.
    void lifecycle()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        RUN(steps);
        QStringList nowShown, nowHidden;
        for (const QString &name : WindowNames) {
            // Windows that are not loaded are left out of both lists, so one loaded needlessly
            // shows up as an extra hidden name.
            if (host::Form *form = loaded(name))
                (form->isVisible() ? nowShown : nowHidden) << name;
            QVERIFY(loads(name) <= 1);
        }
        // The rows name their windows in a different order from WindowNames. "Cool Links twice"
        // expects frmMain, frmMurmilo, frmLinks while the walk finds frmLinks second, so only
        // sorted lists can be compared.
        const auto sorted = [](QStringList list) {
            list.sort();
            return list;
        };
        QCOMPARE(sorted(nowShown), sorted(shown));
        QCOMPARE(sorted(nowHidden), sorted(hidden));
        QCOMPARE(m_services->ends, 0);
    }

    // "where hidden" expects the same window at the place it was moved to. The other two expect a
    // new window at its first place; "stored" also checks that place against the fixed position in
    // atStoredPlace, while "the system's" has no fixed value and is compared only with where the
    // window first came up.
    void placesAfterHideAndClose_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("putAway");
        QTest::addColumn<QString>("reopen");
        QTest::addColumn<QString>("place");
        // clang-format off
        QTest::newRow("first page, Cancel")      << "Plugins"      << "frmMurmilo"  << "Cancel"            << "Plugins"   << "where hidden";
        QTest::newRow("second page, OK")         << "Plugins Next" << "frmMurmilo2" << "OK"                << "Next"      << "where hidden";
        QTest::newRow("first page, close box")   << "Plugins"      << "frmMurmilo"  << "close:frmMurmilo"  << "Plugins"   << "the system's";
        QTest::newRow("second page, close box")  << "Plugins Next" << "frmMurmilo2" << "close:frmMurmilo2" << "Next"      << "the system's";
        QTest::newRow("Cool Links, close box")   << "CoolLinks"    << "frmLinks"    << "close:frmLinks"    << "CoolLinks" << "stored";
        // clang-format on
    }

    // A hidden page comes back as the same window where it was; a closed window is loaded anew
    // and placed as if it had never been moved. The places are the frame's, as the window
    // manager has them: Qt 6.4 reads a frame's size again only at the window's next configure
    // event, so its own idea of it stays at none when it first asked before the window manager
    // had framed the window, and a window left where it asked to be has no next one.
    void placesAfterHideAndClose()
    {
        QFETCH(QString, open);
        QFETCH(QString, window);
        QFETCH(QString, putAway);
        QFETCH(QString, reopen);
        QFETCH(QString, place);
        RUN(open);
        QPointer<host::Form> first = loaded(window);
        QVERIFY(QTest::qWaitForWindowExposed(first, Timeout));
        const WId id = first->winId();
        QTRY_COMPARE_WITH_TIMEOUT(x11::cardinals(id, "_NET_FRAME_EXTENTS").size(), 4, Timeout);
        const QPoint placed = x11::frameGeometry(id).topLeft();
        if (place == "stored")
            atStoredPlace(first);
        // Dragged a little by its title bar, as the user moves it.
        const int titleBar = int(x11::cardinals(id, "_NET_FRAME_EXTENTS").at(2));
        const QPoint grip = placed + QPoint(x11::frameGeometry(id).width() / 2, titleBar / 2);
        x11::drag(grip, grip + QPoint(70, 50));
        // Where the window manager let it go, which may stop a little short of another edge.
        QTRY_VERIFY_WITH_TIMEOUT(
            (x11::frameGeometry(id).topLeft() - placed).manhattanLength() > 60, Timeout);
        const QPoint left = x11::frameGeometry(id).topLeft();
        // The steps below are the program's own calls, not the X server's events, which would
        // come after the window manager's word of the move: they wait until Qt has had it.
        QTRY_COMPARE_WITH_TIMEOUT(
            first->geometry().topLeft(), x11::clientGeometry(id).topLeft(), Timeout);

        RUN(putAway);
        if (putAway.startsWith("close:"))
            QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), Timeout);
        RUN(reopen);
        host::Form *again = loaded(window);
        QVERIFY(QTest::qWaitForWindowExposed(again, Timeout));
        const WId againId = again->winId();
        if (place == "where hidden") {
            QCOMPARE(again, first.data());
            QCOMPARE(loads(window), 1);
            QTRY_COMPARE_WITH_TIMEOUT(x11::frameGeometry(againId).topLeft(), left, Timeout);
        } else {
            QCOMPARE(loads(window), 2);
            QTRY_COMPARE_WITH_TIMEOUT(
                x11::cardinals(againId, "_NET_FRAME_EXTENTS").size(), 4, Timeout);
            QTRY_COMPARE_WITH_TIMEOUT(x11::frameGeometry(againId).topLeft(), placed, Timeout);
            if (place == "stored")
                atStoredPlace(again);
        }
    }

    // The button column holds the object name because the click goes through the X server and not
    // through a step: Command2 is Cancel on the first page, Command1 is OK on the second.
    void placeTheUserLeftItAt_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("reopen");
        QTest::addColumn<bool>("byTitleBar"); // or moved by another program
        // clang-format off
        QTest::newRow("first page dragged, Cancel")        << "Plugins"      << "frmMurmilo"  << "Command2" << "Plugins" << true;
        QTest::newRow("second page dragged, OK")           << "Plugins Next" << "frmMurmilo2" << "Command1" << "Next"    << true;
        QTest::newRow("first page moved by another, Cancel") << "Plugins"    << "frmMurmilo"  << "Command2" << "Plugins" << false;
        // clang-format on
    }

    // Moved by the window manager, as the user drags it, and put away with a real click on its
    // button: the page comes back where the X server had it when it went.
    void placeTheUserLeftItAt()
    {
        QFETCH(QString, open);
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(QString, reopen);
        QFETCH(bool, byTitleBar);
        RUN(open);
        host::Form *page = loaded(window);
        QVERIFY(QTest::qWaitForWindowActive(page, Timeout));
        const WId id = page->winId();
        QTRY_COMPARE_WITH_TIMEOUT(x11::cardinals(id, "_NET_FRAME_EXTENTS").size(), 4, Timeout);
        const QRect placed = x11::frameGeometry(id);
        const QPoint offset(600, 400);
        if (byTitleBar) {
            const int titleBar = int(x11::cardinals(id, "_NET_FRAME_EXTENTS").at(2));
            const QPoint grip = placed.topLeft() + QPoint(placed.width() / 2, titleBar / 2);
            x11::drag(grip, grip + offset);
        } else {
            x11::moveWindow(id, placed.topLeft() + offset);
        }
        // Where the window manager let it go, which may stop a little short of an edge.
        QTRY_VERIFY_WITH_TIMEOUT(
            (x11::frameGeometry(id).topLeft() - placed.topLeft()).manhattanLength() > 500, Timeout);
        const QPoint left = x11::frameGeometry(id).topLeft();

        auto *put = page->client()->findChild<QWidget *>(button);
        QVERIFY(put);
        x11::click(x11::clientGeometry(id).topLeft() + put->mapTo(page, put->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isVisible(), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), mainWindow(), Timeout);
        RUN(reopen);
        QCOMPARE(loaded(window), page);
        QTRY_COMPARE_WITH_TIMEOUT(x11::frameGeometry(id).topLeft(), left, Timeout);
    }

    // The inert control gives toolWindows() a spot to click that sets nothing off, so the click
    // has no effect but to activate the window.
    void toolWindows_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("inert"); // a control a click on does nothing
        // clang-format off
        QTest::newRow("About")       << "About"        << "frmAbout"    << "lblDisclaimer";
        QTest::newRow("Cool Links")  << "CoolLinks"    << "frmLinks"    << "Label2";
        QTest::newRow("first page")  << "Plugins"      << "frmMurmilo"  << "Label3";
        QTest::newRow("second page") << "Plugins Next" << "frmMurmilo2" << "Label1";
        // clang-format on
    }

    // The window manager gives a fixed tool window a close box and nothing else: it can be moved
    // and closed, but not minimized, maximized or resized, and a request to minimize it (what a
    // minimize box or a taskbar sends) leaves it on the screen. A click in it still gives it the
    // keyboard.
    void toolWindows()
    {
        QFETCH(QString, steps);
        QFETCH(QString, window);
        QFETCH(QString, inert);
        RUN(steps);
        host::Form *form = loaded(window);
        QVERIFY(QTest::qWaitForWindowActive(form, Timeout));
        const WId id = form->winId();
        const WId main = mainWindow()->winId();
        QTRY_COMPARE_WITH_TIMEOUT(x11::cardinals(id, "_NET_FRAME_EXTENTS").size(), 4, Timeout);
        const QStringList allowed = x11::atoms(id, "_NET_WM_ALLOWED_ACTIONS");
        QVERIFY(allowed.contains("_NET_WM_ACTION_CLOSE"));
        QVERIFY(allowed.contains("_NET_WM_ACTION_MOVE"));
        for (const char *action :
            {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE", "FULLSCREEN"})
            QVERIFY2(!allowed.contains(QStringLiteral("_NET_WM_ACTION_") + action), action);

        x11::focus(main);
        QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), main, Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), mainWindow(), Timeout);
        auto *target = form->client()->findChild<QWidget *>(inert);
        QVERIFY(target);
        x11::click(
            x11::clientGeometry(id).topLeft() + target->mapTo(form, target->rect().center()));
        QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), id, Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), form, Timeout);

        x11::minimize(id);
        x11::windowManagerRoundTrip();
        QVERIFY(!x11::minimized(id));
        QCoreApplication::processEvents();
        QVERIFY(form->isVisible() && !form->isMinimized());
    }

    // "last" is the step taken once the main window is gone. mainBack is false where the page is
    // closed by its close box, which ends the program instead of loading the main window.
    void mainWindowClosedWhileAPageIsOpen_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("mainBack");
        // clang-format off
        QTest::newRow("Cancel")                        << "Plugins"      << "Cancel"           << true;
        QTest::newRow("OK")                            << "Plugins Next" << "OK"               << true;
        QTest::newRow("Cancel beside the second page") << "Plugins Next" << "Cancel"           << true;
        QTest::newRow("page closed instead")           << "Plugins"      << "close:frmMurmilo" << false;
        // clang-format on
    }

    // The page keeps the program going; its Cancel or OK loads the main window anew, as at
    // start-up. The program ends only when its last visible window closes.
    void mainWindowClosedWhileAPageIsOpen()
    {
        QFETCH(QString, open);
        QFETCH(QString, last);
        QFETCH(bool, mainBack);
        RUN(open);
        QPointer<frmMain> before = mainWindow();
        before->Text1->setText("http://example.org/");
        before->Command1->click();
        before->Command2->click();
        QVERIFY(before->Caption() != "--==[ Quenzar1 ]==--");
        QVERIFY(!m_services->browser()->log.isEmpty());
        QVERIFY(before->close());
        QCOMPARE(m_services->ends, 0);
        QTRY_VERIFY_WITH_TIMEOUT(before.isNull(), Timeout);

        RUN(last);
        frmMain *after = mainWindow();
        if (!mainBack) {
            QVERIFY(!after);
            QCOMPARE(m_services->ends, 1);
            return;
        }
        QVERIFY(after && after->isVisible());
        QCOMPARE(loads("frmMain"), 2);
        QVERIFY(after->isMaximized());
        QCOMPARE(after->Caption(), QString("--==[ Quenzar1 ]==--"));
        QCOMPARE(after->StatusBar2->SimpleText(), QString("Quenzar1. Ready for Input."));
        QCOMPARE(after->Text1->text(), QString("http://"));
        QCOMPARE(m_services->browsers.size(), 2);
        QVERIFY(m_services->browser()->log.isEmpty());
        QCOMPARE(m_services->ends, 0);

        // Closing the shown windows one by one: the end comes with the last of them.
        QList<host::Form *> shown;
        for (const QString &name : WindowNames) {
            host::Form *form = loaded(name);
            if (form && form->isVisible())
                shown << form;
        }
        QVERIFY(!shown.isEmpty());
        while (!shown.isEmpty()) {
            QCOMPARE(m_services->ends, 0);
            QVERIFY(shown.takeFirst()->close());
        }
        QCOMPARE(m_services->ends, 1);
    }

    // For the mouse actions the control is what gets clicked. The key actions ignore it and go to
    // the focused widget or the form, so there it only has to exist.
    void inertControls_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control"); // empty: the window's background
        QTest::addColumn<QString>("action");
        // clang-format off
        QTest::newRow("Get Paid")         << "CoolLinks"    << "frmLinks"    << "Label1"   << "click";
        QTest::newRow("Get Paid, double") << "CoolLinks"    << "frmLinks"    << "Label1"   << "double";
        QTest::newRow("homepage")         << "CoolLinks"    << "frmLinks"    << "Label3"   << "click";
        QTest::newRow("homepage, double") << "CoolLinks"    << "frmLinks"    << "Label3"   << "double";
        QTest::newRow("note")             << "CoolLinks"    << "frmLinks"    << "Label2"   << "click";
        QTest::newRow("links background") << "CoolLinks"    << "frmLinks"    << ""         << "click";
        QTest::newRow("links Enter")      << "CoolLinks"    << "frmLinks"    << ""         << "Return";
        QTest::newRow("links Escape")     << "CoolLinks"    << "frmLinks"    << ""         << "Escape";
        QTest::newRow("links Space")      << "CoolLinks"    << "frmLinks"    << ""         << "Space";
        QTest::newRow("picture")          << "Plugins"      << "frmMurmilo"  << "Picture1" << "click";
        QTest::newRow("picture, double")  << "Plugins"      << "frmMurmilo"  << "Picture1" << "double";
        QTest::newRow("Murmilo")          << "Plugins"      << "frmMurmilo"  << "Label1"   << "click";
        QTest::newRow("A Plugin")         << "Plugins"      << "frmMurmilo"  << "Label2"   << "click";
        QTest::newRow("line")             << "Plugins"      << "frmMurmilo"  << "Line1"    << "click";
        QTest::newRow("hint")             << "Plugins"      << "frmMurmilo"  << "Label3"   << "double";
        QTest::newRow("page background")  << "Plugins"      << "frmMurmilo"  << ""         << "click";
        QTest::newRow("page Enter")       << "Plugins"      << "frmMurmilo"  << "Picture1" << "Return";
        QTest::newRow("page Escape")      << "Plugins"      << "frmMurmilo"  << "Picture1" << "Escape";
        QTest::newRow("description")      << "Plugins Next" << "frmMurmilo2" << "Label1"   << "double";
        QTest::newRow("page 2 Escape")    << "Plugins Next" << "frmMurmilo2" << ""         << "Escape";
        // clang-format on
    }

    // Nothing but the buttons has a handler: the main window, the browser and the windows stay
    // as they were, and no box comes up.
    void inertControls()
    {
        QFETCH(QString, steps);
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, action);
        RUN(steps);
        host::Form *form = loaded(window);
        QVERIFY(QTest::qWaitForWindowActive(form, Timeout));
        QWidget *target
            = control.isEmpty() ? form->client() : form->client()->findChild<QWidget *>(control);
        QVERIFY(target);
        const auto state = [this] {
            QStringList s;
            for (const QString &name : WindowNames) {
                host::Form *f = loaded(name);
                s << name + (f ? (f->isVisible() ? " shown" : " hidden") : " none");
            }
            frmMain *main = mainWindow();
            s << main->Caption() << main->StatusBar2->SimpleText() << main->Text1->text();
            s << QString::number(m_loads->count());
            return s;
        };
        const QStringList before = state();

        const QPoint middle = target->rect().center();
        if (action == "click")
            QTest::mouseClick(target, Qt::LeftButton, {}, middle);
        else if (action == "double")
            QTest::mouseDClick(target, Qt::LeftButton, {}, middle);
        else if (action == "Return")
            QTest::keyClick(
                QApplication::focusWidget() ? QApplication::focusWidget() : form, Qt::Key_Return);
        else if (action == "Escape")
            QTest::keyClick(
                QApplication::focusWidget() ? QApplication::focusWidget() : form, Qt::Key_Escape);
        else if (action == "Space")
            QTest::keyClick(form, Qt::Key_Space);
        QCoreApplication::processEvents();

        QCOMPARE(state(), before);
        QVERIFY(m_services->browser()->log.isEmpty());
        QVERIFY(m_services->msgBoxes.isEmpty());
        QVERIFY(m_services->shells.isEmpty());
    }

private:
    // Null while the main window is not loaded; asking does not load it.
    // mainWindowClosedWhileAPageIsOpen depends on that.
    frmMain *mainWindow() const { return m_runtime->instance<frmMain>(); }

    // How often the named window was loaded since init(), counted from the name that formLoaded
    // carries as its first argument.
    int loads(const QString &name) const
    {
        int n = 0;
        for (const QList<QVariant> &args : *m_loads)
            n += args.at(0).toString() == name;
        return n;
    }

    // The stored place is where the client area's corner stands, not the frame's.
    static void atStoredPlace(const host::Form *form)
    {
        const QPoint stored(twipsToPixels(3375), twipsToPixels(2520));
        QTRY_COMPARE_WITH_TIMEOUT(form->client()->mapToGlobal(QPoint(0, 0)), stored, Timeout);
    }

    // Runs the user's steps in order: the main window's menu items, the pages' buttons, or a
    // window's close box ("close:frmMurmilo"). Each step but a close brings its window to the
    // front, and the test waits for it to be active before the next step.
    void run(const QString &steps)
    {
        for (const QString &step : steps.split(' ', Qt::SkipEmptyParts)) {
            if (step.startsWith("close:")) {
                host::Form *form = loaded(step.mid(6));
                QVERIFY2(form && form->isVisible(), qPrintable(step));
                QVERIFY(form->close());
                continue;
            }
            QString front;
            if (step == "About") {
                mainWindow()->AboutMnu->trigger();
                front = "frmAbout";
            } else if (step == "Plugins" || step == "CoolLinks") {
                (step == "Plugins" ? mainWindow()->PluginsMnu : mainWindow()->CoolLinksMnu)
                    ->trigger();
                front = step == "Plugins" ? "frmMurmilo" : "frmLinks";
            } else if (step == "Next" || step == "Cancel") {
                auto *page = m_runtime->instance<frmMurmilo>();
                QVERIFY2(page && page->isVisible(), qPrintable(step));
                (step == "Next" ? page->Command1 : page->Command2)->click();
                front = step == "Next" ? "frmMurmilo2" : "frmMain";
            } else if (step == "OK") {
                auto *page = m_runtime->instance<frmMurmilo2>();
                QVERIFY2(page && page->isVisible(), qPrintable(step));
                page->Command1->click();
                front = "frmMain";
            } else {
                QFAIL(qPrintable("no step " + step));
            }
            QVERIFY2(loaded(front), qPrintable(step));
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), loaded(front), Timeout);
        }
    }

    // Made anew by init() for each test row, so counts never carry over from one row to the next.
    std::unique_ptr<QSignalSpy> m_loads;
};

QTEST_MAIN(tst_InfoWindows)
#include "tst_infowindows.moc"
