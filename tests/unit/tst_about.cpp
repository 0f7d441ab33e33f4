// The About window against its design, its keys and its lifecycle, and StartSysInfo against an
// in-memory registry with a fake Shell and Dir.
#include "about/frmabout.h"
#include "host/app.h"
#include "host/forms/design.h"
#include "host/forms/forms.h"
#include "host/registry/registry_memory.h"
#include "main_window/frmmain.h"
#include "tests/fakes/fixture.h"
#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QApplication>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using host::design::designRect;
using host::design::twipsToPixels;
using testsupport::Timeout;

namespace {

const std::string ToolKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string FolderKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
// The one prompt these tests expect for a failed search and a failed start alike, compared letter
// for letter.
const QString Unavailable = QStringLiteral("System Information Is Unavailable At This Time");

// A text value as the registry stores it, with its terminating zero.
QByteArray sz(const QByteArray &text)
{
    // Appended to a copy. The zero counts in the array's length, so it survives the later
    // toStdString().
    return QByteArray(text).append('\0');
}

// The full path the window is expected to look for when the registry gives it a folder, built with
// the host's own separator.
QString inFolder(const QString &folder)
{
    return folder + QString::fromLatin1(host::PathSeparator) + "MSINFO32.EXE";
}

} // namespace

class tst_frmAbout : public fakes::WindowTest
{
    Q_OBJECT

private slots:
    void init()
    {
        // The program comes first, as its services take the registry's address. They get a raw
        // pointer while m_registry keeps ownership. The registry of the previous test is freed by
        // the assignment here, after cleanup() has ended the program that used it.
        startProgram();
        m_registry = std::make_unique<host::MemoryRegistry>();
        m_services->registryImpl = m_registry.get();
    }

    // Qt Test runs this after a failed test too, so a window left open by a failure does not reach
    // the next test.
    void cleanup() { endProgram(); }

    void loadSetsTheTexts()
    {
        frmAbout *about = showAbout();
        QCOMPARE(about->Caption(), QString("About Quenzar1"));
        QCOMPARE(about->lblTitle->text(), QString("Quenzar1"));
        QCOMPARE(about->lblVersion->text(), QString("Version 0.0.1"));
        // Just the end of the address is fixed; before it a single word character is enough.
        QVERIFY(about->lblDescription->text().contains(QRegularExpression("\\w@example\\.org")));
        QVERIFY(!about->lblDisclaimer->text().trimmed().isEmpty());
        QCOMPARE(about->cmdOK->text(), QString("OK"));
        // The ampersand marks S as the access key, which altSPressesSystemInfo() presses.
        QCOMPARE(about->cmdSysInfo->text(), QString("&System Info..."));
    }

    void windowSettings()
    {
        frmAbout *about = showAbout();
        const Qt::WindowFlags flags = about->windowFlags();
        // Qt::Tool shares its bits with other window types, so the whole type field is compared
        // and not one bit tested.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        // Equal limits are what keeps the user from resizing the window.
        QCOMPARE(about->minimumSize(), about->maximumSize());
        // Sizes are in twips: at 15 to the pixel the client area is 382 by 237 pixels.
        QCOMPARE(designRect(about->client()).size(), QSize(5730, 3555));
        // The stored position is the client area's corner on the screen.
        const QPoint client = about->client()->mapToGlobal(QPoint(0, 0));
        // Measured at the client area and not at the frame, whose borders depend on the window
        // manager. At 15 twips to the pixel the corner is at (156,126).
        QCOMPARE(QPoint(host::design::pixelsToTwips(client.x()),
                     host::design::pixelsToTwips(client.y())),
            QPoint(2340, 1890));
    }

