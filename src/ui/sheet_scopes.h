#pragma once

#include <QString>

class QWidget;

/// The theme's sheet, set on the parts of a window one at a time rather than
/// on the window itself: a new sheet on a window restyles every widget below
/// it, the hidden pages too, and a theme switch would wait on all of them.
/// Each part carries the sheet it was last given; one that missed a switch
/// (a hidden page) is given the new sheet when it is next shown.
class SheetScopes
{
public:
    enum class Rules {
        All,    ///< every rule: for parts whose widgets come and go
        Fitted, ///< only the rules that can style a widget the part holds now
    };

    /// The sheet the parts are to carry from now on. While it is the one they
    /// inherit from the application anyway, they carry only their own rules:
    /// every part would otherwise keep a parsed copy of it for nothing.
    void set_sheet(const QString &sheet, const QString &inherited = QString())
    {
        m_sheet = sheet;
        m_inherited = sheet == inherited;
    }
    const QString &sheet() const { return m_sheet; }

    /// Gives part the sheet, followed by the rules of its own that it carried
    /// when it was first given one. False if it carries this sheet already.
    /// Every part keeps its own parsed copy of what it carries, so a part
    /// whose widgets are all made with it (the chrome) carries fitted rules.
    bool apply(QWidget *part, Rules rules = Rules::All) const;

private:
    QString fitted(const QWidget *part) const;

    QString m_sheet;
    bool m_inherited = false;
};
