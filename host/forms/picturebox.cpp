#include "host/forms/picturebox.h"

#include "host/forms/design.h"

namespace host::design {

PictureBox::PictureBox(const QPixmap &picture, QWidget *parent)
    : QLabel(parent)
{
    setPixmap(picture);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    // The box's own face and the arrow, whatever the page around it shows.
    applyLook(this, {0x8000000F, {}, Pointer::Default, {}});
    windowedControl(this);
}

} // namespace host::design
