#pragma once

#include <QFrame>
#include <QString>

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
    QString m_text;
};

} // namespace host::design
