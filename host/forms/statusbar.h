#pragma once

#include <QAccessible>
#include <QElapsedTimer>
#include <QFrame>
#include <QString>
#include <QTimer>
#include <deque>

namespace host::design {

// A status bar of the simple style: one text across its whole width. The text is held whole;
// only what fits is drawn. A screen reader is told of every new text.
class StatusBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString SimpleText READ SimpleText WRITE setSimpleText)

public:
    explicit StatusBar(const QString &text, QWidget *parent = nullptr);
    ~StatusBar() override;
    QString SimpleText() const { return m_text; }
    void setSimpleText(const QString &text);

    // A bar whose text nothing changes while the program runs: a screen reader reads it as a
    // line of text, not as a status bar whose news it tells.
    void setFixedText(bool fixed) { m_fixedText = fixed; }
    bool fixedText() const { return m_fixedText; }
    // The text a screen reader was told of last, as its own accessible object; 0 when none.
    QAccessible::Id lastAnnouncement() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void repaintSoon();
    void announce();

    QString m_text;
    QElapsedTimer m_painted; // since the last picture
    QTimer m_repaint; // the next picture, when one was drawn this frame
    bool m_fixedText = false;
    std::deque<QAccessible::Id> m_announcements;
};

} // namespace host::design
