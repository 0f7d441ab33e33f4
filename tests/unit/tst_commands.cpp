// The main window's commands against fake services: the toolbar, GO!, the menu items, Open
// Local URL, Help..., Browser Window, the status line that follows a load, the two modes and the
// notices.
#include "host/error.h"
#include "host/forms/forms.h"
#include "main_window/frmmain.h"
#include "tests/fakes/fixture.h"

#include <QApplication>
#include <QTest>

namespace {

// The status line of a freshly shown window. Rows expecting it afterwards show that nothing was
// written.
const QString Ready = QStringLiteral("Quenzar1. Ready for Input.");
const QString Notice = QStringLiteral("Quenzar Notice");
// Compared character for character with the box's prompt in modes(), so the spelling here has to
// match the window's text exactly.
const QString CrapPrompt = QStringLiteral(
    "Warning: Launching Crap mode is extremly crap, and you can only reset it by closing and "
    "re-starting Quenzar. Are you sure you want to launch CrapMode(TM)? (Note: Since this is "
    "crap mode, it doesn't matter what you select, it will just use CrapMode anyway!)");

} // namespace

// Drives a real frmMain whose browser, message boxes, file dialog and program starts are fakes
// that record what they are asked. A test acts through clicks, menu actions or raised browser
// events, then compares the recorded calls with the window's caption, status line and address box.
// Fakes can also be told to refuse an operation, to give prepared answers or to run a callback
// while a box is open. The program is started and ended around each row, so rows share no state.
class tst_Commands : public fakes::WindowTest
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and again before each data row. startProgram()
    // has to come first, because the lines after it use m_runtime and m_services.
    void init()
    {
        startProgram();
        m_form = m_runtime->Show<frmMain>();
        m_browser = m_services->browser();
    }

    // Runs after each row, also when a check in it has failed, so the next init() starts from an
    // ended program.
    void cleanup() { endProgram(); }

    // Each row: the key clicked, the status texts seen in order while its steps run, and the
    // browser calls made. The status texts are caught as each call is made, which shows that
    // every text is written before the operation it announces.
    void toolbar_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("finalStatus");
        QTest::addColumn<QString>("finalText");
        QTest::newRow("Back") << "keyBack" << QStringList {"Going Back...|GoBack"}
                              << "Going Back..."
                              << "http://";
        QTest::newRow("Forward") << "keyForward" << QStringList {"Going Forward...|GoForward"}
                                 << "Going Forward..."
                                 << "http://";
        QTest::newRow("Reload") << "keyReload" << QStringList {"Refreshing Page...|Refresh"}
                                << "Refreshing Page..."
                                << "http://";
        QTest::newRow("Home") << "keyHome" << QStringList {"Retrieving Home Page...|GoHome"}
                              << "Retrieving Home Page..."
                              << "http://";
        QTest::newRow("Search") << "keySearch" << QStringList {"Retrieving Search Page...|GoSearch"}
                                << "Retrieving Search Page..."
                                << "http://";
        QTest::newRow("Stop") << "keyStop" << QStringList {"Stopping URL Load...|Stop"}
                              << "Stopping URL Load..."
                              << "http://";
        // The one key with two browser calls. The status changes before each of them, and the
        // final text appears only once both have gone through, together with an emptied address
        // box.
        QTest::newRow("Clear All") << "keyClear"
                                   << QStringList {"Stopping URL Load...|Stop",
                                          "Clearing Browser Window...|Navigate(about:blank)"}
                                   << "Clear Complete!"
                                   << "";
        // This key makes no browser call, so its calls list is empty; the message box it opens is
        // checked separately in toolbar().
        QTest::newRow("Pr0n") << "keyPron" << QStringList {} << "Launching Pr0n Mode..."
                              << "http://";
        // This row and the next two pin how a button is recognised: by its exact key, with case
        // counting and the caption ignored. Anything else leaves the window as it was.
        QTest::newRow("unknown key") << "keyZeffo" << QStringList {} << Ready << "http://";
        QTest::newRow("key in another case") << "keyback" << QStringList {} << Ready << "http://";
        QTest::newRow("caption instead of key") << "Back" << QStringList {} << Ready << "http://";
    }

    void toolbar()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, calls);
        QFETCH(QString, finalStatus);
        QFETCH(QString, finalText);
        QStringList seen;
        // The probe keeps a reference to seen, so the list has to stay alive for both clicks
        // below.
        connectStatusProbe(seen);
        clickToolbar(key);
        QCOMPARE(seen, calls);
        QCOMPARE(m_form->StatusBar2->SimpleText(), finalStatus);
        QCOMPARE(m_form->Text1->text(), finalText);
        if (key == "keyPron") {
            QCOMPARE(m_services->msgBoxes.size(), 1);
            QCOMPARE(m_services->msgBoxes[0].prompt,
                QString("Sorry, this feature ('Pr0n Mode') isn't implemented in the Korrin "
                        "version."));
            QCOMPARE(m_services->msgBoxes[0].buttons, 32);
            QCOMPARE(m_services->msgBoxes[0].title, Notice);
        } else {
            QVERIFY(m_services->msgBoxes.isEmpty());
        }
        // A second click repeats the whole row.
        seen.clear();
        // Clear All leaves the box empty, so the starting text is put back before the repeat. Only
        // the calls and their status texts are compared the second time; the box list is not
        // cleared and would now hold two entries for keyPron.
        m_form->Text1->setText("http://");
        clickToolbar(key);
        QCOMPARE(seen, calls);
    }

    // When the browser refuses a step, the handler ends silently and the status line keeps the
    // text written last; the steps after it are skipped.
    void toolbarWithARefusingBrowser_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("finalStatus");
        QTest::addColumn<QString>("finalText");
        QTest::newRow("Back") << "keyBack"
                              << "GoBack"
                              << "Going Back..."
                              << "http://";
        QTest::newRow("Forward") << "keyForward"
                                 << "GoForward"
                                 << "Going Forward..."
                                 << "http://";
        QTest::newRow("Reload") << "keyReload"
                                << "Refresh"
                                << "Refreshing Page..."
                                << "http://";
        QTest::newRow("Home") << "keyHome"
                              << "GoHome"
                              << "Retrieving Home Page..."
                              << "http://";
        QTest::newRow("Search") << "keySearch"
                                << "GoSearch"
                                << "Retrieving Search Page..."
                                << "http://";
        QTest::newRow("Stop") << "keyStop"
                              << "Stop"
                              << "Stopping URL Load..."
                              << "http://";
        // Stop is the first step of Clear All, so its refusal keeps the first status text and
        // leaves the address box untouched.
        QTest::newRow("Clear All, Stop fails") << "keyClear"
                                               << "Stop"
                                               << "Stopping URL Load..."
                                               << "http://";
        QTest::newRow("Clear All, blank page refused") << "keyClear"
                                                       << "Navigate"
                                                       << "Clearing Browser Window..."
                                                       << "http://";
    }

    void toolbarWithARefusingBrowser()
    {
        QFETCH(QString, key);
        QFETCH(QString, refused);
        QFETCH(QString, finalStatus);
        QFETCH(QString, finalText);
        // The name has to match the operation as the browser fake knows it, without arguments:
        // Navigate, not Navigate(about:blank).
        m_browser->refuse << refused;
        clickToolbar(key);
        QCOMPARE(m_form->StatusBar2->SimpleText(), finalStatus);
        QCOMPARE(m_form->Text1->text(), finalText);
        QVERIFY(m_services->msgBoxes.isEmpty());
        // A refused call is still logged, so the lone Stop entry proves both that it was tried and
        // that Navigate never followed.
        if (key == "keyClear" && refused == "Stop")
            QCOMPARE(m_browser->log, QStringList {"Stop"});
    }

    void pr0nBoxFailingEndsSilently()
    {
        // The callback throws while the box is open, which makes the box itself fail inside the
        // click handler. The box is recorded before the callback runs, so the list still holds one
        // entry afterwards.
        m_services->whileBoxOpen = [](const fakes::MsgBoxCall &) {
            throw host::Error("No boxes today.");
        };
        clickToolbar("keyPron");
        QCOMPARE(m_form->StatusBar2->SimpleText(), QString("Launching Pr0n Mode..."));
        QCOMPARE(m_services->msgBoxes.size(), 1);
    }

    // The menu items make their one call and write no status text.
    void menuItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("call");
        QTest::newRow("Back") << "BackMnu"
                              << "GoBack";
        QTest::newRow("Forward") << "ForwardMnu"
                                 << "GoForward";
        // The menu's Reload expects Refresh2, whereas the toolbar's Reload and the Refresh Page
        // item both expect Refresh.
        QTest::newRow("Reload") << "ReloadMnu"
                                << "Refresh2";
        QTest::newRow("Home") << "HomeMnu"
                              << "GoHome";
        // Unlike the toolbar key, which calls GoSearch, this item is expected to call GoHome.
        QTest::newRow("Search goes home") << "SearchMnu"
                                          << "GoHome";
        QTest::newRow("Refresh Page") << "RefreshPageMnu"
                                      << "Refresh";
    }

    void menuItems()
    {
        QFETCH(QString, item);
        QFETCH(QString, call);
        // Seeded with a text that differs from the starting one, so a handler that wrote any
        // status of its own, or reset the line, would be noticed.
        m_form->StatusBar2->setSimpleText("Document Complete");
        trigger(item);
        QCOMPARE(m_browser->log, QStringList {call});
        QCOMPARE(m_form->StatusBar2->SimpleText(), QString("Document Complete"));
        // The log entry holds just the name Refresh2, so the level passed with it is kept in a
        // list of its own and checked here.
        if (call == "Refresh2") {
            QCOMPARE(m_browser->refresh2Levels.size(), 1);
            QVERIFY(!m_browser->refresh2Levels[0].isValid());
        }
        QVERIFY(m_services->msgBoxes.isEmpty());
    }

    // A refused menu command reaches the runtime's default error handling: one box, titled
    // with the application title, naming what failed; the program goes on.
    void refusedMenuCommandShowsOneBox_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("refused");
        QTest::newRow("Back") << "BackMnu"
                              << "GoBack";
        QTest::newRow("Forward") << "ForwardMnu"
                                 << "GoForward";
        // Help... is refused at Navigate, so this row covers a command that passes an argument as
        // well as the plain ones above.
        QTest::newRow("Help...") << "HelpMnu"
                                 << "Navigate";
    }

    void refusedMenuCommandShowsOneBox()
    {
        QFETCH(QString, item);
        QFETCH(QString, refused);
        m_browser->refuse << refused;
        trigger(item);
        QCOMPARE(m_services->msgBoxes.size(), 1);
        QCOMPARE(m_services->msgBoxes[0].title, QString("Quenzar1"));
        // Only the operation's name is looked for, which leaves the rest of the wording free.
        QVERIFY(m_services->msgBoxes[0].prompt.contains(refused));
        QCOMPARE(m_form->StatusBar2->SimpleText(), Ready);
        // No end of the program was recorded, so the error was reported without closing it.
        QCOMPARE(m_services->ends, 0);
    }

    // The before column is read in three ways: empty leaves the box alone, the word clear clicks
    // Clear All, and anything else is typed into the box.
    void go_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("sent");
        QTest::newRow("untouched box") << ""
                                       << "http://";
        QTest::newRow("after Clear All") << "clear"
                                         << "";
        // The outer and inner blanks reach Navigate as typed, so the button's handler must not
        // trim or complete the text.
        QTest::newRow("after an edit, sent unchanged") << "  example.org/a b  "
                                                       << "  example.org/a b  ";
    }

    void go()
    {
        QFETCH(QString, before);
        QFETCH(QString, sent);
        if (before == "clear")
            clickToolbar("keyClear");
        else if (!before.isEmpty())
            m_form->Text1->setText(before);
        // Clear All has already logged Stop and Navigate(about:blank); without this the comparison
        // below would see three entries instead of one.
        m_browser->log.clear();
        // Taken after the preparation, because the row that clears first starts from Clear
        // Complete! and not from the ready text.
        const QString status = m_form->StatusBar2->SimpleText();
        QTest::mouseClick(m_form->Command1, Qt::LeftButton);
        QCOMPARE(m_browser->log, QStringList {"Navigate(" + sent + ")"});
        QCOMPARE(m_form->StatusBar2->SimpleText(), status);
    }

    // The dialog is asked with the window's settings; a chosen file goes to Navigate unchanged,
    // a cancelled dialog navigates nowhere.
    void openLocalUrl()
    {
        // Answers are used up in order: the first opening yields the path, the second yields
        // nullopt, which stands for a cancelled dialog. The path contains blanks to show that it
        // is passed on without quoting or escaping.
        m_services->dialogAnswers = {QString("/home/user/My Pages/start page.html"), std::nullopt};
        trigger("OpenPageMnu");
        QCOMPARE(m_services->showOpens.size(), 1);
        // A reference into the list of recorded openings. It is read only before the second
        // opening adds an entry, since growing the list may move its elements.
        const host::CommonDialog &asked = m_services->showOpens[0].dialog;
        QCOMPARE(asked.DialogTitle, QString("Open Local URL..."));
        QCOMPARE(asked.Filter, QString("HTML Files | *.html"));
        QCOMPARE(asked.DefaultExt, QString("html"));
        QCOMPARE(m_browser->log, QStringList {"Navigate(/home/user/My Pages/start page.html)"});

        trigger("OpenPageMnu");
        QCOMPARE(m_services->showOpens.size(), 2);
        // The second dialog starts with the file chosen the first time, so the window has to carry
        // FileName over from one opening to the next.
        QCOMPARE(m_services->showOpens[1].dialog.FileName,
            QString("/home/user/My Pages/start page.html"));
        // Still the single call from the first opening; cancelling added none.
        QCOMPARE(m_browser->log.size(), 1);
        QVERIFY(m_services->msgBoxes.isEmpty());
    }

    void helpAndBrowserWindowUseTheProgramsFolder()
    {
        // Set after init() has already shown the window, so the expected paths hold only if the
        // folder is read when the command runs. The blank in it must survive in both the help path
        // and the program path.
        m_services->appPath = "/opt/quenzar 1";
        trigger("HelpMnu");
        QCOMPARE(m_browser->log, QStringList {"Navigate(/opt/quenzar 1/help/index.html)"});
        QVERIFY(m_services->dirs.isEmpty()); // the help index is not looked for first

        trigger("BrowserWindowMnu");
        QCOMPARE(m_services->shells.size(), 1);
        QCOMPARE(m_services->shells[0].pathName, QString("/opt/quenzar 1/quenzar1"));
        QCOMPARE(m_services->shells[0].windowStyle, 3);
        QVERIFY(m_services->msgBoxes.isEmpty());
    }

    void browserWindowWithoutTheProgramFileShowsOneBox()
    {
        // The entry has to equal the full path that the command tries to start, built here from
        // the same folder and file name.
        m_services->unstartable << m_services->appPath + "/quenzar1";
        trigger("BrowserWindowMnu");
        QCOMPARE(m_services->msgBoxes.size(), 1);
        QVERIFY(m_services->msgBoxes[0].prompt.contains("quenzar1"));
        QCOMPARE(m_services->msgBoxes[0].title, QString("Quenzar1"));
    }

    // The status line follows the events, quoting the address box as it stands at each one.
    void loadProgress_data()
    {
        // A step is either text= followed by new contents for the address box, or the name of a
        // browser event to raise. Only events add to statuses, so that list is shorter when a row
        // edits the box.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("statuses");
        QTest::newRow("one load") << QStringList {"DownloadBegin", "NavigateComplete2",
            "DownloadComplete", "DocumentComplete"}
                                  << QStringList {"Contacting http://...",
                                         "http:// Contacted. Waiting for reply...",
                                         "Document Complete", "Document Complete"};
        QTest::newRow("empty box")
            << QStringList {"text=", "DownloadBegin", "NavigateComplete2"}
            << QStringList {"Contacting ...", " Contacted. Waiting for reply..."};
        // Six steps, two of them edits, give four statuses. The first event quotes a.example, and
        // the edit that follows makes the next one quote b.example, although the load began under
        // the other text.
        QTest::newRow("edited mid-load")
            << QStringList {"text=a.example", "DownloadBegin", "text=b.example",
                   "NavigateComplete2", "DocumentComplete", "DownloadBegin"}
            << QStringList {"Contacting a.example...", "b.example Contacted. Waiting for reply...",
                   "Document Complete", "Contacting b.example..."};
        QTest::newRow("text kept as typed") << QStringList {"text=  spaced  ", "DownloadBegin"}
                                            << QStringList {"Contacting   spaced  ..."};
        // Each event writes its own text whatever came before it, even when it is repeated or
        // arrives without a beginning.
        QTest::newRow("out of order")
            << QStringList {"DocumentComplete", "NavigateComplete2", "DownloadBegin",
                   "DownloadBegin", "DownloadComplete"}
            << QStringList {"Document Complete", "http:// Contacted. Waiting for reply...",
                   "Contacting http://...", "Contacting http://...", "Document Complete"};
    }

    void loadProgress()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, statuses);
        QStringList seen;
        for (const QString &step : steps) {
            // The prefix is five characters long, so mid(5) is the new text; for a bare text= it
            // is empty. Nothing is recorded for an edit.
            if (step.startsWith("text=")) {
                m_form->Text1->setText(step.mid(5));
                continue;
            }
            m_browser->raise(step);
            seen << m_form->StatusBar2->SimpleText();
        }
        QCOMPARE(seen, statuses);
        // Following a load must not cause browser calls of its own; raised events do not appear in
        // this log.
        QVERIFY(m_browser->log.isEmpty());
        QCOMPARE(m_form->Caption(), QString("--==[ Quenzar1 ]==--"));
    }

    void clearAllThenTheBlankPagesEvents()
    {
        // Clicking empties the address box, so the events raised below quote nothing and leave the
        // gaps seen in the expected texts. They also replace Clear Complete!, which does not last.
        clickToolbar("keyClear");
        QCOMPARE(m_form->StatusBar2->SimpleText(), QString("Clear Complete!"));
        m_browser->raise("DownloadBegin");
        QCOMPARE(m_form->StatusBar2->SimpleText(), QString("Contacting ..."));
        m_browser->raise("NavigateComplete2");
        QCOMPARE(m_form->StatusBar2->SimpleText(), QString(" Contacted. Waiting for reply..."));
    }

    // Each row: commands in order, and the caption and status line after them.
    void modes_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("status");
        // The caption ends in ==- and the status text in ==--. Both are compared exactly, so the
        // difference matters.
        const QString allAdvantage = "--==[ Quenzar1 Internet Explorer ]==-";
        const QString allAdvantageStatus = "--==[ Quenzar1 AllAdvantage Mode ]==--";
        QTest::newRow("AllAdvantage")
            << QStringList {"AllAdvantage"} << allAdvantage << allAdvantageStatus;
        QTest::newRow("AllAdvantage twice")
            << QStringList {"AllAdvantage", "AllAdvantage"} << allAdvantage << allAdvantageStatus;
        // The number after Crap: is the answer the message box will give. This row and the next
        // use 6 and 7 and expect the same result, so the answer must not influence the mode.
        QTest::newRow("Crap, Yes") << QStringList {"Crap:6"} << "Insert CrapMode Here"
                                   << "Launching Crap Mode...";
        QTest::newRow("Crap, No") << QStringList {"Crap:7"} << "Insert CrapMode Here"
                                  << "Launching Crap Mode...";
        // The two mixed rows show that the mode chosen last sets both texts, in either order.
        QTest::newRow("Crap then AllAdvantage")
            << QStringList {"Crap:7", "AllAdvantage"} << allAdvantage << allAdvantageStatus;
        QTest::newRow("AllAdvantage then Crap")
            << QStringList {"AllAdvantage", "Crap:6"} << "Insert CrapMode Here"
            << "Launching Crap Mode...";
        QTest::newRow("notices keep a mode's texts")
            << QStringList {"AllAdvantage", "ZeffoMnu", "SkinsMnu", "MemberServicesMnu"}
            << allAdvantage << allAdvantageStatus;
    }

    void modes()
    {
        QFETCH(QStringList, commands);
        QFETCH(QString, caption);
        QFETCH(QString, status);
        // The commands run one after another in the same window, so later ones start from the
        // caption and status left by earlier ones.
        for (const QString &command : commands) {
            if (command == "AllAdvantage") {
                QTest::mouseClick(m_form->Command2, Qt::LeftButton);
            } else if (command.startsWith("Crap:")) {
                // Crap:7 becomes the answer 7. The list is replaced, not extended, so no answer
                // from an earlier command is left over.
                m_services->msgBoxAnswers = {command.mid(5).toInt()};
                QString captionDuringBox;
                QString statusDuringBox;
                // Looks at the window while the box is still open. At that moment the status must
                // already announce the mode, but the caption must be the old one, which fixes the
                // order: status, box, caption.
                m_services->whileBoxOpen = [&](const fakes::MsgBoxCall &) {
                    captionDuringBox = m_form->Caption();
                    statusDuringBox = m_form->StatusBar2->SimpleText();
                };
                const QString before = m_form->Caption();
                trigger("CrapModeMnu");
                // The callback refers to variables local to this pass of the loop, so it is
                // removed before they go out of scope.
                m_services->whileBoxOpen = nullptr;
                QCOMPARE(captionDuringBox, before);
                QCOMPARE(statusDuringBox, QString("Launching Crap Mode..."));
                // The newest box is taken, so boxes opened by earlier commands in a row do not
                // disturb the check.
                const fakes::MsgBoxCall &box = m_services->msgBoxes.last();
                QCOMPARE(box.prompt, CrapPrompt);
                QCOMPARE(box.buttons, 52);
                QCOMPARE(box.title, Notice);
            } else {
                trigger(command);
            }
        }
        QCOMPARE(m_form->Caption(), caption);
        QCOMPARE(m_form->StatusBar2->SimpleText(), status);
        QVERIFY(m_browser->log.isEmpty());
    }

    void notices_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("Member Services")
            << "MemberServicesMnu"
            << "Sorry, this feature ('Member Services') is yet to be completed. Please make sure "
               "you have the latest version of Quenzar. ";
        QTest::newRow("Zeffo!") << "ZeffoMnu"
                                << "Zeffo is not implemented in the Korrin version!";
        QTest::newRow("Skins...")
            << "SkinsMnu"
            << "Sorry, this feature ('Skins') is yet to be completed. Please make sure you have "
               "the latest version of Quenzar. ";
    }

    void notices()
    {
        QFETCH(QString, item);
        QFETCH(QString, prompt);
        // The status line and address box get texts other than their starting ones, so a notice
        // that reset either would be caught as surely as one that wrote its own.
        m_form->StatusBar2->setSimpleText("Going Back...");
        m_form->Text1->setText("typed");
        trigger(item);
        QCOMPARE(m_services->msgBoxes.size(), 1);
        QCOMPARE(m_services->msgBoxes[0].prompt, prompt);
        QCOMPARE(m_services->msgBoxes[0].buttons, 48);
        QCOMPARE(m_services->msgBoxes[0].title, Notice);
        QCOMPARE(m_form->StatusBar2->SimpleText(), QString("Going Back..."));
        QCOMPARE(m_form->Caption(), QString("--==[ Quenzar1 ]==--"));
        QCOMPARE(m_form->Text1->text(), QString("typed"));
        QVERIFY(m_browser->log.isEmpty());
    }

    void allAdvantageWritesBothTextsInOrder()
    {
        QStringList seen;
        m_services->whileBoxOpen = nullptr;
        // The first text is replaced within the same click: catch it as the caption changes.
        connect(m_form, &QWidget::windowTitleChanged, this,
            [&] { seen << m_form->StatusBar2->SimpleText(); });
        // The caption changes once, between the two status texts, so the recorded list must hold
        // exactly the first. modes() checks the text that replaces it.
        QTest::mouseClick(m_form->Command2, Qt::LeftButton);
        QCOMPARE(seen, QStringList {"Launching AllAdvantage Mode..."});
        QVERIFY(m_services->msgBoxes.isEmpty());
    }

