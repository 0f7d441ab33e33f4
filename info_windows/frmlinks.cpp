/*
 * Builds a small tool window with two labels that look like links and a note beneath them. The
 * static design record goes to the Form base first, which provides the frame and the client area;
 * the constructor then fills that area.
 */
#include "info_windows/frmlinks.h"

#include "host/forms/design.h"

using namespace host;
using namespace host::design;

FormDesign frmLinks::formDesign()
{
    FormDesign d;
    d.name = Name.toString();
    d.caption = QStringLiteral("Cool Links");
    d.clientWidth = 3150;
    d.clientHeight = 1995;
    // Stored, not chosen: a window dragged away and closed comes back here.
    d.startUpPosition = FormDesign::StartUpPosition::Manual;
    // These go with the Manual position; the windows here that start centred or where the system
    // puts them set neither.
    d.left = 3375;
    d.top = 2520;
    d.borderStyle = FormDesign::BorderStyle::FixedToolWindow;
    d.minButton = false;
    d.maxButton = false;
    d.showInTaskbar = false;
    d.hasIcon = false;
    d.look = {0x80000008, 0x8000000E, Pointer::Default, {}};
    return d;
}

frmLinks::frmLinks(Runtime &runtime)
    : Form(runtime, formDesign())
{
    QWidget *area = client();

    Label1 = new Label(QStringLiteral("Get Paid to use the internet"), area);
    Label1->setObjectName("Label1");
    place(Label1, 120, 120, 2055, 255);
    applyLook(Label1, {0x80000012, 0x00FF0000, Pointer::PointingHand, {}});

    Label3 = new Label(QStringLiteral("Velcro Comet official homepage!"), area);
    Label3->setObjectName("Label3");
    // Label1 ends at 120 + 255 = 375, so this label covers its lowest 15 units, being made later
    // and therefore stacked above it.
    place(Label3, 120, 360, 2775, 255);
    applyLook(Label3, {0x80000012, 0x00FF0000, Pointer::PointingHand, {}});

    // 555-01xx is a range kept for fiction, so the messenger number reaches nobody.
    Label2 = new Label(QStringLiteral("(Note: Make sure you have the latest edition for the latest "
                                      "links!) To be sure of the latest list, ask our "
                                      "instant-messenger number 555-0187 or e-mail "
                                      "links@example.org."),
        area);
    Label2->setObjectName("Label2");
    // Ends at 840 + 1095 = 1935, just inside the client height of 1995.
    place(Label2, 120, 840, 2895, 1095);
    applyLook(Label2, {0x80000012, 0x8000000E, Pointer::Default, {}});
}
