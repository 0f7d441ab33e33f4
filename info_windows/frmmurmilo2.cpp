/*
 * Builds the second plug-in page, a text with one button, and leads back to the main window. The
 * design record shapes the frame before the constructor adds the children, and the button's click
 * reaches its handler through handle(), which then works on the windows by form name only.
 */
#include "info_windows/frmmurmilo2.h"

#include "host/forms/design.h"

using namespace host;
using namespace host::design;

FormDesign frmMurmilo2::formDesign()
{
    FormDesign d;
    d.name = Name.toString();
    d.caption = QStringLiteral("Quenzar Plugins: Murmilo (2)");
    d.clientWidth = 4680;
    d.clientHeight = 2610;
    d.startUpPosition = FormDesign::StartUpPosition::WindowsDefault;
    d.borderStyle = FormDesign::BorderStyle::FixedToolWindow;
    d.minButton = false;
    d.maxButton = false;
    d.showInTaskbar = false;
    d.hasIcon = false;
    // The foreground stays unset for the window; the label and the button each bring their own.
    d.look = {0x80000007, {}, Pointer::Default, {}};
    return d;
}

frmMurmilo2::frmMurmilo2(Runtime &runtime)
    : Form(runtime, formDesign())
{
    QWidget *area = client();

    Label1 = new Label(
        QStringLiteral(
            "Murmilo (Multimedia Utility for Remote Media, Internet and Local Objects) is, well, "
            "will be a plug-in for Quenzar that will be able to stream audio and video from "
            "websites, as well as playing it from a local source, like, your hard drive!. Since "
            "this is still under production, it is not included in this version of Quenzar. Stay "
            "tuned!. As we develop it more, you will see more information put up here about how "
            "it's going!. Click 'OK' To return to the main menu!"),
        area);
    Label1->setObjectName("Label1");
    place(Label1, 240, 120, 4215, 1695);
    applyLook(Label1, {0x80000007, 0x8000000E, Pointer::Default, {}});

    Command1 = new CommandButton(QStringLiteral("OK"), area);
    Command1->setObjectName("Command1");
    // The right edge, 3120 + 1335 = 4455, lines up with that of the text, 240 + 4215.
    place(Command1, 3120, 1920, 1335, 495);
    Command1->setGraphical(true);
    applyLook(
        Command1, {0x00FF0000, 0x80000012, Pointer::PointingHand, Font {"Westminster", 18, 500}});

    // With the focus here the space bar presses OK without a Tab first.
    Command1->setFocus();

    handle(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
}

// Leaves the first page as it is.
void frmMurmilo2::Command1_Click()
{
    runtime().Hide(Name);
    runtime().Show(forms::frmMain);
}
