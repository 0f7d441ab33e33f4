#include "host/qt/modal.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace host::qt {

void ButtonsOnlyMessageBox::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void ButtonsOnlyMessageBox::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

} // namespace host::qt
