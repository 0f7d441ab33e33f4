#pragma once

#include <QWidget>

namespace host::design {

// A horizontal or vertical line control, from (X1, Y1) to (X2, Y2) in twips of its container. The
// original was drawn on its container and took no mouse input, so this one lets clicks and the
// pointer through.
class Line : public QWidget
{
    Q_OBJECT

public:
    Line(int x1, int y1, int x2, int y2, quint32 borderColor, int borderWidth,
        QWidget *parent = nullptr);

    const int X1, Y1, X2, Y2;
    const quint32 BorderColor;
    const int BorderWidth; // pixels

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace host::design
