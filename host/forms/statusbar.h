#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QString>
#include <QTimer>

namespace host::design {

// A status bar of the simple style: one text across its whole width. The text is held whole;
// only what fits is drawn.
class StatusBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString SimpleText READ SimpleText WRITE setSimpleText)

public:
    explicit StatusBar(const QString &text, QWidget *parent = nullptr);
    QString SimpleText() const { return m_text; }
    void setSimpleText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void repaintSoon();

    QString m_text;
    QElapsedTimer m_painted; // since the last picture
    QTimer m_repaint; // the next picture, when one was drawn this frame
};

} // namespace host::design
