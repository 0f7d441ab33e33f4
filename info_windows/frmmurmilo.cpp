#include "info_windows/frmmurmilo.h"

#include "host/forms/line.h"
#include "host/forms/picturebox.h"
#include "info_windows/frmmurmilo2.h"

using namespace host;
using namespace host::design;

using host::design::Line;
using host::design::PictureBox;

FormDesign frmMurmilo::formDesign()
{
    FormDesign d;
    d.name = Name.toString();
    d.caption = QStringLiteral("Quenzar Plug-ins: Murmilo");
    d.clientWidth = 4695;
    d.clientHeight = 2715;
    d.startUpPosition = FormDesign::StartUpPosition::WindowsDefault;
    d.borderStyle = FormDesign::BorderStyle::FixedToolWindow;
    d.minButton = false;
    d.maxButton = false;
    d.showInTaskbar = false;
    d.hasIcon = true;
    d.look = {0x8000000D, 0x8000000E, Pointer::ClosedHand, {}};
    return d;
}

frmMurmilo::frmMurmilo(Runtime &runtime)
    : Form(runtime, formDesign())
{
    QWidget *area = client();

    Picture1 = new PictureBox(picture(QStringLiteral(":/pictures/music-note.svg")), area);
    Picture1->setObjectName("Picture1");
    Picture1->setAccessibleName(QStringLiteral("Music note"));
    place(Picture1, 0, 0, 495, 495);

    // The labels and the rule show the page's closed hand; only the picture box has the arrow.
    Label1 = new Label(QStringLiteral("Murmilo"), area);
    Label1->setObjectName("Label1");
    place(Label1, 480, 0, 2295, 495);
    applyLook(Label1, {0x8000000D, 0x8000000E, Pointer::Default, Font {"MS Sans Serif", 24, 400}});

    Label2 = new Label(QStringLiteral("A Plugin for Quenzar"), area);
    Label2->setObjectName("Label2");
    place(Label2, 2040, 480, 2655, 375);
    applyLook(
        Label2, {0x8000000D, 0x8000000E, Pointer::Default, Font {"MS Sans Serif", 13.5, 400}});

    Line1 = new Line(0, 1080, 4680, 1080, 0x8000000E, 2, area);
    Line1->setObjectName("Line1");

    // Says "Close" although the button reads "Cancel"; both are the design's own words.
    Label3 = new Label(QStringLiteral("To find out more about this plugin, click the Next button. "
                                      "Otherwise, click Close."),
        area);
    Label3->setObjectName("Label3");
    place(Label3, 240, 1200, 4215, 495);
    applyLook(Label3, {0x80000008, 0x8000000E, Pointer::Default, {}});

    // The buttons' text keeps the system's button text colour, not the page's foreground.
    const Look button {
        0x00FF0000, 0x80000012, Pointer::PointingHand, Font {"Westminster", 18, 500}};
    Command1 = new CommandButton(QStringLiteral("Next"), area);
    Command1->setObjectName("Command1");
    place(Command1, 3240, 2040, 1335, 495);
    Command1->setGraphical(true);
    applyLook(Command1, button);

    Command2 = new CommandButton(QStringLiteral("Cancel"), area);
    Command2->setObjectName("Command2");
    place(Command2, 1800, 2040, 1335, 495);
    Command2->setGraphical(true);
    applyLook(Command2, button);

    // "Next" comes before "Cancel" although it stands to its right.
    QWidget::setTabOrder(Picture1, Command1);
    QWidget::setTabOrder(Command1, Command2);
    Picture1->setFocus();

    handle(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
    handle(Command2, &QPushButton::clicked, [this] { Command2_Click(); });
}

// The first page stays where it is beside the second.
void frmMurmilo::Command1_Click()
{
    runtime().Show(forms::frmMurmilo2);
}

void frmMurmilo::Command2_Click()
{
    runtime().Hide(Name);
    runtime().Show(forms::frmMain);
}
