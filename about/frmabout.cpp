#include "about/frmabout.h"

#include "about/getkeyvalue.h"
#include "host/app.h"
#include "host/registry/registry.h"

#include <QKeyEvent>
#include <exception>
#include <string>

using namespace host;
using namespace host::design;

namespace {

// Where Windows records the system-information tool: its full path, or else the folder that
// holds MSINFO32.EXE.
const std::string gREGKEYSYSINFO = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string gREGVALSYSINFO = "PATH";
const std::string gREGKEYSYSINFOLOC = "SOFTWARE\\Microsoft\\Shared Tools Location";
const std::string gREGVALSYSINFOLOC = "MSINFO";

} // namespace

FormDesign frmAbout::formDesign()
{
    FormDesign d;
    d.name = Name.toString();
    d.caption = QStringLiteral("About Quenzar1");
    d.clientWidth = 5730;
    d.clientHeight = 3555;
    d.startUpPosition = FormDesign::StartUpPosition::Manual;
    d.left = 2340;
    d.top = 1890;
    d.borderStyle = FormDesign::BorderStyle::FixedToolWindow;
    d.minButton = false;
    d.maxButton = false;
    d.showInTaskbar = false;
    d.hasIcon = false;
    d.look.backColor = 0x80000012;
    d.look.foreColor = 0x8000000E;
    return d;
}

frmAbout::frmAbout(Runtime &runtime)
    : Form(runtime, formDesign())
{
    createControls();
    handle(cmdOK, &QPushButton::clicked, [this] { cmdOK_Click(); });
    handle(cmdSysInfo, &QPushButton::clicked, [this] { cmdSysInfo_Click(); });
}

void frmAbout::createControls()
{
    QWidget *area = client();
    const auto label
        = [area](const char *name, int left, int top, int width, int height, quint32 fore) {
              auto *l = new Label(QString(), area);
              l->setObjectName(QString::fromLatin1(name));
              place(l, left, top, width, height);
              applyLook(l, {0x80000012, fore, Pointer::Default, {}});
              return l;
          };

    // The picture box's default border is a sunken 3D frame; the icon fills the rest, which is
    // 32 pixels at the usual 96 DPI.
    picIcon = new QLabel(area);
    picIcon->setObjectName("picIcon");
    picIcon->setAccessibleName(QStringLiteral("Program icon"));
    picIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picIcon->setLineWidth(2);
    picIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(picIcon, 240, 240, 540, 540);
    const int iconSize = picIcon->contentsRect().width();
    picIcon->setPixmap(programIcon().pixmap(iconSize, iconSize));
    picIcon->setAutoFillBackground(true);
    // A picture box is a tab stop of its own.
    picIcon->setFocusPolicy(Qt::StrongFocus);
    windowedControl(picIcon);

    lblTitle = label("lblTitle", 1050, 240, 3885, 480, 0x00FFFFFF);
    lblVersion = label("lblVersion", 1050, 780, 3885, 225, 0x80000014);
    lblDescription = label("lblDescription", 1050, 1125, 3885, 1170, 0x00FFFFFF);
    lblDescription->setText(
        QStringLiteral("Quenzar1 is written by the Quenzar1 developers, quenzar1@example.org. "
                       "Please send your error reports, comments and ideas to that address."));

    // An etched rule: the grey stroke lies 15 twips above and left of the white one.
    Line1[1] = new Line(90, 2445, 5654, 2445, 0x00808080, 1, area);
    Line1[1]->setObjectName("Line1(1)");
    Line1[0] = new Line(105, 2460, 5654, 2460, 0x00FFFFFF, 2, area);
    Line1[0]->setObjectName("Line1(0)");

    lblDisclaimer = label("lblDisclaimer", 255, 2625, 3870, 825, 0x00FFFFFF);
    lblDisclaimer->setText(QStringLiteral("Warning: Quenzar1 is unfinished software. It comes "
                                          "with no warranty, and you use it at your own risk."));

    cmdOK = new CommandButton(QStringLiteral("OK"), area);
    cmdOK->setObjectName("cmdOK");
    place(cmdOK, 4245, 2625, 1260, 345);

    cmdSysInfo = new CommandButton(QStringLiteral("&System Info..."), area);
    cmdSysInfo->setObjectName("cmdSysInfo");
    place(cmdSysInfo, 4260, 3075, 1245, 345);

    QWidget::setTabOrder(cmdOK, picIcon);
    QWidget::setTabOrder(picIcon, cmdSysInfo);
    cmdOK->setFocus();
}

void frmAbout::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        cmdOK->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A focused command button takes Enter itself; anywhere else it presses the default.
        auto *focused = qobject_cast<QAbstractButton *>(focusWidget());
        (focused && focused->isEnabled() ? focused : cmdOK)->click();
        return;
    }
    default:
        Form::keyPressEvent(event);
    }
}

void frmAbout::Form_Load()
{
    const host::AppIdentity &app = runtime().App();
    setCaption("About " + app.Title);
    lblVersion->setText(
        QStringLiteral("Version %1.%2.%3").arg(app.Major).arg(app.Minor).arg(app.Revision));
    lblTitle->setText(app.Title);
    // A screen reader reads the lines of three words and more of a dialog as it opens; the
    // version alone has two, and is read with the program's name.
    lblVersion->setAccessibleName(app.Title + ' ' + lblVersion->text());
}

void frmAbout::cmdOK_Click()
{
    runtime().Unload(Name);
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    // Every failure on the way, of the registry, Dir or Shell, ends in the one box below.
    try {
        Registry &registry = runtime().registry();
        std::string SysInfoPath;
        // The path is started as it stands: a file that is missing or cannot run is a failure
        // of Shell, and the second key is not tried then.
        if (GetKeyValue(
                registry, HKEY_LOCAL_MACHINE, gREGKEYSYSINFO, gREGVALSYSINFO, SysInfoPath)) {
            runtime().Shell(QString::fromLocal8Bit(SysInfoPath), vbNormalFocus);
            return;
        }
        if (GetKeyValue(
                registry, HKEY_LOCAL_MACHINE, gREGKEYSYSINFOLOC, gREGVALSYSINFOLOC, SysInfoPath)) {
            const QString tool = QString::fromLocal8Bit(SysInfoPath)
                + QString::fromLatin1(PathSeparator) + QStringLiteral("MSINFO32.EXE");
            if (!runtime().Dir(tool).isEmpty()) {
                runtime().Shell(tool, vbNormalFocus);
                return;
            }
        }
    } catch (const std::exception &) {
        // host::Error included: all of them mean the same to the user.
    }
    runtime().MsgBox(QStringLiteral("System Information Is Unavailable At This Time"), vbOKOnly);
}