private:
    // Sends the toolbar's signal directly instead of clicking a button, which allows keys that no
    // button has. The caption and tip are fixed fillers, so a handler relying on them would fail
    // the rows.
    void clickToolbar(const QString &key)
    {
        emit m_form->Toolbar1->ButtonClick({key, "caption", "tip", key});
    }

    // Finds the action by its object name, so the names in the data tables must match those in the
    // window.
    void trigger(const QString &item)
    {
        auto *action = m_form->findChild<QAction *>(item);
        // A failed check returns from this helper only: the test is marked as failed, but the
        // calling function carries on with its next line.
        QVERIFY2(action, qPrintable(item));
        action->trigger();
    }

    // Records "status|call" for each browser call, with the status line as it stood then.
    void connectStatusProbe(QStringList &seen)
    {
        // For Back the entry GoBack becomes "Going Back...|GoBack". The status line is read at the
        // time of the call, so a text written too late would show up as a wrong left half.
        m_browser->onCall = [this, &seen](const QString &entry) {
            seen << m_form->StatusBar2->SimpleText() + "|" + entry;
        };
    }

    // Both pointers are fetched again in init() for each row and are not deleted here.
    frmMain *m_form = nullptr;
    fakes::FakeWebBrowser *m_browser = nullptr;
};

// The tests show and click real widgets, so they need the application object that this macro
// creates.
QTEST_MAIN(tst_Commands)
#include "tst_commands.moc"
