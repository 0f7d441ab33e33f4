#pragma once

#include <QLabel>
#include <QPixmap>

namespace host::design {

// A picture box: the picture at its top-left corner on the box's own face, in a sunken border.
// Unlike a label it takes the focus.
class PictureBox : public QLabel
{
    Q_OBJECT

public:
    explicit PictureBox(const QPixmap &picture, QWidget *parent = nullptr);
};

} // namespace host::design
