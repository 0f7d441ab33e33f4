#pragma once

#include "host/forms.h"

#include <QLabel>
#include <array>

namespace about {

// One stroke of a line control: a horizontal run of BorderWidth pixels in BorderColor, from X1
// to X2 at Y1 (twips in the parent). The About window's rule is the only line in the program,
// and it is horizontal.
class Line : public QWidget
{
    Q_OBJECT

public:
    Line(int X1, int Y1, int X2, quint32 BorderColor, int BorderWidth, QWidget *parent);

    QColor BorderColor() const { return m_colour; }
    int BorderWidth() const { return m_width; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
    int m_width;
};

} // namespace about

// The About window: icon, title, version, the developers' address and a warning, with OK and
// the launcher of the system's information tool.
class frmAbout : public host::Form
{
    Q_OBJECT

public:
    static constexpr const char *Name = "frmAbout";

    explicit frmAbout(host::Runtime &runtime);

    void Form_Load() override;

    static host::FormDesign formDesign();

    // Controls.
    QLabel *picIcon;
    host::design::Label *lblTitle;
    host::design::Label *lblVersion;
    host::design::Label *lblDescription;
    std::array<about::Line *, 2> Line1;
    host::design::Label *lblDisclaimer;
    host::design::CommandButton *cmdOK;
    host::design::CommandButton *cmdSysInfo;

    // Handlers.
    void cmdOK_Click();
    void cmdSysInfo_Click();

    void StartSysInfo();

protected:
    // cmdOK is the default and the cancel button; a QMainWindow has neither, so the keys are
    // taken here, where those the focused control leaves unused arrive.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();
};
