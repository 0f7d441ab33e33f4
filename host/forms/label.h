#pragma once

#include <QLabel>

namespace host::design {

// A label on an opaque background, left-aligned, wrapped at word boundaries, no border; it
// never sizes itself to its text and never takes the focus.
class Label : public QLabel
{
    Q_OBJECT

public:
    explicit Label(const QString &caption, QWidget *parent = nullptr);
};

} // namespace host::design
