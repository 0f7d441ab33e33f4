#include "host/browser/findbar.h"

#include "host/qt/accessibility.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <utility>

namespace host::browser {

namespace {

class StatusAccessible : public QAccessibleWidget
{
public:
    explicit StatusAccessible(QLabel *label)
        : QAccessibleWidget(label, QAccessible::StatusBar)
    { }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<QLabel *>(widget())->text()
                                      : QAccessibleWidget::text(t);
    }
};

void makeStatus(QLabel *label)
{
    if (QAccessibleInterface *own = QAccessible::queryAccessibleInterface(label))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(own));
    QAccessible::registerAccessibleInterface(new StatusAccessible(label));
}

} // namespace

FindBar::FindBar(QWebEnginePage *page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
    , m_text(new QLineEdit(this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("findBar"));
    // The desktop's own colours, whatever the window around the page area shows.
    setPalette(QApplication::palette());
    setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(this);
    bar->setContentsMargins(4, 2, 4, 2);
    auto *label = new QLabel(QStringLiteral("&Find:"), this);
    label->setBuddy(m_text);
    auto *previous = new QPushButton(QStringLiteral("&Previous"), this);
    auto *next = new QPushButton(QStringLiteral("&Next"), this);
    auto *done = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton *button : {previous, next, done})
        button->setAutoDefault(false);
    bar->addWidget(label);
    bar->addWidget(m_text, 1);
    bar->addWidget(previous);
    bar->addWidget(next);
    bar->addWidget(m_status);
    // A reader reads where the search stands as a browser's find bar has it, a status.
    makeStatus(m_status);
    bar->addWidget(done);
    hide();

    connect(m_text, &QLineEdit::textChanged, this, [this] {
        m_typed = true;
        find(false);
    });
    connect(m_text, &QLineEdit::returnPressed, this,
        [this] { find(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    connect(previous, &QPushButton::clicked, this, [this] { find(true); });
    connect(next, &QPushButton::clicked, this, [this] { find(false); });
    connect(done, &QPushButton::clicked, this, &FindBar::dismiss);
    auto *escape = new QAction(this);
    escape->setShortcut(Qt::Key_Escape);
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QAction::triggered, this, &FindBar::dismiss);
    addAction(escape);
    connect(m_page, &QWebEnginePage::findTextFinished, this,
        [this](const QWebEngineFindTextResult &result) {
            m_status->setText(result.numberOfMatches() == 0 ? QStringLiteral("No matches")
                                                            : QStringLiteral("%1 of %2")
                                                                  .arg(result.activeMatch())
                                                                  .arg(result.numberOfMatches()));
            // A reader's user hears where the search stands, as in a browser's find bar; while
            // typing, only when it changes.
            const bool typed = std::exchange(m_typed, false);
            if (!isVisible() || m_text->text().isEmpty()
                || (typed && m_status->text() == m_announced))
                return;
            m_announced = m_status->text();
            host::qt::announce(m_status, m_announced);
        });
}

void FindBar::open()
{
    show();
    // The focus first, then the text chosen: a reader told of the choice first takes the field
    // in without a word, and then keeps still of its focus.
    m_text->setFocus(Qt::OtherFocusReason);
    m_text->selectAll();
}

void FindBar::find(bool backwards)
{
    // A call on a closed bar only opens it; the search waits for the next call or edit.
    if (!isVisible())
        return open();
    if (m_text->text().isEmpty()) {
        m_page->findText(QString());
        m_status->clear();
        return;
    }
    m_page->findText(
        m_text->text(), backwards ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void FindBar::dismiss()
{
    // The page takes the focus back before the bar goes; hidden with the focus, the bar would
    // hand it to the next control of the window first, which a reader would read.
    emit closed();
    hide();
    m_page->findText(QString()); // clears the marks
    m_status->clear();
}

QString FindBar::status() const
{
    return m_status->text();
}

} // namespace host::browser