    // One row for each control, found by its object name, with its place and size in twips.
    void controlGeometry_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("picIcon") << "picIcon" << QRect(240, 240, 540, 540);
        QTest::newRow("lblTitle") << "lblTitle" << QRect(1050, 240, 3885, 480);
        QTest::newRow("lblVersion") << "lblVersion" << QRect(1050, 780, 3885, 225);
        QTest::newRow("lblDescription") << "lblDescription" << QRect(1050, 1125, 3885, 1170);
        QTest::newRow("lblDisclaimer") << "lblDisclaimer" << QRect(255, 2625, 3870, 825);
        QTest::newRow("cmdOK") << "cmdOK" << QRect(4245, 2625, 1260, 345);
        QTest::newRow("cmdSysInfo") << "cmdSysInfo" << QRect(4260, 3075, 1245, 345);
    }

    void controlGeometry()
    {
        QFETCH(QString, control);
        QFETCH(QRect, rect);
        auto *widget = showAbout()->client()->findChild<QWidget *>(control);
        // A control that was renamed or left out fails here, before designRect() would be given a
        // null pointer.
        QVERIFY(widget);
        QCOMPARE(designRect(widget), rect);
    }

    void colours_data()
    {
        // The cells have to match the column types exactly, or Qt Test stops at the row. That is
        // why the palette roles are cast to int and the colours end in u: 0x00FFFFFF alone is an
        // int.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<uint>("value");
        QTest::newRow("lblTitle back") << "lblTitle" << int(QPalette::Window) << 0x80000012u;
        QTest::newRow("lblTitle text") << "lblTitle" << int(QPalette::WindowText) << 0x00FFFFFFu;
        QTest::newRow("lblVersion text")
            << "lblVersion" << int(QPalette::WindowText) << 0x80000014u;
        QTest::newRow("lblDescription text")
            << "lblDescription" << int(QPalette::WindowText) << 0x00FFFFFFu;
        QTest::newRow("lblDisclaimer back")
            << "lblDisclaimer" << int(QPalette::Window) << 0x80000012u;
        QTest::newRow("lblDisclaimer text")
            << "lblDisclaimer" << int(QPalette::WindowText) << 0x00FFFFFFu;
        // Default colours are the desktop's, not the window's black passed down to its children.
        QTest::newRow("picIcon back") << "picIcon" << int(QPalette::Window) << 0x8000000Fu;
        QTest::newRow("cmdOK face") << "cmdOK" << int(QPalette::Button) << 0x8000000Fu;
        QTest::newRow("cmdOK text") << "cmdOK" << int(QPalette::ButtonText) << 0x80000012u;
        QTest::newRow("cmdSysInfo face") << "cmdSysInfo" << int(QPalette::Button) << 0x8000000Fu;
    }

    void colours()
    {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(uint, value);
        frmAbout *about = showAbout();
        // Were the window's black and the button face alike, an inherited colour would pass.
        QVERIFY(host::design::colour(0x80000012) != host::design::colour(0x8000000F));
        auto *widget = control == "client" ? about->client()
                                           : about->client()->findChild<QWidget *>(control);
        QVERIFY(widget);
        // Both sides go through the desktop's colours at run time, so a row does not depend on one
        // theme's exact shades.
        QCOMPARE(widget->palette().color(QPalette::ColorRole(role)), host::design::colour(value));
    }

    // The window's own background shows where no control stands.
    void windowBackground()
    {
        frmAbout *about = showAbout();
        const QImage shot = about->client()->grab().toImage();
        // A point below and to the left of lblDisclaimer, which starts at 255 and ends at 2625 +
        // 825 = 3450 twips. At 15 twips to the pixel it is (4,233), inside the client area's 237
        // rows.
        const QPoint free(host::design::twipsToPixels(60), host::design::twipsToPixels(3500));
        QCOMPARE(QColor(shot.pixel(free)), host::design::colour(0x80000012));
    }

    // The icon and the etched rule as drawn: the grey stroke one pixel above and left of the
    // white one, which is two pixels thick.
    void drawing()
    {
        frmAbout *about = showAbout();
        // The points below are in widget pixels, which match those of the picture at a device
        // pixel ratio of 1.
        const QImage image = about->client()->grab().toImage();
        const QImage icon = host::design::programIcon().pixmap(32).toImage();
        const auto at = [&](int x, int y) {
            return image.pixelColor(x, y);
        };
        const QColor back = host::design::colour(0x80000012);
        const QColor grey(0x80, 0x80, 0x80);
        const int grey1 = twipsToPixels(2445);
        const int white1 = twipsToPixels(2460);
        const int mid = twipsToPixels(3000);
        // The rows read below rely on this step of one pixel. At 15 twips to the pixel the grey
        // row is 2445 / 15 = 163 and the white ones are 164 and 165, with the background at 162
        // and 166.
        QCOMPARE(grey1 + 1, white1);
        QCOMPARE(at(mid, grey1 - 1), back);
        QCOMPARE(at(mid, grey1), grey);
        QCOMPARE(at(mid, white1), QColor(Qt::white));
        QCOMPARE(at(mid, white1 + 1), QColor(Qt::white));
        QCOMPARE(at(mid, white1 + 2), back);
        // The left ends differ: at 90 twips, the sixth pixel at that scale, the grey stroke is
        // already there and the white one has not begun.
        QCOMPARE(at(twipsToPixels(90), grey1), grey);
        QCOMPARE(at(twipsToPixels(90), white1), back);
        // The right end is exclusive: the white stroke's last pixel is the one just before the
        // converted 5654.
        QCOMPARE(at(twipsToPixels(5654) - 1, white1), QColor(Qt::white));
        QCOMPARE(at(twipsToPixels(5654), white1), back);
        // Somewhere inside the picture box's border, the icon shows.
        QCOMPARE(about->picIcon->pixmap().size(), icon.size());
        // Images of different formats do not compare equal even when they look the same, and going
        // through a pixmap can change the format.
        QCOMPARE(about->picIcon->pixmap().toImage().convertToFormat(icon.format()), icon);
    }

    void focusAndTabOrder()
    {
        frmAbout *about = showAbout();
        QCOMPARE(QApplication::focusWidget(), about->cmdOK);
        // The order starts after cmdOK, which has the focus at first, and comes back to it, so the
        // wrap from the last control is covered too.
        const QList<QWidget *> order = {about->picIcon, about->cmdSysInfo, about->cmdOK};
        for (QWidget *next : order) {
            // The key goes to whichever widget has the focus by then, so one wrong step fails at
            // once.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // cmdOK is the default button (Enter) and the cancel button (Esc); a focused command button
    // takes Enter itself.
    void keys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Esc on OK") << "cmdOK" << int(Qt::Key_Escape) << true;
        QTest::newRow("Enter on OK") << "cmdOK" << int(Qt::Key_Return) << true;
        QTest::newRow("keypad Enter on OK") << "cmdOK" << int(Qt::Key_Enter) << true;
        QTest::newRow("Esc on System Info") << "cmdSysInfo" << int(Qt::Key_Escape) << true;
        // The icon can have the focus but is no button, so Enter falls to the default button.
        QTest::newRow("Enter on the icon") << "picIcon" << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on System Info") << "cmdSysInfo" << int(Qt::Key_Return) << false;
    }

    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, closes);
        QPointer<frmAbout> about = showAbout();
        auto *target = about->client()->findChild<QWidget *>(focus);
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key(key));
        if (closes) {
            QCOMPARE(m_runtime->instance(forms::frmAbout), nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(!about, Timeout);
            QVERIFY(m_services->msgBoxes.isEmpty());
        } else {
            // System Info ran (neither key is there) and the window stays.
            QCOMPARE(m_services->msgBoxes.size(), 1);
            QCOMPARE(m_services->msgBoxes[0].prompt, Unavailable);
            QCOMPARE(m_runtime->instance(forms::frmAbout), about.data());
            QVERIFY(about->isVisible());
        }
    }

    void altSPressesSystemInfo()
    {
        frmAbout *about = showAbout();
        QTest::keyClick(about->cmdOK, Qt::Key_S, Qt::AltModifier);
        // An access key presses its button as a click would look: down, then up a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(m_services->msgBoxes.size(), 1, Timeout);
        QCOMPARE(m_services->msgBoxes[0].prompt, Unavailable);
        QCOMPARE(m_runtime->instance(forms::frmAbout), about);
    }

    // The close box unloads the window; the next About loads a new one and runs Load again.
    void closeAndReopen()
    {
        QSignalSpy loads(m_runtime.get(), &host::Runtime::formLoaded);
        QPointer<frmAbout> first = showAbout();
        first->lblTitle->setText("changed");
        first->lblVersion->setText("changed");
        first->setCaption("changed");
        first->close();
        QCOMPARE(m_runtime->instance(forms::frmAbout), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!first, Timeout);

        frmAbout *second = showAbout();
        QCOMPARE(loads.count(), 2);
        QCOMPARE(second->Caption(), QString("About Quenzar1"));
        QCOMPARE(second->lblTitle->text(), QString("Quenzar1"));
        QCOMPARE(second->lblVersion->text(), QString("Version 0.0.1"));
        QCOMPARE(QApplication::focusWidget(), second->cmdOK);
    }

    // From the main window: modeless, without an owner, and never twice.
    void aboutTwiceGivesOneWindow()
    {
        QSignalSpy loads(m_runtime.get(), &host::Runtime::formLoaded);
        auto *main = m_runtime->Show<frmMain>();
        QVERIFY(QTest::qWaitForWindowActive(main, Timeout));
        main->AboutMnu->trigger();
        auto *about = m_runtime->instance<frmAbout>();
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowActive(about, Timeout));
        QCOMPARE(about->parentWidget(), nullptr);
        QVERIFY(!about->isModal());

        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main, Timeout));
        main->AboutMnu->trigger();
        QCOMPARE(m_runtime->instance<frmAbout>(), about);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), about, Timeout);
        QCOMPARE(loads.count(), 2); // frmMain and frmAbout, once each
        QCOMPARE(m_services->msgBoxes.size(), 0);
    }

    void startSysInfo_data()
    {
        // registry: "" works, "refusing" denies every open, "missing" is no registry at all.
        QTest::addColumn<QString>("registry");
        QTest::addColumn<int>("toolType"); // -1: no first key
        QTest::addColumn<QByteArray>("toolData");
        QTest::addColumn<bool>("toolReadable");
        QTest::addColumn<QString>("folder"); // null: no second key
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("unstartable");
        QTest::addColumn<QStringList>("started");
        QTest::addColumn<bool>("box");

        const QString folder = "/opt/msinfo";
        const QStringList found = {inFolder(folder)};
        // A null string, not just an empty one: startSysInfo() tests isNull() to leave out the
        // second key.
        const QString none;
        QTest::newRow("first key names the tool")
            << "" << int(host::REG_SZ) << sz("/usr/bin/sysinfo") << true << none << QStringList()
            << QStringList() << QStringList {"/usr/bin/sysinfo"} << false;
        // The two bytes of the accented letter have to reach Shell as one character.
        QTest::newRow("first key in the local code page")
            << "" << int(host::REG_SZ) << sz("/opt/caf\xc3\xa9/info") << true << none
            << QStringList() << QStringList()
            << QStringList {QString::fromUtf8("/opt/caf\xc3\xa9/info")} << false;
        // The failed attempt is still recorded as started. The tool in the second key's folder is
        // there but not tried: once the first key has given a path, a failed start ends in the
        // box.
        QTest::newRow("first names a file that cannot start")
            << "" << int(host::REG_SZ) << sz("/gone/tool") << true << folder << found
            << QStringList {"/gone/tool"} << QStringList {"/gone/tool"} << true;
        // A value of another type is not expanded or used as a path. Shell is called with an empty
        // name, the box follows, and the second key is again not tried.
        QTest::newRow("first is not text")
            << "" << int(host::REG_EXPAND_SZ) << sz("%SystemRoot%\\msinfo32.exe") << true << folder
            << found << QStringList() << QStringList {""} << true;
        // Here the first key gives no value, which is the case that moves the search on to the
        // second.
        QTest::newRow("first may not be read, second leads to the tool")
            << "" << int(host::REG_SZ) << sz("/usr/bin/sysinfo") << false << folder << found
            << QStringList() << found << false;
        QTest::newRow("second folder holds the tool") << "" << -1 << QByteArray() << true << folder
                                                      << found << QStringList() << found << false;
        // The file exists one folder above the one the key names, so it must not be found, and
        // Shell is not called.
        QTest::newRow("second folder without the tool")
            << "" << -1 << QByteArray() << true << folder << QStringList {"/opt/MSINFO32.EXE"}
            << QStringList() << QStringList() << true;
        QTest::newRow("neither key") << "" << -1 << QByteArray() << true << none << QStringList()
                                     << QStringList() << QStringList() << true;
        // Both keys would lead to a tool, so an empty list of starts shows that the refusal was
        // respected for each of them.
        QTest::newRow("registry refuses every open")
            << "refusing" << int(host::REG_SZ) << sz("/usr/bin/sysinfo") << true << folder << found
            << QStringList() << QStringList() << true;
        QTest::newRow("no registry")
            << "missing" << int(host::REG_SZ) << sz("/usr/bin/sysinfo") << true << folder << found
            << QStringList() << QStringList() << true;
    }

    void startSysInfo()
    {
        QFETCH(QString, registry);
        QFETCH(int, toolType);
        QFETCH(QByteArray, toolData);
        QFETCH(bool, toolReadable);
        QFETCH(QString, folder);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, unstartable);
        QFETCH(QStringList, started);
        QFETCH(bool, box);

        if (toolType >= 0) {
            // The value is written first and the key closed to reading after it, so the program
            // finds a key that exists but cannot be opened. toStdString() copies by length and
            // keeps the terminating zero.
            QVERIFY(m_registry->setValue(host::HKEY_LOCAL_MACHINE, ToolKey, "PATH",
                std::uint32_t(toolType), toolData.toStdString()));
            if (!toolReadable)
                QVERIFY(m_registry->addKey(host::HKEY_LOCAL_MACHINE, ToolKey, 0));
        }
        if (!folder.isNull()) {
            QVERIFY(m_registry->setValue(host::HKEY_LOCAL_MACHINE, FolderKey, "MSINFO",
                host::REG_SZ, sz(folder.toUtf8()).toStdString()));
        }
        // Applied after the keys are filled in, so that the forced result meets the program's
        // opens and not the setup above.
        if (registry == "refusing")
            m_registry->forceOpenResult(host::ERROR_ACCESS_DENIED);
        else if (registry == "missing")
            m_services->registryImpl = nullptr;
        m_services->existingFiles = existing;
        m_services->unstartable = unstartable;

        frmAbout *about = showAbout();
        // click() returns after the handler has run, so the records can be read at once, without
        // waiting.
        about->cmdSysInfo->click();

        QStringList paths;
        for (const fakes::ShellCall &call : m_services->shells) {
            paths << call.pathName;
            QCOMPARE(call.windowStyle, int(host::vbNormalFocus));
        }
        // The whole list is compared, so an extra attempt or another order fails as well as a
        // missing start.
        QCOMPARE(paths, started);
        QCOMPARE(m_services->msgBoxes.size(), box ? 1 : 0);
        if (box) {
            const fakes::MsgBoxCall &call = m_services->msgBoxes[0];
            QCOMPARE(call.prompt, Unavailable);
            QCOMPARE(call.buttons, int(host::vbOKOnly));
            QCOMPARE(call.title, QString("Quenzar1"));
        }
        // The tool runs on its own; the window neither waits nor closes.
        QCOMPARE(m_runtime->instance(forms::frmAbout), about);
        QVERIFY(about->isVisible());
        // Whatever way the search ended, no key it opened may stay open; the rows with a refusal
        // or a failed start check the early exits.
        QCOMPARE(m_registry->openHandleCount(), std::size_t(0));
    }

    // On the system's own registry, which answers as the system is at each click: a tool put in
    // place while the program runs is started by the next click on System Info, and one taken
    // away is missed by the next. Clicked as the user clicks.
    void toolInstalledWhileTheProgramRuns()
    {
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QByteArray path = qgetenv("PATH");
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        qputenv("PATH", bin.path().toLocal8Bit());
        const std::unique_ptr<host::Registry> system = host::createSystemRegistry();
        m_services->registryImpl = system.get();

        frmAbout *about = showAbout();
        QTRY_COMPARE_WITH_TIMEOUT(
            testsupport::x11::cardinals(about->winId(), "_NET_FRAME_EXTENTS").size(), 4, Timeout);
        const auto clickSystemInfo = [about] {
            testsupport::x11::click(testsupport::x11::clientGeometry(about->winId()).topLeft()
                + about->cmdSysInfo->mapTo(about, about->cmdSysInfo->rect().center()));
        };
        clickSystemInfo();
        QTRY_COMPARE_WITH_TIMEOUT(m_services->msgBoxes.size(), 1, Timeout);
        QCOMPARE(m_services->msgBoxes[0].prompt, Unavailable);

        QFile tool(bin.filePath("hardinfo"));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\n");
        tool.close();
        QVERIFY(tool.setPermissions(tool.permissions() | QFile::ExeOwner));
        clickSystemInfo();
        QTRY_COMPARE_WITH_TIMEOUT(m_services->shells.size(), 1, Timeout);
        QCOMPARE(m_services->shells[0].pathName, bin.filePath("hardinfo"));
        QCOMPARE(m_services->msgBoxes.size(), 1);

        QVERIFY(tool.remove());
        clickSystemInfo();
        QTRY_COMPARE_WITH_TIMEOUT(m_services->msgBoxes.size(), 2, Timeout);
        QCOMPARE(m_services->msgBoxes[1].prompt, Unavailable);
        QCOMPARE(m_services->shells.size(), 1);
    }

private:
    frmAbout *showAbout()
    {
        auto *about = m_runtime->Show<frmAbout>();
        if (!QTest::qWaitForWindowActive(about, Timeout))
            qWarning("the About window did not become active");
        return about;
    }

    // Lent to the services by pointer, so it has to live for as long as the program of the current
    // test.
    std::unique_ptr<host::MemoryRegistry> m_registry;
};

// Makes the QApplication that the windows need and runs the private slots. The class is declared
// in this source file, so the moc output is included after it.
QTEST_MAIN(tst_frmAbout)
#include "tst_about.moc"
