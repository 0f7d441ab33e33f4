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

    // A bar whose text nothing changes while the program runs: a screen reader reads it as a
    // line of text, not as a status bar whose news it tells.
    void setFixedText(bool fixed) { m_fixedText = fixed; }
    bool fixedText() const { return m_fixedText; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_fixedText = false;
};

} // namespace host::design
